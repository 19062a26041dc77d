#include "lathe/BlockAnalyser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
double decibels (double level) { return 20.0 * std::log10 (level); }

/** Runs `numFrames` frames of `signal(n)` through the analyser in blocks of 32. */
void feed (BlockAnalyser& analyser, int numFrames, const std::function<StereoFrame (int)>& signal,
           double inverseReference = 1.0)
{
    StereoBlock block;
    for (int start = 0; start < numFrames; start += StereoBlock::maxFrames)
    {
        block.count = std::min (StereoBlock::maxFrames, numFrames - start);
        for (int i = 0; i < block.count; ++i)
            block[i] = signal (start + i);
        analyser.process (block, inverseReference);
    }
}

BlockAnalyser preparedAnalyser (double sampleRate)
{
    BlockAnalyser analyser;
    analyser.configure (sampleRate);
    analyser.reset();
    return analyser;
}
} // namespace

TEST (BlockAnalyser, SilenceSettlesOnTheFloorAndTheDigitalLevelOnZero)
{
    auto analyser = preparedAnalyser (1000.0);
    feed (analyser, 100, [] (int) { return StereoFrame { 0.5, -0.5 }; });
    feed (analyser, 1000, [] (int) { return StereoFrame {}; });

    const auto floor = BlockAnalyser::meterFloor;
    EXPECT_NEAR (analyser.rmsLevel()[0], floor, 1.0e-12 * floor);
    EXPECT_NEAR (analyser.rmsLevel()[1], floor, 1.0e-12 * floor);
    EXPECT_NEAR (analyser.correlation(), floor, 1.0e-12 * floor);
    EXPECT_EQ (analyser.peakLevel(), (StereoFrame {}));
}

TEST (BlockAnalyser, CorrelationOfIdenticalAndOfOppositeChannels)
{
    const auto noise = [] (int n) { return std::sin (n * 0.37) + 0.6 * std::sin (n * 1.91 + 0.3); };

    auto same = preparedAnalyser (1000.0);
    feed (same, 800, [&] (int n) { return StereoFrame { noise (n), noise (n) }; });
    EXPECT_NEAR (same.correlation(), 1.0, 1.0e-12);

    auto opposite = preparedAnalyser (1000.0);
    feed (opposite, 800, [&] (int n) { return StereoFrame { noise (n), -noise (n) }; });
    EXPECT_NEAR (opposite.correlation(), -1.0, 1.0e-12);

    auto unrelated = preparedAnalyser (1000.0);
    feed (unrelated, 800, [] (int n) { return StereoFrame { std::sin (2.0 * M_PI * n / 8.0), std::cos (2.0 * M_PI * n / 8.0) }; });
    EXPECT_NEAR (unrelated.correlation(), 0.0, 1.0e-9);
}

TEST (BlockAnalyser, DigitalPeakHoldsAFullScaleSampleForTheHoldLength)
{
    // At 100 Hz the hold and the peak average span ceil(0.15 * 100) = 15 frames: the average of
    // the held pairs is exactly 1 when the held value stayed at 1 for all of them.
    auto analyser = preparedAnalyser (100.0);
    feed (analyser, 1, [] (int) { return StereoFrame { 1.0, -1.0 }; });
    feed (analyser, 14, [] (int) { return StereoFrame { 0.25, 0.25 }; });
    EXPECT_DOUBLE_EQ (analyser.peakLevel()[0], 1.0);
    EXPECT_DOUBLE_EQ (analyser.peakLevel()[1], 1.0);

    feed (analyser, 1, [] (int) { return StereoFrame { 0.25, 0.25 }; });
    EXPECT_DOUBLE_EQ (analyser.peakLevel()[0], (14.0 + 0.25) / 15.0);
}

TEST (BlockAnalyser, WithoutHoldTheDigitalPeakFollowsTheLevelSampleBySample)
{
    auto analyser = preparedAnalyser (0.0);
    for (double level : { 0.8, 0.1, -0.4, 0.0 })
    {
        feed (analyser, 1, [&] (int) { return StereoFrame { level, 0.5 * level }; });
        EXPECT_EQ (analyser.peakLevel(), (StereoFrame { std::abs (level), std::abs (0.5 * level) }));
    }
}

TEST (BlockAnalyser, SineLevelsInBothModes)
{
    // A sine at -6 dBFS against a reference 6 dB below full scale reads 0 dB; the digital RMS is
    // 3.01 dB under the peak, and the VU follower reads the peak of a steady sine.
    const double amplitude = std::pow (10.0, -6.0 / 20.0);
    const auto sine = [&] (int n) { const double x = amplitude * std::sin (2.0 * M_PI * n / 48.0); return StereoFrame { x, x }; };

    struct Case
    {
        double inverseReference, peak, rms;
    };
    for (const auto& c : { Case { 1.0, -6.0, -9.0103 }, Case { 1.0 / amplitude, 0.0, -3.0103 } })
    {
        auto analyser = preparedAnalyser (48000.0);
        feed (analyser, 48000, sine, c.inverseReference);
        EXPECT_NEAR (decibels (analyser.peakLevel()[0]), c.peak, 0.005);
        EXPECT_NEAR (decibels (analyser.rmsLevel()[1]), c.rms, 0.005);
    }

    auto analog = preparedAnalyser (48000.0);
    analog.meterMode = BlockAnalyser::analog;
    feed (analog, 4 * 48000, sine);
    EXPECT_NEAR (decibels (analog.rmsLevel()[0]), -6.0, 0.05);
    EXPECT_GT (analog.peakLevel()[0], 0.9 * amplitude);
}

TEST (BlockAnalyser, EnvelopeRisesAtOnceOnLateralAndVerticalMotion)
{
    auto analyser = preparedAnalyser (48000.0);
    feed (analyser, 4800, [] (int) { return StereoFrame { 0.5, 0.1 }; });
    EXPECT_NEAR (analyser.envelope()[0], 0.3, 1.0e-9);
    EXPECT_NEAR (analyser.envelope()[1], 0.2, 1.0e-9);

    // Released slowly: 10 ms after the signal stops the envelope has fallen by a few percent.
    feed (analyser, 480, [] (int) { return StereoFrame {}; });
    EXPECT_GT (analyser.envelope()[0], 0.25);
    EXPECT_LT (analyser.envelope()[0], 0.3);
}
