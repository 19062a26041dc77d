/*
 * Counts heap allocations per thread by standing between the program and the C allocator. A C++
 * allocation goes through operator new to std::malloc or std::aligned_alloc, and the linker turns
 * that call into a __wrap_ function, which adds one to the calling thread's counter and forwards
 * to its __real_ counterpart. Freeing leaves the counter alone, so a caller measures a stretch of
 * code by the difference of two readings.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

// The C allocation functions are wrapped by the linker (--wrap): calls from the program's own
// code reach these, which count and forward to the real functions. The global operator new is
// replaced so that C++ allocations go through the wrapped malloc as well.
namespace
{
// One counter per thread: the increments need no lock, and what other threads allocate does not
// disturb a measurement.
thread_local std::size_t allocations = 0;
}

// C linkage keeps the names unmangled, since --wrap matches plain symbol names.
extern "C"
{
    void* __real_malloc (std::size_t);
    void* __real_calloc (std::size_t, std::size_t);
    void* __real_realloc (void*, std::size_t);
    void* __real_aligned_alloc (std::size_t, std::size_t);
    int __real_posix_memalign (void**, std::size_t, std::size_t);

    void* __wrap_malloc (std::size_t size)
    {
        ++allocations;
        return __real_malloc (size);
    }

    void* __wrap_calloc (std::size_t count, std::size_t size)
    {
        ++allocations;
        return __real_calloc (count, size);
    }

    void* __wrap_realloc (void* p, std::size_t size)
    {
        ++allocations;
        return __real_realloc (p, size);
    }

    void* __wrap_aligned_alloc (std::size_t alignment, std::size_t size)
    {
        ++allocations;
        return __real_aligned_alloc (alignment, size);
    }

    int __wrap_posix_memalign (void** p, std::size_t alignment, std::size_t size)
    {
        ++allocations;
        return __real_posix_memalign (p, alignment, size);
    }
}

std::size_t AllocationCounter::allocationsOnThisThread() noexcept { return allocations; }

namespace
{
void* allocate (std::size_t size)
{
    // malloc (0) may return null, which would be taken for a failure here, so a zero size asks for
    // one byte.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    const auto a = static_cast<std::size_t> (alignment);
    // The size is rounded up to a multiple of the alignment: 100 bytes at 64 become (100 + 63) /
    // 64 * 64 = 128.
    if (void* p = std::aligned_alloc (a, (size + a - 1) / a * a))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return std::malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return std::malloc (size == 0 ? 1 : size); }
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }

// Every form can use free, because the blocks come from malloc or aligned_alloc.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
