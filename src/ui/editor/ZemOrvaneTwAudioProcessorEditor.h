#pragma once

#include "ui/framework/QuorvaneEditor.h"

class ZemOrvaneTwAudioProcessor;

/** The product editor of ZEM Orvane: for now the framework's editor with its toolbar and no
    controls of its own, at the editor's design size. */
class ZemOrvaneTwAudioProcessorEditor : public QuorvaneEditor
{
public:
    static constexpr int designWidth = 400;
    static constexpr int designHeight = 328;

    /** [message thread] */
    explicit ZemOrvaneTwAudioProcessorEditor (ZemOrvaneTwAudioProcessor& owner);
    ~ZemOrvaneTwAudioProcessorEditor() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZemOrvaneTwAudioProcessorEditor)
};
