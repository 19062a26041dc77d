#include "processor/ZemOrvaneTwAudioProcessor.h"

namespace
{
// Root element of the host session state: the product name without its spaces.
const char* const stateRootName = "ZEMOrvane";
} // namespace

ZemOrvaneTwAudioProcessor::ZemOrvaneTwAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}

ZemOrvaneTwAudioProcessor::~ZemOrvaneTwAudioProcessor() = default;

const juce::String ZemOrvaneTwAudioProcessor::getName() const
{
    return JucePlugin_Name;
}

void ZemOrvaneTwAudioProcessor::prepareToPlay (double, int)
{
}

void ZemOrvaneTwAudioProcessor::releaseResources()
{
}

bool ZemOrvaneTwAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainInputChannelSet() == juce::AudioChannelSet::stereo()
           && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

template <typename Sample>
void ZemOrvaneTwAudioProcessor::passThrough (juce::AudioBuffer<Sample>& buffer) noexcept
{
    // Outputs without a matching input carry silence, never stale host memory.
    for (int channel = getTotalNumInputChannels(); channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());
}

void ZemOrvaneTwAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    passThrough (buffer);
}

void ZemOrvaneTwAudioProcessor::processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&)
{
    passThrough (buffer);
}

void ZemOrvaneTwAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    copyXmlToBinary (juce::XmlElement (stateRootName), destData);
}

void ZemOrvaneTwAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Nothing is stored yet; a state with another root, or no state at all, is ignored.
    const auto state = getXmlFromBinary (data, sizeInBytes);
    juce::ignoreUnused (state);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ZemOrvaneTwAudioProcessor();
}
