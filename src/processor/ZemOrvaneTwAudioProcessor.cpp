#include "processor/ZemOrvaneTwAudioProcessor.h"

#include "dsp/RealFft.h"
#include "framework/config/DataFolder.h"
#include "framework/parameters/ParameterTable.h"
#include "ui/editor/ZemOrvaneTwAudioProcessorEditor.h"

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

    // The FFT plans this machine measured, so that later sessions start with them.
    RealFft::keepMeasuredPlansIn (dataFolderPath (measuredFftPlansFileName).toStdString());
}

ZemOrvaneTwAudioProcessor::~ZemOrvaneTwAudioProcessor() = default;

juce::AudioProcessorEditor* ZemOrvaneTwAudioProcessor::createEditor()
{
    return new ZemOrvaneTwAudioProcessorEditor (*this);
}

bool ZemOrvaneTwAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainInputChannelSet() == juce::AudioChannelSet::stereo()
           && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

void ZemOrvaneTwAudioProcessor::processDoubleBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&, bool bypassed)
{
    const auto& masterBypass = getParamController().getManager().getParameter (ParamIndex::MasterBypass);
    lastBlockBypassed.store (bypassed || masterBypass.getBoolValue(), std::memory_order_relaxed);

    // Outputs without a matching input carry silence, never stale host memory.
    for (int channel = getTotalNumInputChannels(); channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());
}

void ZemOrvaneTwAudioProcessor::parameterChanged (int)
{
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ZemOrvaneTwAudioProcessor();
}
