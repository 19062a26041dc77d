/*
 * Runs test signals through the input stage of an engine and compares the output with the input
 * moved by hostLatency, or with the response a filter should have. transparentEngine neutralises
 * the stages after the safety low-pass, so a test can give one of them a real design and attribute
 * the difference to it. Designs and switches are set first, then resetEngine is called, then the
 * signal is fed in; a switch flipped without a reset fades instead. The detector tests also read
 * the values the detectors display.
 */
#include "engine/LatheEngine.h"

#include "dsp/CookbookSections.h"
#include "dsp/FilterDesign.h"
#include "support/SineResponse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <vector>

namespace
{
/** Switches of the input stage, one bit each. */
enum Switch
{
    // The values are combined with |, and 31 sets all five.
    safety = 1,
    preprocessors = 2,
    excursionHighPass = 4,
    elliptical = 8,
    velocityLowPass = 16
};

/** An engine prepared at `rate` with transparent designs: identity sections, elliptical FIRs
    designed from identity cascades, a velocity kernel that is a centred unit tap, and no
    excursion band (so the dynamic lift adds nothing). */
std::unique_ptr<LatheEngine> transparentEngine (double rate = 44100.0)
{
    auto engine = std::make_unique<LatheEngine> (0.05);
    engine->prepareEngine (rate, 1);
    engine->ellipticalFilterA.designFromResponse();
    engine->ellipticalFilterB.designFromResponse();

    auto& lowPass = engine->velocityLowPass;
    std::vector<double> kernel (lowPass.getBlockSize(), 0.0);
    // The unit tap sits at half the kernel length, which is also the centre of a designed velocity
    // kernel, so the delay matches that of a real design.
    kernel[kernel.size() / 2] = 1.0;
    lowPass.convolver.loadKernel (kernel.data(), (std::uint32_t) kernel.size());
    engine->excursionHighPassDetector.bandFilter.setCoefficients ({ 0.0, 0.0, 0.0, 0.0, 0.0 });
    return engine;
}

// `closing` is the inverse of on, hence the comparison with 0. The callers reset the engine
// afterwards, so that the ramps start at their end positions instead of fading into the measured
// signal.
void setSwitches (LatheEngine& engine, int on, bool dynamic)
{
    engine.safetyRamp.closing = (on & safety) == 0;
    engine.preprocessorRampHost.closing = (on & preprocessors) == 0;
    engine.excursionHighPassRamp.closing = (on & excursionHighPass) == 0;
    engine.ellipticalRamp.closing = (on & elliptical) == 0;
    engine.velocityLowPassRamp.closing = (on & velocityLowPass) == 0;
    engine.excursionHighPassDynamic = dynamic;
    engine.ellipticalDynamic = dynamic;
    engine.velocityLowPass.dynamic = dynamic;
}

/** Runs `input` through the input stage in sub-blocks of up to 32 frames. */
std::vector<StereoFrame> run (LatheEngine& engine, const std::vector<StereoFrame>& input, int blockSize = 32)
{
    // The output is as long as the input, so the last hostLatency frames of the input stay in the
    // engine. Signals therefore have to be longer than the latency.
    std::vector<StereoFrame> output (input.size());
    for (std::size_t start = 0; start < input.size(); start += (std::size_t) blockSize)
    {
        StereoBlock block;
        block.count = (int) std::min<std::size_t> ((std::size_t) blockSize, input.size() - start);
        for (int i = 0; i < block.count; ++i)
            block[i] = input[start + (std::size_t) i];
        engine.processInputStage (block);
        for (int i = 0; i < block.count; ++i)
            output[start + (std::size_t) i] = block[i];
    }
    return output;
}

std::vector<StereoFrame> signal (std::size_t length, const std::function<StereoFrame (double)>& at)
{
    std::vector<StereoFrame> frames (length);
    for (std::size_t i = 0; i < length; ++i)
        frames[i] = at ((double) i);
    return frames;
}

/** 20·log10 of the safety kernel's magnitude at `hz`. */
double safetyResponseDb (const LatheEngine& engine, double hz)
{
    std::complex<double> sum;
    const double w = 2.0 * M_PI * hz / engine.hostSampleRate;
    for (std::uint32_t k = 0; k < engine.safetyFilter.getTapCount(); ++k)
        sum += engine.safetyFilter.getTaps()[k] * std::polar (1.0, -w * k);
    return 20.0 * std::log10 (std::abs (sum));
}

/** Peak-normalised RMS of the last `span` frames of one channel. */
double rmsOfTail (const std::vector<StereoFrame>& frames, int channel, std::size_t span)
{
    // Returns the plain RMS, which is 1/√2 for a full-scale sine; callers that want the amplitude
    // multiply by √2. `span` must not exceed the number of frames, because the unsigned start
    // index would wrap.
    double sum = 0.0;
    for (std::size_t i = frames.size() - span; i < frames.size(); ++i)
        sum += frames[i][(std::size_t) channel] * frames[i][(std::size_t) channel];
    return std::sqrt (sum / (double) span);
}
} // namespace

TEST (InputStage, EverySwitchCombinationDelaysByTheHostLatency)
{
    // A low tone passes the safety low-pass unchanged; every other stage is transparent, so
    // the output is the input moved by the latency, and one frame off would show as 0.014.
    const auto input = signal (12000, [] (double n) {
        // Each channel has its own tone, so exchanged or mixed channels would show as well as a
        // wrong delay.
        return StereoFrame { std::sin (2.0 * M_PI * 100.0 * n / 44100.0), 0.5 * std::cos (2.0 * M_PI * 70.0 * n / 44100.0) };
    });

    for (bool dynamic : { false, true })
        for (int on = 0; on < 32; ++on)
        {
            auto engine = transparentEngine();
            setSwitches (*engine, on, dynamic);
            engine->resetEngine();
            // The block size follows the switch pattern, so each size from 1 to 32 is used once in
            // each mode.
            const auto output = run (*engine, input, 1 + on % 32);
            const auto latency = (std::size_t) engine->hostLatency;

            double worst = 0.0;
            // The first 4000 frames after the latency are left out: the cosine starts with a jump
            // to 0.5, and the safety low-pass rings on it.
            for (std::size_t i = latency + 4000; i < input.size(); ++i)
                for (int c = 0; c < 2; ++c)
                    worst = std::max (worst, std::abs (output[i][(std::size_t) c] - input[i - latency][(std::size_t) c]));
            EXPECT_LT (worst, 1.0e-3) << "switches " << on << (dynamic ? " dynamic" : " static");
        }
}

TEST (InputStage, WithEverySwitchOffTheOutputIsTheInputDelayedExactly)
{
    auto engine = transparentEngine (48000.0);
    // Dynamic mode is set although the stages are off, because a detector must not touch the sound
    // of a stage that is switched off.
    setSwitches (*engine, 0, true);
    engine->resetEngine();
    const auto input = signal (6000, [] (double n) { return StereoFrame { std::sin (0.37 * n), std::cos (1.3 * n) }; });
    const auto output = run (*engine, input, 7);
    const auto latency = (std::size_t) engine->hostLatency;
    // The fixed value makes a change of the latency visible here. It also leaves 6000 - 4032 =
    // 1968 frames to compare with real input.
    ASSERT_EQ (latency, 4032u);

    for (std::size_t i = 0; i < input.size(); ++i)
    {
        const StereoFrame expected = i >= latency ? input[i - latency] : StereoFrame {};
        // Exact equality holds only if the path with the switches off moves the samples without
        // any arithmetic that rounds.
        ASSERT_EQ (output[i], expected) << i;
    }
}

TEST (InputStage, SafetyLowPassResponse)
{
    for (double rate : { 44100.0, 48000.0 })
    {
        auto engine = transparentEngine (rate);
        double flattest = 0.0;
        for (double hz = 10.0; hz <= 17000.0; hz += 10.0)
            flattest = std::max (flattest, std::abs (safetyResponseDb (*engine, hz)));
        EXPECT_LT (flattest, 0.01) << rate;
        // -6.02 dB is half the amplitude, 20 log10(0.5), so 19 kHz marks the middle of the
        // transition.
        EXPECT_NEAR (safetyResponseDb (*engine, 19000.0), -6.02, 0.05) << rate;
        EXPECT_NEAR (safetyResponseDb (*engine, 20000.0), -31.0, 1.5) << rate;

        double loudest = -400.0;
        for (double hz = 21000.0; hz <= rate / 2.0; hz += 5.0)
            loudest = std::max (loudest, safetyResponseDb (*engine, hz));
        EXPECT_LT (loudest, -100.0) << rate;
    }
}

TEST (InputStage, SwitchingTheSafetyFilterOnFadesFromAHistoryFilledWhileOff)
{
    const auto input = signal (8000, [] (double n) { return StereoFrame { std::sin (0.9 * n), std::sin (2.7 * n + 1.0) }; });
    const std::size_t switchAt = 1024;

    // This engine has the filter on from the first frame. Its output is what the late engine's
    // filter must deliver during the fade, which works only if that filter was fed while it was
    // off.
    auto always = transparentEngine();
    setSwitches (*always, safety, false);
    always->resetEngine();
    const auto reference = run (*always, input);

    auto late = transparentEngine();
    setSwitches (*late, 0, false);
    late->resetEngine();
    // 1024 is a multiple of 32, so both engines see the same block boundaries.
    const std::vector<StereoFrame> before (input.begin(), input.begin() + (long) switchAt);
    const std::vector<StereoFrame> after (input.begin() + (long) switchAt, input.end());
    const auto off = run (*late, before);
    // No reset follows, so the ramp travels and the filter keeps its history.
    late->safetyRamp.closing = false;
    const auto fading = run (*late, after);

    const std::size_t latency = (std::size_t) late->hostLatency;
    const std::uint32_t fade = late->safetyRamp.length;
    ASSERT_EQ (fade, 2205u);
    for (std::size_t i = 0; i < fading.size(); ++i)
    {
        // The fade runs at the safety filter, ahead of the preprocessors' dry delay.
        const std::size_t n = switchAt + i;
        const std::size_t atFilter = i >= late->preprocessorDryDelay.getLength() ? i - late->preprocessorDryDelay.getLength() : 0;
        // The share of the filtered signal is 0 until the dry delay has passed, then rises by
        // 1/2205 per frame up to 1; 441 frames after that point it is 0.2.
        const double g = n < switchAt + late->preprocessorDryDelay.getLength() ? 0.0 : std::min<double> ((double) atFilter, fade) / fade;
        const StereoFrame dry = n >= latency ? input[n - latency] : StereoFrame {};
        for (int c = 0; c < 2; ++c)
            ASSERT_NEAR (fading[i][(std::size_t) c], g * reference[n][(std::size_t) c] + (1.0 - g) * dry[(std::size_t) c], 1.0e-9) << i;
    }
    EXPECT_EQ (off.size(), switchAt);
}

TEST (InputStage, TheStaticEqualiserHighPassesTheSideSignalOnly)
{
    auto engine = transparentEngine();
    designFilterByType (engine->ellipticalFilterA, 2, 200.0 / 44100.0);
    // The FIR is made from the cascade and has to be rebuilt after the cascade changes; otherwise
    // the identity from transparentEngine would stay in use.
    engine->ellipticalFilterA.designFromResponse();
    setSwitches (*engine, preprocessors | elliptical, false);
    engine->resetEngine();

    std::vector<std::complex<double>> expected;
    ResponseGrid grid;
    const double hundred = 100.0;
    grid.setFrequencies (&hundred, 1, 44100.0);
    engine->ellipticalFilterA.cascade.evaluateResponse (grid, expected);
    const double slopeDb = 20.0 * std::log10 (std::abs (expected[0]));
    // Makes sure the filter really cuts at 100 Hz; with a flat filter the comparison below would
    // prove nothing.
    ASSERT_LT (slopeDb, -6.0);

    const auto sideTone = signal (44100, [] (double n) {
        const double s = std::sin (2.0 * M_PI * 100.0 * n / 44100.0);
        return StereoFrame { s, -s };
    });
    const auto side = run (*engine, sideTone);
    // The last 22050 frames hold 50 whole periods of 100 Hz, so the RMS does not depend on the
    // phase, and √2 turns it into the amplitude.
    EXPECT_NEAR (20.0 * std::log10 (rmsOfTail (side, 0, 44100 / 2) * std::sqrt (2.0)), slopeDb, 1.0);

    engine->resetEngine();
    const auto midTone = signal (44100, [] (double n) {
        const double m = std::sin (2.0 * M_PI * 100.0 * n / 44100.0);
        return StereoFrame { m, m };
    });
    const auto mid = run (*engine, midTone);
    const auto latency = (std::size_t) engine->hostLatency;
    for (std::size_t i = latency; i < mid.size(); ++i)
        ASSERT_NEAR (mid[i][0], midTone[i - latency][0], 1.0e-9) << i;
    EXPECT_NEAR (20.0 * std::log10 (rmsOfTail (mid, 1, 44100 / 2) * std::sqrt (2.0)), 0.0, 0.01);
}

TEST (InputStage, TheDynamicExcursionLiftActsOnTheMidSignalWhileTheStaticHighPassFiltersBothChannels)
{
    auto engine = transparentEngine();
    setSwitches (*engine, preprocessors | excursionHighPass, true);
    // Replaces the silent band with a flat gain of 0.5, so the lift has a mid signal to add.
    engine->excursionHighPassDetector.bandFilter.setCoefficients ({ 0.5, 0.0, 0.0, 0.0, 0.0 });
    engine->resetEngine();

    // Side only: nothing reaches the mid band.
    const auto sideTone = signal (20000, [] (double n) {
        const double s = std::sin (0.01 * n) * (n > 8000 ? 0.05 : 1.0);
        return StereoFrame { s, -s };
    });
    const auto side = run (*engine, sideTone);
    const auto latency = (std::size_t) engine->hostLatency;
    for (std::size_t i = latency; i < side.size(); ++i)
        ASSERT_NEAR (side[i][0], sideTone[i - latency][0], 1.0e-12);

    // Mono whose level drops below its recent peaks: the lift raises the mid signal, equally on
    // both channels.
    engine->resetEngine();
    const auto monoTone = signal (20000, [] (double n) {
        // After frame 8000 the tone falls to a twentieth. The held peak decays slowly, so it stays
        // above the new level and the lift comes in.
        const double m = std::sin (0.01 * n) * (n > 8000 ? 0.05 : 1.0);
        return StereoFrame { m, m };
    });
    const auto mono = run (*engine, monoTone);
    double lifted = 0.0;
    for (std::size_t i = latency; i < mono.size(); ++i)
    {
        ASSERT_EQ (mono[i][0], mono[i][1]);
        lifted = std::max (lifted, std::abs (mono[i][0] - monoTone[i - latency][0]));
    }
    EXPECT_GT (lifted, 1.0e-4);
    EXPECT_GT (engine->excursionHighPassDetector.displayValue, 0.0);
    EXPECT_LE (engine->excursionHighPassDetector.displayValue, 3.0);

    // The static high-pass still takes a 10 Hz tone off both channels.
    auto withHighPass = transparentEngine();
    auto& cascade = withHighPass->excursionHighPass.cascade;
    cascade.sections[0].setCoefficients (cookbook::highPass (200.0 / 44100.0, M_SQRT1_2));
    setSwitches (*withHighPass, preprocessors | excursionHighPass, true);
    withHighPass->resetEngine();
    const auto low = run (*withHighPass, signal (44100, [] (double n) {
        return StereoFrame { std::sin (2.0 * M_PI * 10.0 * n / 44100.0), 0.0 };
    }));
    // With a second-order slope about (10 / 200)² = 0.0025 of the amplitude is left, an RMS near
    // 0.0018.
    EXPECT_LT (rmsOfTail (low, 0, 22050), 0.01);
}

TEST (InputStage, VelocityDetectorBlendsBetweenItsThresholds)
{
    struct Case
    {
        double peakVelocity;
        double share;
    };
    // A 1 kHz tone of peak velocity V on both channels has an RMS velocity of V/√2.
    for (const auto& c : { Case { 0.24, 1.0 }, Case { 0.30, 0.5 }, Case { 0.36, 0.0 } })
    {
        VelocityLowPass lowPass;
        lowPass.prepare (44100.0);
        lowPass.reset();
        // The scale is 1 / (2π · 1000). Differentiating a 1 kHz sine multiplies its amplitude by
        // 2π · 1000, so the input amplitude equals the peak velocity.
        lowPass.displacementScale = 1.0 / 6283.185307179586;

        double share = 0.0;
        for (int n = 0; n < 44100; ++n)
        {
            const double x = c.peakVelocity * std::sin (2.0 * M_PI * 1000.0 * n / 44100.0);
            // Only the value after one second counts, when the detector has settled. The
            // thresholds correspond to peak velocities of 0.25 and 0.35: 0.24 lies below both,
            // 0.36 above both, and 0.30 halfway between them gives 0.5.
            share = lowPass.unfilteredShare ({ x, x });
        }
        EXPECT_NEAR (share, c.share, 0.03) << c.peakVelocity;
    }
    EXPECT_DOUBLE_EQ (VelocityLowPass::lowerThreshold, 0.25 / std::sqrt (2.0));
    EXPECT_DOUBLE_EQ (VelocityLowPass::upperThreshold, 0.35 / std::sqrt (2.0));
}

TEST (InputStage, TheDynamicEqualiserLeavesMonoAloneAndNeverLiftsMoreThanThreeDecibels)
{
    auto engine = transparentEngine();
    designFilterByType (engine->ellipticalFilterA, 2, 300.0 / 44100.0);
    designFilterByType (engine->ellipticalFilterB, 2, 300.0 / 44100.0);
    engine->ellipticalFilterA.designFromResponse();
    engine->ellipticalFilterB.designFromResponse();
    // Static mode is set for all stages first and dynamic mode then for the equaliser alone, so no
    // other dynamic stage is in play.
    setSwitches (*engine, preprocessors | elliptical, false);
    engine->ellipticalDynamic = true;
    engine->resetEngine();

    const auto mono = signal (30000, [] (double n) {
        const double m = std::sin (2.0 * M_PI * 80.0 * n / 44100.0) + 0.3 * std::sin (2.0 * M_PI * 1000.0 * n / 44100.0);
        return StereoFrame { m, m };
    });
    const auto output = run (*engine, mono);
    const auto latency = (std::size_t) engine->hostLatency;
    double added = 0.0;
    for (std::size_t i = latency + 10000; i < output.size(); ++i)
        added = std::max (added, std::abs (output[i][0] - mono[i - latency][0]));
    EXPECT_LT (added, 1.0e-3);

    // Loud low side against a quiet mid: the lift rises to its ceiling and stays there.
    engine->resetEngine();
    double highest = 0.0;
    std::vector<StereoFrame> block (32);
    // The blocks are fed by hand instead of through `run`, because displayValue has to be read
    // after each one to catch the highest lift.
    for (int n = 0; n < 30000; n += 32)
    {
        StereoBlock b;
        b.count = 32;
        for (int i = 0; i < 32; ++i)
        {
            const double t = n + i;
            const double s = std::sin (2.0 * M_PI * 60.0 * t / 44100.0);
            const double m = 0.001 * std::sin (2.0 * M_PI * 150.0 * t / 44100.0);
            b[i] = { m + s, m - s };
        }
        engine->processInputStage (b);
        highest = std::max (highest, engine->ellipticalDetector.displayValue);
    }
    EXPECT_GT (highest, 2.5);
    EXPECT_LE (highest, 3.0 + 1.0e-9);
}

TEST (InputStage, SilenceAndDenormalsLeaveEveryDetectorFinite)
{
    auto engine = transparentEngine();
    setSwitches (*engine, 31, true);
    engine->resetEngine();
    // 1.0e-310 is below the smallest normal double, about 2.2e-308, and its square underflows to
    // 0. Levels built from squares are then 0 as in silence, where a ratio could turn into NaN or
    // infinity.
    const auto output = run (*engine, signal (6000, [] (double n) { return StereoFrame { n > 3000 ? 1.0e-310 : 0.0, 0.0 }; }));

    for (const auto& frame : output)
        ASSERT_TRUE (std::isfinite (frame[0]) && std::isfinite (frame[1]));
    // A detector could hold a NaN while the sound is still finite, so the displayed values are
    // checked on their own.
    EXPECT_TRUE (std::isfinite (engine->excursionHighPassDetector.displayValue));
    EXPECT_TRUE (std::isfinite (engine->ellipticalDetector.displayValue));
    EXPECT_TRUE (std::isfinite (engine->velocityLowPass.displayValue));
}
