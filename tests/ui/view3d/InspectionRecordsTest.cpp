/*
 * Checks how a single animated value eases towards its target, and the start values of the plain
 * records behind the 3D view. A value is set up by hand with rate, maximum step and settle
 * threshold; step then gets an elapsed time, and its returned flag and the new current are
 * compared. A pending update makes even an arrived value step once more. The last test pins
 * defaults, a record size, enum numbers and unit scales that other code may rely on.
 */
#include "ui/view3d/InspectionRecords.h"

#include <gtest/gtest.h>

TEST (AnimatedValue, WrappingValueMovesTheShortWayRound)
{
    AnimatedValue angle;
    angle.wraps = true;
    angle.maximumStep = 10.0;
    angle.settleThreshold = 1.0e-4;
    angle.rate = 1.0;
    angle.current = 3.0;
    angle.target = -3.0;

    // The short way is 2π − 6 ≈ 0.283 upwards across π, not 6 downwards.
    EXPECT_NEAR (angle.distance(), juce::MathConstants<double>::twoPi - 6.0, 1.0e-12);
    ASSERT_TRUE (angle.step (1.0));
    // One step of 1.0 at rate 1 covers half of 0.283, so current lands on π; the maximum step of
    // 10 does not limit it.
    EXPECT_NEAR (angle.current, 3.0 + 0.5 * (juce::MathConstants<double>::twoPi - 6.0), 1.0e-12);
    EXPECT_GT (angle.current, 3.0);

    for (int i = 0; i < 60; ++i)
        angle.step (1.0);
    // The angle may come to rest at −3 or at 2π − 3, which are the same direction, so the
    // difference is taken modulo 2π.
    EXPECT_NEAR (std::remainder (angle.current - angle.target, juce::MathConstants<double>::twoPi), 0.0, 1.0e-4);
}

TEST (AnimatedValue, HalvesPerSecondAtRateOneWithinTheMaximumStep)
{
    // The expected move is the distance times one half to the power of elapsed, so it shrinks as
    // elapsed grows: 8 × 0.5 = 4, 8 × 0.25 = 2, 8 × 1 = 8.
    const struct { double maximumStep, from, to, elapsed, rate, expected; } cases[] = {
        { 100.0, 0.0, 8.0, 1.0, 1.0, 4.0 },    // half the distance
        { 100.0, 0.0, 8.0, 2.0, 1.0, 2.0 },    // a quarter after two seconds
        { 1.5, 0.0, 8.0, 1.0, 1.0, 1.5 },      // limited to the maximum step
        { 1.5, 8.0, 0.0, 1.0, 1.0, 6.5 },      // both ways
        { 100.0, 0.0, 8.0, 0.0, 1.0, 8.0 },    // no time: the whole distance
    };
    for (const auto& c : cases)
    {
        AnimatedValue v;
        v.maximumStep = c.maximumStep;
        v.current = c.from;
        v.target = c.to;
        v.rate = c.rate;
        v.settleThreshold = 0.001;
        EXPECT_TRUE (v.step (c.elapsed));
        EXPECT_DOUBLE_EQ (v.current, c.expected) << c.maximumStep << " " << c.from << " " << c.elapsed;
    }
}

TEST (AnimatedValue, SettledValueStepsOnceMoreWhenPending)
{
    AnimatedValue v;
    v.maximumStep = 1.0;
    v.settleThreshold = 0.01;
    v.rate = 1.0;
    // The distance of 0.005 is within the threshold of 0.01, so a plain step leaves this remainder
    // standing.
    v.current = 5.005;
    v.target = 5.0;
    v.auxiliary = 42.0;

    EXPECT_FALSE (v.step (0.04)) << "arrived: nothing to do";
    EXPECT_EQ (v.current, 5.005);

    // The flag forces one last step, which removes the remainder and clears the flag.
    v.pendingUpdate = true;
    EXPECT_TRUE (v.step (0.04));
    EXPECT_EQ (v.current, 5.0) << "snapped onto the target";
    EXPECT_FALSE (v.pendingUpdate);
    EXPECT_FALSE (v.step (0.04));
    EXPECT_EQ (v.auxiliary, 42.0);
}

TEST (InspectionRecords, InitialValues)
{
    const HeatMapRamp ramp;
    EXPECT_EQ (std::vector<float> ({ ramp.t0, ramp.t1, ramp.t2, ramp.t3, ramp.t4 }), std::vector<float> ({ 0.0f, 0.5f, 0.5f, 0.5f, 1.0f }));
    EXPECT_EQ (ramp.cold, juce::Colours::white);
    EXPECT_EQ (ramp.hot, juce::Colours::white);

    const HistogramData histogram;
    EXPECT_EQ (histogram.bins.size(), 64);
    EXPECT_EQ (histogram.low, 0.0f);

    EXPECT_EQ (CoarseRecord().land, -1.0);
    // Six doubles without padding; a field added to the record shows up here.
    EXPECT_EQ (sizeof (CoarseRecord), 6 * sizeof (double));
    EXPECT_EQ ((int) PositionOrigin::hotspot, 8);
    EXPECT_EQ ((int) StatisticCategory::land, 3);

    EXPECT_EQ (displayScaleOfUnitKind (DistanceUnits::micrometreMil), 1.0e6);
    EXPECT_EQ (displayScaleOfUnitKind (DistanceUnits::speedCentimetres), 100.0);
    EXPECT_EQ (displayScaleOfUnitKind (DistanceUnits::millimetreInch), 1000.0);
    EXPECT_EQ (displayScaleOfUnitKind (DistanceUnits::pitchPerMillimetre), 1.0);
}
