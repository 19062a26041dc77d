#include "ui/editor/ZemOrvaneTwAudioProcessorEditor.h"

#include "processor/ZemOrvaneTwAudioProcessor.h"

ZemOrvaneTwAudioProcessorEditor::ZemOrvaneTwAudioProcessorEditor (ZemOrvaneTwAudioProcessor& owner)
    : QuorvaneEditor (owner)
{
    setSize (designWidth, designHeight);
}

ZemOrvaneTwAudioProcessorEditor::~ZemOrvaneTwAudioProcessorEditor() = default;
