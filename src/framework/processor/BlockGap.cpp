/*
 * Two marks set by the audio thread tell other threads whether a block runs and when the last one
 * ended, and a waiting thread polls them until a block has just ended. The marks are atomics
 * shared without a lock, so the order of their stores and loads matters.
 */
#include "framework/processor/BlockGap.h"

#include <algorithm>
#include <chrono>
#include <thread>

std::int64_t BlockGap::nowNanoseconds() noexcept
{
    return std::chrono::duration_cast<std::chrono::nanoseconds> (std::chrono::steady_clock::now().time_since_epoch()).count();
}

void BlockGap::blockBegins() noexcept
{
    // Stored before the flag, so whoever sees this block running also reads its thread, not an
    // earlier block's.
    blockThread.store (std::this_thread::get_id());
    running.store (true);
}

void BlockGap::blockEnds() noexcept
{
    // Stored before the flag drops; otherwise a reader could pair "not running" with the previous
    // block's end.
    lastEnd.store (nowNanoseconds());
    running.store (false);
}

bool BlockGap::areBlocksArriving (double periodSeconds) const noexcept
{
    if (running.load())
        return true;

    const auto end = lastEnd.load();
    // At a 10 ms period, blocks count as arriving until 40 ms after the last end.
    return end != 0 && periodSeconds > 0.0 && (double) (nowNanoseconds() - end) < 4.0e9 * periodSeconds;
}

bool BlockGap::isEarlyInGap (double periodSeconds) const noexcept
{
    // The end is read before the flag: a block that began after it shows as running.
    const auto end = lastEnd.load();
    if (running.load() || end == 0 || periodSeconds <= 0.0)
        return false;

    return (double) (nowNanoseconds() - end) < 0.25e9 * periodSeconds;
}

std::int64_t BlockGap::boundNanoseconds (double periodSeconds) noexcept
{
    // A 10 ms period gives 20 ms; from 50 ms upwards the cap holds.
    return (std::int64_t) (std::min (2.0 * periodSeconds, 0.1) * 1.0e9);
}

bool BlockGap::needsNoGap (double periodSeconds) const noexcept
{
    // A block that waited for its own end would wait out the whole bound.
    return ! areBlocksArriving (periodSeconds) || (running.load() && blockThread.load() == std::this_thread::get_id());
}

void BlockGap::waitForGap (double periodSeconds) const
{
    if (needsNoGap (periodSeconds))
        return;

    const auto deadline = nowNanoseconds() + boundNanoseconds (periodSeconds);
    // The deadline also ends the wait during an overlong block, which counts as arriving for as
    // long as it runs.
    while (! isEarlyInGap (periodSeconds) && areBlocksArriving (periodSeconds) && nowNanoseconds() < deadline)
        std::this_thread::sleep_for (std::chrono::microseconds (50));
}
