/*
 * Measures designed filters through their transfer function and, at two frequencies, through a
 * running sine, so that the coefficients and the sample loop must agree. The helpers build a
 * cascade of a given number of second-order stages and read its gain in decibels; frequencies are
 * fractions of the sample rate. The later tests redesign filters that are already running, which
 * must change the coefficients and leave the signal state alone.
 */
#include "dsp/ChebyshevDesign.h"

#include "support/SineResponse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace
{
// Multiplies the responses of the stages, since they run in series, and turns the product into
// decibels once.
double gainDb (const BiquadCascade& cascade, double f)
{
    std::complex<double> h (1.0, 0.0);
    for (const auto& stage : cascade.stages)
        h *= stage.getCoefficients().responseAt (f);
    return decibels (h);
}

BiquadCascade chebyshev (int stages, double f)
{
    BiquadCascade cascade;
    cascade.setNumStages (stages);
    designChebyshevLowpass (cascade, f);
    return cascade;
}
} // namespace

TEST (ChebyshevLowpass, RippleBandEdgeAndStopband)
{
    const double f = 0.1;
    auto cascade = chebyshev (4, f);

    // With an even order the ripple lies above 0 dB: the gain is 0 dB at zero frequency and again
    // at the edge, and reaches up to 0.05 dB between them.
    EXPECT_NEAR (gainDb (cascade, 0.0), 0.0, 1.0e-9);
    EXPECT_NEAR (gainDb (cascade, f), 0.0, 1.0e-9);

    double highest = -1.0, lowest = 1.0;
    for (double x = 0.0; x < f; x += f / 4000.0)
    {
        highest = std::max (highest, gainDb (cascade, x));
        lowest = std::min (lowest, gainDb (cascade, x));
    }
    EXPECT_LE (highest, 0.05 + 1.0e-9);
    EXPECT_GT (highest, 0.049); // the ripple really reaches its bound
    EXPECT_GE (lowest, -1.0e-9);
    EXPECT_LT (gainDb (cascade, 0.15), -40.0);

    // The same on a running signal, at the top of a ripple and in the stopband.
    const double ripplePeak = decibels (measureSineResponse ([&cascade] (double x)
                                                             { return cascade.processSample (x); },
                                                             0.05 * 48000.0, 48000.0, 4800, 48000));
    EXPECT_NEAR (ripplePeak, gainDb (cascade, 0.05), 0.01);
    cascade.reset();
    const double stop = decibels (measureSineResponse ([&cascade] (double x)
                                                       { return cascade.processSample (x); },
                                                       0.15 * 48000.0, 48000.0, 4800, 48000));
    EXPECT_NEAR (stop, gainDb (cascade, 0.15), 0.01);
}

TEST (ChebyshevLowpass, HalfPowerAndStopbandRelativeToTheEdge)
{
    // In analog terms (undoing the prewarp) the 8th-order filter is half power at 1.0673 times
    // the edge and about -41 dB at 1.5 and -66 dB at 2 times the edge.
    const double f = 0.05;
    const auto cascade = chebyshev (4, f);
    // Inverts the prewarp tan (pi f): ratio 1 gives f back, while ratio 2 gives about 0.0976 and
    // not 0.1, because the bilinear mapping compresses high frequencies.
    const auto digitalAt = [f] (double ratio)
    { return std::atan (ratio * std::tan (M_PI * f)) / M_PI; };

    // Bisects for the -3.01 dB point, which needs a gain that falls steadily past the edge. Sixty
    // halvings of the 0.2 wide bracket go below the resolution of a double.
    double low = 1.0, high = 1.2;
    for (int i = 0; i < 60; ++i)
    {
        const double middle = 0.5 * (low + high);
        (gainDb (cascade, digitalAt (middle)) > 10.0 * std::log10 (0.5) ? low : high) = middle;
    }
    EXPECT_NEAR (low, 1.0673, 0.001);
    EXPECT_NEAR (gainDb (cascade, digitalAt (1.5)), -41.0, 1.0);
    EXPECT_NEAR (gainDb (cascade, digitalAt (2.0)), -66.0, 1.0);
}

TEST (ChebyshevLowpass, KeepsStateAndLeavesAnEmptyCascadeAlone)
{
    auto cascade = chebyshev (2, 0.2);
    for (int i = 0; i < 10; ++i)
        cascade.processSample (1.0);
    const double y1 = cascade.stages[1].y1;
    // Redesigning must not touch y1, or a running signal would jump at the change.
    designChebyshevLowpass (cascade, 0.1);
    EXPECT_EQ (cascade.stages[1].y1, y1);
    EXPECT_NEAR (gainDb (cascade, 0.1), 0.0, 1.0e-9);

    BiquadCascade empty;
    designChebyshevLowpass (empty, 0.1);
    EXPECT_EQ (empty.numStages, 0);
    EXPECT_TRUE (empty.stages.empty());
}

TEST (ChebyshevSections, TableWithoutItsMeanAndAnAntiImagingLowpass)
{
    LoopedSample loop;
    loop.sampleRate = 96000.0;
    const double table[] = { 1.0, 2.0, 3.0, 6.0 };
    designChebyshevSections (loop, table, 4, 0.5, 2000.0);

    ASSERT_EQ (loop.samples.size(), 4u);
    // Each value less the mean 3, times the scale 0.5: (1 - 3) * 0.5 = -1 and (6 - 3) * 0.5 = 1.5.
    EXPECT_DOUBLE_EQ (loop.samples[0], -1.0);
    EXPECT_DOUBLE_EQ (loop.samples[1], -0.5);
    EXPECT_DOUBLE_EQ (loop.samples[2], 0.0);
    EXPECT_DOUBLE_EQ (loop.samples[3], 1.5);
    EXPECT_EQ (loop.rate, 2000.0);
    ASSERT_EQ (loop.antiImagingFilter.numStages, 4);
    ASSERT_EQ (loop.antiImagingFilter.stages.size(), 4u);
    // The band edge follows the loop's rate at 0.4 times: 800 Hz for 2000, and 400 Hz for 1000
    // further down.
    EXPECT_NEAR (gainDb (loop.antiImagingFilter, 800.0 / 96000.0), 0.0, 1.0e-9);
    EXPECT_LT (gainDb (loop.antiImagingFilter, 2000.0 / 96000.0), -60.0); // the first image

    // A constant table becomes silence; existing stages keep their running state.
    for (int i = 0; i < 20; ++i)
        loop.antiImagingFilter.processSample (0.5);
    const double x1 = loop.antiImagingFilter.stages[3].x1;
    const double constant[] = { 0.25, 0.25, 0.25 };
    designChebyshevSections (loop, constant, 3, 7.0, 1000.0);
    ASSERT_EQ (loop.samples.size(), 3u);
    for (double value : loop.samples)
        EXPECT_EQ (value, 0.0);
    EXPECT_EQ (loop.antiImagingFilter.stages[3].x1, x1);
    EXPECT_NEAR (gainDb (loop.antiImagingFilter, 400.0 / 96000.0), 0.0, 1.0e-9);

    designChebyshevSections (loop, nullptr, 0, 1.0, 1000.0);
    EXPECT_TRUE (loop.samples.empty());
}
