/*
 * Keeps undo and redo steps in one ring, where a step in either direction swaps a record for its
 * inverse in place and moves `current` alone. New steps go through push, after the merging methods
 * have tried to fold the change into the newest undoable record by its kind and age. Deleting a
 * slot blanks the steps that belong to it and rebuilds the ring from position 0. Equal positions
 * mean that nothing can be undone or redone, which is why one place in the ring stays free.
 */
#include "framework/presets/UndoHistory.h"

namespace
{
// Compared with <= on whole milliseconds: a change 49 ms after the last one merges, one after 50
// ms does not.
constexpr uint32_t anyParameterWindowMs = 49; // changes of any parameters within 50 ms merge
constexpr uint32_t sameParameterWindowMs = 999; // changes of one parameter within 1000 ms merge

uint32_t juceMillisecondCounter() { return juce::Time::getMillisecondCounter(); }

bool holdsParameter (const UndoRecord& record, int index)
{
    if (record.kind == UndoRecord::parameterValue)
        return record.index == index;

    return record.parameterValues.count (index) != 0;
}
} // namespace

// Two records are the minimum because one place stays free: with a capacity of 1, `current` would
// always equal `oldest` and nothing could be undone.
UndoHistory::UndoHistory (int numRecords, int numParameters)
    : records ((size_t) juce::jmax (2, numRecords))
    , capacity (juce::jmax (2, numRecords))
    , parameterCount (juce::jmax (0, numParameters))
    , clock (juceMillisecondCounter)
{
}

void UndoHistory::setClock (Clock newClock)
{
    clock = newClock ? std::move (newClock) : Clock (juceMillisecondCounter);
}

uint32_t UndoHistory::now() const { return clock(); }

//==============================================================================
UndoRecord* UndoHistory::newestUndoableRecord()
{
    return canUndo() ? &records[(size_t) before (getCurrent())] : nullptr;
}

const UndoRecord* UndoHistory::newestUndoable() const
{
    return canUndo() ? &records[(size_t) before (getCurrent())] : nullptr;
}

const UndoRecord* UndoHistory::nextRedoable() const
{
    return canRedo() ? &records[(size_t) getCurrent()] : nullptr;
}

void UndoHistory::stepBack (UndoRecord inverse)
{
    if (! canUndo())
        return;

    const int position = before (getCurrent());
    // The inverse lands at the new `current`, exactly where nextRedoable looks for it.
    records[(size_t) position] = std::move (inverse);
    current = position;
}

void UndoHistory::stepForward (UndoRecord inverse)
{
    if (! canRedo())
        return;

    const int position = getCurrent();
    records[(size_t) position] = std::move (inverse);
    current = after (position);
}

//==============================================================================
void UndoHistory::push (const UndoRecord& record)
{
    const int position = getCurrent();
    records[(size_t) position] = record;

    const int newTop = after (position);
    top = newTop;
    current = newTop;

    // With capacity 3, `oldest` 0 and `current` 2, the record goes to position 2 and the new top
    // wraps to 0. `oldest` then moves to 1, which leaves 1 and 2 undoable; without this step the
    // full ring would look empty.
    if (newTop == getOldest())
        oldest = after (newTop);
}

void UndoHistory::discardNewest()
{
    // Removes the newest undoable record even when redoable records lie above it (an undo
    // during a control gesture), rather than turning those into undoable steps.
    if (! canUndo())
        return;

    const int position = before (getCurrent());
    records[(size_t) position] = UndoRecord();
    top = position;
    current = position;
}

void UndoHistory::recordParameterValue (int index, float normalisedValue)
{
    UndoRecord record;
    record.kind = UndoRecord::parameterValue;
    record.index = index;
    record.value = normalisedValue;
    record.time = now();
    push (record);
}

//==============================================================================
bool UndoHistory::recordValueChange (int index, float previous)
{
    const uint32_t time = now();
    auto* newest = newestUndoableRecord();

    if (newest != nullptr && (newest->kind == UndoRecord::parameterValue || newest->kind == UndoRecord::multipleValues))
    {
        // Unsigned subtraction survives the counter's wrap: a reading of 5 after 4294967290 gives
        // 11.
        const uint32_t elapsed = time - newest->time;

        if (elapsed <= anyParameterWindowMs)
        {
            bool changed = false;

            // Turns a single-value record into a merged one, moving its own entry into the map
            // first. Parameter 3 leaving 0.2, then parameter 5 leaving 0.7 within 30 ms, gives {3:
            // 0.2, 5: 0.7}. For the same parameter nothing is converted and the earlier value
            // stands.
            if (newest->kind == UndoRecord::parameterValue && newest->index != index)
            {
                newest->kind = UndoRecord::multipleValues;
                newest->parameterValues[newest->index] = newest->value;
                newest->index = 0;
                newest->value = 0.0f;
                changed = true;
            }

            // A parameter merged earlier keeps the value it had before its first change.
            if (newest->kind == UndoRecord::multipleValues)
                changed = newest->parameterValues.emplace (index, previous).second || changed;

            // Restarting the window here lets a long burst stay one step: changes 40 ms apart keep
            // merging however long they go on.
            newest->time = time;
            return changed;
        }

        if (elapsed <= sameParameterWindowMs && holdsParameter (*newest, index))
        {
            // The record already holds the value from before the first change, so `previous` is
            // dropped and only the time moves on.
            newest->time = time;
            return false;
        }
    }

    recordParameterValue (index, previous);
    return true;
}

bool UndoHistory::recordNamedValueChange (const NamedValues& previous)
{
    const uint32_t time = now();
    auto* newest = newestUndoableRecord();

    if (newest != nullptr && newest->kind == UndoRecord::namedValueChange && time - newest->time <= anyParameterWindowMs)
    {
        bool changed = false;

        // The step restores the texts from before the burst: a key changed again keeps its
        // first previous text.
        for (const auto& [key, text] : previous)
            changed = newest->namedValues.emplace (key, text).second || changed;

        newest->time = time;
        return changed;
    }

    UndoRecord record;
    record.kind = UndoRecord::namedValueChange;
    record.namedValues = previous;
    record.time = time;
    push (record);
    return true;
}

//==============================================================================
int UndoHistory::removeStepsOfSlot (int deleted)
{
    top = getCurrent();

    std::vector<int> newestFirst;

    // Collects the undoable positions, `oldest` included, before anything is cleared; both passes
    // below and the packing rely on this order.
    for (int position = getCurrent(); position != getOldest();)
    {
        position = before (position);
        newestFirst.push_back (position);
    }

    // Walking back in time, `selected` is the slot that was current when a record was made: a
    // selection record holds the slot selected before it.
    int selected = deleted;
    int reselect = -1;

    // Example with slot 5 deleted: slot 2 was current, 5 was selected (record holds 2), then a
    // value changed. The value step is met while `selected` is 5 and is cleared; the selection
    // step then sets `selected` and `reselect` to 2. Kinds that fall to the default, such as A/B
    // steps, belong to no slot and stay.
    for (const int position : newestFirst)
    {
        auto& record = records[(size_t) position];

        switch (record.kind)
        {
            case UndoRecord::parameterValue:
            case UndoRecord::presetValues:
            case UndoRecord::presetRename:
            case UndoRecord::multipleValues:
                if (selected == deleted)
                    record = UndoRecord();
                break;

            case UndoRecord::presetSelection:
                selected = record.slot;

                if (reselect == -1 && record.slot != deleted)
                    reselect = record.slot;

                // Cleared last, because an empty record has slot 0 and `selected` must first take
                // the old number to recognise older steps made in the deleted slot.
                if (record.slot == deleted)
                    record = UndoRecord();
                break;

            default:
                break;
        }
    }

    // A selection of the slot that is already selected at that point would undo to nothing.
    selected = deleted;

    for (const int position : newestFirst)
    {
        auto& record = records[(size_t) position];

        if (record.kind != UndoRecord::presetSelection)
            continue;

        // Clearing steps can leave two equal selections in a row. With slot 5 deleted and records
        // holding 2, 5, 2, the middle one is gone by now, so the older 2 is removed here as a
        // repeat.
        if (record.slot == selected)
            record = UndoRecord();
        else
            selected = record.slot;
    }

    std::vector<UndoRecord> packed ((size_t) capacity);
    int kept = 0;

    for (auto it = newestFirst.rbegin(); it != newestFirst.rend(); ++it)
    {
        auto& record = records[(size_t) *it];

        if (record.kind != UndoRecord::none)
            packed[(size_t) kept++] = std::move (record);
    }

    // The newest remaining step selecting the slot that becomes current now would do nothing.
    if (kept > 0 && packed[(size_t) kept - 1].kind == UndoRecord::presetSelection && packed[(size_t) kept - 1].slot == reselect)
        packed[(size_t) --kept] = UndoRecord();

    // At most capacity - 1 records were collected, so `kept` is a valid ring position for `top`
    // and `current`.
    records = std::move (packed);
    oldest = 0;
    top = kept;
    current = kept;
    return reselect;
}
