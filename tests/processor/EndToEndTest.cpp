// Host audio through the whole lathe, rendered as a host playing in real time: the latency the
// host is told, the reference level on the velocity meters, the pitch of a silent groove and the
// circuit breaker; and an editor polling its meters while audio runs.
//
// The settings reach the engine through the parameters (Bypass Off, the lathe on, "Lathe: Input",
// trim 0 dB, the reference level of -6 dBFS for 7 cm/s).

#include "processor/ParameterTable.h"
#include "processor/ZemOrvaneTwAudioProcessor.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

using testsupport::ProcessorHarness;

namespace
{
const double referenceGain = std::pow (10.0, -6.0 / 20.0);

/** Bypass Off and the lathe on, cutting the selected side with `settings` (index, value) on top;
    `mode` is the quality mode. Prepared after the settings, so that every switch rests at its
    end, and the host plays. */
void cutWithLathe (ProcessorHarness& host, double rate, int mode, int blockSize = 256,
                   std::initializer_list<std::pair<int, double>> settings = {})
{
    using namespace ParamIndex;
    for (const auto& [index, value] : { std::pair<int, double> { Quality, mode }, { Bypass, 0 }, { LatheActive, 1 },
                                        { PickupType, 0 }, { InputTrim, 0.0 }, { dBFS_for_0_dB, -6.0 }, { cm_sec_for_0_dB, 7.0 } })
        host.setValue (index, value);
    for (const auto& [index, value] : settings)
        host.setValue (index, value);

    host.prepare (rate, blockSize);
    ASSERT_EQ (host->engine.qualityMode, mode);
    ASSERT_EQ (host->trimGain, 1.0);
    host.playHead.playing = true;
}

/** `seconds` of a signal through the processor in host blocks; returns the left output. */
template <typename Signal>
std::vector<double> render (ProcessorHarness& host, double rate, double seconds, Signal&& signal, int blockSize = 256,
                            std::function<void()> afterBlock = {})
{
    const int frames = (int) std::ceil (seconds * rate);
    std::vector<double> output;
    output.reserve ((size_t) frames);
    juce::AudioBuffer<double> block (2, blockSize);

    for (int start = 0; start < frames; start += blockSize)
    {
        const int n = std::min (blockSize, frames - start);
        juce::AudioBuffer<double> view (block.getArrayOfWritePointers(), 2, n);
        for (int i = 0; i < n; ++i)
        {
            const auto frame = signal (start + i);
            view.setSample (0, i, frame[0]);
            view.setSample (1, i, frame[1]);
        }
        host.playHead.samples = start;
        host.process (view);
        for (int i = 0; i < n; ++i)
            output.push_back (view.getSample (0, i));
        if (afterBlock)
            afterBlock();
    }
    return output;
}

juce::var query (ProcessorHarness& host, int id)
{
    const juce::ScopedLock lock (host->getCallbackLock());
    return host->queryData (id);
}

StereoFrame referenceTone (int n, double rate)
{
    const double x = referenceGain * std::sin (2.0 * M_PI * 1000.0 * n / rate);
    return { x, x };
}
} // namespace

TEST (ProcessorEndToEnd, AnImpulseLeavesAtTheReportedLatencyInEveryModeAt441And48And96kHz)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const int mode : { LatheEngine::eco, LatheEngine::precise, LatheEngine::insane })
        {
            ProcessorHarness host;
            cutWithLathe (host, rate, mode);
            const int latency = host->getLatencySamples();
            ASSERT_GT (latency, 0);

            constexpr int impulseAt = 4800; // after the input's fade-in
            const auto output = render (host, rate, (impulseAt + latency + 4096) / rate,
                                        [] (int n) { return n == impulseAt ? StereoFrame { 0.5, 0.5 } : StereoFrame {}; });

            const auto peak = std::max_element (output.begin(), output.end(),
                                                [] (double a, double b) { return std::abs (a) < std::abs (b); });
            EXPECT_EQ ((int) (peak - output.begin()) - impulseAt, latency) << rate << " Hz, mode " << mode;
            EXPECT_GT (std::abs (*peak), 0.25) << rate << " Hz, mode " << mode;
        }
}

TEST (ProcessorEndToEnd, TheCutterFeedbackSoundsWithoutItsDcAtEveryHostRateAndMode)
{
    // A 500 Hz tone at -6 dBFS on a DC offset of 0.1 through "Lathe: Feedbk": the tone comes
    // back at its level and the offset is gone once the subsonic high-passes have settled.
    constexpr double offset = 0.1, toneHz = 500.0;
    const double toneRms = referenceGain / std::sqrt (2.0);

    for (const double rate : { 8000.0, 22050.0, 44100.0, 96000.0 })
        for (const int mode : { LatheEngine::eco, LatheEngine::precise, LatheEngine::insane })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, mode " + juce::String (mode));
            ProcessorHarness host;
            cutWithLathe (host, rate, mode, 256, { { ParamIndex::PickupType, 1 } });
            const auto output = render (host, rate, 2.5,
                                        [rate] (int n) {
                                            const double x = offset + referenceGain * std::sin (2.0 * M_PI * toneHz * n / rate);
                                            return StereoFrame { x, x };
                                        });

            ASSERT_TRUE (std::all_of (output.begin(), output.end(), [] (double x) { return std::isfinite (x); }));

            // The last half second, a whole number of tone periods.
            const auto last = (size_t) (std::floor (0.5 * toneHz) / toneHz * rate);
            double sum = 0.0, squares = 0.0;
            for (size_t i = output.size() - last; i < output.size(); ++i)
            {
                sum += output[i];
                squares += output[i] * output[i];
            }
            const double mean = sum / (double) last, rms = std::sqrt (squares / (double) last);
            EXPECT_NEAR (20.0 * std::log10 (rms / toneRms), 0.0, 0.5) << "rms " << rms;
            EXPECT_LT (std::abs (mean), 0.001 * offset);
        }
}

TEST (ProcessorEndToEnd, TheReferenceToneReadsSevenCentimetresPerSecondOnTheVelocityMeters)
{
    // Mono 1 kHz at -6 dBFS, trim 0 dB, limiters off: 11.14 µm peak, 0.070 m/s.
    ProcessorHarness host;
    // A fixed pitch cuts without the preview's delay.
    cutWithLathe (host, 48000.0, LatheEngine::precise, 256, { { ParamIndex::FixedPitchMode, 1 }, { ParamIndex::FixedPitchR_mm, 7 } });
    ASSERT_EQ (host->engine.lathe.fixedPitch, 0.001 / 7.0);

    double peak = 0.0;
    render (host, 48000.0, 1.0, [] (int n) { return referenceTone (n, 48000.0); }, 256,
            [&] {
                const auto peaks = query (host, 13);
                peak = std::max ({ peak, (double) peaks[0], (double) peaks[1] });
            });

    const auto held = query (host, 12);
    EXPECT_NEAR ((double) held[0], 0.070, 0.01 * 0.070);
    EXPECT_NEAR ((double) held[1], 0.070, 0.01 * 0.070);
    EXPECT_NEAR (peak, 0.070, 0.02 * 0.070);
}

TEST (ProcessorEndToEnd, SilenceCutWithTheDynamicPitchTakesTheWidthAndTheLandPerRevolution)
{
    ProcessorHarness host;
    cutWithLathe (host, 48000.0, LatheEngine::eco);
    auto* side = host->engine.lathe.selectedModel();
    ASSERT_NE (side, nullptr);
    side->initialWidth = 40.0e-6;
    side->minimalWidth = 55.0e-6;
    side->land = 25.0e-6;
    ASSERT_EQ (host->engine.lathe.fixedPitch, 0.0);

    render (host, 48000.0, 3.0, [] (int) { return StereoFrame {}; });
    EXPECT_NEAR ((double) query (host, 16), 55.0e-6 + 25.0e-6, 1.0e-9);
}

TEST (ProcessorEndToEnd, ALoudToneTripsTheActingBreakerWithinAboutThreeSecondsAndSilencesTheCutter)
{
    ProcessorHarness host;
    cutWithLathe (host, 44100.0, LatheEngine::eco, 512,
                  { { ParamIndex::FixedPitchMode, 1 }, { ParamIndex::FixedPitchR_mm, 7 }, { ParamIndex::CircuitBreaker, 2 } });
    ASSERT_TRUE (host->engine.lathe.cutterHead.breakerActs);

    int trippedAtBlock = -1, block = 0;
    render (host, 44100.0, 4.0,
            [] (int n) {
                const double x = std::sin (2.0 * M_PI * 4000.0 * n / 44100.0); // 0 dBFS
                return StereoFrame { x, x };
            },
            512,
            [&] {
                if (trippedAtBlock < 0 && (bool) query (host, 20))
                    trippedAtBlock = block;
                ++block;
            });

    // The held drive above the heating threshold trips it after the breaker time, not at once.
    ASSERT_GE (trippedAtBlock, 0);
    EXPECT_NEAR (trippedAtBlock * 512 / 44100.0, 3.0, 0.5);
    EXPECT_TRUE (host->engine.lathe.cutterHead.silencesCutter());
}

TEST (ProcessorEndToEnd, AnEditorPollingWhileAudioRunsGetsEveryMeter)
{
    ProcessorHarness host;
    cutWithLathe (host, 48000.0, LatheEngine::eco, 64);
    host->setAudioThreadNoticeTimeout (1000);

    std::atomic<bool> stop { false };
    std::atomic<int> polls { 0 };
    std::thread editor ([&] {
        while (! stop)
        {
            for (int id = 0; id < DataInterface::numQueryIds; ++id)
                if (id != 2 && id != 3)
                    host->requestQuery (id);
            host->pollQueries();
            host->queryNow (1);
            host->sendQueryRequests();
            ++polls;
        }
    });

    render (host, 48000.0, 1.0, [] (int n) { return referenceTone (n, 48000.0); }, 64);
    while (polls < 10)
        std::this_thread::yield();
    stop = true;
    editor.join();

    EXPECT_TRUE (host->getQueryResult (12).isArray());
    EXPECT_TRUE (host->getQueryResult (19).isDouble());
    EXPECT_TRUE (host->getQueryResult (1).isArray());
}

TEST (ProcessorEndToEnd, TheVelocityLimiterAloneReadsAndAppliesItsRestingAndSustainedGainsAfterPreparation)
{
    // The velocity limiter alone, Eco at 44.1 kHz, a 1 kHz tone for 1.5 s: the gain the query
    // reads (the followed gain of the low and the high band) and the gain the audio takes (the
    // last 0.5 s against the limiter switched off). At 7 cm/s under the 40 cm/s limit nothing
    // is reduced; at 40 cm/s under a limit of 105 cm/s the 28.5 cm/s sustained ceiling's knee
    // takes a little. The meter starts at rest: its 0.3 s release would still show a dip of the
    // first blocks.
    struct Case
    {
        double limitCmPerS, toneCmPerS, lowBandReading, audioGainDb;
    };
    const Case cases[] = { { 40.0, 7.0, 1.0, 0.0 }, { 105.0, 40.0, 0.99494, -0.04846 } };
    constexpr double rate = 44100.0, seconds = 1.5;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.limitCmPerS) + " cm/s limit, " + juce::String (c.toneCmPerS) + " cm/s tone");
        const double amplitude = referenceGain * c.toneCmPerS / 7.0;
        const auto tone = [amplitude] (int n) {
            const double x = amplitude * std::sin (2.0 * M_PI * 1000.0 * n / rate);
            return StereoFrame { x, x };
        };

        double rmsDb[2] {};
        juce::var gains;
        for (const bool limiterOn : { false, true })
        {
            using namespace ParamIndex;
            ProcessorHarness host;
            cutWithLathe (host, rate, LatheEngine::eco, 512,
                          { { LatheActive, 0 }, { ProcessorActive, 1 }, { FixedPitchMode, 1 }, { FixedPitchR_mm, 7 },
                            { EllipticalHPActive, 0 }, { WidthActive, 0 }, { ExcursionHPActive, 0 }, { ExcursionActive, 0 },
                            { VelocityLPActive, 0 }, { VelocityActive, limiterOn ? 1.0 : 0.0 }, { VelocityLimit, c.limitCmPerS } });
            const auto output = render (host, rate, seconds, tone, 512);

            const auto last = (size_t) (0.5 * rate);
            double squares = 0.0;
            for (size_t i = output.size() - last; i < output.size(); ++i)
                squares += output[i] * output[i];
            rmsDb[limiterOn] = 10.0 * std::log10 (squares / (double) last);
            if (limiterOn)
                gains = query (host, 30);
        }

        ASSERT_EQ (gains.size(), 2);
        EXPECT_NEAR ((double) gains[0], c.lowBandReading, c.lowBandReading == 1.0 ? 1.0e-9 : 2.0e-4);
        if (c.lowBandReading == 1.0)
        {
            EXPECT_NEAR ((double) gains[1], 1.0, 1.0e-9);
        }
        EXPECT_NEAR (rmsDb[1] - rmsDb[0], c.audioGainDb, 0.002);
    }
}
