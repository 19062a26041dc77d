#pragma once

#include <juce_core/juce_core.h>

/** How long a thread waited for the locks it entered, kept per thread.

    The audio thread enters the few locks it takes through TimedScopedLock: it tries the lock
    first and takes the time only when another thread holds it, so an uncontended entry costs
    what a plain one does. A wait spent spinning inside the lock is counted as well, which the
    difference of wall and thread CPU time cannot see. Whoever drives the audio thread (a
    benchmark, a test) asks after each block for the longest wait since it last asked.
*/
namespace LockWaits
{
/** Enters `lock`; a wait for a lock found held is timed and kept as this thread's longest
    when it is. [any thread] Never allocates. */
template <typename Lock>
void enter (Lock& lock) noexcept;

/** The longest wait (seconds) of the calling thread since its last call, then 0 again.
    [any thread] Never allocates. */
double takeLongestSeconds() noexcept;

/** Keeps `seconds` as the calling thread's longest wait when it is. [any thread] */
void record (double seconds) noexcept;

/** Seconds of the high-resolution clock. [any thread] */
inline double now() noexcept { return juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks()); }

template <typename Lock>
void enter (Lock& lock) noexcept
{
    if (lock.tryEnter())
        return;

    const double start = now();
    lock.enter();
    record (now() - start);
}
} // namespace LockWaits

/** A juce::ScopedLock that times a wait (LockWaits::enter). For the locks of the audio thread. */
class TimedScopedLock
{
public:
    explicit TimedScopedLock (const juce::CriticalSection& lockToEnter) noexcept
        : lock (lockToEnter)
    {
        LockWaits::enter (lock);
    }
    ~TimedScopedLock() { lock.exit(); }

private:
    const juce::CriticalSection& lock;

    JUCE_DECLARE_NON_COPYABLE (TimedScopedLock)
};
