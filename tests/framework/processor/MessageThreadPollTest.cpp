#include "core/MessagePump.h"
#include "framework/processor/MessageThreadPoll.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <thread>

// The test runs on the message thread; a host's thread, as when a plug-in is destroyed, stops
// the poll while a call is running.
TEST (MessageThreadPoll, AStopFromAnotherThreadWaitsForTheRunningCallAndNoneFollows)
{
    std::atomic<int> calls { 0 }, callsAfterStop { 0 };
    std::atomic<bool> stopReturned { false }, stopReturnedDuringCall { false };
    std::thread host;

    MessageThreadPoll poll ([&]
    {
        if (stopReturned)
            ++callsAfterStop;

        if (calls++ > 0)
            return;

        host = std::thread ([&] { poll.stop(); stopReturned = true; });

        // Long enough for a stop that does not wait to return well inside the call.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (300);
        while (std::chrono::steady_clock::now() < end)
            if (stopReturned)
                stopReturnedDuringCall = true;
    });

    poll.start (1);
    EXPECT_TRUE (messagepump::pumpUntil ([&] { return stopReturned.load(); }, 20000));
    host.join();
    messagepump::pumpFor (50);

    EXPECT_EQ (calls, 1);
    EXPECT_FALSE (stopReturnedDuringCall);
    EXPECT_EQ (callsAfterStop, 0);
}

TEST (MessageThreadPoll, CallsAtItsPeriodUntilStoppedOnTheMessageThread)
{
    int calls = 0;
    MessageThreadPoll poll ([&calls] { ++calls; });
    poll.start (5);
    EXPECT_TRUE (messagepump::pumpUntil ([&calls] { return calls >= 3; }, 20000));

    poll.stop();
    const int stoppedAt = calls;
    messagepump::pumpFor (50);
    EXPECT_EQ (calls, stoppedAt);
}
