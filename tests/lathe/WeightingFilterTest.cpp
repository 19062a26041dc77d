/*
 * Checks the three-section weighting cascade by its gain, taken in two ways: measuredGain runs a
 * sine through the filter, while gainAt multiplies the responses computed from the sections'
 * coefficients. The first covers design and processing together; the second also reaches 0 Hz,
 * where there is no sine to measure. The last test compares coefficients and filter state after a
 * redesign.
 */
#include "lathe/WeightingFilter.h"

#include "support/SineResponse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace
{
/** Gain of the cascade at `frequency` (a whole number of Hz), measured with a sine through its
    left channel over one second. */
double measuredGain (FilterCascade& cascade, double frequency, double sampleRate)
{
    cascade.reset();
    // A whole number of hertz fits whole cycles into the measured second. At 88200 Hz the two
    // counts are 44100 and 88200 frames.
    const auto h = measureSineResponse ([&] (double x) { double l = x, r = 0.0; cascade.processFrame (l, r); return l; },
                                        frequency, sampleRate, (int) sampleRate / 2, (int) sampleRate);
    return decibels (h);
}

double gainAt (const FilterCascade& cascade, double frequency, double sampleRate)
{
    std::complex<double> h = 1.0;
    // The sections run in series, so their complex responses multiply. responseAt takes cycles per
    // sample: 1000 Hz at 96000 Hz goes in as about 0.0104.
    for (const auto& section : cascade.sections)
        h *= section.getCoefficients().responseAt (frequency / sampleRate);
    return decibels (h);
}
} // namespace

TEST (WeightingFilter, OneKilohertzIsNearUnityAtEveryOversampledRate)
{
    struct Case
    {
        double sampleRate, gainAt1k;
    };
    // The gain at 1 kHz depends on the rate, from -0.2165 dB at 88200 Hz to -0.0168 dB at 384000
    // Hz, so each rate carries its own value.
    for (const auto& c : { Case { 88200.0, -0.2165 }, Case { 96000.0, -0.1812 }, Case { 176400.0, -0.0556 },
                           Case { 192000.0, -0.0478 }, Case { 352800.0, -0.0186 }, Case { 384000.0, -0.0168 } })
    {
        FilterCascade cascade;
        designFixedPoles (c.sampleRate, cascade);
        ASSERT_EQ (cascade.numSections, 3);
        EXPECT_NEAR (measuredGain (cascade, 1000.0, c.sampleRate), c.gainAt1k, 0.001) << c.sampleRate;
        EXPECT_NEAR (gainAt (cascade, 0.0, c.sampleRate), -212.43, 0.01) << c.sampleRate;
    }
}

TEST (WeightingFilter, FollowsTheWeightingCurveAcrossTheBand)
{
    // Within 1.5 dB of the standard A-weighting values at 96 kHz; the transform prewarped at
    // 12.2 kHz compresses the low end a little, so 20 Hz lies lowest.
    FilterCascade cascade;
    designFixedPoles (96000.0, cascade);
    struct Case
    {
        double frequency, standard;
    };
    for (const auto& c : { Case { 20.0, -50.5 }, Case { 100.0, -19.1 }, Case { 2500.0, 1.3 }, Case { 20000.0, -9.3 } })
        EXPECT_NEAR (measuredGain (cascade, c.frequency, 96000.0), c.standard, 1.5) << c.frequency;
}

TEST (WeightingFilter, RedesignAtTheSameRateGivesTheSameCoefficientsAndClearsState)
{
    FilterCascade first, second;
    designFixedPoles (176400.0, first);
    designFixedPoles (176400.0, second);
    double l = 1.0, r = -1.0;
    // This frame fills the filters' history, so the zero checks below fail unless the next design
    // call clears it.
    second.processFrame (l, r);
    designFixedPoles (176400.0, second);

    for (int i = 0; i < 3; ++i)
    {
        const auto a = first.sections[(size_t) i].getCoefficients(), b = second.sections[(size_t) i].getCoefficients();
        EXPECT_EQ (a.b0, b.b0);
        EXPECT_EQ (a.b1, b.b1);
        EXPECT_EQ (a.b2, b.b2);
        EXPECT_EQ (a.a1, b.a1);
        EXPECT_EQ (a.a2, b.a2);
        EXPECT_EQ (second.sections[(size_t) i].y1[0], 0.0);
        EXPECT_EQ (second.sections[(size_t) i].x1[1], 0.0);
    }
}
