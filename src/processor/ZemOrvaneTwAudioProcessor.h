#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The product processor of ZEM Orvane.

    For now it passes stereo audio through unchanged in single and double precision and stores
    an empty state element, so that the plug-in loads in every host.
*/
class ZemOrvaneTwAudioProcessor : public juce::AudioProcessor
{
public:
    ZemOrvaneTwAudioProcessor();
    ~ZemOrvaneTwAudioProcessor() override;

    //==============================================================================
    /** [message thread] May allocate. */
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** [audio thread] Never allocates. */
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    /** [audio thread] Never allocates. */
    void processBlock (juce::AudioBuffer<double>&, juce::MidiBuffer&) override;
    bool supportsDoublePrecisionProcessing() const override { return true; }

    //==============================================================================
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }

    const juce::String getName() const override;
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    //==============================================================================
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

private:
    template <typename Sample>
    void passThrough (juce::AudioBuffer<Sample>& buffer) noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZemOrvaneTwAudioProcessor)
};
