/*
 * Plays a synthetic groove through the lathe's playback chain and output stage, then changes the
 * pickup model in mid-play. The request only marks the change as pending, and the blocks that
 * follow carry it out, so both halves must lie inside the counted region.
 */
#include "AllocationCounter.h"

#include "lathe/LatheSimulation.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

TEST (PlaybackAllocation, PlayingSkippingAndADeferredModelChangeAllocateNothing)
{
    constexpr double rate = 176400.0;
    LatheSimulation lathe (0.05);
    lathe.sampleRate = rate;
    lathe.configureOutputs();
    auto& chain = lathe.playback.chain;
    chain.fs = rate;
    chain.pickupModel = 2;
    chain.update();
    chain.applyDust (true, true, 0.0, 50.0, 50.0);
    chain.applyNoise (true, true, 0.0);
    chain.applyWear (true, true, 50.0);
    lathe.resetOutputs();
    lathe.latheOutputSelected = false;
    lathe.crossfadeCount = lathe.crossfadeLength;

    std::array<double, 32> inner {}, outer {}, radii {}, halfWidths {};
    radii.fill (0.1);
    halfWidths.fill (-30.0e-06);
    StereoBlock block, signal;
    block.count = 32;

    const auto runBlocks = [&] (int blocks)
    {
        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < 32; ++i)
            {
                // The phase runs on from block to block but starts again at zero with each call of
                // runBlocks.
                const double x = 2.0e-06 * std::sin (0.05 * (b * 32 + i));
                inner[(size_t) i] = x + halfWidths[(size_t) i];
                outer[(size_t) i] = x - halfWidths[(size_t) i];
            }
            lathe.playGroove (block, { inner.data(), outer.data(), radii.data(), halfWidths.data(), 32 }, true);
            lathe.makeLatheSignal (block, block, signal);
        }
    };
    runBlocks (1000); // past the fade, so that the next change is deferred

    ScopedAllocationCount count;
    chain.selectModel (4, 1, rate);
    // Had the change been made at once, the blocks below would no longer test the deferred path,
    // so the test stops here.
    ASSERT_TRUE (chain.updatePending);
    runBlocks (1000);
    // Shows that the pending change was taken up within these 1000 blocks, 32000 frames or about
    // 0.18 s.
    EXPECT_EQ (chain.designModel, 4);

    lathe.latheOutputSelected = true;
    lathe.crossfadeCount = 0;
    lathe.pickupType = 1;
    runBlocks (10);
    EXPECT_EQ (count.count(), 0u);
}
