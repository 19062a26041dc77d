#include "lathe/GroovePlayback.h"

#include "lathe/SurfaceRandom.h"
#include "support/SineResponse.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <memory>
#include <utility>

namespace
{
constexpr double displacementPerUnit = 1.1140846016432676e-05;

/** A pickup playing a groove cut from a programme frame by frame: constant half width and
    radius, defects off unless a test switches them on. */
struct Turntable
{
    explicit Turntable (int32_t model, double rate, int32_t seed = 4321) : sampleRate (rate)
    {
        playback->configure (rate);
        auto& chain = playback->chain;
        chain.fs = rate;
        chain.designSeed = seed;
        chain.pickupModel = model;
        chain.update();
        chain.applyWear (false, false, 0.0);
        chain.applyDust (false, false, 0.0, 0.0, 0.0);
        chain.applyNoise (false, false, 0.0);
        playback->reset();
    }

    /** The groove's inner and outer edge for a programme frame (full scale 1). */
    StereoFrame edges (StereoFrame programme) const
    {
        const double left = programme[0] * displacementPerUnit, right = programme[1] * displacementPerUnit;
        const double lateral = (left + right) / 2.0, vertical = (left - right) / 2.0 + halfWidth;
        return { lateral + vertical, lateral - vertical };
    }

    /** One programme frame in, one output frame out; `heard` false skips the frame. */
    StereoFrame step (StereoFrame programme, bool heard = true)
    {
        const auto [inner, outer] = edges (programme);
        StereoBlock out;
        out.count = 1;
        const GrooveFrames groove { &inner, &outer, &radius, &halfWidth, 1 };
        if (heard)
            playback->play (groove, out, defectsRun, displacementPerUnit, outputMode, distortion, noise);
        else
            playback->skip (groove, out);
        return out[0];
    }

    /** Complex gain of the left output for a lateral (L = R) tone of `amplitude`. */
    std::complex<double> lateralGain (double frequency, double amplitude, double settleSeconds = 0.5)
    {
        return measureSineResponse ([this, amplitude] (double x) { return step ({ amplitude * x, amplitude * x })[0]; },
                                    frequency, sampleRate, (int) (settleSeconds * sampleRate), (int) (0.1 * sampleRate))
             / amplitude;
    }

    std::unique_ptr<GroovePlayback> playback = std::make_unique<GroovePlayback>();
    double sampleRate;
    double halfWidth = -30.0e-06, radius = 0.1;
    bool defectsRun = true;
    int32_t outputMode = OutputEqualiser::normal;
    double distortion = 0.0, noise = 0.0;
};

std::complex<double> stylusResponse (const StylusGeometry& s, double f)
{
    const std::complex<double> z (std::cos (2.0 * M_PI * f), -std::sin (2.0 * M_PI * f));
    return (s.b0 + z * (s.b1 + z * (s.b2 + z * s.b3))) / (1.0 - z * (s.a1 + z * (s.a2 + z * s.a3)));
}

std::complex<double> cascadeResponse (const BiquadCascade& cascade, double f)
{
    std::complex<double> h = 1.0;
    for (const auto& stage : cascade.stages)
        h *= stage.getCoefficients().responseAt (f);
    return h;
}

/** The small-signal gain of a generator coil at its operating point: the slope of its curve. */
double generatorGain (double offset)
{
    const double k = 0.04252577546176272;
    return 1.0 - (offset / k) * (offset / k);
}
} // namespace

TEST (GroovePlayback, SilenceWithDefectsOffPlaysSilenceForEveryModel)
{
    // Club's tilted tip rests a few nanometres off a flat wall; the coils' and resonances'
    // high-passes take that offset out within the first second.
    constexpr double rate = 88200.0;
    for (int32_t model : { 2, 3, 4 })
    {
        Turntable turntable (model, rate);
        double largest = 0.0;
        for (int n = 0; n < (int) (1.6 * rate); ++n)
        {
            const auto out = turntable.step ({ 0.0, 0.0 });
            if (n >= (int) (1.5 * rate) || model != 3)
                largest = std::max ({ largest, std::abs (out[0]), std::abs (out[1]) });
        }
        EXPECT_LT (largest, 1.0e-10) << "model " << model;
    }
}

TEST (GroovePlayback, QuietToneComesBackAtTheLevelOfTheDesignedSections)
{
    constexpr double rate = 176400.0, frequency = 1000.0;
    Turntable turntable (2, rate);
    const auto& chain = turntable.playback->chain;

    // Walls equal: each coil direction plays them at its slope; the stylus filter, resonances
    // and coil angles shape the rest, the half-band pair and the tracers pass a quiet groove.
    const double f = frequency / rate;
    const auto stylus = stylusResponse (chain.stylus, f);
    const double g1 = generatorGain (chain.generators[0].offset), g2 = generatorGain (chain.generators[1].offset);
    const auto mid = stylus * (g1 + g2) / 2.0 * cascadeResponse (chain.resonanceA, f);
    const auto side = stylus * (g1 - g2) / 2.0 * cascadeResponse (chain.resonanceB, f);
    const auto [sin1, cos1, sin2, cos2] = chain.coilAngles;
    const auto left = (mid * (sin1 + sin2) + side * (cos1 - cos2)) * 0.7071067811865476;
    const auto right = (side * (cos1 + cos2) + mid * (sin1 - sin2)) * 0.7071067811865476;
    const double expectedDb = decibels (left + right);

    const auto measured = turntable.lateralGain (frequency, 0.01);
    EXPECT_NEAR (decibels (measured), expectedDb, 0.5);
    EXPECT_NEAR (expectedDb, 0.0, 3.0); // a sanity bound on the reference itself
}

TEST (GroovePlayback, PickupDeltaPlaysOnlyWhatTheTracersChange)
{
    constexpr double rate = 88200.0;

    // A quiet groove is traced exactly: what is left is the half-band pair's error, aligned.
    Turntable quiet (2, rate);
    const double normalDb = decibels (quiet.lateralGain (2000.0, 0.001, 0.3));
    Turntable quietDelta (2, rate);
    quietDelta.playback->pickupDelta = true;
    EXPECT_LT (decibels (quietDelta.lateralGain (2000.0, 0.001, 0.3)), normalDb - 40.0);

    // A loud 5 kHz groove asks for more than the tracking acceleration: the stylus flies.
    Turntable loudDelta (2, rate);
    loudDelta.playback->pickupDelta = true;
    double energy = 0.0;
    for (int n = 0; n < (int) (0.2 * rate); ++n)
    {
        const double x = 0.5 * std::sin (2.0 * M_PI * 5000.0 * n / rate);
        const auto out = loudDelta.step ({ x, x });
        if (n > (int) (0.1 * rate))
            energy += out[0] * out[0];
    }
    const double rms = std::sqrt (energy / (0.1 * rate));
    EXPECT_GT (rms, 0.5 * std::pow (10.0, -30.0 / 20.0) / std::sqrt (2.0));
}

TEST (GroovePlayback, ModelChangeWaitsForTheFadeAndThatFramePlaysTheDelayedWall)
{
    constexpr double rate = 88200.0, level = 0.5;
    Turntable turntable (2, rate);
    auto& chain = turntable.playback->chain;
    const auto fadeLength = (uint32_t) std::floor (0.15 * rate + 0.5);
    ASSERT_EQ (chain.fadeLength, fadeLength);

    // A lateral offset: the generators' and resonances' high-passes remove it from the output.
    for (int n = 0; n < (int) (0.4 * rate); ++n)
        turntable.step ({ level, level });
    ASSERT_EQ (chain.fadePosition, fadeLength);

    chain.selectModel (3, 4321, rate);
    ASSERT_TRUE (chain.updatePending);

    StereoFrame before {};
    for (uint32_t n = 0; n < fadeLength; ++n)
    {
        before = turntable.step ({ level, level });
        ASSERT_EQ (chain.designModel, 2) << "frame " << n;
    }
    const auto changeFrame = turntable.step ({ level, level });
    EXPECT_EQ (chain.designModel, 3);
    EXPECT_FALSE (chain.updatePending);

    EXPECT_NEAR (changeFrame[0], level, 1.0e-9);
    EXPECT_NEAR (changeFrame[1], level, 1.0e-9);
    EXPECT_LT (std::abs (before[0]), 0.05 * level);
}

TEST (GroovePlayback, SurfaceDefectsSoundOnlyWhileTheyRun)
{
    Turntable turntable (2, 88200.0);
    auto& chain = turntable.playback->chain;
    chain.applyDust (true, true, 0.0, 80.0, 80.0);
    chain.applyNoise (true, true, 0.0);

    const auto energyOf = [&turntable] (bool run)
    {
        turntable.defectsRun = run;
        double energy = 0.0;
        for (int n = 0; n < 44100; ++n)
        {
            const auto out = turntable.step ({ 0.0, 0.0 });
            energy += out[0] * out[0] + out[1] * out[1];
        }
        return energy;
    };

    EXPECT_LT (energyOf (false), 1.0e-20);
    EXPECT_EQ (turntable.noise, 0.0);
    EXPECT_GT (energyOf (true), 1.0e-8);
    EXPECT_GT (turntable.noise, 0.0);
}

TEST (GroovePlayback, DistortionMeterRisesWhenTheTipCannotFollowTheGroove)
{
    constexpr double rate = 88200.0;
    const auto meterAfter = [] (double amplitude, double frequency)
    {
        Turntable turntable (2, rate);
        turntable.radius = 0.06; // an inner groove: short wavelengths
        for (int n = 0; n < (int) (1.5 * rate); ++n)
        {
            const double x = amplitude * std::sin (2.0 * M_PI * frequency * n / rate);
            turntable.step ({ x, x });
        }
        return std::make_pair (turntable.distortion, turntable.playback->chain.generators);
    };

    // A quiet groove is traced faithfully: the meter reads the coils' slope error alone.
    const auto [quiet, generators] = meterAfter (0.01, 1000.0);
    const double slope1 = generatorGain (generators[0].offset), slope2 = generatorGain (generators[1].offset);
    const double slopeError = ((1.0 - slope1) * (1.0 - slope1) + (1.0 - slope2) * (1.0 - slope2)) / 2.0;
    EXPECT_NEAR (quiet, slopeError, 0.25 * slopeError);

    // A loud 10 kHz groove bends tighter than the tip.
    const double loud = meterAfter (0.5, 10000.0).first;
    EXPECT_GT (loud, 10.0 * quiet);
}

TEST (GroovePlayback, PlaybackHeardAgainAfterSkippedFramesPlaysAsIfTheTracersHistoriesHadRunOn)
{
    // The reference runs the interpolator and both tracers' histories through every skipped
    // frame; the playback keeps the skipped walls and rebuilds the histories on its return.
    constexpr double rate = 88200.0;
    const auto tone = [] (int n) { return StereoFrame { 0.3 * std::sin (0.05 * n), 0.2 * std::sin (0.031 * n + 1.0) }; };
    const auto skipRunningOn = [] (Turntable& turntable, StereoFrame programme)
    {
        auto& playback = *turntable.playback;
        const auto [inner, outer] = turntable.edges (programme);
        playback.dryRing.process ({ (inner + outer) / 2.0, (inner - outer) / 2.0 });
        playback.interpolator.push (playback.unevenness.process ({ inner, outer }, false));
        const StereoFrame centre = playback.interpolator.centre(), filtered = playback.interpolator.filtered();
        for (size_t c = 0; c < 2; ++c)
        {
            playback.chain.tracers[c].pushWall (centre[c]);
            playback.chain.tracers[c].pushWall (filtered[c]);
        }
    };

    const auto kept = (int) Turntable (2, rate).playback->skippedWalls.getLength();
    ASSERT_GT (kept, 13 + (int) Turntable (2, rate).playback->chain.tracers[0].getRingLength() / 2);
    for (const int skipped : { 1, 40, kept - 1, kept, kept + 1, 5000 })
    {
        Turntable playback (2, rate), reference (2, rate);
        int n = 0;
        for (int round = 0; round < 2; ++round) // the second round skips again after hearing
        {
            for (const int end = n + 3000; n < end; ++n)
                ASSERT_EQ (playback.step (tone (n)), reference.step (tone (n))) << skipped << " skipped, frame " << n;
            for (const int end = n + skipped; n < end; ++n)
            {
                EXPECT_EQ (playback.step (tone (n), false), StereoFrame {});
                skipRunningOn (reference, tone (n));
            }
        }
        double largest = 0.0;
        for (const int end = n + 3000; n < end; ++n)
        {
            const auto out = playback.step (tone (n));
            ASSERT_EQ (out, reference.step (tone (n))) << skipped << " skipped, frame " << n;
            largest = std::max (largest, std::abs (out[0]));
        }
        EXPECT_GT (largest, 0.01) << skipped << " skipped";
    }
}

TEST (OutputEqualiser, PlacementIsSixDecibelsDownAndVelocityDifferentiatesBelowThirtyKilohertz)
{
    constexpr double rate = 176400.0;
    OutputEqualiser equaliser;
    equaliser.design (rate);

    const auto gainOf = [&] (int32_t mode, double frequency)
    {
        equaliser.reset();
        return decibels (measureSineResponse ([&] (double x) { return equaliser.process ({ x, x }, mode)[0]; }, frequency, rate,
                                              2000, (int) rate / 10));
    };

    EXPECT_NEAR (gainOf (OutputEqualiser::normal, 1000.0), 0.0, 1.0e-6);
    EXPECT_NEAR (gainOf (OutputEqualiser::placement, 1000.0), -6.0, 1.0e-6);
    EXPECT_NEAR (gainOf (OutputEqualiser::velocity, 1000.0), 0.0, 1.0e-3);
    EXPECT_NEAR (gainOf (OutputEqualiser::velocity, 500.0), -6.02, 0.01);
    EXPECT_NEAR (gainOf (OutputEqualiser::velocity, 250.0), -12.04, 0.02);
}

TEST (GroovePlayback, BlocksPlayAndMeterAsFrameByFrame)
{
    // The meters run over a block's frames after it: played in blocks of 32 frames and frame by
    // frame, with wear and surface defects running and a deferred model change that falls in
    // the middle of a block, the output and both meters are the same bit for bit.
    static constexpr double rate = 88200.0;
    constexpr int blockSize = 32;
    const auto makeTurntable = []
    {
        restartSurfaceSeedsForTests();
        auto turntable = std::make_unique<Turntable> (2, rate);
        auto& chain = turntable->playback->chain;
        chain.applyWear (true, true, 60.0);
        chain.applyDust (true, true, 0.0, 50.0, 50.0);
        chain.applyNoise (true, true, 0.0);
        return turntable;
    };
    const auto byFrame = makeTurntable(), byBlock = makeTurntable();

    const int changeAt = (int) (0.2 * rate) / blockSize * blockSize;
    const auto fadeLength = (int) byBlock->playback->chain.fadeLength;
    ASSERT_NE ((changeAt + fadeLength) % blockSize, 0);

    for (int start = 0; start < (int) (0.5 * rate); start += blockSize)
    {
        if (start == changeAt)
            for (auto* turntable : { byFrame.get(), byBlock.get() })
                turntable->playback->chain.selectModel (3, 4321, rate);

        std::array<double, blockSize> inner {}, outer {}, radii {}, halfWidths {};
        std::array<StereoFrame, blockSize> expected {};
        for (int i = 0; i < blockSize; ++i)
        {
            const double t = (start + i) / rate;
            const double x = 0.4 * std::sin (2.0 * M_PI * 5000.0 * t) + 0.2 * std::sin (2.0 * M_PI * 300.0 * t);
            const auto edges = byBlock->edges ({ x, 0.5 * x });
            inner[(size_t) i] = edges[0];
            outer[(size_t) i] = edges[1];
            radii[(size_t) i] = byBlock->radius;
            halfWidths[(size_t) i] = byBlock->halfWidth;
            expected[(size_t) i] = byFrame->step ({ x, 0.5 * x });
        }

        StereoBlock out;
        out.count = blockSize;
        byBlock->playback->play ({ inner.data(), outer.data(), radii.data(), halfWidths.data(), blockSize }, out, true, displacementPerUnit,
                                 OutputEqualiser::normal, byBlock->distortion, byBlock->noise);
        for (int i = 0; i < blockSize; ++i)
            ASSERT_EQ (out[i], expected[(size_t) i]) << "frame " << start + i;
        ASSERT_EQ (byBlock->distortion, byFrame->distortion) << "block at " << start;
        ASSERT_EQ (byBlock->noise, byFrame->noise) << "block at " << start;
    }
    EXPECT_EQ (byBlock->playback->chain.designModel, 3);
    EXPECT_GT (byBlock->distortion, 0.0);
    EXPECT_GT (byBlock->noise, 0.0);
}
