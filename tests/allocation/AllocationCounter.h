#pragma once

#include <cstddef>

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
