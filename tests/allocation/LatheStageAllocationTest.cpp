/*
 * Feeds one square wave to the lathe's small stages side by side in a single loop. Frame by frame,
 * the wall positions go through the tracker, the two tracers and the unevenness profile, whose
 * result the weighting filter takes; the meters then take the whole block. Configuration at the
 * working rate comes before the counter, while resets and redesigns come after it.
 */
#include "AllocationCounter.h"

#include "lathe/BlockAnalyser.h"
#include "lathe/GeometryTracker.h"
#include "lathe/TrackingGeometry.h"
#include "lathe/UnevennessProfile.h"
#include "lathe/WeightingFilter.h"

#include <gtest/gtest.h>

#include <cmath>

// The lathe's per-sample stages under a full-scale square wave at 352.8 kHz: nothing allocates
// and every output stays finite, in every meter mode and tracer quality, through the resets and
// the model and angle changes that the parameter path makes between blocks.
TEST (LatheStageAllocation, StagesRunAFullScaleSquareWithoutAllocatingAndStayFinite)
{
    const double rate = 352800.0;
    BlockAnalyser meters;
    meters.configure (rate);
    TrackingGeometry first (0), second (1);
    first.setup (rate);
    second.setup (rate);
    GeometryTracker tracker;
    tracker.configure (rate);
    UnevennessProfile unevenness;
    unevenness.setRate (rate / 2.0);
    FilterCascade weighting;
    designFixedPoles (rate / 2.0, weighting);

    ScopedAllocationCount count;
    meters.reset();
    tracker.requestReset();
    unevenness.reset();
    double sum = 0.0;
    StereoBlock block;
    block.count = StereoBlock::maxFrames;

    for (int b = 0; b < 3000; ++b)
    {
        // Runs at blocks 0, 1000 and 2000: the meter mode goes 0, 1, 0, the tracer quality 0, 1,
        // 2, and the angle flag is true only at block 1000.
        if (b % 1000 == 0)
        {
            meters.meterMode = (b / 1000) % 2;
            for (auto* tracer : { &first, &second })
            {
                tracer->setQuality (b / 1000);
                tracer->setAngle (b == 1000, 10.0);
                tracer->setStylus ({});
                tracer->reset();
            }
            // The same cascade was designed before counting began, so this covers a redesign over
            // existing poles.
            designFixedPoles (rate / 2.0, weighting);
        }

        for (int i = 0; i < block.count; ++i)
        {
            // The sign flips every 400 frames, so a period is 800 frames, or 441 Hz at this rate.
            // The frame index runs on across blocks, which keeps the wave unbroken at block edges.
            const double x = ((b * block.count + i) / 400) % 2 == 0 ? 1.0 : -1.0;
            block[i] = { x, -x };

            double inner = 5.0e-4 * x, outer = -5.0e-4 * x, radius = 0.1;
            tracker.process (inner, outer, radius);
            sum += first.trackingError (inner, radius) + second.trackingError (outer, radius);

            auto played = unevenness.process ({ inner, outer }, b % 2 == 0);
            weighting.processFrame (played[0], played[1]);
            sum += played[0] + played[1];
        }
        meters.process (block, 1.0);
        sum += meters.correlation() + meters.peakLevel()[0] + meters.rmsLevel()[1] + meters.envelope()[1];
    }

    EXPECT_EQ (count.count(), 0u);
    EXPECT_TRUE (std::isfinite (sum));
}
