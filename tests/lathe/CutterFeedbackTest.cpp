#include "lathe/CutterFeedback.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace
{
/** The left output of `feedback` for a 5 kHz tone of `amplitude`, with `spike` added at frame
    `spikeAt` (blocks of 32). */
std::vector<double> render (CutterFeedback& feedback, double rate, double amplitude, double spike, int spikeAt, int frames,
                            bool limit)
{
    feedback.reset();
    std::vector<double> out;
    for (int start = 0; start < frames; start += 32)
    {
        StereoBlock block;
        block.count = 32;
        for (int i = 0; i < 32; ++i)
        {
            const int n = start + i;
            const double x = amplitude * std::sin (2.0 * M_PI * 5000.0 * n / rate) + (n == spikeAt ? spike : 0.0);
            block[i] = { x, x };
        }
        feedback.process (block, limit);
        for (int i = 0; i < 32; ++i)
            out.push_back (block[i][0]);
    }
    return out;
}

double largestDifference (const std::vector<double>& a, const std::vector<double>& b, int from)
{
    double largest = 0.0;
    for (size_t i = (size_t) from; i < a.size(); ++i)
        largest = std::max (largest, std::abs (a[i] - b[i]));
    return largest;
}
} // namespace

TEST (CutterFeedback, SaturationIsTheSevenSixPadeFormOfTanh)
{
    // Exact where tanh is nearly linear, then a rational curve that keeps rising as v/28.
    EXPECT_NEAR (CutterFeedback::saturate (0.5), std::tanh (0.5), 1.0e-15);
    EXPECT_NEAR (CutterFeedback::saturate (1.0), std::tanh (1.0), 2.0e-12);
    EXPECT_NEAR (CutterFeedback::saturate (2.0), std::tanh (2.0), 2.0e-8);
    EXPECT_NEAR (CutterFeedback::saturate (-2.0), -CutterFeedback::saturate (2.0), 0.0);
    EXPECT_NEAR (CutterFeedback::saturate (1000.0) / 1000.0, 1.0 / 28.0, 1.0e-3);
}

TEST (CutterFeedback, VariationsFollowTheSeedAndNotTheRate)
{
    CutterFeedback a, b, c;
    a.configure (88200.0, 7);
    b.configure (352800.0, 7);
    c.configure (88200.0, 8);

    EXPECT_EQ (a.drive, b.drive);
    EXPECT_EQ (a.bias, b.bias);
    EXPECT_NE (a.drive, c.drive);
    EXPECT_GE (20.0 * std::log10 (a.drive), 10.0);
    EXPECT_LT (20.0 * std::log10 (a.drive), 13.0);
    EXPECT_GE (20.0 * std::log10 (a.bias), 22.0);
    EXPECT_LT (20.0 * std::log10 (a.bias), 25.0);

    // The two channels vary apart.
    EXPECT_NE (a.channels[0].saturationSplit.b0, a.channels[1].saturationSplit.b0);
}

TEST (CutterFeedback, TripLimiterClipsTransientsThirtyDecibelsAboveTheSmoothedLevel)
{
    constexpr double rate = 88200.0, amplitude = 0.01, spike = 1.0; // 40 dB above the tone
    constexpr int frames = 32 * 800, spikeAt = 32 * 600;
    CutterFeedback feedback;
    feedback.configure (rate, 3);

    // What the spike adds to the output, with and without the limiter in front.
    const double free = largestDifference (render (feedback, rate, amplitude, spike, spikeAt, frames, false),
                                           render (feedback, rate, amplitude, 0.0, spikeAt, frames, false), spikeAt - 1);
    const double limited = largestDifference (render (feedback, rate, amplitude, spike, spikeAt, frames, true),
                                              render (feedback, rate, amplitude, 0.0, spikeAt, frames, true), spikeAt - 1);

    // The envelope of |x| is 2/π of the tone's amplitude; the clip is 30 dB above it.
    const double ceiling = amplitude * 2.0 / M_PI * std::pow (10.0, 30.0 / 20.0);
    EXPECT_GT (free, 0.3 * spike);
    EXPECT_LT (limited, 1.5 * ceiling);
    EXPECT_LT (limited, 0.35 * free);
}

TEST (CutterFeedback, TheHeadsBandKeepsItsSubsonicCornersAtEveryRateAndItsLowPassWhereItFits)
{
    // The magnitude of channel 0's band sections at `f` Hz, in dB.
    const auto bandDb = [] (const CutterFeedback& feedback, double rate, double f)
    {
        std::complex<double> h = 1.0;
        for (const auto& stage : feedback.channels[0].band.stages)
            h *= stage.getCoefficients().responseAt (f / rate);
        return 20.0 * std::log10 (std::abs (h));
    };
    constexpr double highRate = 96000.0;
    CutterFeedback reference;
    reference.configure (highRate, 5);
    // Four poles near 2.2 and 3.3 Hz: about -31 dB an octave below them.
    EXPECT_NEAR (bandDb (reference, highRate, 1.0), -31.3, 0.5);

    // The low-pass corner (23 kHz, varied by up to 1 %) lies above half of the first two rates,
    // about at half of 46 kHz and below half of the others.
    for (const double rate : { 16000.0, 44100.0, 46000.0, 64000.0, 88200.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        CutterFeedback feedback;
        feedback.configure (rate, 5);

        EXPECT_LT (bandDb (feedback, rate, 0.0), -200.0) << "DC removed";
        EXPECT_NEAR (bandDb (feedback, rate, 1.0), bandDb (reference, highRate, 1.0), 0.01) << "the subsonic corners";
        EXPECT_NEAR (bandDb (feedback, rate, 1000.0), 0.0, 0.05);
    }

    // Where the corner fits, the Butterworth low-pass is 3 dB down at it.
    for (const double rate : { 64000.0, 192000.0 })
    {
        CutterFeedback fits;
        fits.configure (rate, 5);
        EXPECT_NEAR (bandDb (fits, rate, 23000.0), -3.0, 0.3) << rate;
    }
}
