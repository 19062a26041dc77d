#pragma once

#include "framework/presets/ParamList.h"
#include "framework/presets/StateRecord.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <set>
#include <vector>

/** The parameter list with everything else that makes up a plug-in state: named text values,
    28 preset slots (8 factory, 20 user) with a factory copy of them, and the A and B states.

    The manager is passive: it takes no lock, writes no file and never talks to the host. Its
    owner, the parameter controller, calls every operation and touches every field under the
    controller's mutex; the audio thread does not call these operations.
*/
class ParamManager : public ParamList
{
public:
    static constexpr int factorySlotCount = 8;
    static constexpr int userSlotCount = 20;
    static constexpr int slotCount = factorySlotCount + userSlotCount;

    /** A manager for `count` parameters (84 for the product): empty slots, both slot tables and
        the A and B states sized to it, slot 0 current, A and B linked. [message thread] */
    explicit ParamManager (int count);
    ~ParamManager() override;

    /** The current named value of a key, or one shared empty text when the key is absent.
        [message thread] Never allocates. */
    const juce::String& getProperty (const juce::String& key) const;

    /** `slotCount` records sized to the parameter count. [message thread] Allocates. */
    std::vector<StateRecord> makeSlotTable() const;

    /** Stores every parameter's value (a NaN in a record is always rewritten) and the named
        values into the current slot and into the active A/B state (both while linked).
        [message thread] Allocates. */
    void storeCurrentToSlot();

    /** Stores every parameter's value and the named values into a record, marking it modified
        when a value changed. [message thread] Allocates. */
    void storeCurrentInto (StateRecord& record) const;

    /** Sets the parameters and named values from a record, leaving KeepOnPresetLoad
        parameters alone. A partial record sets only its present parameters and adds its named
        values to the current ones; a full record replaces all named values.
        [message thread] Allocates. */
    void applySlot (const StateRecord& record);

    /** Sets every parameter's value (forced) and default from a record, whatever its flags and
        present bits, and replaces the named values. [message thread] Allocates. */
    void applyRecordToAll (const StateRecord& record);

    /** Makes a slot current: stores the current state into the current slot (and the active
        A/B state), applies the slot's record (with applySlot, or to every parameter when
        `applyFully`) and marks a preset as chosen. [message thread] Allocates. */
    void switchToSlot (int slot, bool applyFully);

    /** Makes A (0) or B (1) the active state: stores the current state, then sets every value
        (unforced) and default and the named values from that state. [message thread] Allocates. */
    void selectABState (uint8_t index);

    /** Restores the current slot from its factory copy and applies it to every parameter; slot
        0 and user slots end neither modified nor in use. [message thread] Allocates. */
    void revertCurrentSlot();

    /** True when every value and the named values equal the inactive A/B state (a NaN never
        equals). [message thread] */
    bool equalsOtherABState() const;

    /** True when the current slot's name, a value or the named values differ from the factory
        copy of the current slot. [message thread] */
    bool isModified() const;

    //==============================================================================
    /** Writes a record into a preset element: per parameter without NotInPresets an attribute
        named by its id holding the value text, then one attribute per named value; with
        `withLogical` also the exact values in the element's child "logical" (created when
        missing). Existing attributes are replaced in place, others are kept. Names that are not
        valid XML names are skipped, so that the file stays readable.
        [message thread] Allocates. */
    void writeRecordXml (const StateRecord& record, juce::XmlElement& element, bool withLogical) const;

    /** Fills a record from a preset element, the factory preset text or a pasted state. Per
        parameter: a value text the parameter reads, else the exact value in "logical", else the
        same two under the alternative id; a parameter with none keeps its value (and is marked
        absent in a partial record). Texts that read as infinity or NaN count as unreadable.
        Named values start empty for a partial record and from the created ones for a full
        record; only the known keys are taken. Marks the record in use.
        [message thread] Allocates. */
    void readRecordXml (StateRecord& record, const juce::XmlElement& element) const;

    //==============================================================================
    // The preset store: the element "presets" of the product configuration file in the maker's
    // folder. Each operation takes the process-wide store mutex (after the controller's mutex),
    // and each that writes also the file's inter-process update lock (FileUpdateLock), so that
    // instances in this and other processes never interleave their read-modify-write of the file.

    /** Stores the current state into the current slot, marks it in use and writes its element
        (with its number, name, value texts and exact values) into the store, reviving a
        deleted element of the same number rather than adding one. A missing, unreadable or
        foreign file is replaced by a new one (an unreadable one kept beside it by
        ConfigXml::keepUnreadableCopy; when that copy fails, the file is left alone). Returns false when the preset is not in
        the file afterwards: no current slot, no maker's folder, the lock not taken, the copy
        or the write failed. [message thread] Allocates, may wait for the lock, writes the file. */
    bool savePresetToStore (const juce::String& fileName);

    /** Holds every live user preset of the store (name, values, in use) in its user slot, as
        at creation: reads the file once. Factory slots, the "Default" slot included, stay as
        created; a stored version of one is read only by loadPresetStore. A missing, unreadable
        or foreign file holds none. [message thread] Allocates, reads the file. */
    void loadUserPresetsFromStore (const juce::String& fileName);

    /** Restores the current slot from its factory copy, then from the store's first live
        element of its number when there is one, and applies it to every parameter.
        [message thread] Allocates, reads the file. */
    void loadPresetStore (const juce::String& fileName);

    /** Marks the first element of the slot's number deleted and rewrites the file; a missing,
        unreadable or foreign file, or one without a store, is left alone. Returns false when
        the lock could not be taken or the write failed. [message thread] Allocates, may wait
        for the lock, writes the file. */
    bool deletePresetFromStore (const juce::String& fileName, int slot);

    /** The first user slot without a live element in the store; the first user slot when the
        store cannot be read, -1 when every user slot is taken. [message thread] Allocates,
        reads the file. */
    int findFreeUserSlot (const juce::String& fileName) const;

    /** True for an index of the user slots. [any thread] */
    static bool isUserSlot (int slot) noexcept { return slot >= factorySlotCount && slot < slotCount; }

    /** True for a slot that can be selected: a factory slot, or a user slot in use. [under the
        controller's mutex] */
    bool isSelectable (int slot) const noexcept
    {
        return slot >= 0 && slot < (int) slots.size() && (slot < factorySlotCount || slots[(size_t) slot].inUse);
    }

    //==============================================================================
    std::set<juce::String> namedValueKeys; ///< the keys a preset may carry as named values
    NamedValues namedValues; ///< the current named values
    NamedValues defaultNamedValues; ///< the named values as created
    std::vector<StateRecord> slots; ///< the preset slots as held now
    std::vector<StateRecord> factorySlots; ///< the slots as created, never changed afterwards
    /** The slots as the store holds them to this instance's knowledge: the factory copy, with
        each user preset read from the store at creation or since saved, deleted or reloaded
        here. What a restored host state returns the slots to; empty until the store was read
        (the factory copy then stands for it). */
    std::vector<StateRecord> storedSlots;
    // The three below are written under the controller's mutex and read by the editor's frames
    // without it.
    RelaxedAtomic<int> currentSlot { 0 }; ///< the selected slot, 0..slotCount-1
    bool presetChosen = false; ///< a preset was selected, stored, reverted or deleted
    StateRecord stateA, stateB; ///< the A and B states
    uint8_t abIndex = 0; ///< 0 while A is active, 1 while B is
    bool abLinked = true; ///< A and B are one state: storing writes both
    RelaxedAtomic<bool> slotListChanged { false }; ///< a slot's name or occupancy changed (editor clears it)
    RelaxedAtomic<bool> currentSlotChanged { true }; ///< currentSlot changed (editor clears it)

    /** The slots a restored host state starts from: storedSlots, or the factory copy before
        the store was read. [message thread] */
    const std::vector<StateRecord>& slotsAsStored() const noexcept { return storedSlots.empty() ? factorySlots : storedSlots; }

private:
    /** Records what the store now holds for a user slot: the stored record, or (null) none, which
        leaves the factory copy. Factory slots are not followed. */
    void noteStoredUserSlot (int slot, const StateRecord* stored);

    bool hasCurrentSlot() const noexcept { return currentSlot >= 0 && currentSlot < (int) slots.size(); }
    bool valuesEqual (const StateRecord& record) const;
    void applyValueAndDefault (int index, const StateRecord& record);
};
