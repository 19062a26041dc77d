/*
 * Checks that pumpUntil lets async calls, timer ticks and a lock taken by another thread go
 * through, and that it returns false when its limit passes first.
 */
#include "core/MessagePump.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

TEST (MessagePump, DeliversAsyncCallsTimersAndLocksTakenElsewhere)
{
    bool called = false;
    juce::MessageManager::callAsync ([&called] { called = true; });
    EXPECT_TRUE (messagepump::pumpUntil ([&] { return called; }, 5000));

    struct Ticker : juce::Timer
    {
        int ticks = 0;
        void timerCallback() override { ++ticks; }
    } ticker;
    ticker.startTimer (10);
    EXPECT_TRUE (messagepump::pumpUntil ([&] { return ticker.ticks >= 5; }, 5000));
    ticker.stopTimer();

    std::atomic<bool> locked { false };
    std::thread other ([&locked]
    {
        const juce::MessageManagerLock lock;
        locked = lock.lockWasGained();
    });
    // Pump before joining: the other thread gets the lock only while this one dispatches messages,
    // so joining first would hang.
    EXPECT_TRUE (messagepump::pumpUntil ([&] { return locked.load(); }, 5000));
    other.join();
}

TEST (MessagePump, GivesUpAtItsLimit)
{
    EXPECT_FALSE (messagepump::pumpUntil ([] { return false; }, 20));
}
