#pragma once

#include "framework/presets/UndoRecord.h"

#include <atomic>
#include <functional>

/** The undo history: a ring of records with three positions.

    The records from `oldest` up to the one before `current` can be undone, the newest first;
    the records from `current` up to the one before `top` can be redone. The ring holds one
    record fewer than its capacity: when a new record reaches `oldest`, the oldest is lost.
    Adding a record drops every redoable one.

    Rapid value changes merge into the newest record: any parameter within 50 ms, the same
    parameter within 1000 ms; named-value changes within 50 ms. The windows are measured with
    an injectable millisecond clock (unsigned 32-bit differences, so the counter may wrap).

    Threads: every operation runs under the parameter controller's mutex. The positions alone
    may be read without it (the editor enables its buttons from them).
*/
class UndoHistory
{
public:
    /** A millisecond counter. */
    using Clock = std::function<uint32_t()>;

    /** `capacity` empty records for states of `parameterCount` parameters, all positions 0,
        timed by JUCE's millisecond counter. [message thread] Allocates. */
    UndoHistory (int capacity, int parameterCount);

    /** Replaces the millisecond clock (tests make the merge windows exact); an empty function
        restores JUCE's counter. [message thread] */
    void setClock (Clock newClock);
    /** The clock's present reading in milliseconds. [any thread] */
    uint32_t now() const;

    /** The number of records in the ring. [any thread] */
    int getCapacity() const noexcept { return capacity; }
    /** The number of values a preset-values record holds. [any thread] */
    int getParameterCount() const noexcept { return parameterCount; }

    /** Ring positions. [any thread] Lock-free. */
    int getTop() const noexcept { return top.load (std::memory_order_relaxed); }
    int getCurrent() const noexcept { return current.load (std::memory_order_relaxed); }
    int getOldest() const noexcept { return oldest.load (std::memory_order_relaxed); }

    /** True while a record can be undone / redone. [any thread] Lock-free. */
    bool canUndo() const noexcept { return getCurrent() != getOldest(); }
    bool canRedo() const noexcept { return getCurrent() != getTop(); }

    /** The record that undo would apply, or null. [under the controller's mutex] */
    const UndoRecord* newestUndoable() const;
    /** The record that redo would apply, or null. [under the controller's mutex] */
    const UndoRecord* nextRedoable() const;

    /** Moves `current` back over the newest undoable record and puts `inverse` in its place.
        Does nothing when nothing can be undone. [under the controller's mutex] Allocates. */
    void stepBack (UndoRecord inverse);
    /** Puts `inverse` in place of the next redoable record and moves `current` past it.
        Does nothing when nothing can be redone. [under the controller's mutex] Allocates. */
    void stepForward (UndoRecord inverse);

    //==============================================================================
    /** Adds a record after the newest undoable one, dropping the redoable records (and the
        oldest record when the ring is full). [under the controller's mutex] Allocates. */
    void push (const UndoRecord& record);

    /** Removes the newest undoable record, used right after a push that turned out to change
        nothing. Redoable records are dropped. [under the controller's mutex] */
    void discardNewest();

    /** Pushes a record of one parameter's normalised value, timed now.
        [under the controller's mutex] Allocates. */
    void recordParameterValue (int index, float normalisedValue);

    /** Records that parameter `index` is about to leave the normalised value `previous`:
        merges into the newest record within the time windows, else pushes a value record.
        True when the record that undo would describe changed (the editor's tool tip is stale).
        [under the controller's mutex] Allocates. */
    bool recordValueChange (int index, float previous);

    /** Records the previous texts of changed named values: merged into a newest named-value
        record made within 50 ms (a key keeps the text from before the first change), else
        pushed. True when the record that undo would describe changed.
        [under the controller's mutex] Allocates. */
    bool recordNamedValueChange (const NamedValues& previous);

    /** Removes the steps that concern a deleted preset slot and the redoable records, and
        packs the rest at the start of the ring (oldest first, `oldest` 0). Returns the slot to
        select now (the one selected before the deleted slot according to the history), or -1
        when the history names none. [under the controller's mutex] Allocates. */
    int removeStepsOfSlot (int slot);

private:
    int before (int position) const noexcept { return position == 0 ? capacity - 1 : position - 1; }
    int after (int position) const noexcept { return position + 1 == capacity ? 0 : position + 1; }
    UndoRecord* newestUndoableRecord();

    std::vector<UndoRecord> records;
    const int capacity;
    const int parameterCount;
    std::atomic<int> top { 0 }, current { 0 }, oldest { 0 };
    Clock clock;

    JUCE_DECLARE_NON_COPYABLE (UndoHistory)
};
