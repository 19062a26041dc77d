/*
 * Keeps the longest time and a count for each lock in atomics, so threads can record while another
 * takes the figures and resets them to zero.
 */
#include "core/LockWaits.h"

#include <array>
#include <atomic>

namespace
{
/** Per lock; writers: the threads that enter it through LockWaits, reader: whoever takes. */
struct Figures
{
    std::atomic<double> longestSeconds { 0.0 };
    std::atomic<int> heldCount { 0 };
};

std::array<Figures, LockWaits::lockCount> figures;

Figures& figuresOf (LockWaits::Lock lock) noexcept { return figures[(std::size_t) lock]; }
} // namespace

const char* LockWaits::nameOf (Lock lock) noexcept
{
    switch (lock)
    {
        case Lock::callback:   return "callback lock";
        case Lock::side:       return "side mutex";
        case Lock::model:      return "model mutex";
        case Lock::grooveRing: return "groove ring";
    }
    return "";
}

LockWaits::Reading LockWaits::take (Lock lock) noexcept
{
    auto& f = figuresOf (lock);
    // Two separate exchanges: a record landing between them can be split across two readings.
    return { f.longestSeconds.exchange (0.0), f.heldCount.exchange (0) };
}

void LockWaits::record (Lock lock, double seconds) noexcept
{
    auto& longest = figuresOf (lock).longestSeconds;
    double seen = longest.load();
    // A failed exchange reloads `seen`: recording 3 ms over 1 ms ends without a store if another
    // thread has meanwhile put in 5 ms.
    while (seconds > seen && ! longest.compare_exchange_weak (seen, seconds))
    {
    }
}

void LockWaits::countHeld (Lock lock) noexcept
{
    figuresOf (lock).heldCount.fetch_add (1, std::memory_order_relaxed);
}
