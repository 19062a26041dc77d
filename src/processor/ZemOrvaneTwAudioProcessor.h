#pragma once

#include "framework/processor/QuorvaneAudioProcessor.h"

/** The product processor of ZEM Orvane.

    It builds the product's parameter manager and its stereo bus layout for the framework base.
    For now it passes stereo audio through unchanged in single and double precision, bypassed or
    not; the framework base keeps the session state. The host's bypass switch is the
    MasterBypass parameter (JUCE's clients never call the bypassed block processing once a
    processor has a bypass parameter).
*/
class ZemOrvaneTwAudioProcessor : public QuorvaneAudioProcessor
{
public:
    /** The file in the maker's folder that keeps the FFT plans measured on this machine. */
    static constexpr const char* measuredFftPlansFileName = "fft-plans.wisdom";

    /** [message thread] Allocates, reads the maker's files. */
    ZemOrvaneTwAudioProcessor();
    ~ZemOrvaneTwAudioProcessor() override;

    //==============================================================================
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** Outputs without a matching input are cleared. [audio thread] Never allocates. */
    void processDoubleBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi, bool bypassed) override;
    /** True when the last block ran bypassed: by the host's bypass state or the MasterBypass
        parameter. [any thread] */
    bool wasLastBlockBypassed() const noexcept { return lastBlockBypassed.load (std::memory_order_relaxed); }
    /** Nothing is tuned by parameters yet. [callback lock held] */
    void parameterChanged (int index) override;

    //==============================================================================
    bool hasEditor() const override { return true; }
    /** [message thread] */
    juce::AudioProcessorEditor* createEditor() override;

private:
    static BusesProperties stereoBuses();

    std::atomic<bool> lastBlockBypassed { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZemOrvaneTwAudioProcessor)
};
