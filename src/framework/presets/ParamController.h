#pragma once

#include "core/RelaxedAtomic.h"
#include "framework/config/ConfigStore.h"
#include "framework/presets/HostOrderMap.h"
#include "framework/presets/ParamManager.h"
#include "framework/presets/UndoHistory.h"

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

/** The one place through which the editor and the processor change parameter values, named
    values, presets, A/B states and the undo history.

    Every change runs under the controller's recursive mutex, is recorded in the undo history
    where it is a user-visible step, and leaves flags behind that the editor and the processor's
    change dispatch poll: `changeKinds` tells the dispatch what kind of change happened since it
    last ran, and the two cached flags tell the editor whether the state equals the other A/B
    state and whether it differs from the selected preset as created. The cached flags are not
    recomputed after a single value change: such a change simply marks the state different.

    The controller also owns the product configuration file's access (shared with the preset
    store), the host order map and the sample rate of the last preparation.

    Lock order: the controller's mutex, then the configuration store mutex, then its document
    mutex. Threads: the message thread (editor, dialogs), the host thread that restores a state,
    the product's analyser thread, and the audio thread when it switches disc sides (it then
    only tries the mutex, and waits for it only in a non-realtime render).
*/
class ParamController
{
public:
    /** Bits of `changeKinds`: what changed since the processor's last change dispatch. */
    enum ChangeKind : uint32_t
    {
        presetSelected = 0x2, ///< a preset was selected or stepped to
        stateRestored = 0x8, ///< a host state was restored
        controlChanged = 0x10, ///< a value set from a control, or named values with undo
        presetReset = 0x20, ///< a preset's original values were restored
        abSelected = 0x40, ///< state A or B was selected
        namedValuesSet = 0x100, ///< named values set without undo
        undone = 0x200, ///< a step was undone
        redone = 0x400, ///< a step was redone
        startUp = 0x800, ///< nothing was dispatched yet
        valuesSet = 0x1000 ///< values set without undo (disc-side switch)
    };

    /** The number of records of the undo history (one fewer can be undone). */
    static constexpr int undoCapacity = 256;

    /** Takes over the manager and accesses the configuration file of that name in the maker's
        folder. [message thread] Allocates. */
    ParamController (std::unique_ptr<ParamManager> manager, const juce::String& configFileName);
    ~ParamController();

    /** The controller's recursive mutex, for callers that read or change the manager directly
        (the host state restore, the editor's frame callback). [any thread] */
    juce::CriticalSection& getLock() noexcept { return lock; }
    const juce::CriticalSection& getLock() const noexcept { return lock; }

    /** The parameter manager; changes only under getLock(). [any thread] */
    ParamManager& getManager() noexcept { return *manager; }
    const ParamManager& getManager() const noexcept { return *manager; }

    //==============================================================================
    /** A control gesture on a parameter starts: records its value as one undo step, and
        nothing more until the gesture ends. Indices outside the list are ignored.
        [message thread] Allocates. */
    void beginParameterChange (int index);

    /** Sets a parameter from a control (normalised 0..1) with all change bits, recording or
        merging an undo step when the value changes outside a gesture. Marks the state as
        differing from the other A/B state and from the preset. Indices outside the list are
        ignored. [message thread] May allocate. */
    void setParameterNormalised (int index, float normalisedValue);

    /** The gesture ends; one that ends where it started leaves no undo step. Indices outside
        the list are ignored. [message thread] */
    void endParameterChange (int index);

    /** Sets several parameters (index, normalised value): with `recordUndo` as a control does,
        pair by pair; without, only changed values, silently towards the processor's handler and
        the host (a stepped parameter that stays on its step tells nobody). Indices outside the
        list are ignored. [any thread, audio thread without undo] May allocate with undo. */
    void setParameterValues (const std::vector<std::pair<int, float>>& values, bool recordUndo);

    /** Sets a parameter to a value the host wrote (automation playback, a generic host
        control): without an undo record and without the host's change bit, so that the value
        is not told back to the host; the processor's handler and the editor see it like a
        control change. An unchanged value does nothing; indices outside the list are ignored.
        [any thread; the audio thread only after a successful try-lock of getLock()] Never
        allocates. */
    void setParameterFromHost (int index, float normalisedValue);

    /** Holds every live user preset of the preset store beside the factory presets
        (ParamManager::loadUserPresetsFromStore); the processor calls it once, at its creation.
        [message thread] Allocates, reads the file. */
    void loadUserPresets();

    /** Returns the preset bank to its state at creation for a restored host state: the slots
        become their factory copies, the user presets as the store holds them (the host's state
        carries none), slot 0 is current and no preset counts as chosen, every parameter takes
        value and default of slot 0 and its named values, the A and B states become slot 0 and
        are linked, and the change kinds get stateRestored. The preset store file is not
        touched. [host thread] Allocates. */
    void resetPresetsForRestoredState();

    /** Sets parameters to values of a restored host state: (index, value in the parameter's
        unit) pairs, each clamped to its parameter's range; indices outside the list and values
        that are not finite are skipped. No undo record. [host thread] */
    void applyRestoredValues (const std::vector<std::pair<int, double>>& values);

    /** setNamedValues with one pair. [any thread] Allocates. */
    void setNamedValue (const juce::String& key, const juce::String& value, bool recordUndo);

    /** Sets named text values. Nothing happens when every text is already set; otherwise every
        pair is written and, with `recordUndo`, the previous texts of the changed keys form (or
        merge into) an undo step. [any thread] Allocates. */
    void setNamedValues (const NamedValues& values, bool recordUndo);

    /** Writes the current values (value texts, no exact values) and named values into an
        element in the preset element form. [message thread] Allocates. */
    void writeStateXml (juce::XmlElement& element) const;

    /** Sets a parameter's detents from a step specification; with `useConfiguration` a value
        for the parameter's id in the configuration file's section "snap" replaces `spec`.
        Takes only the configuration mutexes. [message thread] Allocates, may read the file. */
    void setParameterStepSpec (int index, const juce::String& spec, bool useConfiguration);

    /** The slot's name, or "N/A" when it is empty or the slot lies outside 0..27.
        [any thread] Allocates. */
    juce::String getPresetName (int slot) const;

    /** True when some slot carries the name, ignoring case. [any thread] Allocates. */
    bool hasPresetNamed (const juce::String& name) const;

    /** The selected slot's index. [any thread] */
    int getSelectedSlot() const;
    /** The selected slot's name as it is stored (empty for an unnamed slot). [any thread]
        Allocates. */
    juce::String getSelectedPresetName() const;

    //==============================================================================
    /** Undoes the newest step, keeping its inverse for redo; false when nothing can be undone.
        [message thread] Allocates. */
    bool undo();
    /** Redoes the next step, keeping its inverse for undo; false when nothing can be redone.
        [message thread] Allocates. */
    bool redo();

    /** The tool-tip text of a record. [any thread] Allocates. */
    juce::String describeUndoStep (const UndoRecord& record) const;
    /** The text of the step that undo would undo; empty when none. [any thread] Allocates. */
    juce::String getUndoToolTip() const;
    /** The text of the step that redo would redo; empty when none. [any thread] Allocates. */
    juce::String getRedoToolTip() const;

    /** True while a step can be undone / redone. [any thread] Lock-free. */
    bool canUndo() const noexcept { return undoHistory.canUndo(); }
    bool canRedo() const noexcept { return undoHistory.canRedo(); }

    /** The history, for inspection; changes only through the controller. [under getLock()] */
    const UndoHistory& getUndoHistory() const noexcept { return undoHistory; }

    /** Replaces the millisecond clock that times the undo merge windows (tests); an empty
        function restores JUCE's counter. [message thread] */
    void setMillisecondClock (UndoHistory::Clock clock);

    //==============================================================================
    /** Selects a slot: stores the current state into the current slot and applies the new one
        (parameters kept on preset load and, for a partial preset, absent ones stay). A slot
        outside 0..27 records the step but selects nothing. [message thread] Allocates. */
    void selectPreset (int slot);
    /** Steps to the next / previous factory slot or user slot in use; false when there is none
        (the current slot stays). [message thread] Allocates. */
    bool selectNextPreset();
    bool selectPreviousPreset();

    /** Restores the current preset as created or, for a user slot or a stored default, as
        stored. [message thread] Allocates, reads the file. */
    void resetToOriginalState();
    /** Stores the current state into the current slot and writes it to the preset store;
        false when the store could not be written (the slot keeps the state in memory).
        [message thread] Allocates, writes the file. */
    bool saveCurrentPreset();
    /** Makes the current state a new user preset in `slot` with `name`, selects it and writes
        it to the store; the preset that was current returns to its stored version. A slot
        outside 0..27 is ignored (false). False also when the store could not be written.
        [message thread] Allocates, reads and writes the file. */
    bool addUserPreset (int slot, const juce::String& name);
    /** Makes the current state the stored "Default" and selects slot 0; false when the store
        could not be written. [message thread] Allocates, writes the file. */
    bool overwriteDefaultPreset();
    /** Returns slot 0 to its factory values and marks the stored default deleted; false when
        the store could not be written. [message thread] Allocates, writes the file. */
    bool revertDefaultPreset();
    /** Renames a slot (the current slot with an undo step); slot 0 keeps its name until a
        preset was chosen. A slot outside 0..27 is ignored. [message thread] Allocates. */
    void renamePreset (int slot, const juce::String& name);
    /** Deletes the current user preset: marks it deleted in the store, returns the slot to its
        factory copy, removes the history's steps on it and selects the slot selected before it.
        Does nothing on a factory slot. When the store cannot be written nothing changes and
        the result is false. [message thread] Allocates, writes the file. */
    bool deleteSelectedUserPreset();

    /** Makes A / B the active state (recording the step even when it is active already).
        [message thread] Allocates. */
    void selectStateA();
    void selectStateB();
    /** Copies A into B / B into A, which unlinks the two states. [message thread] Allocates. */
    void copyAToB();
    void copyBToA();

    //==============================================================================
    /** The configuration file's value of `key` (or `alternativeKey`) in `section`; false, with
        `out` untouched, when absent. [any thread] May read the file. */
    bool getConfigValue (const juce::String& section, const juce::String& key, const juce::String& alternativeKey,
                         juce::String& out);
    /** Writes a configuration value unless it is already set; false when it is not in the file
        afterwards (ConfigStore::setConfigValue). [any thread] May write the file. */
    bool setConfigValue (const juce::String& section, const juce::String& key, const juce::String& value);
    /** Reloads the configuration file when it changed since it was loaded. [any thread] */
    void reloadConfig();
    /** The configuration file's name. [any thread] */
    const juce::String& getConfigFileName() const noexcept { return configStore.getFileName(); }
    /** The configuration file's full path as last computed. [any thread] Allocates. */
    juce::String getConfigFilePath() const { return configStore.getFilePath(); }

    /** Fills the host order map from a list of parameter indices in host order.
        [message thread] Allocates. */
    void setHostOrder (const std::vector<int>& order);
    /** The host order map; set once at construction. [any thread] */
    const HostOrderMap& getHostOrder() const noexcept { return hostOrder; }

    //==============================================================================
    /** The change kinds since the last dispatch (ChangeKind bits). [any thread] Lock-free. */
    uint32_t getChangeKinds() const noexcept { return changeKinds.load(); }
    /** The processor's dispatch starts over. [any thread] Lock-free. */
    void clearChangeKinds() noexcept { changeKinds.store (0); }
    /** Adds change kinds (the host state restore). [any thread] Lock-free. */
    void addChangeKinds (uint32_t kinds) noexcept { changeKinds.fetch_or (kinds); }

    /** Cached: the current state equals the inactive A/B state. [any thread] Lock-free. */
    bool areABStatesEqual() const noexcept { return abStatesEqual.load(); }
    /** Cached: the current state differs from the selected preset as created.
        [any thread] Lock-free. */
    bool isPresetModified() const noexcept { return presetModified.load(); }
    /** True once after the history gained or lost a step or its newest step changed (the
        editor refreshes its tool tips). [any thread] Lock-free. */
    bool testAndClearUndoChanged() noexcept { return undoChanged.exchange (false); }

    /** The configuration generation the editor last acted on. [message thread] */
    int getConfigGenerationSeen() const noexcept { return configGenerationSeen; }
    void setConfigGenerationSeen (int generation) noexcept { configGenerationSeen = generation; }

    /** The sample rate of the last preparation in Hz; 0 before the first. [any thread] */
    double getSampleRate() const noexcept { return sampleRate.get(); }
    void setSampleRate (double rate) noexcept { sampleRate = rate; }

private:
    /** Undo (backwards) or redo: applies the record and stores its inverse in its place. */
    bool exchangeWithHistory (bool backwards);

    bool isParameterIndex (int index) const noexcept { return index >= 0 && index < manager->getCount(); }
    bool isSlot (int slot) const noexcept { return slot >= 0 && slot < ParamManager::slotCount; }

    void markChanged();
    void updateCachedFlags();
    void pushStateBefore (int kind);
    bool stepPreset (int direction);
    void selectState (uint8_t abIndex);
    void copyState (bool aToB);

    std::unique_ptr<ParamManager> manager;
    juce::CriticalSection lock;
    ConfigStore configStore;
    int configGenerationSeen = 0;
    std::atomic<bool> abStatesEqual { false }, presetModified { false };
    std::vector<bool> gestureActive;
    std::atomic<bool> undoChanged { false };
    RelaxedAtomic<double> sampleRate { 0.0 };
    UndoHistory undoHistory;
    std::atomic<uint32_t> changeKinds { startUp };
    HostOrderMap hostOrder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamController)
};
