#pragma once

#include <cstddef>
#include <sys/resource.h>

/** Counts the heap allocations made by the calling thread: every operator new and every
    malloc, calloc, realloc, aligned_alloc and posix_memalign call from the program's own code
    (the test executable wraps those functions at link time), so that a test can show that a
    piece of code allocates nothing. */
namespace AllocationCounter
{
/** The number of allocations the calling thread has made so far. */
std::size_t allocationsOnThisThread() noexcept;
} // namespace AllocationCounter

/** The allocations of the calling thread since construction. */
class ScopedAllocationCount
{
public:
    ScopedAllocationCount() noexcept
        : start (AllocationCounter::allocationsOnThisThread())
    {
    }
    std::size_t count() const noexcept { return AllocationCounter::allocationsOnThisThread() - start; }

private:
    std::size_t start;
};

/** Whether a page fault of the audio thread is the code's own. A sanitizer maps the shadow of
    memory when it is first touched, on whichever thread touches it, so under one a fault may be
    the sanitizer's alone. */
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
inline constexpr bool pageFaultsAreTheCodesOwn = false;
#else
inline constexpr bool pageFaultsAreTheCodesOwn = true;
#endif

/** Minor page faults of the calling thread so far. */
inline long minorFaultsOfThisThread() noexcept
{
    rusage usage {};
    getrusage (RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

/** Writes 256 KB of the calling thread's stack in a frame of its own, as a host's long-running
    audio thread has it in memory, so that the frames of the blocks after it find their pages. */
[[gnu::noinline]] inline void touchStack()
{
    volatile char stack[256 * 1024];
    for (std::size_t i = 0; i < sizeof (stack); i += 4096)
        stack[i] = 0;
}
