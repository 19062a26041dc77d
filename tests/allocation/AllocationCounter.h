#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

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

/** Pages the kernel has migrated so far, machine-wide, or -1 where /proc/vmstat cannot be read.
    Compaction moves the pages of running processes, and a thread that touches a page while it
    moves takes a minor fault that none of its code caused: on a loaded machine here the kernel
    moved about 8,000 pages a second. Reads into the stack; allocates nothing. */
inline long pagesMigratedSoFar() noexcept
{
    const int file = ::open ("/proc/vmstat", O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return -1;
    char text[16384];
    std::size_t length = 0;
    for (ssize_t got = 0; length < sizeof (text) - 1 && (got = ::read (file, text + length, sizeof (text) - 1 - length)) > 0;)
        length += (std::size_t) got;
    ::close (file);
    text[length] = 0;

    constexpr const char* key = "\npgmigrate_success ";
    const char* found = std::strstr (text, key);
    return found != nullptr ? std::strtol (found + std::strlen (key), nullptr, 10) : -1;
}

/** The minor page faults of the calling thread from construction to addTo(), told apart by
    whether the kernel migrated pages meanwhile. Where it did, a fault may be the migration's
    alone; where it did not (or where that cannot be read), every fault is the code's own. */
class ScopedFaultCount
{
public:
    ScopedFaultCount() noexcept
        : migratedBefore (pagesMigratedSoFar())
        , faultsBefore (minorFaultsOfThisThread())
    {
    }

    /** Adds the faults so far to `own`, or to `duringMigration` when pages moved meanwhile. */
    void addTo (long& own, long& duringMigration) const noexcept
    {
        const long faults = minorFaultsOfThisThread() - faultsBefore;
        if (faults == 0)
            return;
        const bool pagesMoved = migratedBefore >= 0 && pagesMigratedSoFar() != migratedBefore;
        (pagesMoved ? duringMigration : own) += faults;
    }

private:
    long migratedBefore, faultsBefore;
};

/** Writes 256 KB of the calling thread's stack in a frame of its own, as a host's long-running
    audio thread has it in memory, so that the frames of the blocks after it find their pages. */
[[gnu::noinline]] inline void touchStack()
{
    volatile char stack[256 * 1024];
    for (std::size_t i = 0; i < sizeof (stack); i += 4096)
        stack[i] = 0;
}
