#pragma once

#include "framework/host/QuorvaneAudioPlayHead.h"
#include "framework/host/ReaperConnection.h"
#include "framework/presets/ParamController.h"
#include "framework/processor/BlockGap.h"
#include "framework/processor/DataInterface.h"
#include "framework/processor/GlobalParamList.h"
#include "framework/processor/HostNews.h"
#include "framework/processor/MessageThreadPoll.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <vector>

class InstanceNameRegistry;
class QuorvaneAudioProcessorParameter;

/** The maker framework's audio processor, between JUCE's processor and the product processor.

    It owns what every plug-in of the framework shares: the parameter controller with the
    product's parameter manager, the global settings of "global.conf", the rendering and AAX
    options of the product configuration file, the instance name with its place in the
    process-wide instance registry, the session element `param`, and the editor-to-processor
    data interface. Toward the host it answers JUCE's questions once for all products (no MIDI,
    no tail, double precision, programs = preset slots), presents every parameter through a
    wrapper (QuorvaneAudioProcessorParameter), keeps the session state, publishes the host's play
    head through its own and attaches to REAPER, and turns every host block into one call of
    `processDoubleBlock`. Toward the product it offers two hooks, the double-precision block
    processing and the per-parameter change handler `parameterChanged`, and the routines that
    hand changed parameters to that handler. What the host is to learn (values, programs, the
    latency, display refreshes) goes through its HostNews, which knows the threads that may
    tell it.

    Threads: construction, destruction, preparation and the program calls run on the host's
    threads for them; the processing forwarders on the audio thread under JUCE's callback lock.
    The fields the audio thread reads (sample rate, prepared flag, sample count) are atomic.
    Lock order: JUCE's callback lock, then the controller's mutex; the audio thread only ever
    tries the controller's mutex.
*/
class QuorvaneAudioProcessor : public juce::AudioProcessor,
                               public DataInterface,
                               public juce::VSTCallbackHandler,
                               public juce::VST3ClientExtensions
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

    /** Leaves the prepared state and drops a latency request still waiting for the host.
        [host thread] */
    void releaseResources() override;

    // Every forwarder first takes over the values the host handed to the parameter wrappers and
    // flushes denormals to zero for the block.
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
        0..27 is ignored), then dispatches the changes when the callback lock is free and tells
        the host every changed value and the new program (see HostNews): at once on the host's
        thread, from other threads at the host's next call or through the message thread.
        [any thread] Allocates; never waits for the audio thread. */
    void setCurrentProgram (int index) override;
    /** The slot's name, "N/A" for an empty name or an index outside 0..27.
        [any thread] Allocates. */
    const juce::String getProgramName (int index) override;
    /** Renames a slot; an index outside 0..27 is ignored. [message thread] Allocates. */
    void changeProgramName (int index, const juce::String& newName) override;

    //==============================================================================
    /** Writes the host session state: JUCE's binary XML block with the root "ZEMOrvane" holding
        a copy of the session element `param` and, after it, the element "values" with every
        parameter's value by id (left out when there are no parameters). Products that keep
        session data write it into `param` first. [host thread] Allocates. */
    void getStateInformation (juce::MemoryBlock& destData) override;

    /** Restores a host session state. A block of this product replaces the content of `param`;
        any other block (foreign, cut, garbage, empty) leaves it alone. In every case the preset
        bank and the A/B states return to their factory state with slot 0 selected; the values
        of a "values" element are then applied on top, and the host is told every value.
        Products read `param` afterwards. [host thread] Allocates; waits for the callback lock
        while it hands a changed meta parameter to the handler. */
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    /** Publishes the host's play head through this processor's own play head (null stays null,
        so that a host that installs its own play head only while none is set keeps doing so).
        [any thread, also the audio thread] Never allocates. */
    void setPlayHead (juce::AudioPlayHead* newPlayHead) override;

    /** The processor's lasting play head: the host's position while the host gave a play head,
        transport control through REAPER. The editor drives the transport with it.
        [any thread; transport on the message thread] */
    QuorvaneAudioPlayHead& getTransportPlayHead() noexcept { return transportPlayHead; }

    /** VST 3 attach hook: JUCE hands over the host-application object (more than once, and
        sometimes null); REAPER's is kept. [message thread] Allocates. */
    void setIHostApplication (Steinberg::FUnknown* hostContext) override;

    /** VST 2 attach hook, for a VST 2 client that passes REAPER's host callback and its own
        effect object; nothing happens outside REAPER. [message thread] Allocates. */
    void setVst2HostCallback (ReaperExtensions::Vst2HostCallback callback, void* effect);

    /** REAPER's vendor-specific VST 2 parameter requests (steps, text to value).
        [host thread] Allocates. */
    juce::pointer_sized_int handleVstManufacturerSpecific (juce::int32 index, juce::pointer_sized_int value,
                                                           void* ptr, float opt) override;

    //==============================================================================
    /** The wrapper of the parameter with the host-bypass flag. [any thread] */
    juce::AudioProcessorParameter* getBypassParameter() const override;

    /** The wrapper that presents parameter `index`; null outside the list. [any thread] */
    QuorvaneAudioProcessorParameter* getParameterWrapper (int index) const noexcept;

    /** The indices of the meta parameters (flag DispatchFirst), ascending. [any thread] */
    const std::vector<int>& getMetaParameters() const noexcept { return metaParameters; }

    /** The host position at which parameter `index` is presented; -1 outside the list.
        [any thread] */
    int getHostPosition (int index) const noexcept;

    /** Sets a parameter from the editor or a command with an undo record, dispatches it at once
        when the callback lock is free (never waiting for it) and tells the host the value
        given. [message thread] May allocate. */
    void setParameterFromEditor (int index, float normalisedValue);

    /** Hands pending meta-parameter changes to the handler (waiting for the callback lock) and
        tells the host every value it has not been told yet. [any thread; callback lock is
        recursive, so the audio thread may call it] Allocates only inside the host's listeners. */
    void syncParametersToHost();

    /** Ends construction: what construction marked for the host is dropped (it reads every value
        it starts from), and from here on news is carried to the host (HostNews::start). Every
        derived class calls it at the end of its constructor; until then nothing is told, so no
        thread reaches the host's side of JUCE while the client is still setting up around the
        new instance. [host thread, construction] */
    void finishConstruction();

    /** What the plug-in has for its host and the threads that tell it. [any thread] */
    HostNews& getHostNews() noexcept { return hostNews; }

    /** Opens / closes a change gesture on the host parameter that presents the index; an index
        outside the list does nothing. [message thread] */
    void beginParameterGesture (int index);
    void endParameterGesture (int index);

    /** Dispatches pending changes when the callback lock is free and asks the host to refresh
        everything it shows of the plug-in (see HostNews::displayChanged). [message thread] */
    void refreshHostDisplay();

    /** The budgeted dispatch: meta parameters first, then the pending parameters from index 0 in
        at most three passes; while audio runs at blocks of 32 frames or more only block size /
        32 of them, otherwise all. Starts the controller's change kinds over. Nothing happens
        with a remote connection. [caller holds the callback lock; not the audio thread] */
    void dispatchParameterChanges();

    /** The complete dispatch: takes the callback lock (waiting for it), hands every pending
        parameter to the handler, meta parameters first, and in up to two further passes those
        the handlers marked meanwhile. Nothing happens with a remote connection.
        [any thread but one holding the controller's mutex] */
    void dispatchAllParameterChanges();

    /** Records a new plug-in latency in samples (HostNews::requestLatency): reported at once on
        the thread that writes JUCE's latency for the plug-in's format, or, for a host that wants
        latency changes only between runs while audio runs, left pending for the editor's frame
        step. An unchanged request does nothing. [any thread] */
    void requestLatency (int samples) { hostNews.requestLatency (samples); }
    /** Reports a latency for a preparation (the host runs no audio then): a request still
        waiting is replaced by it. [host thread, audio stopped] */
    void setLatencyNow (int samples) { hostNews.setLatencyNow (samples); }
    /** The latency last requested, in samples. [any thread] */
    int getRequestedLatency() const noexcept { return hostNews.getRequestedLatency(); }

    /** True while audio runs: REAPER's engine where REAPER is attached, else the prepared flag.
        [any thread] Never allocates. */
    bool isAudioRunning() const { return reaper.isAudioRunning (isPrepared()); }

    /** Takes a normalised value the host wrote into a parameter's wrapper: the value is set at
        once (no undo record, not told back to the host) when the controller's mutex is free,
        else handed over through an atomic slot and set at the start of the next block or
        dispatch. A parameter with steps takes the step nearest to the value at once; the host
        is told the step (or the end of the active range a value beyond it reads as) once
        (HostNews::valueSnapped). [any thread, also the audio thread] Never allocates. */
    void setParameterFromHost (int index, float normalisedValue);
    /** The normalised value the host sees for a parameter: a value handed over and not yet set,
        else the parameter's position. [any thread] Never allocates. */
    float getHostParameterValue (int index) const noexcept;
    /** Sets the values the host handed over, when the controller's mutex is free.
        [any thread, also the audio thread] Never allocates. */
    void applyHostParameterValues();
    /** Sets the values the host handed over, waiting for the controller's mutex: a save carries
        every value the host wrote before it, and a restore replaces them. [host thread, no lock
        of this processor held] Never allocates. */
    void applyHostParameterValuesBeforeState();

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

    /** A value the host wrote into parameter `index` was just set: the product moves here what
        follows it at once (a range that follows the value), so that the host hears the final
        values with the same block. Does nothing here. [any thread, also the audio thread,
        controller's mutex held] Never allocates. */
    virtual void hostValueSet (int index) { juce::ignoreUnused (index); }

    /** True while setCurrentProgram() dispatches a program's values under its try-locked
        callback lock, taken at a chance moment of the audio thread's period: a change the
        handler must not make there it leaves to the product's message-thread poll.
        [the dispatching thread] */
    bool isDispatchingProgram() const noexcept { return dispatchingProgram.load (std::memory_order_relaxed); }

    /** Called by setParameterFromEditor() after its dispatch, with the callback lock released:
        the product applies here what it left out of the dispatch because it must be built off
        the audio path first. Does nothing here. [message thread] */
    virtual void applyWorkAfterEditorChange() {}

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
    const ParamController& getParamController() const noexcept { return paramController; }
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

    /** Where the audio thread stands between its blocks, and the period of the blocks the host
        announced in prepareToPlay. A thread that takes the callback lock for a change takes it
        right after a block (see BlockGap). [any thread] */
    const BlockGap& getBlockGap() const noexcept { return blockGap; }
    double getBlockPeriodSeconds() const noexcept { return blockPeriodSeconds.load (std::memory_order_relaxed); }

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
    /** Marks the parameters that depend on the rate or the mode (flag ReapplyOnPrepare) for every
        consumer but the host: the handler applies them again, and their values stay, so the host
        has nothing to hear. [host thread or message thread, as the dispatch] Never allocates. */
    void markRateDependentParameters();

    /** Names the instance after its REAPER take or track while its name is the default one;
        elsewhere the name stays. [host thread] Allocates. */
    void updateTrackNameFromHost();

    /** Stops the message-thread calls into this processor (the host-value poll and the host
        news); returns once none runs. A derived processor calls it first in its destructor: the
        calls reach its handlers, whose state goes before this base does. [any thread but the
        message thread's calls themselves] May wait for a call. */
    void stopMessageThreadCalls();

private:
    friend class InstanceNameRegistry;

    /** A value the host wrote into a wrapper, waiting for the controller's mutex. Writer: the
        host's write (any thread); readers: the wrapper's getValue and whoever sets the waiting
        values (applyHostParameterValues). */
    struct HostValueSlot
    {
        std::atomic<float> value { 0.0f };
        std::atomic<bool> pending { false };
    };

    /** Sets every waiting host value. [controller's mutex held] */
    void takeHostParameterValues();
    void readRenderingOption (bool writeWhenMissing);
    void readAaxOption (const char* key, std::atomic<bool>& flag);
    void createParameterWrappers();
    /** Hands parameter `index` to the handler when its change is pending; true when it was. */
    bool dispatchIfPending (int index);
    void dispatchMetaParameters();
    void beginBlock() noexcept;
    /** After each block: what moved during it goes to the host with the block (HostNews). */
    void endBlock() noexcept;
    void dispatchChanges (int budget);
    /** The poll's turn: hands the values a host wrote to the handler while no block runs to do it
        (a stopped transport, a host that has not started its blocks). */
    void dispatchHostValuesWhileNoBlockRuns();

    ParamController paramController;
    GlobalParamList globalSettings;
    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<bool> prepared { false };
    std::atomic<bool> editorOpenAtPrepare { false };
    std::atomic<int> samplesSincePrepare { 0 };
    std::atomic<bool> dispatchingProgram { false };
    BlockGap blockGap;
    std::atomic<double> blockPeriodSeconds { 0.0 };
    std::atomic<bool> highestQualityRendering { false };
    juce::String instanceName; // guarded by the registry's mutex
    bool instanceNameIsDefault = true; // guarded by the registry's mutex
    juce::XmlElement param { "param" };
    ReaperConnection reaper;
    QuorvaneAudioPlayHead transportPlayHead { reaper };
    juce::AudioBuffer<double> doubleBuffer; // the float forwarder's block buffer, sized when prepared

    std::vector<QuorvaneAudioProcessorParameter*> wrappers; // by parameter index; owned by JUCE's list
    QuorvaneAudioProcessorParameter* bypassWrapper = nullptr;
    std::vector<int> metaParameters;
    std::unique_ptr<HostValueSlot[]> hostValues; // by parameter index
    std::atomic<bool> hostValuesPending { false }; // any slot pending: writers and readers as the slots'
    // Writer: setParameterFromHost (any thread); reader: the poll, which clears it once it
    // dispatched them.
    std::atomic<bool> hostValuesToDispatch { false };
    // Writer: the audio thread, once per block; reader: the poll, which clears it.
    std::atomic<bool> blockBegan { false };

    /** Dispatches host values while no block runs (dispatchHostValuesWhileNoBlockRuns). */
    MessageThreadPoll hostValuePoll { [this] { dispatchHostValuesWhileNoBlockRuns(); } };

    HostNews hostNews { *this }; // last: its poll stops before the rest goes

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorvaneAudioProcessor)
};
