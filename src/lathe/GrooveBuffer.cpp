#include "lathe/GrooveBuffer.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace
{
constexpr int lockBurst = 20;

void resizeBuffer (GrooveBuffer::Buffer& buffer, std::size_t capacity)
{
    buffer.points.resize (capacity);
    buffer.lateralLevel.resize (capacity);
    buffer.verticalLevel.resize (capacity);
    buffer.lastPosition = -1;
    buffer.fillCount = 0;
}

// Copies `count` entries of every array from `from` in the ring to `to` in the snapshot.
void copyEntries (const GrooveBuffer::Buffer& ring, GrooveBuffer::Buffer& snapshot, std::size_t from, std::size_t to, std::size_t count)
{
    std::copy_n (ring.points.begin() + (std::ptrdiff_t) from, count, snapshot.points.begin() + (std::ptrdiff_t) to);
    std::copy_n (ring.lateralLevel.begin() + (std::ptrdiff_t) from, count, snapshot.lateralLevel.begin() + (std::ptrdiff_t) to);
    std::copy_n (ring.verticalLevel.begin() + (std::ptrdiff_t) from, count, snapshot.verticalLevel.begin() + (std::ptrdiff_t) to);
}
} // namespace

GrooveBuffer::GrooveBuffer (double seconds)
    : lengthSeconds (seconds)
    , ring (new Buffer())
    , snapshot (new Buffer())
{
}

void GrooveBuffer::lock() noexcept
{
    std::int32_t expected = 0;
    if (lockWord.compare_exchange_strong (expected, 1, std::memory_order_acquire))
        return;
    for (int attempt = 0; attempt < lockBurst; ++attempt)
    {
        expected = 0;
        if (lockWord.compare_exchange_weak (expected, 1, std::memory_order_acquire))
            return;
    }
    for (;;)
    {
        expected = 0;
        if (lockWord.compare_exchange_weak (expected, 1, std::memory_order_acquire))
            return;
        std::this_thread::yield();
    }
}

void GrooveBuffer::setLength (double newRate)
{
    // From the new rate: the turn fractions of the next points are at that rate.
    samplesPerRevolution = 60.0 / rpm * newRate;
    if (newRate == rate)
        return;

    rate = newRate;
    const auto capacity = (std::size_t) capacityFor (lengthSeconds, rate);

    lock();
    try
    {
        resizeBuffer (*ring, capacity);
        resizeBuffer (*snapshot, capacity);
    }
    catch (...)
    {
        // Out of memory: both buffers empty (at the capacity they have), the lock released.
        resizeBuffer (*ring, 0);
        resizeBuffer (*snapshot, 0);
        writeIndex = 0;
        unlock();
        throw;
    }
    writeIndex = 0;
    unlock();
}

std::uint64_t GrooveBuffer::capacityFor (double seconds, double pointsPerSecond) noexcept
{
    const double points = std::floor (seconds * pointsPerSecond + 0.5);
    return points > 0.0 ? (std::uint64_t) points : 0u;
}

double GrooveBuffer::turnFractionAt (std::int64_t position) const noexcept
{
    const double turns = (double) position / samplesPerRevolution;
    return turns - std::floor (turns);
}

void GrooveBuffer::writePoint (std::int64_t position, bool synchronised, const GroovePoint& point, float lateralLevel,
                               float verticalLevel) noexcept
{
    lock();
    Buffer& r = *ring;
    const std::uint64_t capacity = r.points.size();
    if (capacity == 0)
    {
        unlock();
        return;
    }

    std::int64_t expected = r.lastPosition + 1;
    if (synced != synchronised)
    {
        r.lastPosition = -1;
        r.fillCount = 0;
        writeIndex = 0;
        synced = synchronised;
        expected = 0;
    }
    if (position != expected)
    {
        r.fillCount = 0;
        writeIndex = 0;
    }

    const auto index = (std::size_t) std::min (writeIndex, capacity - 1);
    r.points[index] = point;
    r.lateralLevel[index] = lateralLevel;
    r.verticalLevel[index] = verticalLevel;
    writeIndex = index + 1 >= capacity ? 0 : index + 1;
    if (r.fillCount < capacity)
        ++r.fillCount;
    r.lastPosition = position;
    unlock();
}

void GrooveBuffer::restart() noexcept
{
    lock();
    ring->lastPosition = -1;
    ring->fillCount = 0;
    writeIndex = 0;
    unlock();
}

GrooveBuffer::Buffer::Ptr GrooveBuffer::takeSnapshot (std::int32_t seed)
{
    Buffer& s = *snapshot;

    lock();
    const Buffer& r = *ring;
    const auto capacity = (std::int64_t) r.points.size();
    // Every index is reduced to the ring, so that a ring emptied without the lock is copied
    // stale but never read outside.
    const auto fill = (std::int64_t) std::min<std::uint64_t> (r.fillCount, (std::uint64_t) capacity);
    const std::int64_t end = writeIndex == 0 || (std::int64_t) writeIndex > capacity ? capacity : (std::int64_t) writeIndex;
    std::int64_t start = end - fill;
    if (start < 0)
        start += capacity;

    if (fill > 0 && (end - start == 0 || end < start))
    {
        const std::int64_t tail = capacity - start;
        copyEntries (r, s, (std::size_t) start, 0, (std::size_t) tail);
        copyEntries (r, s, 0, (std::size_t) tail, (std::size_t) end);
    }
    else if (fill > 0)
        copyEntries (r, s, (std::size_t) start, 0, (std::size_t) (end - start));
    s.fillCount = (std::uint64_t) fill;
    const std::int64_t ringLast = r.lastPosition;
    const bool wasSynced = synced;
    unlock();

    s.rate = rate;
    if (! wasSynced)
    {
        if (fill > 0)
        {
            const double shift = referenceRadius - s.points[0].centre;
            for (std::int64_t i = 0; i < fill; ++i)
            {
                GroovePoint& p = s.points[(std::size_t) i];
                p.innerEdge += shift;
                p.outerEdge += shift;
                p.centre += shift;
            }
        }
        s.lastPosition = fill - 1;
    }
    else
        s.lastPosition = ringLast;

    s.rpm = rpm;
    s.seed = seed;
    s.statisticsDone = false;
    return snapshot;
}

double GrooveBuffer::secondsHeld() const noexcept
{
    return rate > 0.0 ? (double) ring->fillCount / rate : 0.0;
}
