/*
 * Pins the soft-knee limiter curve in three layers: the numbers withCeiling derives, the
 * normalised curve those numbers scale, and the gain softKneeGain returns per channel. The later
 * tests all run on engineKnee, so a change to its ceiling or ratio moves every expected gain.
 * Multiplying a level by its gain gives the output, which the last test sweeps for monotony and
 * for the ceiling of 1.
 */
#include "dsp/SoftKnee.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
const SoftKnee engineKnee = SoftKnee::withCeiling (1.0, std::pow (10.0, -3.0 / 20.0));
}

TEST (SoftKnee, ParametersOfTheDefaultAndTheMinusThreeDecibelKnee)
{
    const SoftKnee standard;
    const SoftKnee made = SoftKnee::withCeiling (1.0, 0.5);
    EXPECT_EQ (made.kneeStart, standard.kneeStart);
    EXPECT_EQ (made.kneeWidth, standard.kneeWidth);
    // The knee ends 1.8046875 widths after its start: 0.5 + 1.8046875 * 0.5 = 1.40234375, which
    // binary holds exactly.
    EXPECT_EQ (made.kneeEnd, 1.40234375);

    EXPECT_EQ (engineKnee.ratio, 0.7079457843841379);
    EXPECT_EQ (engineKnee.kneeStart, 0.7079457843841379);
    EXPECT_EQ (engineKnee.kneeWidth, 0.2920542156158621);
    EXPECT_EQ (engineKnee.kneeEnd, 1.2350123766283891);
}

TEST (SoftKnee, CurveRisesWithSlopeOneAndLandsOnOneFlat)
{
    EXPECT_EQ (SoftKneeCurve::evaluate (0.0), 0.0);
    EXPECT_EQ (SoftKneeCurve::evaluate (1.8046875), 1.0);

    const double h = 1e-6;
    // The central differences step just outside the curve's range, so evaluate has to accept
    // arguments slightly below 0 and slightly above 1.8046875.
    EXPECT_NEAR ((SoftKneeCurve::evaluate (h) - SoftKneeCurve::evaluate (-h)) / (2 * h), 1.0, 1e-9);
    EXPECT_NEAR ((SoftKneeCurve::evaluate (1.8046875 + h) - SoftKneeCurve::evaluate (1.8046875 - h)) / (2 * h), 0.0, 1e-3);
}

TEST (SoftKnee, GainsOfTheEngineKnee)
{
    struct Case
    {
        double level, gain;
    };
    // 0.5 and 0.7 lie below the knee start of about 0.708 and pass unchanged. 1.0 and 1.2 lie
    // inside the knee. From the knee end on the gain is 1 / level, so 40.0 * 0.025 gives exactly
    // the ceiling.
    for (const Case& c : { Case { 0.5, 1.0 }, Case { 0.7, 1.0 }, Case { 1.0, 0.9650511545259688 }, Case { 1.2, 0.8333259041995299 },
                           Case { 1.2350123766283891, 1.0 / 1.2350123766283891 }, Case { 2.0, 0.5 }, Case { 40.0, 0.025 } })
    {
        for (double sign : { 1.0, -1.0 })
        {
            const StereoFrame g = softKneeGain (engineKnee, sign * c.level, 0.1);
            EXPECT_DOUBLE_EQ (g[0], c.gain) << sign * c.level;
            EXPECT_EQ (g[1], 1.0) << "right channel follows its own level";
        }
    }
}

TEST (SoftKnee, OutputRisesSmoothlyToTheCeilingAndNeverPassesIt)
{
    double previous = 0.0;
    // The step is a power of two, so x gathers no rounding and the sweep includes 3.0.
    for (double x = 0.0; x <= 3.0; x += 1.0 / 4096.0)
    {
        const double y = x * softKneeGain (engineKnee, x, -x)[0];
        EXPECT_GE (y, previous - 1e-15) << x; // x * (1 / x) may land an ulp below 1
        EXPECT_LE (y, 1.0 + 1e-15) << x;
        previous = y;
    }

    // Continuous at both ends of the knee.
    const double e = 1e-12;
    const auto output = [] (double x)
    { return x * softKneeGain (engineKnee, x, x)[0]; };
    EXPECT_NEAR (output (engineKnee.kneeStart - e), output (engineKnee.kneeStart + e), 1e-11);
    EXPECT_NEAR (output (engineKnee.kneeEnd - e), output (engineKnee.kneeEnd + e), 1e-11);
    // Just before the knee end the output is already about 9e-6 below the ceiling: 1.2 * 0.8333259
    // = 0.999991.
    EXPECT_NEAR (output (1.2), 0.99999, 1e-5);
}
