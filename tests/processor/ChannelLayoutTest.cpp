/*
 * Runs the same seeded noise through the processor in a mono and in a stereo layout, and requires
 * the mono output to equal the stereo left channel sample for sample. Each run builds a new host
 * and sets layout and precision before preparing it, so the two runs differ only in their channel
 * count.
 */
#include "processor/ZemOrvaneTwAudioProcessor.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

using testsupport::ProcessorHarness;

namespace
{
juce::AudioBuffer<double> programme (int numChannels, int numFrames)
{
    juce::AudioBuffer<double> buffer (numChannels, numFrames);
    juce::Random random (23);
    for (int i = 0; i < numFrames; ++i)
    {
        // One draw per frame goes to every channel; a draw per channel would give the mono and
        // stereo runs different programmes. The values lie between -0.5 and 0.5.
        const double sample = (random.nextDouble() * 2.0 - 1.0) * 0.5;
        for (int channel = 0; channel < numChannels; ++channel)
            buffer.setSample (channel, i, sample);
    }
    return buffer;
}

juce::AudioBuffer<double> run (int numChannels, int numFrames)
{
    ProcessorHarness host;
    const auto set = juce::AudioChannelSet::canonicalChannelSet (numChannels);
    juce::AudioProcessor::BusesLayout layout;
    // The same set goes on input and output, so one channel in means one channel out.
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    EXPECT_TRUE (host->setBusesLayout (layout));
    host->setProcessingPrecision (juce::AudioProcessor::doublePrecision);
    host.prepare (48000.0, 256);
    host.playHead.playing = true; // the lathe follows the host and cuts while it plays

    auto buffer = programme (numChannels, numFrames);
    host.processInBlocks (buffer, 256);
    return buffer;
}
} // namespace

// A mono track is cut as a stereo programme with equal sides; the host gets the left side back.
TEST (ProcessorChannelLayouts, AMonoTrackIsCutAsBothSidesAndGetsTheLeftBack)
{
    constexpr int frames = 48000;
    const auto mono = run (1, frames);
    const auto stereo = run (2, frames);

    ASSERT_EQ (mono.getNumChannels(), 1);
    double energy = 0.0;
    for (int i = 0; i < frames; ++i)
    {
        ASSERT_EQ (mono.getSample (0, i), stereo.getSample (0, i)) << "frame " << i;
        energy += mono.getSample (0, i) * mono.getSample (0, i);
    }
    EXPECT_GT (energy, 1.0) << "the programme comes out, not silence";
}
