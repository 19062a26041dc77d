// Every page of the machine code and read-only data of the module that runs the audio path is
// present in the process once makeAudioCodeResident() has run, so that no thread, the audio
// thread included, meets a fault on a code page it reaches first.
#include "core/CodeResidency.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

namespace
{
struct PageCount
{
    std::size_t pages = 0, present = 0;
};

/** Pages of the read-only loaded segments of the module that holds this test, and how many of
    them the process's page tables hold (/proc/self/pagemap, bit 63). */
PageCount readOnlyPagesOfThisModule()
{
    struct Search
    {
        std::uintptr_t address;
        PageCount count;
        int pagemap;
    } search { reinterpret_cast<std::uintptr_t> (&readOnlyPagesOfThisModule), {}, open ("/proc/self/pagemap", O_RDONLY) };

    dl_iterate_phdr (
        [] (dl_phdr_info* module, size_t, void* data) -> int
        {
            auto& s = *static_cast<Search*> (data);
            bool holds = false;
            for (int i = 0; i < module->dlpi_phnum; ++i)
            {
                const auto& segment = module->dlpi_phdr[i];
                const auto first = module->dlpi_addr + segment.p_vaddr;
                holds = holds || (segment.p_type == PT_LOAD && s.address >= first && s.address < first + segment.p_memsz);
            }
            if (! holds)
                return 0;

            const auto pageBytes = (std::uintptr_t) sysconf (_SC_PAGESIZE);
            for (int i = 0; i < module->dlpi_phnum; ++i)
            {
                const auto& segment = module->dlpi_phdr[i];
                if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W) != 0)
                    continue;
                const auto end = module->dlpi_addr + segment.p_vaddr + segment.p_memsz;
                for (auto page = (module->dlpi_addr + segment.p_vaddr) & ~(pageBytes - 1); page < end; page += pageBytes)
                {
                    std::uint64_t entry = 0;
                    const auto offset = (off_t) (page / pageBytes * sizeof (entry));
                    ++s.count.pages;
                    if (pread (s.pagemap, &entry, sizeof (entry), offset) == (ssize_t) sizeof (entry) && (entry >> 63) != 0)
                        ++s.count.present;
                }
            }
            return 1;
        },
        &search);

    close (search.pagemap);
    return search.count;
}
} // namespace

TEST (CodeResidency, EveryReadOnlyPageOfTheAudioModuleIsPresentAfterwards)
{
    CodeResidency::makeAudioCodeResident();
    const auto after = readOnlyPagesOfThisModule();

    // Thousands of pages of code and constants, none left for a first visitor to fault in.
    EXPECT_GT (after.pages, 1000u);
    EXPECT_EQ (after.present, after.pages);
}
