#include "engine/LatheEngine.h"
#include "engine/SideLevelTrack.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
StereoBlock constantBlock (int n, double left, double right)
{
    StereoBlock block;
    block.count = n;
    for (int i = 0; i < n; ++i)
        block[i] = { left, right };
    return block;
}

/** A track with `slotCount` slots of `slotLength` frames, starting at `startSample`. */
SideLevelTrack makeTrack (int slotLength, int slotCount, std::int64_t startSample)
{
    SideLevelTrack track;
    track.slotLength = slotLength;
    track.slots.resize ((std::size_t) slotCount);
    track.startSample = startSample;
    return track;
}

/** Feeds `frames` frames of constant level in sub-blocks of `blockSize`, from `firstSample`. */
void feed (SideLevelTrack& track, std::int64_t firstSample, int frames, int blockSize, double left, double right)
{
    for (int offset = 0; offset < frames; offset += blockSize)
    {
        const int n = std::min (blockSize, frames - offset);
        track.accumulate (constantBlock (n, left, right), firstSample + offset);
    }
}
} // namespace

TEST (SideLevelTrack, ContinuousFramesFillEverySlotWithPeakAndMeanSquare)
{
    auto track = makeTrack (10, 3, 0);
    feed (track, 0, 30, 7, 0.5, -0.25);

    for (const auto& slot : track.slots)
    {
        EXPECT_DOUBLE_EQ (slot.peakLeft, 0.5);
        EXPECT_DOUBLE_EQ (slot.peakRight, 0.25);
        EXPECT_DOUBLE_EQ (slot.meanSquareLeft, 0.25);
        EXPECT_DOUBLE_EQ (slot.meanSquareRight, 0.0625);
    }
    EXPECT_EQ (track.count, 0);
    EXPECT_EQ (track.lastSample, 29);
}

TEST (SideLevelTrack, FramesBeforeTheSideStartCountNowhereAndTheFirstSlotStartsAtTheSideStart)
{
    // Side starts at host sample 100; the block covers 90 .. 119.
    auto track = makeTrack (10, 2, 100);
    track.accumulate (constantBlock (10, 1.0, 1.0), 90); // all before the side: ignored
    EXPECT_EQ (track.lastSample, -1);
    EXPECT_EQ (track.count, 0);

    feed (track, 100, 20, 32, 0.5, 0.5);
    EXPECT_DOUBLE_EQ (track.slots[0].peakLeft, 0.5);
    EXPECT_DOUBLE_EQ (track.slots[1].peakRight, 0.5);
}

TEST (SideLevelTrack, ARunStartingInsideASlotWaitsForTheNextBoundary)
{
    auto track = makeTrack (10, 3, 0);
    // A jump to sample 15 (inside slot 1): frames 15 .. 19 are skipped, slot 2 is measured.
    feed (track, 15, 15, 4, 0.75, 0.75);

    EXPECT_DOUBLE_EQ (track.slots[1].peakLeft, 0.0);
    EXPECT_DOUBLE_EQ (track.slots[1].meanSquareLeft, 0.0);
    EXPECT_DOUBLE_EQ (track.slots[2].peakLeft, 0.75);
    EXPECT_DOUBLE_EQ (track.slots[2].meanSquareRight, 0.5625);
}

TEST (SideLevelTrack, AJumpMidSlotDiscardsThePartialSlotAndSlotsBeyondTheSideAreNotStored)
{
    auto track = makeTrack (10, 2, 0);
    feed (track, 0, 5, 5, 1.0, 1.0); // half of slot 0 with a loud level
    feed (track, 10, 10, 3, 0.5, 0.5); // jump to the boundary of slot 1: a fresh run
    EXPECT_DOUBLE_EQ (track.slots[0].peakLeft, 0.0);
    EXPECT_DOUBLE_EQ (track.slots[1].peakLeft, 0.5);

    feed (track, 20, 10, 10, 0.9, 0.9); // slot 2 lies beyond the side's slots
    ASSERT_EQ (track.slots.size(), 2u);
    EXPECT_EQ (track.count, 0);
}

TEST (PeakHold, PeaksGrowForOnePeriodThenRestartFromTheNextFrame)
{
    LatheEngine::PeakHold hold;
    hold.period = 4;

    StereoBlock block;
    block.count = 6;
    const double left[] = { 0.1, -0.9, 0.2, 0.3, 0.05, 0.4 };
    for (int i = 0; i < 6; ++i)
        block[i] = { left[i], -left[i] * 0.5 };

    hold.take (block);
    // Frames 0..3 are held (peak 0.9), frame 4 restarts from itself, frame 5 joins it.
    EXPECT_DOUBLE_EQ (hold.value[0], 0.4);
    EXPECT_DOUBLE_EQ (hold.value[1], 0.2);
    EXPECT_EQ (hold.count, 1u);
}
