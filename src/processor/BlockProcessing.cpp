#include "processor/ZemOrvaneTwAudioProcessor.h"

#include "dsp/VectorOps.h"
#include "engine/BlockOps.h"
#include "processor/ParameterTable.h"

#include <algorithm>
#include <cmath>

namespace
{
/** Input at or beyond this magnitude is taken for a fault, not for audio. */
constexpr double inputGuardLimit = 100000.0;

/** The view of one bus inside the block buffer, limited to the channels the buffer has; a bus
    that does not exist or is switched off gives a view without channels. */
juce::AudioBuffer<double> busView (juce::AudioProcessor& processor, juce::AudioBuffer<double>& buffer, bool input, int bus)
{
    if (bus >= processor.getBusCount (input))
        return {};

    const int first = processor.getChannelIndexInProcessBlockBuffer (input, bus, 0);
    const int channels = std::min (processor.getChannelCountOfBus (input, bus), buffer.getNumChannels() - first);
    if (channels <= 0)
        return {};

    return { buffer.getArrayOfWritePointers() + first, channels, buffer.getNumSamples() };
}

/** Frames `offset` .. `offset` + n - 1 of `view` into `block`; one channel feeds both sides,
    none gives silence. */
void readFrames (const juce::AudioBuffer<double>& view, int offset, int n, StereoBlock& block) noexcept
{
    block.count = n;
    const int channels = view.getNumChannels();
    for (int i = 0; i < n; ++i)
    {
        const double left = channels > 0 ? view.getSample (0, offset + i) : 0.0;
        const double right = channels > 1 ? view.getSample (1, offset + i) : left;
        block[i] = { left, right };
    }
}

/** `block` into frames `offset` .. of `view`: left to channel 0, right to channel 1; further
    channels are left alone. */
void writeFrames (const StereoBlock& block, juce::AudioBuffer<double>& view, int offset) noexcept
{
    const int channels = std::min (2, view.getNumChannels());
    for (int c = 0; c < channels; ++c)
    {
        auto* out = view.getWritePointer (c, offset);
        for (int i = 0; i < block.count; ++i)
            out[i] = block[i][(std::size_t) c];
    }
}

/** True when a value of the sub-block is not finite or absurdly large. */
bool holdsFaultyInput (const StereoBlock& block) noexcept
{
    const double* values = block.interleaved();
    for (int i = 0; i < 2 * block.count; ++i)
        if (! (std::abs (values[i]) < inputGuardLimit)) // NaN fails every comparison
            return true;
    return false;
}

void silence (StereoBlock& block) noexcept
{
    VectorOps::clear (block.interleaved(), 2 * (std::size_t) block.count);
}

/** Fades `processed` toward `dry` as the moving `ramp` closes and scales `follower` by the same
    gain, frame by frame, so that it fades to silence along with it. */
void crossfadeWithFollower (CrossfadeRamp& ramp, StereoBlock& processed, const StereoBlock& dry, StereoBlock& follower) noexcept
{
    for (int i = 0; i < processed.count; ++i)
    {
        const double g = ramp.nextGain();
        processed[i] = { g * processed[i][0] + (1.0 - g) * dry[i][0], g * processed[i][1] + (1.0 - g) * dry[i][1] };
        follower[i] = { follower[i][0] * g, follower[i][1] * g };
    }
}
} // namespace

//==============================================================================
void ZemOrvaneTwAudioProcessor::processDoubleBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&, bool bypassed)
{
    const juce::ScopedNoDenormals noDenormals;

    const auto& masterBypass = getParamController().getManager().getParameter (ParamIndex::MasterBypass);
    const bool hostBypassed = bypassed || masterBypass.getBoolValue();
    blockBypassed = hostBypassed;
    lastBlockBypassed.store (hostBypassed, std::memory_order_relaxed);
    bypassRamp.closing = hostBypassed;

    const auto blockPosition = startBlockPosition (hostBypassed);
    std::int64_t position = blockPosition.samples;
    const bool rolling = blockPosition.rolling;

    const auto mainInput = busView (*this, buffer, true, 0);
    auto mainOutput = busView (*this, buffer, false, 0);
    auto modOutput = busView (*this, buffer, false, 1);
    auto previewOutput = busView (*this, buffer, false, 2);
    modOutput.clear();
    previewOutput.clear();

    const SubBlockOutputs outputs { mainOutput, modOutput, previewOutput };
    const int numSamples = mainInput.getNumChannels() > 0 ? mainInput.getNumSamples() : buffer.getNumSamples();
    const bool offline = isNonRealtime();
    if (! offline)
        neverRealtime = false;

    for (int offset = 0; offset < numSamples; offset += StereoBlock::maxFrames)
    {
        const int n = std::min (StereoBlock::maxFrames, numSamples - offset);

        StereoBlock frames;
        readFrames (mainInput, offset, n, frames);
        processSubBlock (frames, position, rolling, offline, outputs, offset);

        dispatchAfterSubBlock (n);
        serveWaitingQueries();

        if (rolling)
            position += n;
    }

    finishBlockPosition (numSamples);
}

void ZemOrvaneTwAudioProcessor::processSubBlock (StereoBlock& frames, std::int64_t position, bool rolling, bool offline,
                                                 const SubBlockOutputs& outputs, int offset) noexcept
{
    const int n = frames.count;
    const bool extraOutputs = outputs.mod.getNumChannels() > 0 || outputs.preview.getNumChannels() > 0;

    if (holdsFaultyInput (frames))
        silence (frames);

    StereoBlock dry = frames;
    StereoBlock secondary;
    secondary.count = n;

    if (! bypassRamp.isIdleClosed())
    {
        VectorOps::multiply (frames.interleaved(), trimGain, 2 * (std::size_t) n);

        // The trimmed input, aligned with what the engine returns.
        StereoBlock trimmedDry = frames;
        BlockOps::delayInPlace (engine.outputAlignDelay, trimmedDry);
        BlockOps::delayInPlace (engine.previewAlignDelay, trimmedDry);

        engine.processHostSubBlock (frames, position, rolling, offline, secondary, extraOutputs);
        engine.peakHold.take (frames);
        recordLevels (frames, position, rolling);

        // Bypass: the output fades to the trimmed input, the extra outputs to silence, while
        // the engine keeps running.
        auto& ramp = engine.engineBypassRamp;
        if (ramp.isIdleClosed())
        {
            frames = trimmedDry;
            silence (secondary);
        }
        else if (! ramp.isIdleOpen())
            crossfadeWithFollower (ramp, frames, trimmedDry, secondary);
    }

    // The host's bypass: the unprocessed input, delayed as much as the processed one.
    BlockOps::delayInPlace (bypassDelay, dry);
    bypassRealignedSinceRun = false;
    BlockOps::crossfade (bypassRamp, frames, dry);

    writeFrames (frames, outputs.main, offset);

    if (outputs.preview.getNumChannels() > 0)
    {
        StereoBlock preview = secondary;
        if (engine.elGainRamp.closing)
            VectorOps::multiply (preview.interleaved(), previewOutputGain, 2 * (std::size_t) n);
        writeFrames (preview, outputs.preview, offset);
    }

    if (outputs.mod.getNumChannels() > 0)
    {
        BlockOps::delayInPlace (previewDelay, secondary);
        writeFrames (secondary, outputs.mod, offset);
    }
}

void ZemOrvaneTwAudioProcessor::recordLevels (const StereoBlock& frames, std::int64_t position, bool rolling) noexcept
{
    if (engine.lathe.playheadMode != 0 || ! rolling)
        return;

    const auto side = (std::size_t) engine.lathe.selectedSide;
    if (engine.lathe.selectedSide < 0 || side >= engine.levelRecorders.size())
        return;

    engine.levelRecorders[side].accumulate (frames, position - (std::int64_t) engine.baseLatency());
}
