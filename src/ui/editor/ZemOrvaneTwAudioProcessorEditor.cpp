#include "ui/editor/ZemOrvaneTwAudioProcessorEditor.h"

#include "processor/ZemOrvaneTwAudioProcessor.h"

ZemOrvaneTwAudioProcessorEditor::ZemOrvaneTwAudioProcessorEditor (ZemOrvaneTwAudioProcessor& processor)
    : juce::AudioProcessorEditor (processor)
{
    setOpaque (true);
    setSize (designWidth, designHeight);
}

ZemOrvaneTwAudioProcessorEditor::~ZemOrvaneTwAudioProcessorEditor() = default;

void ZemOrvaneTwAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}
