// The editor's worker for slow preparations: jobs off the message thread, results on it, and
// only the newest job of a lane delivered.
#include "core/MessagePump.h"
#include "ui/framework/PreparationThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace
{
using Delivery = PreparationThread::Delivery;
using StopCheck = PreparationThread::StopCheck;

/** A job that runs until it is asked to stop or let go, noting that it runs and whether it was
    stopped, and delivers `value` into `delivered`. */
struct HeldJob
{
    std::atomic<bool> running { false }, stopped { false }, letGo { false };

    PreparationThread::Job make (int value, std::vector<int>& delivered)
    {
        return [this, value, &delivered] (const StopCheck& stop) -> Delivery {
            running = true;
            while (! letGo && ! stop.shouldStop())
                juce::Thread::sleep (1);
            stopped = stop.shouldStop();
            return [value, &delivered] { delivered.push_back (value); };
        };
    }
};
} // namespace

TEST (PreparationThread, JobsRunOffTheMessageThreadAndTheirResultsArriveOnIt)
{
    PreparationThread worker ("test");
    std::atomic<bool> ranOnMessageThread { true };
    bool deliveredOnMessageThread = false;
    worker.post (1, [&] (const StopCheck&) -> Delivery {
        ranOnMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
        return [&] { deliveredOnMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread(); };
    });
    EXPECT_TRUE (worker.isBusy (1));
    EXPECT_FALSE (worker.isBusy (0));
    ASSERT_TRUE (messagepump::pumpUntil ([&] { return ! worker.isBusy (1); }, 10000));
    EXPECT_FALSE (ranOnMessageThread.load());
    EXPECT_TRUE (deliveredOnMessageThread);
}

TEST (PreparationThread, ANewerJobStopsAndDropsTheOlderOfItsLaneOnly)
{
    PreparationThread worker ("test");
    std::vector<int> delivered;
    HeldJob older, newer, otherLane;

    worker.post (0, older.make (1, delivered));
    ASSERT_TRUE (messagepump::pumpUntil ([&] { return older.running.load(); }, 10000));
    worker.post (1, otherLane.make (3, delivered));
    worker.post (0, newer.make (2, delivered));
    newer.letGo = otherLane.letGo = true;
    ASSERT_TRUE (messagepump::pumpUntil ([&] { return ! worker.isBusy (0) && ! worker.isBusy (1); }, 10000));

    EXPECT_TRUE (older.stopped.load());
    EXPECT_FALSE (newer.stopped.load());
    EXPECT_EQ (delivered, (std::vector<int> { 3, 2 })) << "jobs run in the order posted; the older result never arrives";

    // cancelAndWait returns once the running job has ended; its result never arrives.
    HeldJob cancelled;
    worker.post (0, cancelled.make (4, delivered));
    ASSERT_TRUE (messagepump::pumpUntil ([&] { return cancelled.running.load(); }, 10000));
    worker.cancelAndWait (0);
    EXPECT_TRUE (cancelled.stopped.load());
    EXPECT_FALSE (worker.isBusy (0));
    messagepump::pumpFor (100);
    EXPECT_EQ (delivered.size(), 2u);
}

TEST (PreparationThread, StoppingEndsTheRunningJobAndDeliversNothingMore)
{
    std::vector<int> delivered;
    HeldJob running, waiting;
    {
        PreparationThread worker ("test");
        worker.post (0, running.make (1, delivered));
        worker.post (1, waiting.make (2, delivered));
        ASSERT_TRUE (messagepump::pumpUntil ([&] { return running.running.load(); }, 10000));
    }
    EXPECT_TRUE (running.stopped.load());
    EXPECT_FALSE (waiting.running.load());
    messagepump::pumpFor (100);
    EXPECT_TRUE (delivered.empty());
}
