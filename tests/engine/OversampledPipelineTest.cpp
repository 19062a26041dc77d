#include "engine/LatheEngine.h"

#include "dsp/EmphasisFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr double hostRate = 44100.0;
constexpr double oversampledRate = 4.0 * hostRate;

/** Reference level of the parameter defaults: 7 cm/s peak at 1 kHz for -6 dBFS. */
const double referenceGain = std::pow (10.0, -6.0 / 20.0);
const double displacementPerUnit = 0.07 / (2.0 * M_PI * 1000.0) / referenceGain;

void setStage (CrossfadeRamp& ramp, bool on)
{
    ramp.closing = ! on;
    ramp.settle();
}

/** An engine prepared for 44.1 kHz "Precise" (four times oversampled) and reset: every stage
    off, the lathe skipped, the EL gain compensation on, and the reference level of the
    parameter defaults in every copy. */
std::unique_ptr<LatheEngine> restingEngine()
{
    auto engine = std::make_unique<LatheEngine> (0.05);
    engine->prepareEngine (hostRate, 1);

    engine->lathe.displacementPerUnit = displacementPerUnit;
    engine->lathe.inverseReference = 1.0 / referenceGain;
    engine->excursionDetector.displacementScale = displacementPerUnit;
    engine->excursionLimiter.displacementScale = displacementPerUnit;
    engine->widthLimiter.displacementScale = displacementPerUnit;
    engine->velocityLimiter.displacementScale = displacementPerUnit;

    engine->computeLatency();
    engine->resetEngine();
    return engine;
}

/** Frames from the oversampled input to the output while the lathe is skipped. */
std::size_t skippedLatheDelay (const LatheEngine& engine)
{
    return (std::size_t) engine.limiterLatency + engine.latheDryDelay.getLength();
}

std::vector<StereoFrame> signal (std::size_t length, const std::function<StereoFrame (double)>& at)
{
    std::vector<StereoFrame> frames (length);
    for (std::size_t i = 0; i < length; ++i)
        frames[i] = at ((double) i / oversampledRate);
    return frames;
}

std::vector<StereoFrame> noise (std::size_t length, unsigned seed, double amplitude)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<double> value (-amplitude, amplitude);
    std::vector<StereoFrame> frames (length);
    for (auto& frame : frames)
        frame = { value (random), value (random) };
    return frames;
}

/** Half a second of tone, measured over its last 0.1 s: long enough for the slowest pole of
    the cutting characteristic (3 Hz) to settle. */
constexpr std::size_t settledFrames = (std::size_t) (0.5 * oversampledRate);
constexpr std::size_t settledFrom = (std::size_t) (0.4 * oversampledRate);

double sine (double hz, double t) { return std::sin (2.0 * M_PI * hz * t); }

/** `input` through processOversampledBlock in blocks of 32 frames from position 0; the
    secondary signal into `secondary` when given. */
std::vector<StereoFrame> run (LatheEngine& engine, const std::vector<StereoFrame>& input, bool nonRealtime = false,
                              std::vector<StereoFrame>* secondary = nullptr)
{
    std::vector<StereoFrame> output (input.size());
    if (secondary != nullptr)
        secondary->assign (input.size(), StereoFrame {});

    for (std::size_t offset = 0; offset < input.size(); offset += 32)
    {
        const int n = (int) std::min<std::size_t> (32, input.size() - offset);
        StereoBlock block, second;
        block.count = n;
        std::copy_n (input.begin() + (std::ptrdiff_t) offset, n, block.frames.begin());
        engine.processOversampledBlock (block, (std::int64_t) offset, true, nonRealtime, second, secondary != nullptr);
        EXPECT_EQ (block.count, n);
        std::copy_n (block.frames.begin(), n, output.begin() + (std::ptrdiff_t) offset);
        if (secondary != nullptr)
            std::copy_n (second.frames.begin(), n, secondary->begin() + (std::ptrdiff_t) offset);
    }
    return output;
}

StereoFrame delayedFrame (const std::vector<StereoFrame>& input, std::size_t i, std::size_t delay)
{
    return i >= delay ? input[i - delay] : StereoFrame {};
}

double mid (StereoFrame f) { return (f[0] + f[1]) * 0.5; }
double side (StereoFrame f) { return (f[0] - f[1]) * 0.5; }

double rms (const std::vector<StereoFrame>& frames, std::size_t from, const std::function<double (StereoFrame)>& of)
{
    double sum = 0.0;
    for (std::size_t i = from; i < frames.size(); ++i)
        sum += of (frames[i]) * of (frames[i]);
    return std::sqrt (sum / (double) (frames.size() - from));
}

/** The peak cutter displacement (m) of each channel of `frames` from `from` on: the cutting
    characteristic (velocity to displacement, unit gain at 1 kHz) times the reference
    displacement. */
StereoFrame peakDisplacement (const std::vector<StereoFrame>& frames, std::size_t from)
{
    FilterSection cutting;
    EmphasisFilter::design (cutting, 2, oversampledRate);
    StereoFrame peak {};
    for (std::size_t i = 0; i < frames.size(); ++i)
    {
        double l = frames[i][0], r = frames[i][1];
        cutting.processFrame (l, r);
        if (i >= from)
            peak = { std::max (peak[0], std::abs (l) * displacementPerUnit), std::max (peak[1], std::abs (r) * displacementPerUnit) };
    }
    return peak;
}
} // namespace

TEST (OversampledPipeline, SectionsThatDoNothingDelayByTheLimiterLatencyExactly)
{
    struct Case
    {
        const char* name;
        bool processorActive;
        bool limitersOn;
        bool limiterDelta;
    };
    // Limit settings that would cut the noise hard if any limiter ran.
    const Case cases[] = { { "section off", false, false, false },
                           { "section off, limiters on, delta on", false, true, true },
                           { "section on, limiters off, delta on", true, false, true } };

    const auto input = noise (4000, 1, 0.8);
    for (const auto& c : cases)
    {
        auto engine = restingEngine();
        engine->excursionLimiter.limit = engine->widthLimiter.limit = 1.0e-6;
        engine->velocityLimiter.limit = 0.01;
        setStage (engine->preprocessorRampOversampled, c.processorActive);
        setStage (engine->excursionLimiterRamp, c.limitersOn);
        setStage (engine->widthLimiterRamp, c.limitersOn);
        setStage (engine->velocityLimiterRamp, c.limitersOn);
        engine->limiterDelta = c.limiterDelta;

        ASSERT_GT (engine->limiterLatency, 0);
        EXPECT_EQ ((std::uint32_t) engine->limiterLatency,
                   engine->bandLimiterDryDelay.getLength() + engine->velocityLimiterDryDelay.getLength());

        const auto output = run (*engine, input);
        const std::size_t delay = skippedLatheDelay (*engine);
        for (std::size_t i = 0; i < output.size(); ++i)
            ASSERT_EQ (output[i], delayedFrame (input, i, delay)) << c.name << " at frame " << i;
    }
}

TEST (OversampledPipeline, TheWidthLimiterReducesOnlyTheSideAndTheExcursionLimiterKeepsTheImage)
{
    // A low mid tone with a strong side tone, and a programme whose side is a fixed share of
    // its mid.
    const auto wide = signal (30000, [] (double t) {
        const double m = 0.3 * sine (200.0, t), s = 0.6 * sine (1000.0, t);
        return StereoFrame { m + s, m - s };
    });
    const auto panned = signal (30000, [] (double t) {
        const double x = sine (100.0, t) + sine (1000.0, t) + 0.5 * sine (5000.0, t);
        return StereoFrame { 0.5 * x, 0.2 * x };
    });
    const std::size_t settled = 10000;

    {
        auto engine = restingEngine();
        engine->widthLimiter.limit = 2.0e-6;
        setStage (engine->preprocessorRampOversampled, true);
        setStage (engine->widthLimiterRamp, true);
        const auto output = run (*engine, wide);
        const std::size_t delay = skippedLatheDelay (*engine);

        double midError = 0.0;
        for (std::size_t i = 0; i < output.size(); ++i)
            midError = std::max (midError, std::abs (mid (output[i]) - mid (delayedFrame (wide, i, delay))));
        EXPECT_LT (midError, 1.0e-5);
        EXPECT_LT (rms (output, settled, side), 0.5 * rms (wide, settled, side));
    }
    {
        auto engine = restingEngine();
        engine->excursionLimiter.limit = 3.0e-6;
        setStage (engine->preprocessorRampOversampled, true);
        setStage (engine->excursionLimiterRamp, true);
        const auto output = run (*engine, panned);

        EXPECT_LT (rms (output, settled, mid), 0.7 * rms (panned, settled, mid));
        const double sideShare = (0.5 - 0.2) / (0.5 + 0.2);
        for (std::size_t i = 0; i < output.size(); ++i)
            ASSERT_NEAR (side (output[i]), sideShare * mid (output[i]), 1.0e-9) << "frame " << i;
    }
}

TEST (OversampledPipeline, WithAFixedPitchTheLouderWallDecidesTheExcursion)
{
    // Only the left wall moves (11.1 µm): the mid carries half its displacement, so limiting
    // the mid lets the left wall swing twice as far as limiting the walls.
    const auto leftOnly = signal (settledFrames, [] (double t) { return StereoFrame { 0.5 * sine (1000.0, t), 0.0 }; });
    const double limit = 4.0e-6;

    auto peakLeftWall = [&] (double fixedPitch) {
        auto engine = restingEngine();
        engine->lathe.fixedPitch = fixedPitch;
        engine->excursionLimiter.limit = engine->excursionDetector.limit = limit;
        setStage (engine->preprocessorRampOversampled, true);
        setStage (engine->excursionLimiterRamp, true);
        return peakDisplacement (run (*engine, leftOnly), settledFrom)[0];
    };

    const double dynamicPitch = peakLeftWall (0.0);
    const double fixedPitch = peakLeftWall (0.001 / 7.0);
    EXPECT_NEAR (fixedPitch, limit, 0.01 * limit);
    EXPECT_NEAR (fixedPitch / dynamicPitch, 0.5, 0.02);
}

TEST (OversampledPipeline, LimiterDeltaGivesWhatTheLimitersRemoved)
{
    const auto input = noise (6000, 7, 0.9);
    auto limitingEngine = [] (bool delta) {
        auto engine = restingEngine();
        engine->excursionLimiter.limit = 2.0e-6;
        engine->velocityLimiter.limit = 0.05;
        setStage (engine->preprocessorRampOversampled, true);
        setStage (engine->excursionLimiterRamp, true);
        setStage (engine->velocityLimiterRamp, true);
        engine->limiterDelta = delta;
        return engine;
    };

    auto plain = limitingEngine (false);
    auto delta = limitingEngine (true);
    const auto limited = run (*plain, input);
    const auto removed = run (*delta, input);
    const std::size_t delay = skippedLatheDelay (*plain);

    double removedEnergy = 0.0;
    for (std::size_t i = 0; i < input.size(); ++i)
    {
        const StereoFrame dry = delayedFrame (input, i, delay);
        for (std::size_t c = 0; c < 2; ++c)
        {
            ASSERT_NEAR (removed[i][c], limited[i][c] - dry[c], 1.0e-12) << "frame " << i;
            removedEnergy += removed[i][c] * removed[i][c];
        }
    }
    EXPECT_GT (removedEnergy, 1.0);
}

TEST (OversampledPipeline, TheElGainCompensationKeepsTheLevelWhileTheLatheGainRises)
{
    // "Lathe: Input" with no limiter acting: the compensating factor reaches the output with the
    // audio that carried the gain, so the output stays the input, delayed.
    const double gain = std::pow (10.0, 12.0 / 20.0);
    const auto input = noise (8000, 3, 0.2);

    for (bool compensated : { true, false })
    {
        auto engine = restingEngine();
        setStage (engine->elGainRamp, compensated);
        const std::size_t delay = skippedLatheDelay (*engine);
        ASSERT_EQ (engine->gainCompensationDelayPreview.getLength(), engine->osChainLatency());
        ASSERT_EQ ((std::size_t) engine->osChainLatency(), delay);

        const std::vector<StereoFrame> before (input.begin(), input.begin() + 4000);
        const std::vector<StereoFrame> after (input.begin() + 4000, input.end());
        auto output = run (*engine, before);
        engine->latheGain = gain;
        engine->latheGainInverse = 1.0 / gain;
        // Positions continue; the pipeline only uses them for the groove model.
        const auto rest = run (*engine, after);
        output.insert (output.end(), rest.begin(), rest.end());

        for (std::size_t i = 0; i < output.size(); ++i)
        {
            const double expectedGain = compensated || i < 4000 + delay ? 1.0 : gain;
            const StereoFrame dry = delayedFrame (input, i, delay);
            ASSERT_NEAR (output[i][0], expectedGain * dry[0], 1.0e-12) << "frame " << i;
            ASSERT_NEAR (output[i][1], expectedGain * dry[1], 1.0e-12) << "frame " << i;
        }
    }
}

TEST (OversampledPipeline, SwitchingTheElGainCompensationFadesOverThreeSeconds)
{
    auto engine = restingEngine();
    const double gain = std::pow (10.0, 12.0 / 20.0);
    engine->latheGain = gain;
    engine->latheGainInverse = 1.0 / gain;
    engine->computeLatency();
    engine->resetEngine();
    setStage (engine->elGainRamp, false);
    ASSERT_EQ (engine->elGainRamp.length, (std::uint32_t) (3.0 * hostRate));

    // A constant, so that only the gain shows: Off it is the full lathe gain, then the
    // compensation fades in over the ramp (host samples, stepped per oversampled frame).
    const std::vector<StereoFrame> ones (2000, StereoFrame { 1.0, 1.0 });
    const std::size_t delay = skippedLatheDelay (*engine);
    EXPECT_NEAR (run (*engine, ones)[delay + 100][0], gain, 1.0e-12);

    engine->elGainRamp.closing = false;
    const std::size_t length = engine->elGainRamp.length;
    std::vector<double> heard;
    for (std::size_t done = 0; done < length + 64; done += ones.size())
        for (const auto& frame : run (*engine, ones))
            heard.push_back (frame[0]);

    EXPECT_NEAR (heard[length / 2], 0.5 * gain + 0.5, 1.0e-9);
    EXPECT_NEAR (heard[length + 10], 1.0, 1.0e-12);
    for (std::size_t i = 1; i < length; ++i)
        ASSERT_LE (heard[i], heard[i - 1]) << "frame " << i;
}

TEST (OversampledPipeline, TheGrooveModelRecordsAfterTheSkippedAndWarmUpFrames)
{
    // A mono 1 kHz tone at -6 dBFS (the reference level) cuts 7 cm/s at 1 kHz: 11.14 µm of
    // lateral excursion and no vertical movement.
    auto engine = restingEngine();
    auto& side = *engine->lathe.sides[0];
    side.configure (0, (std::int64_t) (2.0 * oversampledRate), 100.0 / 3.0, 0.5, oversampledRate);
    engine->lathe.grooveWriteDelay = 3000;
    engine->lathe.grooveWarmupLength = (std::uint32_t) std::ceil (0.3 * oversampledRate);
    engine->lathe.grooveWriteCount = 0;

    const auto tone = signal ((std::size_t) oversampledRate / 2, [] (double t) {
        const double x = referenceGain * sine (1000.0, t);
        return StereoFrame { x, x };
    });
    run (*engine, tone);
    const std::uint32_t recordFrom = 3000 + engine->lathe.grooveWarmupLength;
    EXPECT_EQ (engine->lathe.grooveWriteCount, recordFrom);

    const juce::ScopedLock lock (side.sideMutex);
    const double firstRecorded = std::ceil (recordFrom / side.samplesPerSlot);
    int written = 0;
    for (std::size_t k = 0; k < side.live.writtenSlots.size(); ++k)
    {
        if (! side.live.writtenSlots[k])
            continue;
        ++written;
        ASSERT_GE ((double) k, firstRecorded) << "slot " << k;
        const auto& slot = side.live.slots[k];
        EXPECT_NEAR (slot.lateralMax * displacementPerUnit, 11.14e-6, 0.01 * 11.14e-6) << "slot " << k;
        EXPECT_NEAR (-slot.lateralMin * displacementPerUnit, 11.14e-6, 0.01 * 11.14e-6) << "slot " << k;
        EXPECT_LT (std::abs (slot.verticalMax) + std::abs (slot.verticalMin), 1.0e-6f) << "slot " << k;
    }
    EXPECT_GE (written, (int) (tone.size() / side.samplesPerSlot - firstRecorded) - 1);
}

TEST (OversampledPipeline, TheExcursionLimiterHoldsTheCutAtItsLimit)
{
    // The 11.14 µm tone with the excursion limited to 5 µm. The part below the limiters'
    // subsonic high-pass joins again unlimited, so the cut settles a little above the limited
    // part, within 1 % of the limit.
    auto engine = restingEngine();
    engine->excursionLimiter.limit = 5.0e-6;
    setStage (engine->preprocessorRampOversampled, true);
    setStage (engine->excursionLimiterRamp, true);

    const auto tone = signal (settledFrames, [] (double t) {
        const double x = referenceGain * sine (1000.0, t);
        return StereoFrame { x, x };
    });
    const auto peak = peakDisplacement (run (*engine, tone), settledFrom);
    EXPECT_NEAR (peak[0], 5.0e-6, 0.01 * 5.0e-6);
    EXPECT_EQ (peak[0], peak[1]);
}

TEST (OversampledPipeline, OfflineLatheInputSkipsTheLatheButKeepsItsInputMetersAndTheSecondOutputCarriesTheLatheInput)
{
    const auto tone = signal (settledFrames, [] (double t) {
        const double x = referenceGain * sine (1000.0, t);
        return StereoFrame { x, x };
    });

    for (bool offline : { true, false })
    {
        auto engine = restingEngine();
        engine->lathe.pickupType = 0;
        // A fixed pitch cuts without the preview's delay.
        engine->lathe.fixedPitch = 0.001 / 7.0;
        setStage (engine->latheRamp, true);
        engine->latheGain = 2.0;
        engine->latheGainInverse = 0.5;
        engine->computeLatency();
        engine->resetEngine();

        std::vector<StereoFrame> secondary;
        const auto output = run (*engine, tone, offline, &secondary);

        EXPECT_EQ (engine->latheSkippedOffline, offline);
        // Twice the reference level reads +6 dB on the input meters either way.
        EXPECT_NEAR (engine->lathe.analyser.peakLevel()[0], 2.0, 0.02) << offline;
        const double heldVelocity = engine->lathe.cutterHead.heldVelocity[0];
        if (! offline)
        {
            EXPECT_NEAR (heldVelocity * std::sqrt (2.0), 0.140, 0.01 * 0.140);
            continue;
        }

        // Offline the lathe does not cut: the output is its input, delayed by its latency, and
        // both outputs are compensated for the lathe gain.
        EXPECT_EQ (heldVelocity, 0.0);
        const std::size_t delay = skippedLatheDelay (*engine);
        for (std::size_t i = 0; i < output.size(); ++i)
        {
            ASSERT_NEAR (output[i][0], delayedFrame (tone, i, delay)[0], 1.0e-12) << "frame " << i;
            ASSERT_NEAR (secondary[i][0], delayedFrame (tone, i, delay)[0], 1.0e-12) << "frame " << i;
        }
    }
}

TEST (OversampledPipeline, TheLatheCutsTheReferenceToneAtSevenCentimetresPerSecond)
{
    // -6 dBFS mono at 1 kHz is the reference level: 11.14 µm peak, 0.070 m/s peak velocity.
    // A fixed pitch cuts without the preview's delay.
    auto engine = restingEngine();
    engine->lathe.pickupType = 0;
    engine->lathe.fixedPitch = 0.001 / 7.0;
    setStage (engine->latheRamp, true);
    engine->resetEngine();

    const auto tone = signal (settledFrames, [] (double t) {
        const double x = referenceGain * sine (1000.0, t);
        return StereoFrame { x, x };
    });
    run (*engine, tone);

    for (double held : engine->lathe.cutterHead.heldVelocity)
        EXPECT_NEAR (held * std::sqrt (2.0), 0.070, 0.01 * 0.070);
}

TEST (OversampledPipeline, SwitchingTheLatheOffFadesToItsDelayedInputAndStopsIt)
{
    // The cutter's feedback coil differs from the input, so the fade shows.
    auto engine = restingEngine();
    engine->lathe.pickupType = 1;
    engine->lathe.latheOutputSelected = true;
    setStage (engine->latheRamp, true);
    engine->resetEngine();

    const auto programme = noise (20000, 5, 0.3);
    const auto cut = run (*engine, programme);
    const std::size_t delay = skippedLatheDelay (*engine);
    double difference = 0.0;
    for (std::size_t i = 10000; i < cut.size(); ++i)
        difference = std::max (difference, std::abs (cut[i][0] - delayedFrame (programme, i, delay)[0]));
    ASSERT_GT (difference, 1.0e-3);

    engine->latheRamp.closing = true;
    const std::size_t fade = engine->latheRamp.length;
    const auto tail = noise (fade + 4000, 6, 0.3);
    std::vector<StereoFrame> heard;
    for (std::size_t offset = 0; offset < tail.size(); offset += 32)
    {
        const std::vector<StereoFrame> part (tail.begin() + (std::ptrdiff_t) offset,
                                             tail.begin() + (std::ptrdiff_t) std::min (tail.size(), offset + 32));
        for (const auto& frame : run (*engine, part))
            heard.push_back (frame);
        if (offset + 32 == fade)
        {
            EXPECT_TRUE (engine->latheRamp.isIdleClosed());
        }
    }

    // The alignment lines carry on: after the fade the output is the input, delayed.
    std::vector<StereoFrame> whole (programme);
    whole.insert (whole.end(), tail.begin(), tail.end());
    const double heldAfterFade = engine->lathe.cutterHead.heldVelocity[0];
    for (std::size_t i = fade; i < heard.size(); ++i)
        ASSERT_EQ (heard[i], delayedFrame (whole, programme.size() + i, delay)) << "frame " << i;
    EXPECT_EQ (engine->lathe.cutterHead.heldVelocity[0], heldAfterFade);
}
