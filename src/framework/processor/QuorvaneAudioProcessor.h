#pragma once

#include "framework/host/ReaperConnection.h"
#include "framework/presets/ParamController.h"
#include "framework/processor/DataInterface.h"
#include "framework/processor/GlobalParamList.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <vector>

class InstanceNameRegistry;

/** The maker framework's audio processor, between JUCE's processor and the product processor.

    It owns what every plug-in of the framework shares: the parameter controller with the
    product's parameter manager, the global settings of "global.conf", the rendering and AAX
    options of the product configuration file, the instance name with its place in the
    process-wide instance registry, the session element `param`, and the editor-to-processor
    data interface. Toward the host it answers JUCE's questions once for all products (no MIDI,
    no tail, double precision, programs = preset slots) and turns every host block into one call
    of `processDoubleBlock`. Toward the product it offers two hooks, the double-precision block
    processing and the per-parameter change handler `parameterChanged`.

    Threads: construction, destruction, preparation and the program calls run on the host's
    threads for them; the processing forwarders on the audio thread under JUCE's callback lock.
    The fields the audio thread reads (sample rate, prepared flag, sample count) are atomic.
*/
class QuorvaneAudioProcessor : public juce::AudioProcessor,
                               public DataInterface,
                               public juce::VSTCallbackHandler
{
public:
    /** The product name, also the base of the instance names. */
    static constexpr const char* productName = JucePlugin_Name;
    /** The product configuration file in the maker's folder. */
    static constexpr const char* configFileName = JucePlugin_Name ".conf";

    /** Takes over the product's parameter manager; `hostOrder` lists the parameter indices in
        the order the host sees them (empty: host position = parameter index). Reads the global
        settings and the configuration options, names the instance and enters it in the instance
        registry last. [message thread] Allocates, reads and may write the maker's files. */
    QuorvaneAudioProcessor (std::unique_ptr<ParamManager> manager, const BusesProperties& buses,
                            const std::vector<int>& hostOrder);

    /** Leaves the registry (releasing the shared resources with the last instance) before the
        members go. The product's destructor has run by then. [message thread] */
    ~QuorvaneAudioProcessor() override;

    //==============================================================================
    /** "ZEM Orvane", whatever the instance is called. [any thread] */
    const juce::String getName() const override;

    /** Records the rate, marks the parameters that depend on it when it changed, reads the
        rendering option again and reserves the block buffer. Products call it first from their
        own override. [host thread] Allocates, reads the configuration. */
    void prepareToPlay (double rate, int maximumExpectedSamplesPerBlock) override;

    /** Leaves the prepared state. [host thread] */
    void releaseResources() override;

    /** [audio thread] Allocates only for a block larger than prepared. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    /** [audio thread] Never allocates. */
    void processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi) override;
    /** [audio thread] Allocates only for a block larger than prepared. */
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    /** [audio thread] Never allocates. */
    void processBlockBypassed (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi) override;

    bool supportsDoublePrecisionProcessing() const override { return true; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    /** No editor here; the product makes its own. [message thread] */
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return true; }

    //==============================================================================
    /** The 28 preset slots. [any thread] */
    int getNumPrograms() override;
    /** The selected slot. [any thread] */
    int getCurrentProgram() override;
    /** Selects a factory slot or an occupied user slot (a free user slot or an index outside
        0..27 is ignored), then dispatches the changes when the callback lock is free.
        [host thread] Allocates; never waits for the audio thread. */
    void setCurrentProgram (int index) override;
    /** The slot's name, "N/A" for an empty name or an index outside 0..27.
        [any thread] Allocates. */
    const juce::String getProgramName (int index) override;
    /** Renames a slot; an index outside 0..27 is ignored. [message thread] Allocates. */
    void changeProgramName (int index, const juce::String& newName) override;

    //==============================================================================
    /** REAPER's vendor-specific VST 2 parameter requests (steps, text to value).
        [host thread] Allocates. */
    juce::pointer_sized_int handleVstManufacturerSpecific (juce::int32 index, juce::pointer_sized_int value,
                                                           void* ptr, float opt) override;

    //==============================================================================
    /** The product's block processing: a buffer of max(inputs, outputs) channels, worked on in
        place, every output channel to be written; `bypassed` is the host's bypass state. Does
        nothing here. [audio thread, callback lock held] */
    virtual void processDoubleBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi, bool bypassed);

    /** Runs a single-precision host block through processDoubleBlock: the input channels are
        converted into a buffer prepared beforehand (missing input channels and the channels
        beyond the inputs are cleared), and the output channels the host buffer has are
        converted back. [audio thread, callback lock held] Allocates only for a block larger
        than prepared. */
    void processBlockFloatAsDouble (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed);

    /** The product's handler of one changed parameter (0..count-1), called with JUCE's callback
        lock held for a parameter whose change bit 0x1 is set; the caller clears the bit
        afterwards. [callback lock held] */
    virtual void parameterChanged (int index) = 0;

    //==============================================================================
    /** Names the instance under the registry's mutex (see InstanceNameRegistry): numbered
        from `name` (the product name when empty) with `makeUnique`, else `name` itself when
        free. [any thread] Allocates. */
    void makeUniqueInstanceName (const juce::String& name, bool makeUnique);
    /** True when no live instance, this one included, carries exactly `name`. [any thread] */
    bool isInstanceNameFree (const juce::String& name) const;
    /** The instance's name. [any thread] Allocates. */
    juce::String getInstanceName() const;
    /** True while the name was made from the product name. [any thread] */
    bool isInstanceNameDefault() const;

    //==============================================================================
    /** The controller of the product's parameters. [any thread; changes under its lock] */
    ParamController& getParamController() noexcept { return paramController; }
    /** The global settings. [message thread] */
    GlobalParamList& getGlobalSettings() noexcept { return globalSettings; }

    /** The rate of the last prepareToPlay in Hz; 44100 before the first. [any thread] */
    double getPreparedSampleRate() const noexcept { return sampleRate.load (std::memory_order_relaxed); }
    /** True from the end of prepareToPlay to releaseResources. [any thread] */
    bool isPrepared() const noexcept { return prepared.load(); }

    /** Frames processed since the last prepareToPlay, restarting at 0 once the count passes
        1,000,000,000. [audio thread] Never allocates. */
    int getSamplesSincePrepare() const noexcept { return samplesSincePrepare.load (std::memory_order_relaxed); }
    /** Adds processed frames to that count. [audio thread] Never allocates. */
    void addSamplesSincePrepare (int frames) noexcept;

    /** True once after a prepareToPlay found an editor of this processor open (the editor's
        frame step reads and clears it). [message thread] */
    bool testAndClearEditorOpenAtPrepare() noexcept { return editorOpenAtPrepare.exchange (false); }

    /** The rendering option "always_highest_quality" as read at construction or the last
        prepareToPlay, or as the preferences set it. [any thread] */
    bool isHighestQualityRendering() const noexcept { return highestQualityRendering.load(); }
    void setHighestQualityRendering (bool shouldUseHighest) noexcept { highestQualityRendering = shouldUseHighest; }

    /** The connection to REAPER; without REAPER every operation through it does nothing.
        [message thread; audio thread for isAudioRunning] */
    ReaperConnection& getReaperConnection() noexcept { return reaper; }

    /** The session element "param" in which the product keeps its session data; the product
        serialises its access with its own processor mutex. [product's threads] */
    juce::XmlElement& getSessionElement() noexcept { return param; }

    /** Process-wide AAX options, as the last constructed instance read them from the product
        configuration file ("on_load"). Nothing reads them in the formats built here; they are
        kept so that the options survive in the file and in the preferences. [any thread] */
    static bool isAaxForceOldStepMode() noexcept;
    static bool isAaxUseLegacyPluginId() noexcept;

    /** The configuration section and keys of the options this class reads. */
    static constexpr const char* renderingSection = "rendering";
    static constexpr const char* highestQualityKey = "always_highest_quality";
    static constexpr const char* onLoadSection = "on_load";
    static constexpr const char* aaxStepModeKey = "AAX_stepped_force_old_behavior";
    static constexpr const char* aaxLegacyIdKey = "AAX_useLegacyPluginID";

protected:
    /** Hands every parameter whose change bit 0x1 is set to parameterChanged, clears the bit
        and starts the controller's change kinds over. Nothing happens with a remote
        connection. [caller holds the callback lock] */
    void dispatchParameterChanges();

    /** Names the instance after its REAPER take or track while its name is the default one;
        elsewhere the name stays. [host thread] Allocates. */
    void updateTrackNameFromHost();

private:
    friend class InstanceNameRegistry;

    void readRenderingOption (bool writeWhenMissing);
    void readAaxOption (const char* key, std::atomic<bool>& flag);

    ParamController paramController;
    GlobalParamList globalSettings;
    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<bool> prepared { false };
    std::atomic<bool> editorOpenAtPrepare { false };
    std::atomic<int> samplesSincePrepare { 0 };
    std::atomic<bool> highestQualityRendering { false };
    juce::String instanceName; // guarded by the registry's mutex
    bool instanceNameIsDefault = true; // guarded by the registry's mutex
    juce::XmlElement param { "param" };
    ReaperConnection reaper;
    juce::AudioBuffer<double> doubleBuffer; // the float forwarder's block buffer, sized when prepared

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorvaneAudioProcessor)
};
