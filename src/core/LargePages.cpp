/*
 * Asks Linux to back the fully covered 2 MB blocks of a buffer with huge pages.
 */
#include "core/LargePages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace LargePages
{
void advise ([[maybe_unused]] void* data, [[maybe_unused]] std::size_t bytes) noexcept
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t largePage = (std::uintptr_t) 2 << 20;
    const auto start = reinterpret_cast<std::uintptr_t> (data);
    // Rounds inwards: 5 MB starting at 3 MB gives 4 to 8 MB, while 2 MB starting at 1 MB gives
    // nothing.
    const auto first = (start + largePage - 1) & ~(largePage - 1);
    const auto end = (start + bytes) & ~(largePage - 1);
    if (data != nullptr && end > first)
        madvise (reinterpret_cast<void*> (first), end - first, MADV_HUGEPAGE);
#endif
}
} // namespace LargePages
