#include "core/MessagePump.h"
#include "ui/framework/FramePacer.h"

#include <gtest/gtest.h>

namespace
{
/** Counts its frames and what it saw during them. */
struct CountingTarget : FrameTarget
{
    int frames = 0;
    bool ranOnMessageThread = true;
    int busyDuringFrame = 0;

    void frameCallback() override
    {
        ++frames;
        ranOnMessageThread = ranOnMessageThread && juce::MessageManager::existsAndIsCurrentThread();
        busyDuringFrame = busyCounter.load();
    }
};

/** A target made live for the test's span. */
struct LiveTarget : CountingTarget
{
    LiveTarget() { frames::enterLiveSet (*this); }
    ~LiveTarget() override
    {
        if (frames::isLive (this))
            frames::leaveLiveSet (*this);
    }
};
} // namespace

TEST (FramePacer, IntervalsAndTheSpacingRule)
{
    for (const auto& [fps, interval] : { std::pair { 25, 40 }, { 30, 33 }, { 5, 200 }, { 6, 166 }, { 99, 10 }, { 100, 10 } })
        EXPECT_EQ (frames::intervalForRate (fps), interval) << fps;

    // A frame 0 or 1 ms after the last one waits 2 ms first, across the counter's wrap too.
    const struct
    {
        std::uint32_t now, last;
        bool spaced;
    } cases[] = {
        { 1000, 1000, true }, { 1001, 1000, true }, { 1002, 1000, false },
        { 0, 4294967295u, true }, { 1, 4294967295u, false }, { 4294967295u, 4294967294u, true },
        { 999, 1000, false }, // a last frame "in the future" is 2^32 - 1 ms ago
    };
    for (const auto& c : cases)
        EXPECT_EQ (frames::needsSpacing (c.now, c.last), c.spaced) << c.now << " after " << c.last;
}

TEST (FramePacer, FramesRunOnTheMessageThreadWhileTheTargetIsLive)
{
    LiveTarget target;
    TimerThread thread;
    thread.start (target, 100);
    EXPECT_EQ (thread.intervalMs, 10);
    EXPECT_EQ (thread.editor, &target);

    EXPECT_TRUE (messagepump::pumpUntil ([&] { return target.frames >= 5; }, 5000));
    EXPECT_TRUE (target.ranOnMessageThread);
    EXPECT_EQ (target.busyDuringFrame, 1);
    EXPECT_EQ (target.busyCounter.load(), 0);
    EXPECT_TRUE (thread.stop());

    // A restart at another rate takes the new interval.
    thread.start (target, 5);
    EXPECT_EQ (thread.intervalMs, 200);
    EXPECT_TRUE (thread.stop());
}

TEST (FramePacer, AMessageForATargetThatLeftRunsNothing)
{
    auto target = std::make_unique<LiveTarget>();
    juce::ReferenceCountedObjectPtr<TimerThreadMessage> message (new TimerThreadMessage (target.get()));
    ASSERT_TRUE (message->post());
    frames::leaveLiveSet (*target);
    target.reset(); // the queued message still points at it

    EXPECT_TRUE (messagepump::pumpUntil ([&] { return message->done.wait (0); }, 5000));
    message = nullptr; // the last reference: freed here (checked under AddressSanitizer)
}

TEST (FramePacer, StopEndsTheThreadWhereverItWaits)
{
    {
        // In the interval wait (200 ms).
        LiveTarget target;
        TimerThread thread;
        thread.start (target, 5);
        juce::Thread::sleep (20);
        EXPECT_TRUE (thread.stop());
        EXPECT_FALSE (thread.isThreadRunning());
    }
    {
        // In the wait for a frame that the message thread (this one, not pumping) never runs.
        LiveTarget target;
        TimerThread thread;
        // The frame is posted after 10 ms and waited for up to 500 ms: stopping halfway leaves
        // room for a slow start on a loaded machine.
        thread.start (target, 100);
        juce::Thread::sleep (250);
        EXPECT_TRUE (thread.stop());
        EXPECT_EQ (target.frames, 0);

        // The frame left in the queue runs later while its target is live.
        messagepump::dispatchPending();
        EXPECT_EQ (target.frames, 1);
    }
}
