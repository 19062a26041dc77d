/*
 * Paces the editors' frames between two threads: run posts a message, messageCallback runs the
 * frame on the message thread and signals `done`, and run then begins the next interval. The live
 * set decides whether a posted message still reaches its target, so a target gets no frames before
 * enterLiveSet.
 */
#include "ui/framework/FramePacer.h"

#include <set>

namespace frames
{
namespace
{
std::set<const FrameTarget*>& liveTargets()
{
    static std::set<const FrameTarget*> targets;
    return targets;
}
} // namespace

juce::CriticalSection& liveTargetsLock() noexcept
{
    static juce::CriticalSection lock;
    return lock;
}

void enterLiveSet (FrameTarget& target)
{
    // Reset before the insertion, while no message can yet find the target and count a frame.
    target.busyCounter.store (0);
    const juce::ScopedLock lock (liveTargetsLock());
    liveTargets().insert (&target);
}

void leaveLiveSet (FrameTarget& target)
{
    // Frames run on the message thread, so a frame of this target still running here can only
    // be the caller's own: waiting for it would never end.
    jassert (target.busyCounter.load() == 0);

    while (target.busyCounter.load() > 0)
        juce::Thread::sleep (10);

    const juce::ScopedLock lock (liveTargetsLock());
    liveTargets().erase (&target);
}

bool isLive (const FrameTarget* target)
{
    const juce::ScopedLock lock (liveTargetsLock());
    // Looks up the address without reading through it, so the target may already be gone.
    return liveTargets().count (target) != 0;
}

std::atomic<std::uint32_t>& lastFrameTime() noexcept
{
    static std::atomic<std::uint32_t> time { 0 };
    return time;
}
} // namespace frames

//==============================================================================
TimerThread::TimerThread() : juce::Thread ({}) {}

TimerThread::~TimerThread()
{
    stop();
}

void TimerThread::start (FrameTarget& target, int framesPerSecond)
{
    // The thread reads `editor` and `intervalMs` without a lock, so the old thread has to end
    // before they change.
    stop();
    editor = &target;
    intervalMs = frames::intervalForRate (framesPerSecond);
    startThread();
}

bool TimerThread::stop()
{
    return stopThread (stopTimeoutMs);
}

void TimerThread::run()
{
    while (! threadShouldExit())
    {
        wait (intervalMs);
        if (threadShouldExit())
            return;

        // With the last frame at 1000, a time of 1001 waits and 1002 does not.
        if (frames::needsSpacing (juce::Time::getMillisecondCounter(), frames::lastFrameTime().load (std::memory_order_relaxed)))
            wait (2);
        if (threadShouldExit())
            return;

        // Nothing is posted without a running message manager; the wait below passes all the same.
        const juce::ReferenceCountedObjectPtr<TimerThreadMessage> message (new TimerThreadMessage (editor));
        message->post();

        // Stopping the thread does not signal `done`, hence short waits with a check between them.
        // After 50 of them the message may still be queued; its own reference keeps it valid.
        for (int i = 0; i < frameWaits && ! threadShouldExit(); ++i)
            if (message->done.wait (10))
                break;

        if (threadShouldExit())
            return;

        frames::lastFrameTime().exchange (juce::Time::getMillisecondCounter());
    }
}

//==============================================================================
void TimerThreadMessage::messageCallback()
{
    {
        auto& lock = frames::liveTargetsLock();
        const juce::ScopedLock locked (lock);

        // isLive takes the lock a second time, which works because juce::CriticalSection is
        // re-entrant.
        if (frames::isLive (editor))
        {
            ++editor->busyCounter;
            {
                const juce::ScopedUnlock unlocked (lock);
                editor->frameCallback();
            }
            // The lock was released during the callback, so the target may have left the set
            // meanwhile; its counter is touched only if it is still there.
            if (frames::isLive (editor))
                --editor->busyCounter;
        }
    }

    // Signalled for a target that is no longer live too, or the frame thread would sit out its
    // full wait.
    done.signal();
}
