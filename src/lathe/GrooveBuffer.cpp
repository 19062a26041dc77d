#include "lathe/GrooveBuffer.h"

#include "core/HeldLockWork.h"
#include "core/LockWaits.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <new>
#include <thread>

#include <sys/mman.h>
#include <unistd.h>

namespace
{
constexpr int lockBurst = 20;

/** A snapshot the writer keeps overtaking (a tiny ring, a ring restarted again and again) gives
    up after this many attempts and hands out an empty snapshot. */
constexpr int snapshotAttempts = 8;

std::size_t mappedBytesFor (std::size_t capacity) noexcept
{
    return capacity * (sizeof (GroovePoint) + 2 * sizeof (float));
}

#ifndef MADV_POPULATE_WRITE
 #define MADV_POPULATE_WRITE 23
#endif

/** Brings the pages of `bytes` at `start` into memory as a write would, without writing: the
    system's populate advice, or, where the system lacks it (before Linux 5.14), locking and
    unlocking the pages in pieces the memory-lock limit allows (a lock faults writable private
    pages in as writes do). */
void populatePages (void* start, std::size_t bytes) noexcept
{
    const auto pageBytes = (std::uintptr_t) sysconf (_SC_PAGESIZE);
    const auto first = reinterpret_cast<std::uintptr_t> (start) / pageBytes * pageBytes;
    const auto end = (reinterpret_cast<std::uintptr_t> (start) + bytes + pageBytes - 1) / pageBytes * pageBytes;
    if (end <= first)
        return;

    if (madvise (reinterpret_cast<void*> (first), end - first, MADV_POPULATE_WRITE) == 0 || errno != EINVAL)
        return;

    constexpr std::uintptr_t pieceBytes = 1u << 20;
    for (auto piece = first; piece < end; piece += pieceBytes)
    {
        const auto length = std::min (pieceBytes, end - piece);
        if (mlock (reinterpret_cast<void*> (piece), length) != 0)
            return;
        munlock (reinterpret_cast<void*> (piece), length);
    }
}

void* mapZeroedPages (std::size_t bytes)
{
    if (bytes == 0)
        return nullptr;

    // Anonymous private pages read as zero and take memory only when first written.
    void* pages = mmap (nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED)
        throw std::bad_alloc();
    return pages;
}

/** Snapshot arrays of `capacity` points, reserved (no page touched). */
GrooveBuffer::Buffer::Ptr reservedSnapshot (std::size_t capacity)
{
    GrooveBuffer::Buffer::Ptr buffer (new GrooveBuffer::Buffer());
    buffer->points.reserve (capacity);
    buffer->lateralLevel.reserve (capacity);
    buffer->verticalLevel.reserve (capacity);
    return buffer;
}

/** Grows the snapshot's arrays to `count` entries; they never shrink, so a later, smaller
    snapshot writes no page twice. */
void holdAtLeast (GrooveBuffer::Buffer& snapshot, std::size_t count)
{
    if (snapshot.points.size() >= count)
        return;
    snapshot.points.resize (count);
    snapshot.lateralLevel.resize (count);
    snapshot.verticalLevel.resize (count);
}
} // namespace

//==============================================================================
GrooveBuffer::Ring::Ring (std::size_t newCapacity)
    : capacity (newCapacity)
    , points (static_cast<GroovePoint*> (mapZeroedPages (mappedBytesFor (newCapacity))))
    , lateralLevel (reinterpret_cast<float*> (points + newCapacity))
    , verticalLevel (lateralLevel + newCapacity)
    , mapping (points)
    , mappedBytes (mappedBytesFor (newCapacity))
{
}

GrooveBuffer::Ring::~Ring()
{
    if (mapping != nullptr)
        munmap (mapping, mappedBytes);
}

void GrooveBuffer::Ring::makeResidentUpTo (std::size_t end) noexcept
{
    end = std::min (end, capacity);
    const std::size_t first = residentPoints.load();
    if (first >= end)
        return;

    const std::size_t count = end - first;
    populatePages (points + first, count * sizeof (GroovePoint));
    populatePages (lateralLevel + first, count * sizeof (float));
    populatePages (verticalLevel + first, count * sizeof (float));

    // Two threads may bring pages in at once; the count only grows.
    for (auto known = residentPoints.load(); known < end && ! residentPoints.compare_exchange_weak (known, end);)
    {
    }
}

//==============================================================================
GrooveBuffer::GrooveBuffer (double seconds)
    : lengthSeconds (seconds)
    , ring (std::make_shared<Ring> (0))
    , snapshot (new Buffer())
{
}

GrooveBuffer::~GrooveBuffer() = default;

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

void GrooveBuffer::PreparedRing::build (double seconds, double newRate)
{
    if (! (seconds > 0.0))
        return;
    const auto capacity = (std::size_t) capacityFor (seconds, newRate);
    ring = std::make_shared<Ring> (capacity);
    ring->makeResidentUpTo ((std::size_t) capacityFor (residentAheadSeconds, newRate));
    snapshot = reservedSnapshot (capacity);
    rate = newRate;
}

void GrooveBuffer::setLength (double newRate, PreparedRing* prepared)
{
    // From the new rate: the turn fractions of the next points are at that rate.
    samplesPerRevolution = 60.0 / rpm * newRate;
    if (newRate == rate)
    {
        lock();
        publishedRpm = rpm;
        unlock();
        return;
    }

    rate = newRate;
    const auto capacity = (std::size_t) capacityFor (lengthSeconds, rate);

    // Built outside the lock: mapping and reserving touch no page, so this is quick whatever
    // the size. Should the system refuse, the old ring stays, emptied.
    std::shared_ptr<Ring> fresh;
    Buffer::Ptr freshSnapshot;
    if (prepared != nullptr && prepared->rate == newRate && prepared->ring != nullptr && prepared->snapshot != nullptr
        && prepared->ring->capacity == capacity)
    {
        fresh = std::move (prepared->ring);
        freshSnapshot = std::move (prepared->snapshot);
        prepared->rate = 0.0;
    }
    else try
    {
        HeldLockWork::note (HeldLockWork::Kind::resize, "groove ring");
        fresh = std::make_shared<Ring> (capacity);
        freshSnapshot = reservedSnapshot (capacity);
    }
    catch (...)
    {
        restart();
        throw;
    }

    std::shared_ptr<Ring> earlierRetired;
    Buffer::Ptr earlierRetiredSnapshot;
    lock();
    std::swap (ring, fresh);
    std::swap (nextSnapshot, freshSnapshot);
    writeIndex = 0;
    ++generation;
    publishedRate = rate;
    publishedRpm = rpm;
    // Two exchanges without a release in between: the older retiree goes now.
    std::swap (earlierRetired, retiredRing);
    std::swap (earlierRetiredSnapshot, retiredSnapshot);
    retiredRing = std::move (fresh);
    retiredSnapshot = std::move (freshSnapshot);
    retiredWaiting.store (true, std::memory_order_release);
    unlock();
}

void GrooveBuffer::releaseRetired() noexcept
{
    // Asked for on every tick of the message thread: with nothing retired it never waits for the
    // lock, which a snapshot being copied takes chunk after chunk.
    if (! retiredWaiting.exchange (false, std::memory_order_acq_rel))
        return;
    std::shared_ptr<Ring> oldRing;
    Buffer::Ptr oldSnapshot;
    lock();
    std::swap (oldRing, retiredRing);
    std::swap (oldSnapshot, retiredSnapshot);
    unlock();

    oldRing.reset();
    oldSnapshot = nullptr;
    makeResidentAhead();
}

void GrooveBuffer::makeResidentAhead() noexcept
{
    // The ring is shared for the while: an exchange meanwhile cannot give it back under us.
    lock();
    const auto inUse = ring;
    const std::uint64_t writer = writeIndex;
    const double pointsPerSecond = publishedRate;
    unlock();

    inUse->makeResidentUpTo ((std::size_t) (writer + capacityFor (residentAheadSeconds, pointsPerSecond)));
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

bool GrooveBuffer::tryLock() noexcept
{
    std::int32_t expected = 0;
    return lockWord.compare_exchange_strong (expected, 1, std::memory_order_acquire);
}

void GrooveBuffer::writePoint (std::int64_t position, bool synchronised, const GroovePoint& point, float lateralLevel,
                               float verticalLevel) noexcept
{
    // The audio thread never waits for the lock: while another thread holds it (a snapshot
    // copying a chunk, a new ring being exchanged), points wait in the stash and go into the
    // ring, in order, at the next write that gets the lock. A stash that overflows loses the
    // newest points, and the gap restarts the ring as any jump does.
    if (! tryLock())
    {
        LockWaits::countHeld (LockWaits::Lock::grooveRing);
        if (stashed < stashPoints)
            stash[stashed++] = { position, synchronised, point, lateralLevel, verticalLevel };
        return;
    }

    for (std::size_t i = 0; i < stashed; ++i)
        writeLocked (stash[i].position, stash[i].synchronised, stash[i].point, stash[i].lateralLevel, stash[i].verticalLevel);
    stashed = 0;

    writeLocked (position, synchronised, point, lateralLevel, verticalLevel);
    unlock();
}

void GrooveBuffer::writeLocked (std::int64_t position, bool synchronised, const GroovePoint& point, float lateralLevel,
                                float verticalLevel) noexcept
{
    Ring& r = *ring;
    const std::uint64_t capacity = r.capacity;
    if (capacity == 0)
        return;

    std::int64_t expected = r.lastPosition + 1;
    if (synced != synchronised)
    {
        r.lastPosition = -1;
        r.fillCount = 0;
        writeIndex = 0;
        synced = synchronised;
        expected = 0;
        ++generation;
    }
    if (position != expected)
    {
        r.fillCount = 0;
        writeIndex = 0;
        ++generation;
    }

    const auto index = (std::size_t) std::min (writeIndex, capacity - 1);
    r.points[index] = point;
    r.lateralLevel[index] = lateralLevel;
    r.verticalLevel[index] = verticalLevel;
    writeIndex = index + 1 >= capacity ? 0 : index + 1;
    if (r.fillCount < capacity)
        ++r.fillCount;
    r.lastPosition = position;
    ++pointsWritten;
}

void GrooveBuffer::restart() noexcept
{
    lock();
    ring->lastPosition = -1;
    ring->fillCount = 0;
    writeIndex = 0;
    ++generation;
    unlock();
}

struct GrooveBuffer::CopyStart
{
    std::uint64_t generation = 0;
    std::uint64_t pointsWritten = 0;
    std::size_t capacity = 0;
    /** Ring index of the oldest point, and how many points follow it. */
    std::size_t first = 0;
    std::size_t fill = 0;
};

bool GrooveBuffer::copyRing (Buffer& s, const CopyStart& start) noexcept
{
    std::size_t copied = 0;
    while (copied < start.fill)
    {
        lock();
        // The writer overwrites the oldest points first: those copied already may go, the
        // next chunk must still be there.
        const std::uint64_t written = pointsWritten - start.pointsWritten;
        const std::uint64_t overwritten = start.fill + written > start.capacity ? start.fill + written - start.capacity : 0;
        if (generation != start.generation || overwritten > copied)
        {
            unlock();
            return false;
        }

        const Ring& r = *ring;
        const std::size_t from = (start.first + copied) % start.capacity;
        const std::size_t count = std::min ({ snapshotChunkPoints, start.fill - copied, start.capacity - from });
        std::copy_n (r.points + from, count, s.points.begin() + (std::ptrdiff_t) copied);
        std::copy_n (r.lateralLevel + from, count, s.lateralLevel.begin() + (std::ptrdiff_t) copied);
        std::copy_n (r.verticalLevel + from, count, s.verticalLevel.begin() + (std::ptrdiff_t) copied);
        unlock();
        copied += count;
    }
    return true;
}

GrooveBuffer::Buffer::Ptr GrooveBuffer::takeSnapshot (std::int32_t seed)
{
    const juce::ScopedLock serving (snapshotMutex);

    for (int attempt = 0;; ++attempt)
    {
        Buffer::Ptr replaced;
        CopyStart start;
        std::int64_t ringLast = -1;
        bool wasSynced = false;
        double snapshotRate = 0.0, snapshotRpm = 0.0;

        lock();
        if (nextSnapshot != nullptr)
        {
            // A new ring: its own snapshot from now on; the old one is released below, outside
            // the lock, unless the editor still holds it.
            replaced = std::move (snapshot);
            snapshot = std::move (nextSnapshot);
        }
        const Ring& r = *ring;
        start.generation = generation;
        start.pointsWritten = pointsWritten;
        start.capacity = r.capacity;
        // Every index is reduced to the ring, so that a ring emptied without the lock is copied
        // stale but never read outside.
        start.fill = (std::size_t) std::min<std::uint64_t> (r.fillCount, r.capacity);
        const std::size_t end = writeIndex == 0 || writeIndex > r.capacity ? r.capacity : (std::size_t) writeIndex;
        start.first = end >= start.fill ? end - start.fill : end + r.capacity - start.fill;
        ringLast = r.lastPosition;
        wasSynced = synced;
        snapshotRate = publishedRate;
        snapshotRpm = publishedRpm;
        unlock();
        replaced = nullptr;

        Buffer& s = *snapshot;
        if (attempt == snapshotAttempts)
            start.fill = 0;
        holdAtLeast (s, start.fill);
        if (start.fill > 0 && ! copyRing (s, start))
            continue;

        s.fillCount = (std::uint64_t) start.fill;
        s.rate = snapshotRate;
        const auto fill = (std::int64_t) start.fill;
        if (! wasSynced)
        {
            if (fill > 0)
            {
                const double shift = getReferenceRadius() - s.points[0].centre;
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

        s.rpm = snapshotRpm;
        s.seed = seed;
        s.statisticsDone = false;
        return snapshot;
    }
}

double GrooveBuffer::secondsHeld() const noexcept
{
    return rate > 0.0 ? (double) ring->fillCount / rate : 0.0;
}
