#include "engine/VelocityLimiter.h"

#include "dsp/EmphasisFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr double rate = 176400.0; // 44.1 kHz, four times oversampled
constexpr double referenceScale = 0.07 / (2.0 * M_PI * 1000.0); // 7 cm/s at the reference level
constexpr double velocityPerUnit = referenceScale * 6283.185307179586;

using Signal = std::vector<StereoFrame>;

// Tones of the given peak cutting velocity (m/s) in each channel, for `burst` frames or all.
Signal tones (std::size_t length, double hz, double leftPeak, double rightPeak, std::size_t burst = 0)
{
    FilterSection playback; // velocity back to programme signal
    EmphasisFilter::design (playback, 1, rate);
    Signal signal (length, StereoFrame { 0.0, 0.0 });
    for (std::size_t i = 0; i < length; ++i)
    {
        const double x = i < burst || burst == 0 ? std::sin (2.0 * M_PI * hz * (double) i / rate) : 0.0;
        double l = leftPeak * x, r = rightPeak * x;
        playback.processFrame (l, r);
        signal[i] = { l / velocityPerUnit, r / velocityPerUnit };
    }
    return signal;
}

Signal run (VelocityLimiter& limiter, const Signal& input)
{
    Signal output (input.size());
    for (std::size_t start = 0; start < input.size(); start += 32)
    {
        StereoBlock block;
        block.count = (int) std::min<std::size_t> (32, input.size() - start);
        std::copy_n (input.begin() + (std::ptrdiff_t) start, block.count, block.frames.begin());
        limiter.process (block);
        std::copy_n (block.frames.begin(), block.count, output.begin() + (std::ptrdiff_t) start);
    }
    return output;
}

// The peak cutting velocity (m/s) of each channel of a programme from frame `from` on.
StereoFrame peakVelocity (const Signal& signal, std::size_t from)
{
    FilterSection cutting;
    EmphasisFilter::design (cutting, 0, rate);
    StereoFrame peak { 0.0, 0.0 };
    for (std::size_t i = 0; i < signal.size(); ++i)
    {
        double l = signal[i][0] * velocityPerUnit, r = signal[i][1] * velocityPerUnit;
        cutting.processFrame (l, r);
        if (i >= from)
            peak = { std::max (peak[0], std::abs (l)), std::max (peak[1], std::abs (r)) };
    }
    return peak;
}

VelocityLimiter& prepared (VelocityLimiter& limiter, double limit, double attackMs = 0.0)
{
    EXPECT_TRUE (limiter.prepare (rate));
    limiter.setTimes (attackMs, 50.0, rate);
    limiter.reset();
    limiter.displacementScale = referenceScale;
    limiter.limit = limit;
    return limiter;
}
} // namespace

TEST (VelocityLimiter, CrossoverKernelIsASymmetricLowPassOfUnitSum)
{
    const auto kernel = crossoverKernel (6410.0, rate);
    ASSERT_EQ (kernel.size(), 2u * 78u + 1u); // M = floor(2√2 · 176400 / 6410 + 0.5)
    double sum = 0.0;
    for (std::size_t i = 0; i < kernel.size(); ++i)
    {
        sum += kernel[i];
        EXPECT_NEAR (kernel[i], kernel[kernel.size() - 1 - i], 1e-6) << "zero phase around the middle tap, up to the cut tails";
    }
    EXPECT_NEAR (sum, 1.0, 1e-14);

    // Forward and backward through a Butterworth: -6 dB at the split, each pass -3 dB.
    const auto response = [&kernel] (double hz)
    {
        std::complex<double> h;
        for (std::size_t i = 0; i < kernel.size(); ++i)
            h += kernel[i] * std::polar (1.0, -2.0 * M_PI * hz / rate * (double) i);
        return std::abs (h);
    };
    EXPECT_NEAR (20.0 * std::log10 (response (6410.0)), -6.02, 0.1);
    EXPECT_NEAR (response (500.0), 1.0, 1e-3);
    EXPECT_LT (response (40000.0), 0.02);
}

TEST (VelocityLimiter, AfterResetAQuietProgrammeComesOutDelayedAndTheMetersRest)
{
    VelocityLimiter limiter;
    prepared (limiter, 1.0);
    EXPECT_EQ (limiter.getLatency(), 53u + 78u + 160u); // look-ahead, kernel middle, FFT block
    EXPECT_NEAR (limiter.gainMeter()[0], 1.0, 1e-12);
    EXPECT_NEAR (limiter.gainMeter()[1], 1.0, 1e-12);
    EXPECT_EQ (limiter.velocityLevel(), 0.0);

    std::mt19937 random (3);
    std::normal_distribution<double> noise (0.0, 0.05);
    Signal input (5000);
    for (auto& frame : input)
        frame = { noise (random), noise (random) };
    const auto output = run (limiter, input);

    const std::size_t latency = limiter.getLatency();
    for (std::size_t i = 0; i < input.size(); ++i)
        for (std::size_t c = 0; c < 2; ++c)
            ASSERT_NEAR (output[i][c], i < latency ? 0.0 : input[i - latency][c], 1e-9) << i;
    EXPECT_NEAR (limiter.gainMeter()[0], 1.0, 1e-9); // the gain filters' rest value, within rounding
    EXPECT_NEAR (limiter.gainMeter()[1], 1.0, 1e-9);
}

TEST (VelocityLimiter, ALimiterPreparedAgainAtAnotherRateLimitsAsOneBuiltAtThatRate)
{
    // A limiter moved from 88.2 kHz to this rate designs its crossover anew and limits a loud
    // two-band programme to the output of a limiter that only ever ran at this rate.
    VelocityLimiter fresh, moved;
    prepared (fresh, 0.3);
    EXPECT_TRUE (moved.prepare (88200.0));
    prepared (moved, 0.3);
    EXPECT_EQ (moved.getLatency(), fresh.getLatency());

    auto input = tones (20000, 9000.0, 0.9, 0.6);
    const auto low = tones (20000, 300.0, 0.5, 0.7);
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = { input[i][0] + low[i][0], input[i][1] + low[i][1] };
    const auto expected = run (fresh, input);
    const auto actual = run (moved, input);
    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ (actual[i], expected[i]) << i;
    EXPECT_LT (peakVelocity (expected, 5000)[0], 0.9 * 0.95);
}

TEST (VelocityLimiter, ToneAtTheReferenceLevelReadsTheReferenceVelocity)
{
    VelocityLimiter limiter;
    prepared (limiter, 1.0);
    run (limiter, tones (20000, 1000.0, 0.07, 0.03));
    EXPECT_NEAR (limiter.velocityLevel(), 0.07, 0.07 * 0.01);
}

TEST (VelocityLimiter, ReductionGoesToTheBandThatCarriesTheTone)
{
    struct Case
    {
        double hz;
        bool lowBandReduced;
    };
    for (const Case& c : { Case { 1000.0, true }, Case { 16000.0, false } })
    {
        SCOPED_TRACE (c.hz);
        VelocityLimiter limiter;
        prepared (limiter, 0.1);
        const auto output = run (limiter, tones (30000, c.hz, 0.2, 0.2));

        const auto peak = peakVelocity (output, 2000);
        EXPECT_LE (peak[0], 0.1 * (1.0 + 1e-6));
        EXPECT_GT (peak[0], 0.09);

        // The band without the tone shows gain 1 (low band) or 0 (an empty high band gives up
        // everything first, which changes nothing). At 16 kHz the low band still holds 2.5 %
        // of the tone, which costs the high band a little more.
        const auto meter = limiter.gainMeter();
        if (c.lowBandReduced)
        {
            EXPECT_NEAR (meter[0], 0.5, 0.05);
            EXPECT_LT (meter[1], 0.01);
        }
        else
        {
            EXPECT_NEAR (meter[0], 1.0, 1e-9);
            EXPECT_NEAR (meter[1], 0.5, 0.05);
        }
    }
}

TEST (VelocityLimiter, SustainedVelocityAboveTheAverageCeilingIsReducedBelowTheLimit)
{
    // 40 cm/s peak averages 25.5 cm/s, inside the knee of the 28.5 cm/s ceiling; 28 cm/s peak
    // averages 17.8 cm/s, below it.
    struct Case
    {
        double peak;
        bool reduced;
    };
    for (const Case& c : { Case { 0.40, true }, Case { 0.28, false } })
    {
        SCOPED_TRACE (c.peak);
        VelocityLimiter limiter;
        prepared (limiter, 1.05);
        const auto output = run (limiter, tones (100000, 1000.0, c.peak, c.peak));
        const double peak = peakVelocity (output, 60000)[0];
        if (c.reduced)
        {
            EXPECT_LT (peak, c.peak * 0.997);
            EXPECT_GT (peak, c.peak * 0.98);
            EXPECT_LT (limiter.gainMeter()[0], 0.997);
        }
        else
        {
            EXPECT_NEAR (peak, c.peak, c.peak * 1e-3);
            EXPECT_NEAR (limiter.gainMeter()[0], 1.0, 1e-9);
        }
    }
}

TEST (VelocityLimiter, AbsoluteCeilingHoldsEvenWithALongAttack)
{
    VelocityLimiter limiter;
    prepared (limiter, 0.5, 200.0);
    const auto output = run (limiter, tones (6000, 1000.0, 1.5, 0.0, 900)); // a 5 ms burst
    const double peak = peakVelocity (output, 0)[0];
    EXPECT_LE (peak, 1.05 * (1.0 + 1e-6));
    EXPECT_GT (peak, 1.0);
}

TEST (VelocityLimiter, OneLoudChannelReducesBoth)
{
    VelocityLimiter limiter;
    prepared (limiter, 0.1);
    const auto output = run (limiter, tones (30000, 1000.0, 0.2, 0.05));
    const auto peak = peakVelocity (output, 2000);
    EXPECT_LE (peak[0], 0.1 * (1.0 + 1e-6));
    EXPECT_NEAR (peak[1], 0.05 * peak[0] / 0.2, 0.002) << "the quiet channel takes the loud one's gain";
}
