/*
 * Checks how LatheEngine sizes itself: the oversampling factor and resampler set, the lengths of
 * filters, ramps and delay lines, and the latencies that follow from them. The quality mode and
 * host rate go in through prepareEngine, computeLatency works out delay lengths again after a
 * lathe setting changes, and resetEngine brings ramps, counters and delay contents back to a
 * starting state. Latencies are given partly as fixed numbers and partly as sums over the engine's
 * own stages, in host frames or in frames at the host rate times the factor. No engine is shared
 * between tests, so each test starts from a freshly built one.
 */
#include "engine/LatheEngine.h"

#include "dsp/FftConvolver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <thread>

namespace
{
// A short groove buffer keeps each engine small.
constexpr double testGrooveSeconds = 0.05;

std::unique_ptr<LatheEngine> makeEngine() { return std::make_unique<LatheEngine> (testGrooveSeconds); }

// The mode has to be set before prepareEngine, which picks the oversampling factor from the mode
// and the rate together. A mode written afterwards would have no effect until the next
// preparation.
std::unique_ptr<LatheEngine> preparedEngine (double rate, std::int32_t mode = LatheEngine::precise)
{
    auto engine = makeEngine();
    engine->qualityMode = mode;
    engine->prepareEngine (rate, 1234);
    return engine;
}

/** Every ramp of the engine with its name. */
std::vector<std::pair<const char*, const CrossfadeRamp*>> rampsOf (const LatheEngine& e)
{
    // The elGainRamp is left out on purpose: it starts open while these start closed, so the tests
    // check it separately. The pointers lead into the engine and are valid only as long as it
    // lives.
    return { { "input", &e.inputRamp },
             { "safety", &e.safetyRamp },
             { "preprocessorHost", &e.preprocessorRampHost },
             { "preprocessorOversampled", &e.preprocessorRampOversampled },
             { "excursionHighPass", &e.excursionHighPassRamp },
             { "elliptical", &e.ellipticalRamp },
             { "velocityLowPass", &e.velocityLowPassRamp },
             { "velocityLimiter", &e.velocityLimiterRamp },
             { "excursionLimiter", &e.excursionLimiterRamp },
             { "widthLimiter", &e.widthLimiterRamp },
             { "engineBypass", &e.engineBypassRamp },
             { "lathe", &e.latheRamp } };
}

/** The lengths of every delay line the engine owns itself. */
std::vector<std::uint32_t> delayLengthsOf (const LatheEngine& e)
{
    // The result is a copy of the lengths at the time of the call, so it has to be fetched again
    // after anything that resizes the lines.
    return { e.gainCompensationDelayPreview.getLength(), e.gainCompensationDelay.getLength(),
             e.safetyDryDelay.getLength(), e.preprocessorDryDelay.getLength(), e.limiterDeltaDelay.getLength(),
             e.velocityLowPassDryDelay.getLength(), e.velocityLimiterDryDelay.getLength(),
             e.bandLimiterDryDelay.getLength(), e.subsonicResidualDelay.getLength(), e.outputAlignDelay.getLength(),
             e.previewAlignDelay.getLength(), e.latheDryDelay.getLength(), e.factorAlignDelayMain.getLength(),
             e.factorAlignDelaySecond.getLength() };
}
} // namespace

TEST (LatheEngine, AFreshEngineOversamplesByFourWithEveryStageClosedAndNoDelay)
{
    auto engine = makeEngine();

    EXPECT_EQ (engine->oversamplingFactor, 4u);
    EXPECT_EQ (engine->qualityMode, LatheEngine::precise);
    EXPECT_EQ (engine->hostSampleRate, 44100.0);
    // Set 1 is the one that precise mode uses for factor 4, so the state before any preparation
    // already agrees with precise at 44.1 kHz.
    EXPECT_EQ (engine->getActiveSetIndex(), 1u);
    EXPECT_EQ (engine->activeUpsampler, &engine->resamplerSets[1].upsampler);
    EXPECT_EQ (engine->lathe.sides.size(), 1u);
    ASSERT_EQ (engine->levelRecorders.size(), 1u);
    // -1 means that no frame has been taken yet; 0 could not say so, being a valid sample
    // position.
    EXPECT_EQ (engine->levelRecorders[0].lastSample, -1);

    for (const auto& [name, ramp] : rampsOf (*engine))
    {
        EXPECT_TRUE (ramp->closing) << name;
        EXPECT_EQ (ramp->length, 1600u) << name;
    }
    EXPECT_FALSE (engine->elGainRamp.closing);

    for (auto length : delayLengthsOf (*engine))
        EXPECT_EQ (length, 0u);
}

TEST (LatheEngine, ResetAfterConstructionLeavesDelaysEmptyAndRampsClosedButTheElGainRampOpen)
{
    auto engine = makeEngine();
    engine->resetEngine();

    // The input ramp is skipped because reset opens it, whereas the others stay closed and settle
    // at 0. Its position is 0 as well, but there it marks the start of a fade-in, which is why its
    // switch is checked further down.
    for (const auto& [name, ramp] : rampsOf (*engine))
        if (ramp != &engine->inputRamp)
        {
            EXPECT_EQ (ramp->position, 0u) << name;
        }
    // An open ramp settles at its full length, here the 1600 steps it has before any preparation.
    EXPECT_EQ (engine->elGainRamp.position, 1600u);
    EXPECT_FALSE (engine->inputRamp.closing);
    EXPECT_EQ (engine->inputRamp.position, 0u);

    for (auto length : delayLengthsOf (*engine))
        EXPECT_EQ (length, 0u);
}

TEST (LatheEngine, QualityModeAndRateChooseTheOversampling)
{
    // The rates sit on and beside the switching points: eco still oversamples at exactly 48000 but
    // not at 48001, while precise drops from 4 to 2 at exactly 88200 and insane from 2 to 1 at
    // exactly 352800.
    struct Case
    {
        std::int32_t mode;
        double rate;
        std::uint32_t factor;
        // The factor alone does not determine the set: factor 2 uses set 0 in eco, set 2 in
        // precise and set 5 in insane.
        std::size_t set;
    };
    // Factor 1 keeps the set chosen before: a fresh engine's set 1.
    const Case cases[] = {
        { LatheEngine::eco, 44100.0, 2, 0 },      { LatheEngine::precise, 44100.0, 4, 1 },
        { LatheEngine::insane, 44100.0, 8, 3 },   { LatheEngine::eco, 48000.0, 2, 0 },
        { LatheEngine::eco, 48001.0, 1, 1 },      { LatheEngine::precise, 88199.0, 4, 1 },
        { LatheEngine::precise, 88200.0, 2, 2 },  { LatheEngine::insane, 88200.0, 4, 4 },
        { LatheEngine::precise, 176400.0, 1, 1 }, { LatheEngine::insane, 176400.0, 2, 5 },
        { LatheEngine::insane, 352800.0, 1, 1 },  { LatheEngine::insane, 352799.0, 2, 5 },
    };

    for (const auto& c : cases)
    {
        // A new engine for each case matters because factor 1 keeps the previous set; with a
        // reused engine the expected set would depend on the order of the cases.
        auto engine = preparedEngine (c.rate, c.mode);
        EXPECT_EQ (engine->oversamplingFactor, c.factor) << c.mode << " at " << c.rate;
        EXPECT_EQ (engine->getActiveSetIndex(), c.set) << c.mode << " at " << c.rate;
        EXPECT_EQ (engine->lathe.sampleRate, c.rate * c.factor);
    }
}

TEST (LatheEngine, FactorOneKeepsTheSetOfTheLastOversampledPreparationAndAnUnknownModeKeepsAll)
{
    // Insane at 44.1 kHz selects factor 8 and set 3. That differs from a fresh engine's set 1, so
    // a kept set can be told from one that fell back to the initial value.
    auto engine = preparedEngine (44100.0, LatheEngine::insane);
    engine->prepareEngine (352800.0, 0);
    EXPECT_EQ (engine->oversamplingFactor, 1u);
    EXPECT_EQ (engine->getActiveSetIndex(), 3u);
    // The groove write still counts half the set's up-sampler.
    EXPECT_EQ (engine->lathe.grooveWriteDelay, engine->hostLatency + 689 / 2);

    // 7 is none of the modes. The rate goes back to 44.1 kHz, where the known modes would
    // oversample, so a factor still at 1 shows that the old choice was kept.
    engine->qualityMode = 7;
    engine->prepareEngine (44100.0, 0);
    EXPECT_EQ (engine->oversamplingFactor, 1u);
    EXPECT_EQ (engine->getActiveSetIndex(), 3u);
}

TEST (LatheEngine, PreparationAt44100SizesTheInputStage)
{
    auto engine = preparedEngine (44100.0);

    EXPECT_EQ (engine->safetyFilter.getTapCount(), 91u);
    EXPECT_EQ (engine->safetyFilter.getHistoryLength(), 91u);
    // The centre of 91 symmetric taps: (91 - 1) / 2 = 45 frames.
    EXPECT_EQ (engine->safetyFilterDelay(), 45u);
    // 5 ms at 44.1 kHz is 220.5 frames, taken as 221.
    EXPECT_EQ (engine->excursionHighPassDetector.getWindow(), 221u);
    EXPECT_EQ (engine->velocityLowPass.getBlockSize(), 96u);
    // One grid point for each bin of a real transform of 96 points: 96 / 2 + 1 = 49.
    EXPECT_EQ (engine->velocityLowPass.grid.size(), 49u);
    EXPECT_EQ (engine->ellipticalFilterA.getFftSize(), 2304);
    EXPECT_EQ (engine->ellipticalDetector.midAlignDelay.getLength(), 3456u);
    EXPECT_EQ (engine->ellipticalDetector.correctionDelay.getLength(), 221u);

    // The input fade lasts 0.5 ms, 22.05 frames cut to 22. The two groups below both last 50 ms,
    // 2205 frames for stages at the host rate and 8820 for those at four times that rate, so a
    // ramp in the wrong group would have the wrong length.
    EXPECT_EQ (engine->inputRamp.length, 22u);
    for (auto* ramp : { &engine->safetyRamp, &engine->preprocessorRampHost, &engine->excursionHighPassRamp,
                        &engine->ellipticalRamp, &engine->velocityLowPassRamp, &engine->engineBypassRamp })
        EXPECT_EQ (ramp->length, 2205u);
    for (auto* ramp : { &engine->preprocessorRampOversampled, &engine->velocityLimiterRamp, &engine->excursionLimiterRamp,
                        &engine->widthLimiterRamp, &engine->latheRamp })
        EXPECT_EQ (ramp->length, 8820u);
    EXPECT_EQ (engine->elGainRamp.length, 132300u);
    // Preparation alone leaves this ramp fully open at its new length of 3 × 44100; no reset is
    // needed first.
    EXPECT_EQ (engine->elGainRamp.position, 132300u);
    EXPECT_EQ (engine->peakHold.period, 6615u);
    EXPECT_EQ (engine->levelRecorders[0].slotLength, 132300);
}

TEST (LatheEngine, InputStageLatencyIsTheSumOfItsStages)
{
    struct Case
    {
        double rate;
        std::int32_t hostLatency;
    };
    // Elliptical FIR 1.5 × 2304 (2400), window 221 (240), velocity low-pass 1.5 × 96, safety 45 (48).
    for (const auto& c : { Case { 44100.0, 3866 }, Case { 48000.0, 4032 } })
    {
        auto engine = preparedEngine (c.rate);
        EXPECT_EQ (engine->hostLatency, c.hostLatency) << c.rate;
        // The dry line leaves out the safety filter's share: 3866 - 45 = 3821 frames at 44.1 kHz.
        EXPECT_EQ (engine->preprocessorDryDelay.getLength(), (std::uint32_t) c.hostLatency - engine->safetyFilterDelay());
        EXPECT_EQ (engine->outputAlignDelay.getLength(), engine->baseLatency());
        EXPECT_EQ (engine->baseLatency(), engine->hostChainLatency() + (std::uint32_t) c.hostLatency);
    }
}

TEST (LatheEngine, LimiterLatencyAndTheGrooveWriteDelayFollowThePreparedStages)
{
    auto engine = preparedEngine (44100.0);
    const double R = 176400.0;

    // 0.3 ms look-ahead (53) + crossover (78 + 160), 1 ms excursion look-ahead (177).
    EXPECT_EQ (engine->velocityLimiterDryDelay.getLength(), 53u + 78u + 160u);
    EXPECT_EQ (engine->bandLimiterDryDelay.getLength(), (std::uint32_t) std::ceil (R * 0.001));
    // 0.3 ms is 52.92 frames and 1 ms is 176.4, both rounded up, so the sum is 53 + 238 + 177 =
    // 468. The delta line below needs this same length for the dry signal to line up with the
    // limited one when they are subtracted.
    EXPECT_EQ (engine->limiterLatency, 53 + 238 + 177);
    EXPECT_EQ (engine->limiterDeltaDelay.getLength(), (std::uint32_t) engine->limiterLatency);
    // The host latency is multiplied by 4 because the groove is written in oversampled frames.
    // Half the up-sampler is an integer division, 345 / 2 = 172, giving 4 × 3866 + 172 = 15636.
    EXPECT_EQ (engine->lathe.grooveWriteDelay, 4 * engine->hostLatency + 345 / 2);
    EXPECT_EQ (engine->lathe.upstreamLatency, engine->limiterLatency + engine->lathe.grooveWriteDelay);
}

TEST (LatheEngine, BaseLatencyAddsUpFromTheStagesAtTheOversampledRate)
{
    struct Case
    {
        double rate;
        std::int32_t mode;
        std::uint32_t baseLatency;
    };
    // These totals are literals, while the sums below read several lengths from the engine itself.
    // A change in one of those lengths would move both sides of the derived checks alike and show
    // only here.
    const Case cases[] = { { 44100.0, LatheEngine::eco, 4162 },   { 44100.0, LatheEngine::precise, 4151 },
                           { 44100.0, LatheEngine::insane, 4150 }, { 48000.0, LatheEngine::eco, 4341 },
                           { 48000.0, LatheEngine::precise, 4339 }, { 48000.0, LatheEngine::insane, 4338 } };

    for (const auto& c : cases)
    {
        auto engine = preparedEngine (c.rate, c.mode);
        const std::uint32_t F = engine->oversamplingFactor;
        const double R = c.rate * F;

        // Velocity limiter: 0.3 ms look-ahead and the linear-phase 6410 Hz crossover (h taps
        // each side, delayed by its FFT block); the excursion look-ahead of 1 ms.
        const auto h = (std::uint32_t) std::floor (2.0 * std::sqrt (2.0) * R / 6410.0 + 0.5);
        const auto velocity = (std::uint32_t) std::ceil (R * 0.0003) + h + chooseBlockSize (2 * h + 1);
        const auto excursion = (std::uint32_t) std::ceil (R * 0.001);

        // Lathe: the playback's latency (half-band pair, half the tracers' ring, one frame of
        // parity when that sum is odd, at twice the rate; the centre of the speed variation)
        // and the tracker: half the widest groove at the smallest radius and slowest speed.
        const auto& playback = engine->lathe.playback;
        const auto halfHistory = (std::int32_t) playback.chain.tracers[0].getRingLength() / 2;
        const auto taps = (std::int32_t) (playback.interpolator.getSideTaps().getTapCount()
                                          + playback.decimator.getSideTaps().getTapCount());
        // The parity frame makes the halving below exact. If halfHistory + taps is 101, parity is
        // 1 and (1 - 2 + 101) / 2 = 50; if it is 100, parity is 0 and the result is 49.
        const std::int32_t parity = (halfHistory + taps) % 2;
        const auto lathe = (std::uint32_t) ((parity - 2 + taps + halfHistory) / 2 + playback.unevenness.getCentreDelay());
        // 3.6 s is one turn at 16 2/3 rpm, so the quotient is frames per metre of groove at a
        // radius of 48 mm, and 7.5e-05 m is the half width. At 176.4 kHz this comes to 157.9, cut
        // to 157.
        const auto tracker = (std::uint32_t) std::floor (3.6 * R / (2.0 * M_PI * 0.048) * 7.5e-05);

        EXPECT_EQ (engine->lathe.latheOutputDelay.getLength(), lathe);
        EXPECT_EQ (engine->lathe.geometryTracker.getDelay(), tracker);
        const std::uint32_t chain = velocity + excursion + lathe + tracker;
        ASSERT_EQ (engine->osChainLatency(), chain) << c.rate << " " << c.mode;

        // The resamplers' halves and the pad to whole host frames.
        const std::uint32_t s = engine->activeUpsampler->getPrototypeLength() / 2 + chain
                              + engine->activeDecimatorMain->getStage().getTapCount() / 2;
        // The outer % F turns a pad of F into 0 when s is already a multiple. With F = 4, s = 1138
        // leaves 2, is padded by 2 and gives 285 host frames; s = 1140 gets no pad and also gives
        // 285.
        const std::uint32_t hostFrames = (s + (F - s % F) % F) / F;
        EXPECT_EQ (engine->baseLatency(), hostFrames + (std::uint32_t) engine->hostLatency) << c.rate << " " << c.mode;
        EXPECT_EQ (engine->baseLatency(), c.baseLatency) << c.rate << " " << c.mode;
    }
}

TEST (LatheEngine, PickupNormalisationInputsAreTheSameInEveryEngineAndAtEveryRate)
{
    auto first = preparedEngine (44100.0);
    auto second = preparedEngine (96000.0, LatheEngine::insane);
    const auto& a = first->lathe.playback.chain;
    const auto& b = second->lathe.playback.chain;

    // Exact equality of doubles is intended: the rate and mode must not enter this calculation at
    // all, not even as a rounding difference.
    EXPECT_EQ (a.noiseWeightFrequencies, b.noiseWeightFrequencies);
    EXPECT_EQ (a.noiseWeights, b.noiseWeights);
    EXPECT_EQ (a.noiseWeightNorm, b.noiseWeightNorm);
    EXPECT_NEAR (a.noiseWeightFrequencies.front(), 20.0, 1.0e-9);
    // Ten octaves above the first frequency: 20 × 2^10 = 20480.
    EXPECT_NEAR (a.noiseWeightFrequencies.back(), 20480.0, 1.0e-9);
    EXPECT_GT (a.noiseWeightNorm, 0.0);
}

TEST (LatheEngine, TheOversampledHighPassHasItsCornerAtTenHertzTimesTheFactor)
{
    auto engine = preparedEngine (44100.0);
    const auto c = engine->dcHighPassOversampled.getCoefficients();
    const double R = 176400.0;

    // responseAt takes the frequency as a fraction of the sample rate. The corner is 10 Hz × 4 =
    // 40 Hz, where the power is halved, 10 log10 (0.5) = -3.0103 dB. A decade lower, at 4 Hz, a
    // second-order slope has fallen by about 40 dB, which the last bound checks with 1 dB to
    // spare.
    EXPECT_NEAR (20.0 * std::log10 (std::abs (c.responseAt (40.0 / R))), -3.0103, 0.001);
    EXPECT_NEAR (std::abs (c.responseAt (1000.0 / R)), 1.0, 1.0e-5);
    EXPECT_LT (20.0 * std::log10 (std::abs (c.responseAt (4.0 / R))), -39.0);
}

TEST (LatheEngine, TheOversampledChainIsAWholeNumberOfHostFramesInEveryModeAndRate)
{
    for (std::int32_t mode : { LatheEngine::eco, LatheEngine::precise, LatheEngine::insane })
        for (double rate : { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 352800.0, 384000.0 })
        {
            auto engine = preparedEngine (rate, mode);
            const std::uint32_t F = engine->oversamplingFactor;
            // With factor 1 every sum is a whole number of host frames, so there is nothing to
            // check.
            if (F == 1)
                continue;

            const std::uint32_t s = engine->activeUpsampler->getPrototypeLength() / 2 + engine->osChainLatency()
                                  + engine->activeDecimatorMain->getStage().getTapCount() / 2
                                  + engine->factorAlignDelayMain.getLength();
            EXPECT_EQ (s % F, 0u) << mode << " at " << rate;
            // The pad must be the smallest that works; a pad of F or more would add a whole host
            // frame of latency for nothing.
            EXPECT_LT (engine->factorAlignDelayMain.getLength(), F);
            // Both outputs need the same pad, or they would drift apart by a fraction of a host
            // frame.
            EXPECT_EQ (engine->factorAlignDelaySecond.getLength(), engine->factorAlignDelayMain.getLength());
            EXPECT_EQ (engine->hostChainLatency() * F, s);
        }
}

TEST (LatheEngine, RatesThatAreNotUsableChangeNothingAndHugeRatesAreBounded)
{
    auto engine = preparedEngine (48000.0);
    const std::int32_t latency = engine->hostLatency;

    // A plain "rate <= 0" test would let NaN through, since comparisons with NaN are false, and
    // infinity as well; hence both are in the list.
    for (double bad : { 0.0, -44100.0, std::nan (""), (double) INFINITY })
    {
        engine->prepareEngine (bad, 0);
        EXPECT_EQ (engine->hostSampleRate, 48000.0);
        EXPECT_EQ (engine->hostLatency, latency);
    }

    engine->prepareEngine (1.0e9, 0);
    EXPECT_EQ (engine->hostSampleRate, LatheEngine::highestHostRate);
    EXPECT_EQ (engine->oversamplingFactor, 1u);
    // This delay grows with the rate, 45 frames at 44.1 kHz and 48 at 48 kHz. Without the bound, 1
    // GHz would ask for about a million.
    EXPECT_EQ (engine->safetyFilterDelay(), 768u);
}

TEST (LatheEngine, TheVelocityLowPassIsDesignedOncePerRate)
{
    auto engine = preparedEngine (44100.0);
    EXPECT_EQ (engine->velocityLowPass.designCount, 1u);

    const double kernel[3] = { 0.25, 0.5, 0.25 };
    // A kernel loaded by hand serves as a marker: if preparing again at the same rate cleared the
    // convolver, isPassThrough would show it even with designCount unchanged.
    engine->velocityLowPass.convolver.loadKernel (kernel, 3);

    engine->prepareEngine (44100.0, 99);
    EXPECT_EQ (engine->velocityLowPass.designCount, 1u);
    EXPECT_FALSE (engine->velocityLowPass.convolver.isPassThrough());

    engine->prepareEngine (48000.0, 99);
    EXPECT_EQ (engine->velocityLowPass.designCount, 2u);
    EXPECT_EQ (engine->velocityLowPass.ratio, 35000.0 / 48000.0);
    EXPECT_EQ (engine->velocityLowPassDryDelay.getLength(), 144u);
}

TEST (LatheEngine, ResetSettlesEveryRampAtItsSwitchAndFadesTheInputIn)
{
    auto engine = preparedEngine (44100.0);
    engine->safetyRamp.closing = false;
    engine->latheRamp.closing = false;
    engine->elGainRamp.closing = true;
    // 7 is neither end of any of these ramps, so a position that reset failed to settle would
    // stand out. The elliptical ramp keeps its closed switch and must go to 0, like the elGainRamp
    // closed above.
    engine->safetyRamp.position = 7;
    engine->latheRamp.position = 7;
    engine->elGainRamp.position = 7;
    engine->ellipticalRamp.position = 7;

    engine->resetEngine();
    EXPECT_EQ (engine->safetyRamp.position, engine->safetyRamp.length);
    EXPECT_EQ (engine->latheRamp.position, engine->latheRamp.length);
    EXPECT_EQ (engine->elGainRamp.position, 0u);
    EXPECT_EQ (engine->ellipticalRamp.position, 0u);
    EXPECT_FALSE (engine->inputRamp.closing);
    EXPECT_EQ (engine->inputRamp.position, 0u);
    EXPECT_EQ (engine->safetyFilter.getPosition(), engine->safetyFilter.getHistoryLength());

    // A second reset changes nothing.
    engine->resetEngine();
    EXPECT_EQ (engine->safetyRamp.position, engine->safetyRamp.length);
    EXPECT_EQ (engine->inputRamp.position, 0u);
}

TEST (LatheEngine, ResetRestartsTheOpenLevelSlotsAndKeepsTheCompletedOnes)
{
    auto engine = preparedEngine (44100.0);
    auto& track = engine->levelRecorders[0];
    // Each field gets a value that reset would not write, so cleared and kept fields can be told
    // apart. The unfinished slot's sums and peaks must go, while startSample and the completed
    // slot must survive.
    track.lastSample = 500;
    track.count = 12;
    track.sumSquares[0] = 3.0;
    track.peak[1] = 0.5;
    track.startSample = 77;
    track.slots.push_back ({ 1.0, 1.0, 0.5, 0.5 });

    engine->resetEngine();
    EXPECT_EQ (track.lastSample, -1);
    EXPECT_EQ (track.count, 0);
    EXPECT_EQ (track.sumSquares[0], 0.0);
    EXPECT_EQ (track.peak[1], 0.0);
    EXPECT_EQ (track.startSample, 77);
    EXPECT_EQ (track.slots.size(), 1u);
}

TEST (LatheEngine, GainCompensationFollowsThePreviewOnlyWhileThePlaybackWithDynamicPitchIsHeard)
{
    auto engine = preparedEngine (44100.0);
    const std::uint32_t preview = engine->previewLatency();
    EXPECT_EQ (preview, 158760u); // half a revolution (0.9 s) at 33 1/3 rpm and 176.4 kHz
    const std::uint32_t chain = engine->osChainLatency();

    // The inverse gain is set before computeLatency because the delay lines are filled with it
    // there, as the process call below shows.
    engine->latheGainInverse = 0.5;
    engine->lathe.pickupType = 2;
    engine->computeLatency();
    EXPECT_EQ (engine->gainCompensationDelayPreview.getLength(), chain + preview);
    EXPECT_EQ (engine->gainCompensationDelay.getLength(), chain);
    // This line runs at the host rate, so the preview is divided by the factor: 158760 / 4 = 39690
    // frames.
    EXPECT_EQ (engine->previewAlignDelay.getLength(), preview / 4);
    // process stores the new value and returns the oldest one. Getting 0.5 shows that the line was
    // filled with the current inverse gain; with zeros the output would be silent until the line
    // had run through.
    EXPECT_EQ (engine->gainCompensationDelayPreview.process (1.0), 0.5);

    struct Case
    {
        bool processorOnly;
        std::int32_t pickupType;
        double fixedPitch;
    };
    // The cases leave the preview by different routes: processor only, pickup 0, and a pitch fixed
    // at a non-zero value. In each of them both gain lines must fall back to the same length.
    for (const auto& c : { Case { true, 2, 0.0 }, Case { false, 0, 0.0 }, Case { false, 3, 1.0e-4 } })
    {
        engine->processorOnly = c.processorOnly;
        engine->lathe.pickupType = c.pickupType;
        engine->lathe.fixedPitch = c.fixedPitch;
        engine->computeLatency();
        EXPECT_EQ (engine->gainCompensationDelayPreview.getLength(), engine->gainCompensationDelay.getLength());
        EXPECT_EQ (engine->previewAlignDelay.getLength(), 0u);
    }

    // Reset rewinds the write index and fills the lines with the inverse gain again, so the 1.0
    // pushed in earlier cannot come out later.
    engine->resetEngine();
    EXPECT_EQ (engine->gainCompensationDelayPreview.getWriteIndex(), 0u);
    EXPECT_EQ (engine->gainCompensationDelay.process (1.0), 0.5);
}

// Building and preparing must not depend on unguarded state shared between engines. The expected
// latencies are the same as those of engines prepared alone on one thread.
TEST (LatheEngine, TwoEnginesBuiltAndPreparedOnTwoThreadsAtOnce)
{
    std::unique_ptr<LatheEngine> engines[2];
    std::thread threads[2];
    const double rates[2] = { 44100.0, 48000.0 };

    for (int i = 0; i < 2; ++i)
        threads[i] = std::thread ([&, i] {
            // i is captured by value because the loop changes it while the threads run. Each
            // thread writes only its own element of engines, so no lock is needed.
            engines[i] = makeEngine();
            engines[i]->prepareEngine (rates[i], i);
            engines[i]->resetEngine();
        });
    // The joins must come before the checks: they make the threads' writes visible here, and
    // destroying a std::thread that is still joinable ends the program.
    for (auto& t : threads)
        t.join();

    EXPECT_EQ (engines[0]->hostLatency, 3866);
    EXPECT_EQ (engines[1]->hostLatency, 4032);
    EXPECT_EQ (engines[0]->baseLatency(), 4151u);
    EXPECT_EQ (engines[1]->baseLatency(), 4339u);
    EXPECT_EQ (engines[0]->lathe.playback.chain.noiseWeights, engines[1]->lathe.playback.chain.noiseWeights);
}
