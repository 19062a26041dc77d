// The processor's block loop: sub-blocks, the input guard, the two bypass fades, the extra
// outputs of REAPER's layout, the level slots and the parameter probe. The handler is left out
// (the engine keeps its construction state, in which it passes the signal through delayed by
// its latency), so that every number here comes from the loop itself.

#include "processor/ParameterTable.h"
#include "processor/ZemOrvaneTwAudioProcessor.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace
{
/** Records the parameters handed to the handler, with the frame count since preparation at
    that moment, and applies none, neither to the engine in use nor to one a preparation builds. */
struct LoopProcessor : ZemOrvaneTwAudioProcessor
{
    using ZemOrvaneTwAudioProcessor::ZemOrvaneTwAudioProcessor;

    void parameterChanged (int index) override { handled.emplace_back (index, getSamplesSincePrepare()); }
    void applyParameter (int, const HandlerTarget&) override {}

    std::vector<std::pair<int, int>> handled;
};

using LoopHarness = testsupport::BasicProcessorHarness<LoopProcessor>;

ZemOrvaneTwAudioProcessor::Options reaperOptions()
{
    auto options = LoopHarness::testOptions();
    options.hostIsReaper = true;
    return options;
}

/** `frames` of one value on both channels, in a buffer of `channels` channels (the rest silent). */
juce::AudioBuffer<double> constantInput (int frames, double value, int channels = 2)
{
    juce::AudioBuffer<double> buffer (channels, frames);
    buffer.clear();
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, frames);
    return buffer;
}

/** Delay of the engine's processed path at the host rate. */
int pathDelay (const ZemOrvaneTwAudioProcessor& processor)
{
    return (int) (processor.engine.outputAlignDelay.getLength() + processor.engine.previewAlignDelay.getLength());
}

/** The frame of the largest magnitude on one channel. */
int loudestFrame (const juce::AudioBuffer<double>& buffer, int channel)
{
    int at = 0;
    for (int i = 1; i < buffer.getNumSamples(); ++i)
        if (std::abs (buffer.getSample (channel, i)) > std::abs (buffer.getSample (channel, at)))
            at = i;
    return at;
}

void switchEngineBypass (ZemOrvaneTwAudioProcessor& processor, bool on, bool settled)
{
    processor.engine.engineBypassRamp.closing = on;
    if (settled)
        processor.engine.engineBypassRamp.settle();
}

/** Prepares as a host does, with `Bypass` Off as its handler would leave it. */
void prepare (LoopHarness& host, double rate, int blockSize)
{
    host.prepare (rate, blockSize);
    switchEngineBypass (host.processor(), false, true);
}
} // namespace

TEST (ProcessorBlockLoop, ABlockOf33FramesRunsAs32And1EachProbingAndAdvancingByItsLength)
{
    LoopHarness host;
    prepare (host, 48000.0, 64);
    auto& processor = host.processor();

    // The side starts where the first processed frame of this block lands, on a slot boundary.
    const std::int64_t blockStart = 100000;
    auto& track = processor.engine.levelRecorders[0];
    track.startSample = blockStart - (std::int64_t) processor.engine.baseLatency();
    host.playHead.samples = blockStart;
    host.playHead.playing = true;

    auto lead = constantInput (31, 0.25);
    host.processInBlocks (lead, 31);
    processor.handled.clear();
    track.restart();

    for (const int index : { 1, 2 })
    {
        ASSERT_EQ (std::count (processor.getMetaParameters().begin(), processor.getMetaParameters().end(), index), 0);
        host.parameter (index).setChangeBits (Parameter::processorChange);
    }

    auto block = constantInput (33, 0.25);
    host.processInBlocks (block, 33);

    // 31 + 32 frames probe parameter 63 / 32 = 1, the single frame after them parameter 2.
    EXPECT_EQ (processor.handled, (std::vector<std::pair<int, int>> { { 1, 63 }, { 2, 64 } }));
    EXPECT_EQ (processor.getSamplesSincePrepare(), 64);
    EXPECT_EQ (track.lastSample, 32);
    EXPECT_EQ (track.count, 33);
}

TEST (ProcessorBlockLoop, FaultyInputSilencesItsWholeSubBlock)
{
    constexpr double faults[] = { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                  100000.0, -100000.0 };
    for (const double fault : faults)
    {
        LoopHarness host;
        prepare (host, 44100.0, 256);
        auto& processor = host.processor();
        switchEngineBypass (processor, true, true);
        const int delay = pathDelay (processor);

        const int frames = delay + 256;
        auto buffer = constantInput (frames, 0.25);
        buffer.setSample (1, 40, fault); // the second sub-block, right channel only

        host.processInBlocks (buffer, 256);

        for (int i = delay; i < frames; ++i)
        {
            const bool silenced = i - delay >= 32 && i - delay < 64;
            for (int c = 0; c < 2; ++c)
                ASSERT_EQ (buffer.getSample (c, i), silenced ? 0.0 : 0.25) << fault << " frame " << i - delay << " channel " << c;
        }
        EXPECT_TRUE (std::isfinite (processor.engine.peakHold.value[0]) && std::isfinite (processor.engine.peakHold.value[1]));
    }
}

TEST (ProcessorBlockLoop, TheHostBypassFadesFrameByFrameToTheDelayedInput)
{
    LoopHarness host;
    prepare (host, 48000.0, 128);
    auto& processor = host.processor();
    // The processed path gives half the input, so that the fade shows in the level.
    switchEngineBypass (processor, true, true);
    processor.trimGain = 0.5;

    const int length = (int) processor.bypassRamp.length;
    ASSERT_EQ (length, 7200);
    const int delay = pathDelay (processor);
    ASSERT_EQ ((int) processor.bypassDelay.getLength(), delay);

    auto settle = constantInput (delay + 512, 0.8);
    host.processInBlocks (settle, 128);
    EXPECT_EQ (settle.getSample (0, delay + 511), 0.4);

    auto fade = constantInput (length + 256, 0.8);
    host.processInBlocks (fade, 128, true);
    for (const int i : { 0, 1, length / 2, length - 1, length, length + 100 })
    {
        const double g = (double) std::max (0, length - i) / length;
        EXPECT_NEAR (fade.getSample (0, i), 0.8 * (0.5 * g + (1.0 - g)), 1.0e-12) << "frame " << i;
        EXPECT_NEAR (fade.getSample (1, i), 0.8 * (0.5 * g + (1.0 - g)), 1.0e-12) << "frame " << i;
    }
    EXPECT_TRUE (processor.wasLastBlockBypassed());
    EXPECT_TRUE (processor.blockBypassed);
}

TEST (ProcessorBlockLoop, FullyBypassedTheEngineRestsTheOutputIsTheDelayedInputAndPreviewIsSilent)
{
    LoopHarness host (reaperOptions());
    prepare (host, 44100.0, 256);
    auto& processor = host.processor();
    const int delay = (int) processor.bypassDelay.getLength();
    const int previewFrames = (int) processor.previewDelay.getLength();
    const int fade = (int) processor.bypassRamp.length;

    // The lathe input reaches the extra outputs after the lathe's preview.
    auto before = constantInput (delay + 2 * previewFrames + 2048, 0.5, 6);
    host.processInBlocks (before, 256);
    ASSERT_GT (before.getMagnitude (4, 0, before.getNumSamples()), 0.0); // "Preview" carries the signal

    // The fade closes; from then on the engine is left alone.
    auto closing = constantInput (fade, 0.5, 6);
    host.processInBlocks (closing, 256, true);
    ASSERT_TRUE (processor.bypassRamp.isIdleClosed());
    const auto heldPeaks = processor.engine.peakHold;

    juce::Random random (5);
    auto bypassed = constantInput (previewFrames + 4096, 0.0, 6);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < bypassed.getNumSamples(); ++i)
            bypassed.setSample (c, i, random.nextDouble() - 0.5);
    const auto input = bypassed;
    host.processInBlocks (bypassed, 256, true);

    EXPECT_EQ (processor.engine.peakHold.count, heldPeaks.count);
    for (int i = delay; i < bypassed.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            ASSERT_EQ (bypassed.getSample (c, i), input.getSample (c, i - delay)) << "frame " << i;

    EXPECT_EQ (bypassed.getMagnitude (4, 0, bypassed.getNumSamples()), 0.0);
    EXPECT_EQ (bypassed.getMagnitude (5, 0, bypassed.getNumSamples()), 0.0);
    // "Mod" plays out what its delay held, then silence.
    EXPECT_GT (bypassed.getMagnitude (2, 0, 256), 0.0);
    EXPECT_EQ (bypassed.getMagnitude (2, previewFrames, bypassed.getNumSamples() - previewFrames), 0.0);
}

TEST (ProcessorBlockLoop, BypassFadesToTheTrimmedAlignedInputAndTheExtraOutputsToSilence)
{
    LoopHarness host (reaperOptions());
    prepare (host, 48000.0, 64);
    auto& processor = host.processor();
    processor.trimGain = 0.5;
    const int delay = pathDelay (processor);

    // The lathe input reaches the extra outputs after the lathe's preview.
    auto settle = constantInput (delay + 2 * (int) processor.previewDelay.getLength() + 4096, 0.8, 6);
    host.processInBlocks (settle, 64);
    const double steadyPreview = settle.getSample (4, settle.getNumSamples() - 1);
    ASSERT_NEAR (steadyPreview, 0.4, 1.0e-9);

    switchEngineBypass (processor, true, false);
    const int length = (int) processor.engine.engineBypassRamp.length;
    ASSERT_EQ (length, 2400); // 50 ms

    auto fade = constantInput (length + 64, 0.8, 6);
    host.processInBlocks (fade, 64);
    for (const int i : { 0, 1, length / 3, length - 1, length, length + 63 })
    {
        const double g = (double) std::max (0, length - i) / length;
        EXPECT_NEAR (fade.getSample (0, i), 0.4, 1.0e-12) << "frame " << i; // the engine passes the trimmed input too
        EXPECT_NEAR (fade.getSample (4, i), g * steadyPreview, 1.0e-12) << "frame " << i;
        EXPECT_NEAR (fade.getSample (5, i), g * steadyPreview, 1.0e-12) << "frame " << i;
    }
}

TEST (ProcessorBlockLoop, PreviewIsScaledOnlyWithoutElGainAndModIsItDelayedByThePreviewTime)
{
    struct Case
    {
        double rate;
        std::uint32_t factor;
    };
    // Every factor, 1 included: 44.1 kHz runs at 4, 192 kHz at 1 ("Precise").
    for (const auto& c : { Case { 44100.0, 4 }, Case { 192000.0, 1 } })
    {
        for (const bool elGainOff : { false, true })
        {
            LoopHarness host (reaperOptions());
            prepare (host, c.rate, 512);
            auto& processor = host.processor();
            ASSERT_EQ (processor.engine.oversamplingFactor, c.factor);
            processor.engine.elGainRamp.closing = elGainOff;
            processor.engine.elGainRamp.settle();
            processor.previewOutputGain = 0.25;

            // 60 / 33 1/3 rpm × 1/2 revolution ("8/16", the defaults) = 0.9 s.
            const int previewFrames = (int) processor.previewDelay.getLength();
            ASSERT_EQ (previewFrames, (int) std::ceil (0.9 * c.rate));

            auto buffer = constantInput (3 * previewFrames + (int) processor.bypassDelay.getLength() + 4096, 0.0, 6);
            buffer.setSample (0, 100, 0.5);
            buffer.setSample (1, 100, 0.5);
            host.processInBlocks (buffer, 512);

            const int previewPeak = loudestFrame (buffer, 4);
            const int modPeak = loudestFrame (buffer, 2);
            const double scale = elGainOff ? 0.25 : 1.0;
            EXPECT_EQ (modPeak, previewPeak + previewFrames) << c.rate;
            EXPECT_GT (std::abs (buffer.getSample (2, modPeak)), 0.1) << c.rate;
            for (int i = 0; i + previewFrames < buffer.getNumSamples(); ++i)
                for (int channel = 0; channel < 2; ++channel)
                    ASSERT_NEAR (buffer.getSample (4 + channel, i), scale * buffer.getSample (2 + channel, i + previewFrames), 1.0e-15)
                        << c.rate << " frame " << i;
        }
    }
}

TEST (ProcessorBlockLoop, LevelSlotsCountNoFrameBeforeTheSideAndARunStartingInsideASlotWaitsForTheNext)
{
    LoopHarness host;
    prepare (host, 48000.0, 64);
    auto& processor = host.processor();
    auto& track = processor.engine.levelRecorders[0];
    const auto latency = (std::int64_t) processor.engine.baseLatency();
    track.slotLength = 64;
    track.slots.assign (4, {});

    // The block's first 10 frames lie before the side's start.
    host.playHead.playing = true;
    host.playHead.samples = 50000;
    track.startSample = 50000 - latency + 10;
    auto block = constantInput (64, 0.5);
    host.processInBlocks (block, 64);
    EXPECT_EQ (track.count, 54);
    EXPECT_EQ (track.lastSample, 53);

    // Jumping into the middle of slot 2: nothing counts until slot 3 begins.
    host.playHead.samples = track.startSample + latency + 2 * 64 + 20;
    block = constantInput (64, 0.5);
    host.processInBlocks (block, 64);
    EXPECT_EQ (track.count, 20);
    EXPECT_EQ (track.lastSample, 3 * 64 + 19);

    // Not rolling: nothing at all.
    host.playHead.playing = false;
    block = constantInput (64, 0.5);
    host.processInBlocks (block, 64);
    EXPECT_EQ (track.count, 20);
}

TEST (ProcessorBlockLoop, TheProbeStartsOverAtParameterZeroWhenItsCountPassesOneBillion)
{
    LoopHarness host;
    prepare (host, 48000.0, 32);
    auto& processor = host.processor();
    processor.addSamplesSincePrepare (1000000000 - 16);
    host.parameter (0).setChangeBits (Parameter::processorChange);
    processor.handled.clear();

    auto block = constantInput (32, 0.0);
    host.processInBlocks (block, 32);

    EXPECT_EQ (processor.getSamplesSincePrepare(), 0);
    EXPECT_EQ (processor.handled, (std::vector<std::pair<int, int>> { { 0, 0 } }));
}

TEST (ProcessorBlockLoop, AFlaggedParameterIsHandledWithin2688FramesAndOneSubBlockAtAnyHostBlockSize)
{
    constexpr int probed = ParamIndex::LacquerUnevenness; // not a meta parameter
    for (const int blockSize : { 1, 7, 32, 100, 512, 4096 })
    {
        LoopHarness host;
        prepare (host, 44100.0, blockSize);
        auto& processor = host.processor();
        ASSERT_EQ (std::count (processor.getMetaParameters().begin(), processor.getMetaParameters().end(), probed), 0);

        // Flagged just after its probe went by.
        auto lead = constantInput (probed * 32 + 40, 0.0);
        host.processInBlocks (lead, 1);
        processor.handled.clear();
        host.parameter (probed).setChangeBits (Parameter::processorChange);

        int frames = 0;
        while (processor.handled.empty() && frames < 10000)
        {
            auto block = constantInput (blockSize, 0.0);
            host.processInBlocks (block, blockSize);
            frames += blockSize;
        }
        ASSERT_EQ (processor.handled.size(), 1u) << blockSize;
        const int waited = processor.handled[0].second - (probed * 32 + 40);
        EXPECT_LE (waited, 32 * ParamIndex::count + 32) << blockSize;
        EXPECT_GT (waited, 32 * ParamIndex::count - 64) << blockSize;
    }
}
