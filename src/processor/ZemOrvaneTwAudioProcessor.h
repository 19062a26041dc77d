#pragma once

#include "core/HeldLockWork.h"
#include "dsp/CrossfadeRamp.h"
#include "dsp/DelayLine.h"
#include "engine/LatheEngine.h"
#include "framework/processor/QuorvaneAudioProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include "processor/DiscSideEntry.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace SessionState
{
struct ValuesInBlock;
}

struct DiscSessionCopy;

/** The product processor of ZEM Orvane: it owns the signal engine and the disc session.

    Construction builds the parameter manager and the bus layout (in REAPER the outputs
    "Monitor", "Mod" and "Preview", elsewhere "Output"), draws the instance's seed, prepares the
    engine once for the framework's start rate, creates the first disc side with the default
    values of the per-side parameters and starts the refresh thread last. `prepareToPlay`
    chooses the quality mode, prepares and resets the engine, sizes the processor's own delays
    and reports the latency of the whole chain.

    Locks, in this order only: JUCE's callback lock, the processor mutex (owned by the refresh
    thread), then a disc side's mutexes. The audio thread never waits for the processor mutex:
    a `Quality` change that reaches the handler there is only recorded, and the message thread
    applies it (or the next preparation does). Changes whose handling allocates (a new disc
    speed or preview, a latency line of a new length, a pickup design at a new rate) are left to
    the message thread the same way while the host runs in real time.

    The host's bypass switch is the MasterBypass parameter (JUCE's clients never call the
    bypassed block processing once a processor has a bypass parameter).
*/
class ZemOrvaneTwAudioProcessor : public QuorvaneAudioProcessor
{
public:
    /** The file in the maker's folder that keeps the FFT plans measured on this machine. */
    static constexpr const char* measuredFftPlansFileName = "fft-plans.wisdom";

    /** Seeds are drawn from 0 .. seedRange - 1. */
    static constexpr int seedRange = 9999999;

    /** What a host never sets and tests do. */
    struct Options
    {
        /** Seconds of recent groove the groove view keeps (18 s: about 254 MB at 44.1 kHz
            "Precise"; tests pass a fraction of a second). */
        double grooveBufferSeconds = GrooveBuffer::defaultLengthSeconds;
        /** A fixed seed in place of a random one. */
        std::optional<int> seed;
        /** The bus layout of REAPER (true) or of every other host (false) in place of asking
            JUCE which host runs. */
        std::optional<bool> hostIsReaper;
        /** The millisecond clock of the automated transport. */
        juce::uint32 (*millisecondClock)() = &juce::Time::getMillisecondCounter;
    };

    /** The thread ("model") that refreshes the placement models of the disc sides every 200 ms.
        It owns the processor mutex: a recursive mutex with priority inheritance that
        preparation, the quality-mode change, state restore, the commands and every refresh
        round hold. */
    class RefreshThread : public juce::Thread
    {
    public:
        explicit RefreshThread (LatheEngine& engineToRefresh);
        ~RefreshThread() override;

        /** Every 200 ms, under the processor mutex and with denormals flushed, refreshes every
            side whose model changed; a notification ends it. */
        void run() override;

        juce::CriticalSection processorMutex;
        LatheEngine* engine;

    private:
        JUCE_DECLARE_NON_COPYABLE (RefreshThread)
    };

    /** [message thread] Allocates, reads the maker's files, starts the refresh thread. */
    ZemOrvaneTwAudioProcessor();
    /** The same with test settings. */
    explicit ZemOrvaneTwAudioProcessor (const Options& options);
    /** Stops the refresh and analyser threads; an instance that never processed in real time
        then hands its recorded slots to the first live sibling with the same seed and the same
        side spans. [message thread] */
    ~ZemOrvaneTwAudioProcessor() override;

    /** One input bus and one output bus, or in REAPER three outputs; every bus stereo. */
    static BusesProperties busesFor (bool reaper);

    //==============================================================================
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** Chooses the quality mode ("Insane" when rendering offline with the rendering option
        "always_highest_quality"), prepares and resets the engine, applies every pending
        parameter, sizes the preview and bypass delays, reports the latency and sets the
        host-bypass fade. [host thread, audio stopped] Allocates. */
    void prepareToPlay (double newRate, int samplesPerBlock) override;

    /** Prepares and resets the engine for quality mode `mode` (0 "Eco", 1 "Precise", 2
        "Insane") at the prepared rate, marks the parameters that depend on it for the editor
        and requests the new latency; an unchanged mode does nothing. The engine is built off
        the audio path and exchanged for the one in use under the callback lock, which this
        takes (it may be held already). [off the audio thread] Allocates. */
    void setQualityMode (int mode);

    /** The audio callback: the block's play position and disc side, then sub-blocks of at most
        32 frames through trim, the engine, the Bypass and host-bypass fades into the main
        output, "Preview" and "Mod", each followed by the parameter dispatch and the waiting
        queries. A block is bypassed by the host's argument or by MasterBypass.
        [audio thread, callback lock held] Never allocates. */
    void processDoubleBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi, bool bypassed) override;
    /** True when the last block ran bypassed: by the host's bypass state or the MasterBypass
        parameter. [any thread] */
    bool wasLastBlockBypassed() const noexcept { return lastBlockBypassed.load (std::memory_order_relaxed); }
    /** Applies one changed parameter to the signal path. [callback lock held] */
    void parameterChanged (int index) override;
    /** What an edit from the editor leaves to a thread that may build: a `Quality` change, a
        new disc speed, preview or latency, each built first and then taken in at once.
        [message thread] Allocates. */
    void applyWorkAfterEditorChange() override
    {
        applyRequestedQualityMode();
        applyChangesLeftForMessageThread();
    }
    /** A host's groove width moves the ranges that follow it at once (followInitialGrooveWidth).
        [any thread, controller's mutex held] Never allocates. */
    void hostValueSet (int index) override;

    /** The editor's meters, positions, placement model and groove snapshot by query id 0..34
        (captureQuery's result as a var); a void var for any other id and where there is nothing
        new. [callback lock held: the editor's poll] Allocates. */
    juce::var queryData (int id) override;
    /** queryData's result for `id` into `out`. [callback lock held: the editor's poll, or the
        audio thread between sub-blocks] Never allocates but for the groove snapshot (query 3),
        which the audio thread never serves. */
    void captureQuery (int id, QueryValue& out) override;
    /** The groove snapshot (query 3): served on the polling thread without the callback lock,
        never on the audio thread. [any thread] */
    bool isServedOutsideCallbackLock (int id) const noexcept override;
    /** Query 3's answer taken at once on the calling thread, past the query cache: the groove
        ring unrolled into its snapshot, whose statistics are still to be gathered. Null with a
        remote connection, whose far side holds the ring. Virtual for tests that script it.
        [any thread but the audio thread; one caller at a time is served] */
    virtual GrooveBuffer::Buffer::Ptr takeGrooveSnapshot();

    //==============================================================================
    bool hasEditor() const override { return true; }
    /** [message thread] */
    juce::AudioProcessorEditor* createEditor() override;

    /** The page the editor shows: 0 main page, 1 groove microscope, 2 disc statistics. It
        outlives the editor. [message thread] */
    int getInspectionMode() const noexcept { return inspectionMode; }
    void setInspectionMode (int mode) noexcept { inspectionMode = mode; }

    /** The session element's "side_selected" and "side_count" as last written, for the editor,
        which must not read the element while a host thread rewrites it. [any thread] Never waits. */
    int getSelectedSideAttribute() const noexcept { return selectedSideAttribute.load (std::memory_order_relaxed); }
    int getSideCountAttribute() const noexcept { return sideCountAttribute.load (std::memory_order_relaxed); }
    /** A copy of the project name. [any thread but the audio thread; never waits for it] */
    juce::String getProjectName() const;

    //==============================================================================
    /** The latency the host is told: the whole chain, with the preview time while it is
        reported and heard. [callback lock or processor mutex held] */
    int computeReportedLatency() const noexcept;

    /** Applies a recorded `Quality` change: the engine for the new mode is built first (see
        buildPreparedEngine), and exchanged for the one in use under the callback lock.
        [message thread, or any thread but the audio thread] Allocates. */
    void applyRequestedQualityMode();

    /** The disc speed (rpm) and preview (revolutions) an engine is built for. */
    struct DiscSpeed
    {
        double rpm = 0.0;
        double previewFraction = 0.0;

        bool operator== (const DiscSpeed& other) const noexcept { return rpm == other.rpm && previewFraction == other.previewFraction; }
    };

    /** What a new quality mode or a new rate hands to the audio path at once: an engine
        prepared for it off the audio path with every parameter applied and its latency lines
        sized, then reset, the groove ring for its rate with its first half second in memory,
        and the host-bypass and "Mod" delays for its latency and rate, silent. */
    struct PreparedEngine
    {
        std::unique_ptr<LatheEngine> engine;
        GrooveBuffer::PreparedRing ring;
        StereoDelayLine bypassDelay;
        StereoDelayLine previewDelay;
        /** The normalised value of every parameter as the engine took it: a value that moves
            before the engine is taken in is handed to the handler again (flagValuesMovedSince). */
        std::vector<float> builtValues;
        /** The disc speed and preview its lathe and "Mod" delay were sized for. */
        DiscSpeed speed;
        /** The engine in use took the lathe: what the engine holds now is the one it replaced. */
        bool latheTaken = false;
    };


    /** Builds the engine for quality `mode` at host rate `rate` with seed `engineSeed` (the
        current one without it), the parameters as they stand now and the disc speed and preview
        `speed` (the parameters' without it), with a groove ring for the rate when `withRing`.
        Nothing for a rate that is no rate. [any thread but the audio thread, holding no lock
        the audio thread takes] Allocates. */
    PreparedEngine buildPreparedEngine (int mode, double rate, std::optional<DiscSpeed> speed = std::nullopt,
                                        bool withRing = true, std::optional<int> engineSeed = std::nullopt);
    /** An engine for the mode and rate in use at disc speed `speed` and seed `engineSeed` (see
        buildPreparedEngine, without a ring), to be offered to the handler while a change that
        may resize the lathe or its latency lines is taken in (see offeredEngine). Nothing while
        the engine was never prepared. [any thread but the audio thread, holding no lock the
        audio thread takes] Allocates. */
    PreparedEngine buildEngineForChange (std::optional<DiscSpeed> speed = std::nullopt,
                                         std::optional<int> engineSeed = std::nullopt);

    /** Takes `replacement` in: the engine exchanges its stages, delays, designs and settings for
        the prepared ones (LatheEngine::exchangePrepared), the groove buffer its ring, the
        processor its bypass delay and, when `newRate`, its "Mod" delay; `replacement` keeps what
        was replaced, to be freed after the lock. [callback lock and processor mutex held]
        Never allocates. */
    void exchangePreparedEngine (PreparedEngine& replacement, bool newRate) noexcept;

    /** The lathe's designs for seed `newSeed` at the rate it runs at now. [any thread but the
        audio thread, holding no lock the audio thread takes] Allocates. */
    LatheSimulation::SeedDesigns designSeed (int newSeed);
    /** True when the lathe can take `designs` as they are: it runs at their rate, or it waits
        for its first preparation, which takes the seed itself. [ChangeLock held] */
    bool seedDesignsFit (const LatheSimulation::SeedDesigns& designs) const noexcept;
    /** Designs what seed `newSeed` changes before the locks, then runs `take` with the designs
        under ChangeLock; a preparation at another rate in between asks for a new design.
        [a thread that changes the instance, holding no lock the audio thread takes] */
    void handOverSeed (int newSeed, const std::function<void (const LatheSimulation::SeedDesigns&)>& take);
    /** Makes the seed of `designs` the instance's: a prepared lathe takes them (a seed-only
        preparation, the running states kept), the pickup's seeded designs follow at its next
        dispatch. [ChangeLock held, seedDesignsFit()] Never allocates. */
    void takeSeed (const LatheSimulation::SeedDesigns& designs) noexcept;
    /** Command 10: draws a new seed, designs what it changes off the audio path and under the
        lock only hands it over. [a thread that sends commands, holding no lock the audio
        thread takes] Allocates. */
    void drawNewSeed();
    /** Command 3: selects side `index` with a switch without texts under the callback lock;
        its texts and "side_selected" follow after it (storeSideSelection). An index outside
        the list changes nothing. [a thread that sends commands, holding no lock the audio
        thread takes] */
    void selectSideOnCommand (int index);
    /** Command 0: the project times `begin` to `end` (seconds, `begin` <= `end`) for the side
        shown, bounded as every side's span. Its texts show them at once; its slots (those that
        stay kept) and level slots are built at the new span before the locks, and under them only
        exchanged, what they replace freed after them. A restore or a side command meanwhile wins.
        [a thread that sends commands, holding no lock the audio thread takes] */
    void setSideTimesOnCommand (double begin, double end);
    /** Command 5 on a side list: a copy of the side shown after the side that ends last, its
        model built and configured before the locks and moved in under them. False, with
        nothing done, in the single-side form. [a thread that sends commands, holding no lock
        the audio thread takes] */
    bool addSideToList();
    /** Command 6: removes side `index`; its model and level track are freed after the locks,
        the side that takes its place shows (its values under them, its texts after them), and
        the host hears the values after them. [a thread that sends commands, holding no lock the
        audio thread takes] */
    void removeSideOnCommand (int index);

    /** Hands the seed in use to a lathe that an exchange gave an older one: an engine is built
        with the seed of its start, and a new seed or a restore may come in before it is
        exchanged. [a thread that changes the instance, holding no lock the audio thread takes]
        Allocates when it hands over. */
    void catchUpWithSeed();

    /** Hands the handler the parameters whose changes were left to a thread that may build
        (a new disc speed, preview or latency): an engine with the storage they ask for is built
        first, while the audio runs on, and offered to the handler under the callback lock,
        which then only exchanges what fits (see offeredEngine). Nothing when nothing was left.
        [message thread, or any thread but the audio thread that holds no lock of the instance]
        Allocates. */
    void applyChangesLeftForMessageThread();
    /** True while changes wait for applyChangesLeftForMessageThread(). [any thread] */
    bool hasChangesLeftForMessageThread() const noexcept;

    /** Stores the live per-side parameter values and the side's named texts into the selected
        side's entry; in single-side mode, or with no entry at the selected index, nothing.
        [callback lock held: the audio thread reads the entries' spans under it; the caller holds
        no controller mutex] Allocates. */
    void saveSideValues();
    /** Points the lathe at the selected side and loads its entry into the per-side parameters
        (flagged for the handler) and the named texts, then dispatches every change. In
        single-side mode the lathe cuts side 0 and nothing else changes; an index outside the
        list is not applied. [any thread; the caller holds no controller mutex] Allocates. */
    void applySideValues();
    /** A side switch without texts (the audio thread's automatic one, a command's): stores the
        selected side's live values into its entry (host values still waiting for the controller
        included), selects side `index` and loads its values, at once, under a try-lock of the
        controller's mutex (a plain lock with `waitForController`: a command, or a non-realtime
        render, where the switch must keep its sample). The sides' times and marks are not texts here:
        the left side's times are read into its entry, its "markers" text is kept for
        settleSideTexts(), which also gives the manager the new side's texts. False, with
        nothing changed, when the controller was busy and `waitForController` is false: the
        audio thread tries again with the next block. [audio thread or callback lock held; the
        caller holds no controller mutex] Never allocates. */
    bool switchSideWithoutTexts (int index, bool waitForController);
    /** Reads the marker texts the switches without texts left into their sides' entries and
        gives the manager the selected side's times and marks when it still shows another side's.
        [any thread but the audio thread; the caller holds no controller mutex; takes the
        processor mutex] Allocates. */
    void settleSideTexts();
    /** Stores the live per-side parameter values into `entry`. [any thread] Never allocates. */
    void storeLiveSideValues (DiscSideEntry& entry) const noexcept;
    /** Sets the per-side parameters to `entry`'s values without undo, flagged for the handler.
        [any thread; the audio thread holding the controller's mutex] Never allocates. */
    void loadSideParameterValues (const DiscSideEntry& entry);
    /** Configures side `side`'s groove model and level track from its entry (the live values in
        single-side mode) and replaces the model's slots by `audioSlots`, then places the side.
        With `readAudioSlots`, the same slots read off the audio path (GrooveModel::readSlots),
        the model takes them by exchange when its slot count for the side's span is theirs
        (also when that count changes) and the placement is left to the caller
        (placeRestoredSide()) or the refresh thread. A level track whose slot count changes to
        the size of `levelSlotsToTake` takes that storage by exchange. [takes the processor
        mutex] Allocates, not for a restored side whose counts are those read. */
    void configureSideModel (const juce::MemoryBlock& audioSlots, int side, SlotStore* readAudioSlots = nullptr,
                             std::vector<LevelSlot>* levelSlotsToTake = nullptr, std::set<double>* marksToTake = nullptr);
    /** configureSideModel() for any model and level track (none: `track` null), the side's
        values from `entry` (the live ones and the named texts without one); marks given in
        `marksToTake` are taken by exchange. [processor mutex held] Allocates, see
        configureSideModel(). */
    void configureModel (GrooveModel& model, SideLevelTrack* track, const DiscSideEntry* entry,
                         const juce::MemoryBlock& audioSlots, SlotStore* readAudioSlots,
                         std::vector<LevelSlot>* levelSlotsToTake, std::set<double>* marksToTake);

    /** A side's model and level track built off the locks the audio thread takes, for
        takeSide(); after it, what the side held before, to be freed after the locks. */
    struct PreparedSide
    {
        std::unique_ptr<GrooveModel> model;
        SideLevelTrack levels;
    };
    /** A side for `entry` (the named texts' without one) with `audioSlots` and `levelSlots`
        in their saved form, configured and placed. [processor mutex held, no lock the audio
        thread takes] Allocates. */
    PreparedSide prepareSide (const DiscSideEntry* entry, const juce::MemoryBlock& audioSlots,
                              const juce::MemoryBlock& levelSlots);
    /** Makes `side` the engine's side `index` by exchange, or its new last side when
        `index` is the side count (into room kept for every side the engine may hold).
        [ChangeLock held] Never allocates. */
    void takeSide (int index, PreparedSide& side) noexcept;
    /** The level slots of a side with `entry`'s span (the named texts' without an entry) at the
        prepared rate. [processor mutex held; the caller holds no controller mutex] */
    std::size_t levelSlotCountFor (const DiscSideEntry* entry) const;

    /** Where a block starts on the host's time line and whether it rolls. */
    struct BlockPosition
    {
        /** Host samples of the block's first frame. */
        std::int64_t samples = 0;
        /** False: every sub-block stays at `samples`. */
        bool rolling = false;
    };

    /** The block's position from the host's play head, the automated transport or the own
        sample counter, with the automatic side selection while the lathe follows the host.
        `ProcessorOnly` gives position 0 and does nothing else. [audio thread] Never allocates. */
    BlockPosition startBlockPosition (bool bypassed);
    /** The host's transport as a block sees it. */
    struct TransportReading
    {
        std::int64_t samples = 0;
        bool playing = false;
    };
    /** Reads the host's play head, or the automated transport while it is set, into
        `hostPlaying`, `positionSeconds` and `positionValid`; nothing when the host gives no
        position (then `positionValid` is cleared). [audio thread, or callback lock held] */
    std::optional<TransportReading> readTransport();

    /** Advances the own counter and the automated transport's continuation by the block.
        [audio thread] Never allocates. */
    void finishBlockPosition (int numSamples) noexcept;
    /** Chooses the first side whose span, begun 2 s early, holds `seconds`, and switches to it
        when it is not the side chosen last (switchSideWithoutTexts; while the controller is
        busy, with a later block). [audio thread or callback lock held] Never allocates. */
    void selectSideAutomatically (double seconds);
    /** Writes the side a switch without texts selected (the automatic selection's or a
        command's) into "side_selected", and settles the texts of its switches
        (settleSideTexts); nothing when none waits. [any thread but the audio thread, before the
        session element is read or written; the caller holds no controller mutex; takes the
        processor mutex] Allocates. */
    void storeSideSelection();
    /** Writes "side_selected" (and "side_count" when given) into the session element and the
        editor's copies. [message or host thread, with the session element kept still] */
    void writeSideAttributes (int selected, std::optional<int> count = std::nullopt);
    /** Writes "side_count" into the session element and the editor's copy. [as
        writeSideAttributes] */
    void writeSideCount (int count);
    /** Replaces the project name with the first SessionBounds::longestProjectName characters of
        `name`, those a save would not write readably replaced (UntrustedXml::
        withReadableCharacters). [message or host thread] */
    void replaceProjectName (const juce::String& name);

    /** The processor mutex. */
    juce::CriticalSection& getProcessorMutex() noexcept { return refreshThread.processorMutex; }

    //==============================================================================
    // Commands and the state of the disc session (Commands.cpp, DiscSessionState.cpp).

    /** Carries out an editor command 0..15 on the disc session; other ids do nothing. Runs under
        JUCE's callback lock (taken here, so no block overlaps a command) and the processor
        mutex. [message thread] Allocates. */
    void performCommand (int id, const juce::var& argument) override;

    /** Writes the disc session into the session element, then the host state block.
        [host thread] Allocates. */
    void getStateInformation (juce::MemoryBlock& destData) override;
    /** Restores the host state block, then the disc session from the session element: the
        same session in every instance, whatever it held before (a side that the block does not
        describe is a new one), every number and slot text treated as untrusted and everything
        kept within what a save may write (SessionBounds). [host thread] Allocates. */
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** The recorded slots of every side (one side in single-side mode) in their saved form,
        each side's copied a stretch at a time under its mutex (GrooveModel::snapshotLiveSlots).
        [processor mutex held] Allocates. */
    void snapshotAudioSlots (std::vector<juce::MemoryBlock>& audio);
    /** Storage for a copy of the level slots of every side (one side in single-side mode),
        sized as their tracks are now. [processor mutex held] Allocates. */
    std::vector<std::vector<LevelSlot>> levelSlotStorage() const;
    /** Copies the level slots of every side into `storage` when it was sized as the tracks
        are (levelSlotStorage()); false, with nothing copied, when a side or a track changed
        size meanwhile. [callback lock and processor mutex held] Never allocates. */
    bool copyLevelSlotsInto (std::vector<std::vector<LevelSlot>>& storage) const noexcept;
    /** The level slots of every side (one side in single-side mode) in their saved form:
        copied under the callback lock into storage sized before it, converted after it.
        [no lock the audio thread takes held] Allocates. */
    std::vector<juce::MemoryBlock> snapshotLevelSlots();
    /** The disc session read from the session element (DiscSessionState.cpp). */
    struct RestoredSession;
    /** Gives the engine one side per block (one in single-side mode), reconfigures each side's
        model with its block of slots and its level track with its level slots; missing blocks
        read as empty. From `readBefore`, a restore's, the engine takes its new side models (and
        leaves there those it drops) and configureSideModel() each side's slots and level
        storage by exchange. [callback lock
        held] Allocates, not for a restore whose counts are those read before. */
    void restoreSideSlots (const std::vector<juce::MemoryBlock>& audio, const std::vector<juce::MemoryBlock>& levels,
                           RestoredSession* readBefore = nullptr);
    /** Places side `shown` of those a restore configured, as the refresh thread does; the
        thread places the others. [takes the processor mutex; no lock the audio thread takes
        held] */
    void placeRestoredSide (int shown);
    /** Level slots as four float32 per slot (peaks left and right, mean squares left and
        right). Allocates. */
    static juce::MemoryBlock convertToFloatVector (const std::vector<LevelSlot>& slots);
    /** Empties a track (every slot -1.0, nothing accumulated), then takes the complete groups
        of four floats of `block` as its first slots; data beyond the slots is ignored.
        [audio thread kept out] Never allocates. */
    static void restoreLevelSlots (SideLevelTrack& track, const juce::MemoryBlock& block) noexcept;

    //==============================================================================
    // The signal engine and the disc session. Owners: the audio thread, or the callback lock /
    // processor mutex with the audio thread kept out.

    bool blockBypassed = false;
    /** The per-side values a side switch hands to the controller; sized here, so that the audio
        thread's switch finds it sized. */
    std::vector<std::pair<std::int32_t, float>> sideValueBatch = std::vector<std::pair<std::int32_t, float>> (perSideParameterIndices.size());
    std::int32_t selectedSideIndex = 0;
    bool singleSideMode = true;
    juce::Random seedGenerator { 1 };
    std::int32_t seed = 0;
    juce::String projectName;
    LatheEngine engine;
    const void* lastPlacementModel = nullptr;
    std::int64_t sampleCounter = 0;
    juce::uint32 blockStartMs = 0;
    bool positionValid = false;
    bool hostPlaying = false;
    double positionSeconds = 0.0;
    double trimGain = 1.0;
    bool processorOnly = false;
    double previewOutputGain = 1.0;
    bool reportPreviewLatency = false;
    std::vector<DiscSideEntry> discSides;
    std::int32_t lastAutoSide = -1;
    /** The side a switch without texts selected and "side_selected" does not hold yet; -1 for
        none. */
    std::atomic<std::int32_t> sideSelectionToStore { -1 };
    /** The side whose times and marks the manager's named texts show: the selected side, except
        after an automatic switch until settleSideTexts() has run. [controller mutex] */
    std::int32_t sideOfNamedTexts = 0;
    /** The "markers" texts of the sides the audio thread's switches left, shared with the
        manager's texts they were taken from and read into the entries by settleSideTexts();
        an empty slot without a flag is none. [controller mutex] */
    std::array<juce::String, LatheEngine::maximumSides> leftSideMarkerTexts;
    std::array<bool, LatheEngine::maximumSides> leftSideMarksPending {};
    juce::AudioFormatManager formatManager;
    /** Analyses an audio file into the selected side; at most one (ProcessorThreads.h). */
    class AnalyzerThread;
    std::unique_ptr<AnalyzerThread> analyzerThread;
    RefreshThread refreshThread;
    /** Polls for the work the audio thread left to the message thread. */
    MessageThreadPoll messageThreadWork { [this] { applyWorkLeftForMessageThread(); } };
    /** Host bypass: the dry signal aligned with the processed one, and its fade. */
    StereoDelayLine bypassDelay;
    /** How often `bypassDelay` took a new length. [callback lock held] */
    std::uint32_t bypassRealignments = 0;
    /** The host-bypass delay as the audio last ran it, kept while realignments follow one another
        before the audio runs again (`bypassRealignedSinceRun`): each of them takes its history
        from here, so that several keep what one would. [callback lock held] */
    StereoDelayLine bypassDelayAsRun;
    /** True from a realignment of `bypassDelay` until the audio runs it again. [callback lock held] */
    bool bypassRealignedSinceRun = false;
    CrossfadeRamp bypassRamp { 0, 0, false };
    /** Delays the "Mod" output by the preview time. */
    StereoDelayLine previewDelay;
    bool defectsActive = true;
    bool automatedTransport = false;
    std::int64_t automatedPosition = 0;
    juce::uint32 automatedChangeMs = 0;
    std::int64_t expectedPosition = 0;
    std::int64_t previousAutomatedPosition = 0;
    bool automatedUnchanged = false;
    bool neverRealtime = true;

    /** Rotations per minute by choice of DiscSpeedRPM. */
    static constexpr double discSpeedsRpm[5] { 100.0 / 3.0, 45.0, 50.0 / 3.0, 22.5, 78.0 };
    /** The disc speed of DiscSpeedRPM choice `choice`, held to the first or last choice. */
    static double rpmFor (int choice) noexcept;
    /** Preview time in revolutions by choice of PreviewLookaheadR (1..16): k/16, but 0.6 for
        the choice "6/10". */
    static double previewFractionFor (int choice) noexcept;
    /** The disc speed of the current DiscSpeedRPM choice. */
    double currentRpm() noexcept;
    /** The preview fraction of the current PreviewLookaheadR choice. */
    double currentPreviewFraction() noexcept;
    /** Both of the current choices. */
    DiscSpeed currentSpeed() noexcept { return { currentRpm(), currentPreviewFraction() }; }
    /** The disc speed and preview the lathe in use is sized for, which a change of the choices
        reaches only when a lathe of its sizes is taken in. [processor mutex held] */
    DiscSpeed latheSpeed() const noexcept { return { engine.lathe.rpm, engine.lathe.previewFraction }; }
    /** The disc speed and preview of a side's entry. */
    static DiscSpeed speedOf (const DiscSideEntry& entry, const ParamManager& manager) noexcept;
    /** The relative spread of the time constants of each pickup's playback de-emphasis, by
        PickupType choice minus 2 ("Pickup: Hifi", "Pickup: Club", "Pickup: Midfi"). */
    static constexpr double pickupDecoderTolerances[3] { 0.01, 0.025, 0.02 };

protected:
    /** Where the handler applies a value. */
    struct HandlerTarget
    {
        /** The engine that takes the value. */
        LatheEngine& engine;
        /** True for the engine in use, with everything around it: the processor's own fields,
            the change bits, the latency the host is told, what is left to the message thread.
            False for an engine being built off the audio path, which takes only its own
            settings and designs (its stand-in side takes the side's); the processor's state and
            the parameters' change bits stay as they are. */
        bool live;
        /** The seed and the host rate the engine is prepared with. */
        int seed;
        double hostRate;
        /** The disc speed and preview the engine cuts at: the parameters' for the engine in
            use, the build's own for an engine built for a side or a session not shown yet. */
        DiscSpeed speed;
        /** The side span the engine cuts (see selectedSideSpan()): read as the build starts,
            under the locks the side list's writers take; none for the engine in use, which
            reads it where it cuts. */
        std::optional<std::pair<double, double>> sideSpan {};
    };
    /** The engine in use, with the processor's seed and prepared rate and the parameters' disc
        speed and preview. */
    HandlerTarget liveTarget() noexcept { return { engine, true, seed, getPreparedSampleRate(), currentSpeed() }; }

    /** Applies parameter `index` to `target`: the handler's body, which parameterChanged() runs
        on the engine in use and a preparation on the engine it builds. A processor that applies
        nothing (a test of the block loop alone) overrides it. */
    virtual void applyParameter (int index, const HandlerTarget& target);

private:
    friend DiscSessionCopy copyDiscSession (ZemOrvaneTwAudioProcessor&, int);

    /** The locks a change of the instance holds while it hands what it built to the audio
        path: JUCE's callback lock, then the processor mutex, marked as a held-lock section.
        While blocks arrive in real time, the callback lock is entered right after one of them
        (waiting for it at most two periods), so that the hold ends before the next.
        The processor mutex is only tried while the callback lock is held; when a refresh round
        holds it, the callback lock is let go and the wait for the mutex happens outside it, so
        the round keeps the changing thread waiting, never the audio thread. */
    class ChangeLock
    {
    public:
        explicit ChangeLock (ZemOrvaneTwAudioProcessor& processor)
            : locks (processor)
        {
        }

    private:
        struct BothLocks
        {
            explicit BothLocks (ZemOrvaneTwAudioProcessor& owner);
            ~BothLocks();

            const juce::CriticalSection& callbackLock;
            const juce::CriticalSection& processorMutex;
        };

        const BothLocks locks;
        const HeldLockWork::Section section;
    };

    /** Takes in an engine prepared for a new quality mode: its exchange, the parameters that
        depend on the mode marked for the editor, the new latency requested. [ChangeLock held]
        Never allocates. */
    void takeQualityMode (PreparedEngine& replacement) noexcept;

    /** Applies what the audio thread left to the message thread. */
    void applyWorkLeftForMessageThread();

    /** Where a sub-block's outputs go; an extra output without channels is not used. */
    struct SubBlockOutputs
    {
        juce::AudioBuffer<double>& main;
        juce::AudioBuffer<double>& mod;
        juce::AudioBuffer<double>& preview;
    };

    /** One sub-block from the input guard to the outputs at `offset`. [audio thread] */
    void processSubBlock (StereoBlock& frames, std::int64_t position, bool rolling, bool offline,
                          const SubBlockOutputs& outputs, int offset) noexcept;
    /** Adds the processed frames to the level track of the side being cut while the lathe
        follows a rolling host. [audio thread] */
    void recordLevels (const StereoBlock& frames, std::int64_t position, bool rolling) noexcept;

    /** Query 1: [seconds, playing, 1 from the play head or 0]. Never allocates. */
    void captureTransport (QueryValue& out);
    /** Query 2: the selected side's placement when the editor has not had it yet. Never
        allocates. */
    void capturePlacementModel (QueryValue& out);

    /** Reads and checks the session element after a restore, its slot texts from where
        `valuesInBlock` leaves them. [processor mutex held] */
    RestoredSession readSession (SessionState::ValuesInBlock& valuesInBlock);
    /** Makes a read session the live one, taking its slot blocks, the values of the side it
        shows and its seed, whose designs `seedDesigns` holds, and hands every value to the
        engine at once (a lathe of another disc speed from the offered engine); the side's texts
        and "side_selected" wait for storeSideSelection(). [ChangeLock held, seedDesignsFit
        (seedDesigns)] */
    void installSession (RestoredSession& restored, const LatheSimulation::SeedDesigns& seedDesigns);
    /** Gives the manager the times and marks of a single-side session, a time it leaves out
        staying the live one (within what a session keeps). [processor mutex held] Allocates. */
    void giveSingleSideTexts (const RestoredSession& restored);

    /** Command 9: opens the file and starts its analysis, unless one runs or no format reads
        the file. [callback lock held] */
    void startAnalysis (const juce::String& path);
    /** Makes this instance one that a sibling being destroyed may hand its slots to (the last
        step of construction). */
    void openForHandOver();
    /** Gives this instance's recorded slots to the first open sibling with the same seed and
        exactly the same side spans. [destructor, threads stopped] */
    void handOverRecordedSides();

    /** Hands the handler the pending meta parameters and one probed parameter.
        [audio thread, between sub-blocks] */
    void dispatchAfterSubBlock (int frames) noexcept;

    /** Resizes the host-bypass delay to the latency of the processed path (realignBypassDelay).
        Allocates when the length changes. */
    void alignBypassDelay();
    /** Makes `line`, built at the new length, the host-bypass delay: it takes the newest samples
        of the delay as the audio last ran it, however often it was realigned since, as one resize
        would keep them. `line` keeps what it replaced, to be freed after the lock.
        [callback lock held] Never allocates. */
    void realignBypassDelay (StereoDelayLine& line) noexcept;

    //==============================================================================
    // The parameter handler's parts (ParameterDispatch.cpp). [callback lock held, or an engine
    // being built]

    /** Applies every parameter to `target`, the meta parameters first, as a full dispatch does. */
    void applyEveryParameter (const HandlerTarget& target);

    /** The parameter at `index` (the dummy one outside the list), its change bit left alone. */
    Parameter& parameterAt (int index) noexcept;
    /** The parameter at `index` with its processor change bit cleared: a group applies it now. */
    Parameter& takeParameter (int index) noexcept;
    /** takeParameter() for the engine in use, parameterAt() for one being built. */
    Parameter& take (int index, const HandlerTarget& target) noexcept;
    /** Whether the pickup's defects run: as last applied for the engine in use, as the switch
        stands for one being built. */
    bool defectsOn (const HandlerTarget& target) noexcept;

    /** The side span of the side cut (selectedSideSpan()), the disc speed and the preview: the
        engine's disc speed and side span and the "Mod" output's preview delay; then the level block. */
    void applyDiscBlock (const HandlerTarget& target);
    /** The span of the side the lathe cuts, in seconds, as boundedSideSpan() gives it: the named
        texts', or the selected side's entry while the texts still show the side a switch
        without texts left (until settleSideTexts()). [any thread but the audio thread, the side
        list kept still; the caller holds no controller mutex] Allocates. */
    std::pair<double, double> selectedSideSpan() const;
    /** Lathe gain and width, reference levels, preview trims and the displacement scale of
        every stage; then the groove block. */
    void applyLevelBlock (const HandlerTarget& target);
    /** The groove geometry of the selected side, the fixed pitch and the latency. */
    void applyGrooveBlock (const HandlerTarget& target);
    /** The ranges of the width limit and the fixed pitch after an edit of the groove widths. */
    void limitGrooveRanges();
    /** The ranges of the width limit and the fixed pitch from the initial groove width as set.
        [any thread] Never allocates. */
    void followInitialGrooveWidth();
    void applyHostPlayHeadSync (const HandlerTarget& target);
    void applyFreeRadius (const HandlerTarget& target);
    void applyPickupType (const HandlerTarget& target);
    void applyTrackingAngle (const HandlerTarget& target);
    void applyImperialDistances();
    void applyAutomatedPosition();
    /** Marks the selected side's recorded slots stale after a user edit of the cut signal. */
    void invalidateSideRecording (const HandlerTarget& target);
    /** The engine's latency lines for its playback configuration, the host-bypass delay that
        follows them and the latency the host is told (an engine being built: its lines). */
    void updateLatency (const HandlerTarget& target);
    /** Tells the host the latency while it asks for the preview time to be included (unchanged:
        nothing). */
    void reportLatency();
    /** Tells the host the latency once the processor has been prepared (unchanged: nothing). */
    void tellHostTheLatency();

    /** True when the handler of `index` must leave its work to a thread that builds before it
        takes the change in, while the host runs in real time: on any thread when it would
        rebuild the lathe (a new disc speed or preview) or give a latency line a new length
        while no engine built for it is offered, and on the audio thread also for a pickup
        design at a new rate. */
    bool mustLeaveForMessageThread (int index) noexcept;
    /** Records `index` for applyChangesLeftForMessageThread(). [any thread] Never allocates. */
    void leaveForMessageThread (int index) noexcept;
    /** True when storage may be sized in place under the callback lock: the host renders
        offline and waits for every block, or no block has been prepared yet. */
    bool sizesInPlace() const noexcept;
    /** True when the lathe in use was sized for another disc speed or preview than `speed`. */
    bool latheDiffersFrom (const DiscSpeed& speed) const noexcept;
    /** True when the values as they stand (the pickup type, processor only, fixed pitch) hear
        the preview otherwise than the engine's latency lines are sized for. [processor mutex
        held, which every change of those lengths holds where storage is not sized in place]
        Never allocates. */
    bool valuesResizeLatencyLines() noexcept;
    /** Makes the lathe in use one sized for `speed`: at once where it is sized so already or
        where storage is sized in place; otherwise by exchange with the offered engine's lathe
        when that was built for it (the parameters that moved since its build handed to the
        handler again). False, with nothing changed, when the change must wait for an engine
        built for it. [callback lock held] Never allocates but in place. */
    bool takeLatheFor (const DiscSpeed& speed) noexcept;
    /** Hands every parameter whose value moved since `builtValues` were read to the handler
        again. [callback lock held] Never allocates. */
    void flagValuesMovedSince (const std::vector<float>& builtValues) noexcept;

    /** An engine built for the change being taken in, offered to the handler: it takes the
        lathe, the latency lines and the "Mod" and host-bypass delays that fit from it, and
        leaves there what they replace, to be freed after the lock. Null outside such a change.
        [callback lock held] */
    PreparedEngine* offeredEngine = nullptr;
    /** Takes the recorded indices and marks them changed again (for a dispatch that applies
        them now). */
    void remarkChangesLeftForMessageThread() noexcept;

    /** True while the audio thread dispatches changes between two sub-blocks. */
    bool dispatchingBetweenSubBlocks = false;
    /** Restores that have written their values into the controller and not yet installed
        their session: meanwhile the audio thread hands no change on, so that a restore is
        heard whole from one block on. Writer: setStateInformation(); reader: the audio thread. */
    std::atomic<int> restoresUnderWay { 0 };
    /** The audio thread left a latency realignment (lines of new lengths) to the message
        thread. Writer: the audio thread; reader: the message thread and preparation. */
    std::atomic<bool> latencyLeftForMessageThread { false };
    /** Parameter indices (bit i of word i / 64) whose changes the audio thread left to the
        message thread. Writer: the audio thread; reader: the message thread and preparation. */
    std::array<std::atomic<std::uint64_t>, 2> changesForMessageThread {};
    /** A `Quality` mode recorded and not yet applied: its request number times 256 plus the
        mode, 0 for none. Writers hold the callback lock; appliers take it with exchange. */
    std::atomic<std::uint64_t> requestedQuality { 0 };
    /** Request numbers handed out, and the newest one applied or overtaken by a prepare. Two
        appliers may build their engines at once: the one holding the older request finds the
        newer one applied under the lock and leaves the mode as it is. [callback lock held] */
    std::uint64_t qualityRequestsMade = 0, qualityRequestApplied = 0;
    /** Records `mode` as the newest request; the mode in use counts as applied at once, so that
        nothing is built for it and older requests are overtaken. [callback lock held] */
    void requestQualityMode (int mode) noexcept;
    /** Drops a request not yet applied: what the preparation applies is newer. [callback lock held] */
    void dropRequestedQualityMode() noexcept;
    std::atomic<bool> lastBlockBypassed { false };
    std::atomic<int> inspectionMode { 0 };
    /** Copies of "side_selected" and "side_count". Writer: whoever writes the attributes
        (writeSideAttributes); reader: the editor. */
    std::atomic<int> selectedSideAttribute { 0 };
    std::atomic<int> sideCountAttribute { 0 };
    /** Guards `projectName` between its writers (commands, state restore) and the editor; the
        audio thread never takes it. */
    juce::CriticalSection projectNameLock;
    juce::uint32 (*millisecondClock)() = &juce::Time::getMillisecondCounter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZemOrvaneTwAudioProcessor)
};
