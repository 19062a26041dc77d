#pragma once

#include <juce_core/juce_core.h>

/** How long the audio thread waited for each lock it takes, and how often it found one held.

    The audio thread enters the callback lock (as a host's callback does) and tries the side,
    model and groove-ring locks inside its blocks. Each entry tries the lock first; a wait is
    timed only when another thread holds it, so an uncontended entry costs what a plain one does,
    and a try that finds the lock held and goes on without it is counted. The figures are kept
    per lock, process-wide, in atomics (no thread-local storage, which a library loaded with
    dlopen may allocate on a thread's first use). Whoever drives the audio thread (a benchmark,
    a test) takes them after each block or each run.
*/
namespace LockWaits
{
/** The locks the audio thread takes. */
enum class Lock
{
    callback,
    side,
    model,
    grooveRing
};
constexpr int lockCount = 4;

/** The name of `lock` ("callback lock", "side mutex", ...). */
const char* nameOf (Lock lock) noexcept;

/** What was seen of one lock since the last take(). */
struct Reading
{
    /** The longest wait, in seconds (0 without one). */
    double longestSeconds = 0.0;
    /** Tries that found the lock held, whether or not a wait followed. */
    int heldCount = 0;
};

/** The figures of `lock` since the last call for it, then cleared. [any thread] Never allocates. */
Reading take (Lock lock) noexcept;

/** Keeps `seconds` as the longest wait for `lock` when it is. [any thread] Never allocates. */
void record (Lock lock, double seconds) noexcept;

/** Counts a try that found `lock` held. [any thread] Never allocates. */
void countHeld (Lock lock) noexcept;

/** Seconds of the high-resolution clock. [any thread] */
inline double now() noexcept { return juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks()); }

/** Enters `lockToEnter`; a lock found held is counted and the wait for it timed.
    [any thread] Never allocates. */
template <typename Lockable>
void enter (Lockable& lockToEnter, Lock lock) noexcept
{
    if (lockToEnter.tryEnter())
        return;

    countHeld (lock);
    const double start = now();
    lockToEnter.enter();
    record (lock, now() - start);
}

/** Tries `lockToEnter` once; a lock found held is counted. [any thread] Never allocates. */
template <typename Lockable>
bool tryEnter (Lockable& lockToEnter, Lock lock) noexcept
{
    if (lockToEnter.tryEnter())
        return true;

    countHeld (lock);
    return false;
}
} // namespace LockWaits
