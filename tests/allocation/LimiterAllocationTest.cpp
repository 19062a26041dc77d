/*
 * Drives the band limiter, the excursion detector and the velocity limiter with two loud sines.
 * The detector splits each stereo block into three bands, whose mono sums feed the band limiter,
 * and the detector's wall gains are then applied to those sums. The velocity limiter works on the
 * stereo block itself, so it has to come after the split.
 */
#include "AllocationCounter.h"

#include "engine/BandLimiter.h"
#include "engine/ExcursionDetector.h"
#include "engine/VelocityLimiter.h"

#include <gtest/gtest.h>

#include <cmath>

// The limiters' blocks, their resets, time changes and same-rate preparations allocate nothing
// (a repeated preparation keeps the crossover and the signal in flight); a loud signal drives every path of the gain computations.
TEST (LimiterAllocation, ProcessingResetsAndTimeChangesAllocateNothing)
{
    const double rate = 352800.0;
    BandLimiter band;
    ExcursionDetector detector;
    VelocityLimiter velocity;
    band.prepare (rate);
    detector.prepare (rate);
    ASSERT_TRUE (velocity.prepare (rate));
    // These limits are tiny beside input amplitudes of 3.0 and 2.0, so that gain reduction sets
    // in.
    band.limit = detector.limit = 20e-6;
    velocity.limit = 0.1;

    ScopedAllocationCount count;
    band.reset();
    detector.reset();
    velocity.reset();
    band.setTimes (10.0, 50.0, rate);
    detector.setTimes (0.0, 500.0, rate);
    velocity.setTimes (1.0, 20.0, rate);
    band.prepare (rate);
    detector.prepare (rate);
    EXPECT_TRUE (velocity.prepare (rate));

    double sum = 0.0;
    for (int blockIndex = 0; blockIndex < 400; ++blockIndex)
    {
        const int n = 1 + blockIndex % 32;
        StereoBlock block;
        block.count = n;
        for (int i = 0; i < n; ++i)
        {
            // Time advances 32 frames per block whatever the block's length, so short blocks leave
            // phase jumps: block 0 holds only frame 0, and block 1 starts at frame 32.
            const double t = (double) (blockIndex * 32 + i) / rate;
            block[i] = { 3.0 * std::sin (2.0 * M_PI * 300.0 * t), 2.0 * std::sin (2.0 * M_PI * 7000.0 * t) };
        }

        std::array<StereoBlock, 3> bands;
        detector.splitIntoBands (block, bands);
        std::array<MonoBlock, 3> mid;
        for (std::size_t k = 0; k < 3; ++k)
        {
            mid[k].count = n;
            for (int i = 0; i < n; ++i)
                mid[k][i] = 0.5 * (bands[k][i][0] + bands[k][i][1]);
        }
        BandGains gains[32], walls[32];
        band.computeGains (mid[0], mid[1], mid[2], gains);
        detector.computeWallGains (bands, walls);
        MonoBlock out;
        out.count = n;
        band.applyGains (mid[0], mid[1], mid[2], walls, out);
        velocity.process (block);
        sum += out[0] + block[0][0];
    }
    EXPECT_EQ (count.count(), 0u);
    EXPECT_TRUE (std::isfinite (sum));
    // A meter below 1 proves that the limiter really reduced the gain, so the zero count was not
    // earned by idle paths.
    EXPECT_LT (band.gainReductionMeter(), 1.0);
    EXPECT_LT (velocity.gainMeter()[0], 1.0);
}
