#pragma once

#include "framework/processor/QuorvaneAudioProcessor.h"

/** The product processor of ZEM Orvane.

    It builds the product's parameter manager and its stereo bus layout for the framework base.
    For now it passes stereo audio through unchanged in single and double precision and stores
    an empty state element, so that the plug-in loads in every host.
*/
class ZemOrvaneTwAudioProcessor : public QuorvaneAudioProcessor
{
public:
    /** [message thread] Allocates, reads the maker's files. */
    ZemOrvaneTwAudioProcessor();
    ~ZemOrvaneTwAudioProcessor() override;

    //==============================================================================
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** Outputs without a matching input are cleared. [audio thread] Never allocates. */
    void processDoubleBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi, bool bypassed) override;
    /** Nothing is tuned by parameters yet. [callback lock held] */
    void parameterChanged (int index) override;

    //==============================================================================
    /** No editor yet. */
    bool hasEditor() const override { return false; }

    //==============================================================================
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

private:
    static BusesProperties stereoBuses();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZemOrvaneTwAudioProcessor)
};
