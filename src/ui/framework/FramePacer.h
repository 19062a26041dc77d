#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>

/** The frames of the editors: every open editor owns a frame thread that waits the frame
    interval, posts one message to the message thread and waits until that message has run (at
    most about half a second) before the next interval. A slow message thread thus lowers the
    frame rate instead of queueing frames.

    Process-wide are the set of live frame targets, its lock and the time the last frame of any
    target ended: a message runs its frame only while its target is live, and a thread about to
    post within 2 ms of another frame's end waits 2 ms first, so that the frames of several
    editors do not run back to back. */

/** What receives frames: the editor. Its frames run on the message thread, only while it is
    live. */
class FrameTarget
{
public:
    virtual ~FrameTarget() = default;

    /** One frame. [message thread] */
    virtual void frameCallback() = 0;

    /** Frame callbacks of this target that have started and not yet returned. */
    std::atomic<std::int32_t> busyCounter { 0 };
};

namespace frames
{
/** The lock of the live set and of the busy counters' changes made by the frames: a leaf lock,
    never held during a callback. */
juce::CriticalSection& liveTargetsLock() noexcept;

/** Sets the target's busy counter to 0 and makes it live. [message thread] */
void enterLiveSet (FrameTarget&);
/** Waits until no frame of the target runs, then removes it from the live set: queued frames
    then run nothing. Stop the target's frame thread first. The wait has no time limit: never
    call this from inside the target's own frame. [message thread] */
void leaveLiveSet (FrameTarget&);
bool isLive (const FrameTarget*);

/** When the last frame of any target ended or was given up (juce::Time's millisecond counter,
    which wraps at 2^32). */
std::atomic<std::uint32_t>& lastFrameTime() noexcept;

/** Whether a frame posted at `now` would follow the last frame too closely: 0 or 1 ms after
    it, counted modulo 2^32. */
constexpr bool needsSpacing (std::uint32_t now, std::uint32_t lastFrame) noexcept
{
    return (std::uint32_t) (now - lastFrame) <= 1u;
}

/** The wait between frames at a frame rate: 1000 / fps by integer division. */
constexpr int intervalForRate (int framesPerSecond) noexcept
{
    return framesPerSecond > 0 ? 1000 / framesPerSecond : 1000;
}
} // namespace frames

/** The frame thread of one editor. [owner: message thread] */
class TimerThread : public juce::Thread
{
public:
    TimerThread();
    /** Stops the thread (see stop). */
    ~TimerThread() override;

    /** Stops a running thread, then paces frames for `target` at `framesPerSecond`. */
    void start (FrameTarget& target, int framesPerSecond);
    /** Asks the thread to end and waits up to 5000 ms; true when it ended. The thread sees the
        request within about 10 ms wherever it waits. */
    bool stop();

    void run() override;

    /** The target whose frames this thread paces; set before every start. */
    FrameTarget* editor = nullptr;
    /** The wait between frames in milliseconds; set before every start. */
    int intervalMs = 0;

    static constexpr int stopTimeoutMs = 5000;
    /** How long the thread waits for one frame: this many waits of 10 ms. */
    static constexpr int frameWaits = 50;
};

/** One frame on its way to the message thread. The frame thread and the message queue each
    hold a reference; whichever lets go last frees it. */
class TimerThreadMessage : public juce::MessageManager::MessageBase
{
public:
    explicit TimerThreadMessage (FrameTarget* target) : editor (target) {}

    /** Runs the target's frame when it is live; signals `done` in any case. */
    void messageCallback() override;

    /** Only compared with the live set; used only when found there. */
    FrameTarget* const editor;
    juce::WaitableEvent done;
};
