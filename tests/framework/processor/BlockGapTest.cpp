#include "framework/processor/BlockGap.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <thread>

TEST (BlockGap, OnlyTheMomentsRightAfterABlockAreTheGapAndNoBlocksMeansNoWait)
{
    BlockGap gap;
    const double period = 1.0;

    // Before the first block nothing arrives, and a change waits for nothing.
    EXPECT_FALSE (gap.areBlocksArriving (period));
    EXPECT_FALSE (gap.isEarlyInGap (period));
    gap.waitForGap (period);

    gap.blockBegins();
    EXPECT_TRUE (gap.areBlocksArriving (period));
    EXPECT_FALSE (gap.isEarlyInGap (period)) << "a running block is no gap";

    gap.blockEnds();
    EXPECT_TRUE (gap.isEarlyInGap (period));
    EXPECT_FALSE (gap.isEarlyInGap (0.0)) << "without a period there is no gap to keep";

    // Four short periods later the stream has stopped: no gap, and nothing to wait for.
    const double shortPeriod = 0.001;
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    EXPECT_FALSE (gap.isEarlyInGap (shortPeriod));
    EXPECT_FALSE (gap.areBlocksArriving (shortPeriod));
    gap.waitForGap (shortPeriod);
}

// A stream of blocks paced at 20 ms, each running 5 ms under the lock a host's callback takes. A
// change that asks for the gap while a block runs returns after that block ended and before the
// next began; one that enters the lock in the gap holds it where no block runs.
TEST (BlockGap, AWaitThatBeginsInsideABlockEndsInTheGapAfterIt)
{
    BlockGap gap;
    constexpr double period = 0.02;
    const juce::CriticalSection callbackLock;
    std::atomic<bool> stop { false }, inBlock { false };
    std::atomic<int> blocksEnded { 0 };

    std::thread audio ([&]
    {
        auto next = std::chrono::steady_clock::now();
        while (! stop)
        {
            {
                const juce::ScopedLock lock (callbackLock);
                gap.blockBegins();
                inBlock = true;
                std::this_thread::sleep_for (std::chrono::milliseconds (5));
                inBlock = false;
                ++blocksEnded;
                gap.blockEnds();
            }
            next += std::chrono::milliseconds (20);
            std::this_thread::sleep_until (next);
        }
    });

    for (int trial = 0; trial < 6; ++trial)
    {
        const bool entering = trial % 2 == 1;
        SCOPED_TRACE (entering ? "entering the lock" : "waiting for the gap");

        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (5);
        while (! inBlock && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::yield();
        ASSERT_TRUE (inBlock.load()) << "the stream never ran a block";

        const int endedBefore = blocksEnded.load();
        if (entering)
        {
            gap.enterInGap (callbackLock, period);
            EXPECT_FALSE (inBlock.load());
            callbackLock.exit();
        }
        else
        {
            gap.waitForGap (period);
        }
        EXPECT_GT (blocksEnded.load(), endedBefore) << "trial " << trial << ": returned inside the block";
    }

    stop = true;
    audio.join();
}
