/*
 * Finds the loaded modules that contain a few chosen function addresses and faults in their
 * non-writable segments ahead of use. The public function hands one address per module to a walk
 * over the loaded modules, which stops at the one holding it. On systems other than Linux the call
 * does nothing.
 */
#include "core/CodeResidency.h"

#include <fftw3.h>

#include <cmath>
#include <cstdint>
#include <exception>

#if defined(__linux__)
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace CodeResidency
{
#if defined(__linux__)
namespace
{
#ifndef MADV_POPULATE_READ
constexpr int MADV_POPULATE_READ = 22;
#endif

bool holds (const dl_phdr_info& module, std::uintptr_t address) noexcept
{
    for (int i = 0; i < module.dlpi_phnum; ++i)
    {
        const auto& segment = module.dlpi_phdr[i];
        const auto first = module.dlpi_addr + segment.p_vaddr;
        if (segment.p_type == PT_LOAD && address >= first && address < first + segment.p_memsz)
            return true;
    }
    return false;
}

/** Brings the read-only loaded segments of the module that holds `address` into the process. */
void populateModuleOf (const void* address) noexcept
{
    // Passed as a plain function pointer, so it captures nothing and the address travels through
    // `data`.
    auto visit = [] (dl_phdr_info* module, size_t, void* data) -> int
    {
        if (! holds (*module, reinterpret_cast<std::uintptr_t> (data)))
            return 0;

        const auto pageBytes = (std::uintptr_t) sysconf (_SC_PAGESIZE);
        for (int i = 0; i < module->dlpi_phnum; ++i)
        {
            const auto& segment = module->dlpi_phdr[i];
            if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W) != 0 || segment.p_memsz == 0)
                continue;

            // madvise needs a page-aligned start, which a segment need not have: with 4096-byte
            // pages, 0x1234 becomes 0x1000.
            const auto first = (module->dlpi_addr + segment.p_vaddr) & ~(pageBytes - 1);
            const auto end = module->dlpi_addr + segment.p_vaddr + segment.p_memsz;
            if (madvise (reinterpret_cast<void*> (first), end - first, MADV_POPULATE_READ) == 0)
                continue;

            // Populating failed, as on a kernel that doesn't know this advice, so one byte per
            // page is read; volatile keeps the compiler from dropping the unused read.
            for (auto page = first; page < end; page += pageBytes)
                (void) *reinterpret_cast<const volatile char*> (page);
        }
        // A nonzero result ends the walk, as no other module can hold the address.
        return 1;
    };
    dl_iterate_phdr (visit, const_cast<void*> (address));
}
} // namespace

void makeAudioCodeResident() noexcept
{
    populateModuleOf (reinterpret_cast<const void*> (&makeAudioCodeResident));
    populateModuleOf (reinterpret_cast<const void*> (&fftw_execute_dft_r2c));
    // The cast picks the double overload of std::exp, whose address would otherwise be ambiguous.
    populateModuleOf (reinterpret_cast<const void*> (static_cast<double (*) (double)> (&std::exp)));
    populateModuleOf (reinterpret_cast<const void*> (&std::terminate));
}
#else
void makeAudioCodeResident() noexcept {}
#endif
} // namespace CodeResidency
