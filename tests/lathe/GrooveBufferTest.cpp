#include "lathe/GrooveBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include <sys/mman.h>
#include <unistd.h>

namespace
{
// A point whose centre tells where it was written.
GroovePoint pointAt (std::int64_t position)
{
    const double centre = 0.1 - 1e-9 * (double) position;
    return { centre - 2e-5, centre + 3e-5, 0.0, centre };
}

std::int64_t positionOf (const GroovePoint& point) { return std::llround ((0.1 - point.centre) / 1e-9); }
} // namespace

TEST (GrooveBuffer, CapacityFollowsLengthAndRateAndAnUnchangedRateKeepsThePoints)
{
    EXPECT_EQ (GrooveBuffer::capacityFor (18.0, 48000.0 * 4.0), 3456000u);

    GrooveBuffer buffer (0.5);
    buffer.setLength (1000.0);
    EXPECT_EQ (buffer.getCapacity(), 500u);
    EXPECT_DOUBLE_EQ (buffer.samplesPerRevolution, 1.8 * 1000.0);
    buffer.writePoint (0, true, pointAt (0), 0.0f, 0.0f);

    buffer.rpm = 45.0;
    buffer.setLength (1000.0); // same rate: only the revolution changes
    EXPECT_EQ (buffer.getRing().fillCount, 1u);
    EXPECT_DOUBLE_EQ (buffer.samplesPerRevolution, 60.0 / 45.0 * 1000.0);
    EXPECT_DOUBLE_EQ (buffer.turnFractionAt (1000), 0.75);

    buffer.setLength (2000.0); // a new rate empties, and the revolution is at the new rate
    EXPECT_EQ (buffer.getCapacity(), 1000u);
    EXPECT_EQ (buffer.getRing().fillCount, 0u);
    EXPECT_EQ (buffer.getRing().lastPosition, -1);
    EXPECT_DOUBLE_EQ (buffer.samplesPerRevolution, 60.0 / 45.0 * 2000.0);
}

TEST (GrooveBuffer, AJumpOrAModeChangeRestartsTheRing)
{
    GrooveBuffer buffer (1.0);
    buffer.setLength (100.0);
    for (std::int64_t p : { 100, 101, 102 })
        buffer.writePoint (p, true, pointAt (p), 0.5f, -0.25f);
    EXPECT_EQ (buffer.getRing().fillCount, 3u);
    EXPECT_EQ (buffer.getRing().lastPosition, 102);
    EXPECT_EQ (buffer.getWriteIndex(), 3u);

    buffer.writePoint (200, true, pointAt (200), 0.0f, 0.0f);
    EXPECT_EQ (buffer.getRing().fillCount, 1u);
    EXPECT_EQ (buffer.getWriteIndex(), 1u);

    buffer.writePoint (201, false, pointAt (201), 0.0f, 0.0f); // free running now
    EXPECT_EQ (buffer.getRing().fillCount, 1u);
    EXPECT_EQ (buffer.getRing().lastPosition, 201);

    buffer.restart();
    EXPECT_EQ (buffer.getRing().fillCount, 0u);
    EXPECT_EQ (buffer.getRing().lastPosition, -1);
    EXPECT_EQ (buffer.takeSnapshot (0)->fillCount, 0u);
}

TEST (GrooveBuffer, SnapshotUnrollsAFullRingOldestFirst)
{
    GrooveBuffer buffer (1.0);
    buffer.setLength (100.0);
    const std::int64_t capacity = (std::int64_t) buffer.getCapacity();
    for (std::int64_t p = 0; p < capacity + 5; ++p)
        buffer.writePoint (p, true, pointAt (p), (float) (p % 65536), 0.0f);
    EXPECT_EQ (buffer.getRing().fillCount, (std::uint64_t) capacity);
    EXPECT_EQ (buffer.getWriteIndex(), 5u);

    auto snapshot = buffer.takeSnapshot (42);
    ASSERT_EQ (snapshot->fillCount, (std::uint64_t) capacity);
    for (std::int64_t i = 0; i < capacity; ++i)
    {
        ASSERT_EQ (positionOf (snapshot->points[(std::size_t) i]), i + 5) << i; // the sixth point first
        ASSERT_EQ (snapshot->lateralLevel[(std::size_t) i], (float) (i + 5));
    }
    EXPECT_EQ (snapshot->lastPosition, capacity + 4);
    EXPECT_EQ (snapshot->seed, 42);
    EXPECT_EQ (snapshot->rate, 100.0);
    EXPECT_FALSE (snapshot->statisticsDone);
}

TEST (GrooveBuffer, FreeRunningSnapshotsStartAtTheReferenceRadius)
{
    GrooveBuffer buffer (1.0);
    buffer.setLength (100.0);
    buffer.setReferenceRadius (0.14);
    for (std::int64_t p = 0; p < 30; ++p)
    {
        GroovePoint point = pointAt (p);
        point.centre -= 0.1; // free running radii start at 0 and move negative
        point.innerEdge -= 0.1;
        point.outerEdge -= 0.1;
        buffer.writePoint (p, false, point, 0.0f, 0.0f);
    }
    auto snapshot = buffer.takeSnapshot (0);
    ASSERT_EQ (snapshot->fillCount, 30u);
    EXPECT_DOUBLE_EQ (snapshot->points[0].centre, 0.14);
    EXPECT_NEAR (snapshot->points[29].centre, 0.14 - 29e-9, 1e-15);
    EXPECT_NEAR (snapshot->points[29].outerEdge - snapshot->points[29].centre, 3e-5, 1e-15);
    EXPECT_NEAR (snapshot->points[29].innerEdge - snapshot->points[29].centre, -2e-5, 1e-15);
    EXPECT_EQ (snapshot->lastPosition, 29);
}

TEST (GrooveBuffer, SnapshotsWhileTheAudioThreadWritesAreContiguousStretches)
{
    // A ring within one copy chunk, and one many chunks long that the snapshot copies while the
    // writer moves on.
    for (const double rate : { 20000.0, 2000000.0 }) // 1000 and 100000 points
    {
        SCOPED_TRACE (rate);
        GrooveBuffer buffer (0.05);
        buffer.setLength (rate);
        std::atomic<bool> done { false };
        std::atomic<int> snapshots { 0 };

        // The writer goes on until the reader has seen a good number of snapshots, so a reader that
        // a loaded machine schedules late still meets the writer at work.
        std::int64_t p = 0;
        std::thread writer ([&]
        {
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (20);
            for (int n = 0; n < 400000 || (snapshots < 50 && std::chrono::steady_clock::now() < giveUp); ++n)
            {
                p += n % 150000 == 149999 ? 777 : 1; // now and then a jump restarts the ring
                buffer.writePoint (p, true, pointAt (p), (float) (p % 65536), 0.0f);
            }
            done = true;
        });

        bool stretchesContiguous = true;
        while (! done && stretchesContiguous)
        {
            auto snapshot = buffer.takeSnapshot (0);
            const auto fill = (std::int64_t) snapshot->fillCount;
            if (fill == 0)
                continue;
            const std::int64_t first = positionOf (snapshot->points[0]);
            for (std::int64_t i = 1; i < fill && stretchesContiguous; ++i)
                stretchesContiguous = positionOf (snapshot->points[(std::size_t) i]) == first + i
                                   && snapshot->lateralLevel[(std::size_t) i] == (float) ((first + i) % 65536);
            stretchesContiguous = stretchesContiguous && snapshot->lastPosition == first + fill - 1;
            ++snapshots;
        }
        done = true;
        writer.join();
        EXPECT_TRUE (stretchesContiguous);
        EXPECT_GT (snapshots.load(), 0);

        // A writer that met the snapshot's lock kept its points aside (or, far ahead of any real
        // audio thread, lost some and restarted the ring): once it writes on alone, a whole ring
        // of points follows on from its last one.
        const auto capacity = (std::int64_t) buffer.getCapacity();
        for (std::int64_t n = 0; n < capacity; ++n)
        {
            ++p;
            buffer.writePoint (p, true, pointAt (p), (float) (p % 65536), 0.0f);
        }
        auto whole = buffer.takeSnapshot (0);
        ASSERT_EQ ((std::int64_t) whole->fillCount, capacity);
        EXPECT_EQ (whole->lastPosition, p);
        EXPECT_EQ (positionOf (whole->points[0]), p - capacity + 1);
    }
}

TEST (GrooveBuffer, ARingIsInMemoryASecondAheadOfTheWriterAndANewRateStartsAFreshOne)
{
    const auto pageBytes = (std::size_t) sysconf (_SC_PAGESIZE);
    // Pages the system holds in memory of an array of `count` values of `size` bytes.
    auto residentPages = [&] (const void* first, std::size_t count, std::size_t size)
    {
        const auto address = reinterpret_cast<std::uintptr_t> (first);
        const auto start = address - address % pageBytes;
        const auto length = address + count * size - start;
        std::vector<unsigned char> resident ((length + pageBytes - 1) / pageBytes);
        if (mincore (reinterpret_cast<void*> (start), length, resident.data()) != 0)
            return std::size_t { 0 };
        return (std::size_t) std::count_if (resident.begin(), resident.end(), [] (unsigned char c) { return (c & 1) != 0; });
    };
    const auto pagesOf = [&] (std::size_t bytes) { return (bytes + pageBytes - 1) / pageBytes; };
    // A second of points at the rate, of each array, is in memory; little beyond it is.
    const auto expectResidentPoints = [&] (const GrooveBuffer::Ring& ring, std::size_t points)
    {
        EXPECT_GE (residentPages (ring.points, ring.capacity, sizeof (GroovePoint)), pagesOf (points * sizeof (GroovePoint)));
        EXPECT_LE (residentPages (ring.points, ring.capacity, sizeof (GroovePoint)), pagesOf (points * sizeof (GroovePoint)) + 2);
        EXPECT_GE (residentPages (ring.lateralLevel, ring.capacity, sizeof (float)), pagesOf (points * sizeof (float)));
        EXPECT_GE (residentPages (ring.verticalLevel, ring.capacity, sizeof (float)), pagesOf (points * sizeof (float)));
    };

    // The product's ring at 48 kHz "Insane": 6.9 million points, about 280 MB with the levels.
    // Built ahead, only its first second is in memory.
    GrooveBuffer::PreparedRing prepared;
    prepared.build (GrooveBuffer::defaultLengthSeconds, 384000.0);
    ASSERT_EQ (prepared.ring->capacity, 6912000u);
    expectResidentPoints (*prepared.ring, 384000);

    // Taken in and the old ring given back: still a second ahead of the writer. The pages follow
    // the writer a second ahead.
    const auto* fresh = prepared.ring.get();
    GrooveBuffer buffer;
    buffer.setLength (384000.0, &prepared);
    buffer.releaseRetired();
    ASSERT_EQ (&buffer.getRing(), fresh);
    expectResidentPoints (buffer.getRing(), 384000);
    for (std::int64_t p = 0; p < 500000; ++p)
        buffer.writePoint (p, true, pointAt (p), 0.0f, 0.0f);
    buffer.makeResidentAhead();
    expectResidentPoints (buffer.getRing(), 884000);

    // Eco at 44.1 kHz: a ring of its own size, empty, a second of it in memory once released.
    buffer.setLength (88200.0);
    buffer.releaseRetired();
    EXPECT_EQ (buffer.getCapacity(), 1587600u);
    EXPECT_EQ (buffer.getRing().fillCount, 0u);
    expectResidentPoints (buffer.getRing(), 88200);
    buffer.writePoint (0, true, pointAt (0), 0.0f, 0.0f);
    EXPECT_EQ (positionOf (buffer.takeSnapshot (0)->points[0]), 0);
}
