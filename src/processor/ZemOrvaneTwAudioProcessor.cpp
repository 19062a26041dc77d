#include "processor/ZemOrvaneTwAudioProcessor.h"

#include "framework/parameters/ParameterTable.h"

namespace
{
// Root element of the host session state: the product name without its spaces.
const char* const stateRootName = "ZEMOrvane";
} // namespace

juce::AudioProcessor::BusesProperties ZemOrvaneTwAudioProcessor::stereoBuses()
{
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

ZemOrvaneTwAudioProcessor::ZemOrvaneTwAudioProcessor()
    : QuorvaneAudioProcessor (createParamManager(), stereoBuses(), {})
{
    // A "snap" entry of the configuration file may replace any of these.
    for (const auto& step : productStepSpecs)
        getParamController().setParameterStepSpec (step.index, step.spec, true);
}

ZemOrvaneTwAudioProcessor::~ZemOrvaneTwAudioProcessor() = default;

bool ZemOrvaneTwAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainInputChannelSet() == juce::AudioChannelSet::stereo()
           && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

void ZemOrvaneTwAudioProcessor::processDoubleBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&, bool)
{
    // Outputs without a matching input carry silence, never stale host memory.
    for (int channel = getTotalNumInputChannels(); channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());
}

void ZemOrvaneTwAudioProcessor::parameterChanged (int)
{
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
