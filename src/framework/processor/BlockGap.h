#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

/** Where the audio thread stands between its blocks, so that a thread about to hold JUCE's
    callback lock can hold it while no block wants it.

    A host calls the blocks of a real-time stream once per period; after each, the audio thread
    leaves the lock for the rest of the period. A change taken under the lock right after a block
    ended is let go long before the next one begins, where the same change taken at a chance
    moment finds the audio thread waiting for it in one block of about every period / hold.

    The audio thread marks each block's beginning and end (two atomic stores and a clock read);
    the other threads ask. Nothing here locks or allocates. */
class BlockGap
{
public:
    /** [audio thread] Never allocates. */
    void blockBegins() noexcept;
    /** [audio thread] Never allocates. */
    void blockEnds() noexcept;

    /** True when blocks arrive in real time, one per `periodSeconds`, and the last one ended less
        than a quarter period ago with none running since: a lock entered now is let go before the
        next block begins, as long as its hold is short against the rest of the period. False
        where no block ended within the last few periods. [any thread] Never allocates. */
    bool isEarlyInGap (double periodSeconds) const noexcept;

    /** True while blocks arrive: one ended within the last four periods, or one runs. [any thread] */
    bool areBlocksArriving (double periodSeconds) const noexcept;

    /** Returns once a block has just ended (isEarlyInGap), at once where blocks do not arrive in
        real time or where the caller is the thread running the block, and at the latest after
        two periods (never more than 100 ms), sleeping in steps of 50 microseconds meanwhile.
        [any thread] */
    void waitForGap (double periodSeconds) const;

    /** Enters `lock` (JUCE's callback lock: enter() and exit()) right after a block: waits for
        the gap, enters, and where the gap passed while this thread was held up on its way in,
        lets go and waits for the next one. After two periods (never more than 100 ms) it keeps
        the lock whatever the moment. [any thread] */
    template <typename Lock>
    void enterInGap (Lock& lock, double periodSeconds) const
    {
        const auto giveUp = nowNanoseconds() + boundNanoseconds (periodSeconds);
        for (;;)
        {
            waitForGap (periodSeconds);
            lock.enter();
            if (needsNoGap (periodSeconds) || isEarlyInGap (periodSeconds) || nowNanoseconds() >= giveUp)
                return;
            lock.exit();
        }
    }

private:
    static std::int64_t nowNanoseconds() noexcept;
    static std::int64_t boundNanoseconds (double periodSeconds) noexcept;
    /** No block to keep clear of: none arrives, or the caller runs the one that does. */
    bool needsNoGap (double periodSeconds) const noexcept;

    std::atomic<bool> running { false };
    std::atomic<std::thread::id> blockThread {};
    std::atomic<std::int64_t> lastEnd { 0 }; // steady clock, ns; 0 before the first block
};
