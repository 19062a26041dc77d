/*
 * Checks that a prepared LatheEngine resets, recomputes its latency and runs its input stage
 * without touching the heap. Preparation comes before the count in both tests, as it may allocate.
 */
#include "AllocationCounter.h"

#include "engine/LatheEngine.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (LatheEngineAllocation, ResetAndAnUnchangedLatencyAllocateNothing)
{
    LatheEngine engine (0.05);
    engine.prepareEngine (44100.0, 3);
    engine.lathe.pickupType = 2;
    // Run once with the pickup type already set, so the counted call meets unchanged settings.
    engine.computeLatency();

    ScopedAllocationCount count;
    engine.resetEngine();
    engine.computeLatency();
    engine.resetEngine();
    EXPECT_EQ (count.count(), 0u);
}

TEST (LatheEngineAllocation, TheInputStageAllocatesNothingInAnySwitchCombination)
{
    LatheEngine engine (0.05);
    engine.prepareEngine (44100.0, 3);
    engine.resetEngine();

    ScopedAllocationCount count;
    double sum = 0.0;
    for (int round = 0; round < 2; ++round)
        for (int on = 0; on < 32; ++on)
        {
            // Each bit of `on` drives one ramp, and a clear bit closes it: on = 5 leaves the
            // safety and excursion ramps open and closes the other three.
            engine.safetyRamp.closing = (on & 1) == 0;
            engine.preprocessorRampHost.closing = (on & 2) == 0;
            engine.excursionHighPassRamp.closing = (on & 4) == 0;
            engine.ellipticalRamp.closing = (on & 8) == 0;
            engine.velocityLowPassRamp.closing = (on & 16) == 0;
            engine.excursionHighPassDynamic = engine.ellipticalDynamic = engine.velocityLowPass.dynamic = round == 1;

            for (int b = 0; b < 200; ++b)
            {
                StereoBlock block;
                // Lengths run from 1 to 32; as 7 and 32 share no factor, any 32 successive blocks
                // have every length once.
                block.count = 1 + (b * 7 + on) % 32;
                for (int i = 0; i < block.count; ++i)
                    block[i] = { std::sin (0.05 * (b * 32 + i)), 0.5 * std::cos (0.011 * (b * 32 + i)) };
                engine.processInputStage (block);
                sum += block[0][0];
            }
        }
    EXPECT_EQ (count.count(), 0u);
    EXPECT_TRUE (std::isfinite (sum));
}
