#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class ZemOrvaneTwAudioProcessor;

/** The product editor of ZEM Orvane: for now a black area of the editor's design size. */
class ZemOrvaneTwAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    static constexpr int designWidth = 400;
    static constexpr int designHeight = 328;

    /** [message thread] */
    explicit ZemOrvaneTwAudioProcessorEditor (ZemOrvaneTwAudioProcessor& processor);
    ~ZemOrvaneTwAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZemOrvaneTwAudioProcessorEditor)
};
