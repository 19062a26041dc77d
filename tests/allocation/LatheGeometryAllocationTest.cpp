#include "AllocationCounter.h"

#include "lathe/LatheSimulation.h"

#include <gtest/gtest.h>

#include <cmath>

// The groove placement, the cutter head and the groove recording of the lathe run block after
// block, reseed after jumps and hand out snapshots without allocating: the record buffer of the
// seeding and both groove buffers are sized when the lathe is configured.
TEST (LatheGeometryAllocation, PitchCutterHeadAndGrooveRecordingAllocateNothing)
{
    const double rate = 176400.0, rpm = 100.0 / 3.0;
    LatheSimulation lathe (0.05);
    lathe.sides.push_back (std::make_unique<GrooveModel>());
    GrooveModel& side = *lathe.sides[0];
    side.configure (0, (std::int64_t) (30.0 * rate), rpm, 0.5, rate);
    side.configureWithMarkers (0.1463, 0.0532, rpm, 75e-6, 50e-6, 25e-6, 0.001, 1.0, 0.0, 0.5, 0.5, 1.0, 1.0,
                               0.07 / 6283.185307179586, 1.0, 1.0);
    side.setMarkers ({ 0.5 }, false);
    for (std::int64_t p = 0; p < (std::int64_t) rate; ++p)
        side.writeSample (p, 0.5 * std::sin (0.001 * (double) p), 0.1);
    side.refresh();
    ASSERT_NE (side.publishPlacement (nullptr), nullptr);
    lathe.pitchComputer.configure (rate, rpm, 0.5);
    lathe.cutterHead.configure (rate);
    lathe.cutterHead.setBreakerMode (CutterHead::breakerAction);
    lathe.grooveBuffer.setLength (rate);

    ScopedAllocationCount count;
    double sum = 0.0;
    std::int64_t position = 0;
    for (int b = 0; b < 6000; ++b)
    {
        if (b % 1500 == 0)
        {
            // Alternately free running with a fixed pitch and synchronised with the dynamic one,
            // reseeded as the lathe does after a reset or a jump.
            lathe.playheadMode = (b / 1500) % 2;
            lathe.fixedPitch = lathe.playheadMode == 1 ? 0.001 / 7.0 : 0.0;
            position = (b / 1500) * (std::int64_t) rate;
            if (lathe.isSynchronised())
                lathe.updateExtremes (position);
            else
                lathe.clearExtremes();
        }

        StereoBlock cut;
        cut.count = StereoBlock::maxFrames;
        for (int i = 0; i < cut.count; ++i)
        {
            const double x = 2e-5 * (((b * 32 + i) / 88) % 2 == 0 ? 1.0 : -1.0); // a loud square
            cut[i] = { x, 0.5 * x };
        }
        double halfWidths[StereoBlock::capacity], radii[StereoBlock::capacity];
        lathe.computeGeometry (cut, halfWidths, radii, position);
        lathe.cutterHead.process (cut);
        for (int i = 0; i < cut.count; ++i)
        {
            const GroovePoint point { radii[i] + halfWidths[i], radii[i] - halfWidths[i],
                                      lathe.grooveBuffer.turnFractionAt (position + i), radii[i] };
            lathe.grooveBuffer.writePoint (position + i, lathe.isSynchronised(), point, 0.0f, 0.0f);
            side.writeSample (position + i, cut[i][0], cut[i][1]);
        }
        position += cut.count;
        sum += lathe.pitchComputer.radius + lathe.cutterHead.headTemperature;
        if (b % 500 == 0)
            sum += (double) lathe.grooveBuffer.takeSnapshot (1)->fillCount;
    }
    EXPECT_EQ (count.count(), 0u);
    EXPECT_TRUE (std::isfinite (sum));
}
