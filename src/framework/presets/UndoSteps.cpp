/*
 * Gives undo records their meaning: what applying one does to the manager, which record would
 * reverse that, and the tool-tip text for it. The three functions switch over the same record
 * kinds, so a new kind needs a case in each. inverseOf reads the manager's present state and apply
 * overwrites it, so the inverse has to be taken before the record is applied. Because an inverse
 * is an ordinary record of the same kind, undo and redo share this code.
 */
#include "framework/presets/UndoSteps.h"
#include "framework/presets/ParamManager.h"

namespace
{
constexpr int listedParameters = 6; // a multi-parameter tool tip names this many, then " <...>"
constexpr int listedNamedValues = 7; // a named-value tool tip names this many, then " <...>"
constexpr int namedTextLimit = 31; // longer old texts are cut to namedTextLimit + 1 characters
const juce::String more (" <...>");

bool isParameterIndex (const ParamManager& manager, int index) { return index >= 0 && index < manager.getCount(); }
bool isSlot (const ParamManager& manager, int slot) { return slot >= 0 && slot < (int) manager.slots.size(); }

juce::String quoted (const juce::String& text) { return "\"" + text + "\""; }

/** The value text of a normalised value with " unit" when the parameter has a unit. */
juce::String valueWithUnit (const Parameter& parameter, float normalised)
{
    const auto unit = parameter.getUnit();
    return parameter.normalisedToText (normalised) + (unit.isEmpty() ? juce::String() : " " + unit);
}

/** Renaming only takes effect once a preset was chosen while slot 0 is current. */
bool mayRename (const ParamManager& manager) { return manager.currentSlot != 0 || manager.presetChosen; }

void restoreSlotName (ParamManager& manager, const juce::String& name)
{
    // Refuses the rename quietly, so a record applied while slot 0 is current and no preset was
    // chosen leaves the name alone.
    if (! isSlot (manager, manager.currentSlot) || ! mayRename (manager))
        return;

    auto& slot = manager.slots[(size_t) manager.currentSlot];

    // An equal name must not mark the slot as modified or the slot list as changed.
    if (slot.name != name)
    {
        slot.name = name;
        slot.modified = true;
        manager.slotListChanged = true;
    }
}

// Writes the given keys and leaves others untouched, so a key added after the record was made
// survives. An empty text is stored as such; the key is not erased.
void mergeNamedValues (ParamManager& manager, const NamedValues& values)
{
    for (const auto& [key, text] : values)
        manager.namedValues[key] = text;
}

// Uses setValue because these values are in the parameters' own units, unlike the normalised ones
// of single and merged value steps. A parameter beyond the end of the record is set to 0.
void setEveryValue (ParamManager& manager, const UndoRecord& record)
{
    for (int i = 0; i < manager.getCount(); ++i)
        manager.getParameter (i).setValue (record.valueAt (i), true);
}

// Returns exactly `count` entries whatever the state's size: a state of 3 with a count of 5 yields
// two trailing zeros.
std::vector<double> valuesOf (const StateRecord& state, int count)
{
    std::vector<double> values ((size_t) juce::jmax (0, count));

    for (int i = 0; i < (int) values.size(); ++i)
        values[(size_t) i] = state.valueAt (i);

    return values;
}

/** Undoes a copy into `target` while `targetIsActive` tells whether the target state is the
    one applied to the parameters. */
void restoreCopyTarget (const UndoRecord& record, ParamManager& manager, StateRecord& target, bool targetIsActive)
{
    manager.abLinked = record.linked;

    // A linked record carries the flag and no values; going on would overwrite the target with
    // zeros.
    if (record.linked)
        return;

    // The active state lives in the parameters, so the old values have to be set there rather than
    // in the stored record.
    if (targetIsActive)
    {
        setEveryValue (manager, record);
        mergeNamedValues (manager, record.namedValues);
        return;
    }

    for (int i = 0; i < target.count; ++i)
        target.storeValue (i, record.valueAt (i));

    // Replaces the whole map, so keys that the copy brought in disappear; the active branch above
    // merges instead.
    target.namedValues = record.namedValues;
}

juce::String describeParameters (const UndoRecord& record, const ParamManager& manager)
{
    juce::String text;
    int listed = 0;

    // The map runs in index order, not in the order of the changes, giving for example: Change "A"
    // to 1 dB and "B" to 2.
    for (const auto& [index, normalised] : record.parameterValues)
    {
        const auto& parameter = manager.getParameter (index);
        text << (listed == 0 ? "Change " : " and ") << quoted (parameter.getName()) << " to " << valueWithUnit (parameter, normalised);

        if (++listed == listedParameters)
            return text + more;
    }

    return text;
}

juce::String describeNamedValues (const UndoRecord& record)
{
    juce::String text;
    int listed = 0;

    for (const auto& [key, old] : record.namedValues)
    {
        const bool first = listed == 0;

        // An empty old text means that the key had no value, so undoing the change reads as a
        // removal.
        if (old.isEmpty())
        {
            text << (first ? "Remove \"" : " and remove \"") << key << "\" parameter value";
        }
        else
        {
            // An old text of 40 characters shows its first 32 and "..."; one of 31 is shown whole.
            const auto shown = old.length() > namedTextLimit ? old.substring (0, namedTextLimit + 1) + "..." : old;
            text << (first ? "Set \"" : " and set \"") << key << "\" parameter value back to " << quoted (shown);
        }

        if (++listed == listedNamedValues)
            return text + more;
    }

    return text;
}
} // namespace

//==============================================================================
UndoRecord UndoSteps::inverseOf (const UndoRecord& record, const ParamManager& manager, uint32_t time)
{
    UndoRecord inverse;
    inverse.kind = record.kind;
    inverse.time = time;

    // Falls back to an empty name when the current slot lies outside the table, which keeps the
    // lookup in range.
    const auto currentName = isSlot (manager, manager.currentSlot) ? manager.slots[(size_t) manager.currentSlot].name : juce::String();

    switch (record.kind)
    {
        case UndoRecord::parameterValue:
            inverse.index = record.index;
            inverse.value = manager.getParameter (record.index).getNormalisedValue();
            break;

        case UndoRecord::presetSelection:
            inverse.slot = manager.currentSlot;
            break;

        case UndoRecord::presetValues:
            inverse.values.resize ((size_t) manager.getCount());

            // Read with getValue, in own units, to match the setValue that applies this kind.
            for (int i = 0; i < manager.getCount(); ++i)
                inverse.values[(size_t) i] = manager.getParameter (i).getValue();

            inverse.text = currentName;
            inverse.namedValues = manager.namedValues;
            break;

        case UndoRecord::abSelection:
            inverse.abIndex = manager.abIndex;
            break;

        case UndoRecord::copyAToB:
        case UndoRecord::copyBToA:
        {
            const auto& target = record.kind == UndoRecord::copyAToB ? manager.stateB : manager.stateA;
            inverse.linked = manager.abLinked;

            // The manager's present link flag decides here, not the record's: while linked,
            // restoring the flag is all that the inverse has to do.
            if (! inverse.linked)
            {
                inverse.values = valuesOf (target, manager.getCount());
                inverse.namedValues = target.namedValues;
            }
            break;
        }

        case UndoRecord::presetRename:
            inverse.text = currentName;
            break;

        case UndoRecord::multipleValues:
            // Takes the keys from the record and the values from the live parameters: {3: 0.2, 5:
            // 0.7} with live values 0.9 and 0.4 gives {3: 0.9, 5: 0.4}.
            for (const auto& entry : record.parameterValues)
                inverse.parameterValues[entry.first] = manager.getParameter (entry.first).getNormalisedValue();
            break;

        case UndoRecord::namedValueChange:
            // Saves the present text of just the keys that applying the record will overwrite.
            for (const auto& entry : record.namedValues)
                inverse.namedValues[entry.first] = manager.getProperty (entry.first);
            break;

        default:
            // An unknown kind becomes an empty record, so applying the inverse does nothing
            // either.
            inverse.kind = UndoRecord::none;
            break;
    }

    return inverse;
}

void UndoSteps::apply (const UndoRecord& record, ParamManager& manager)
{
    switch (record.kind)
    {
        case UndoRecord::parameterValue:
            if (isParameterIndex (manager, record.index))
                manager.getParameter (record.index).setNormalisedValue (record.value, true, Parameter::valueChange);
            break;

        case UndoRecord::presetSelection:
            manager.switchToSlot (record.slot, false); // a slot outside the table selects nothing
            break;

        case UndoRecord::presetValues:
            setEveryValue (manager, record);
            restoreSlotName (manager, record.text);
            mergeNamedValues (manager, record.namedValues);
            break;

        case UndoRecord::abSelection:
            manager.selectABState (record.abIndex);
            break;

        case UndoRecord::copyAToB:
            // A copy A>B overwrote state B, so B is what gets restored. With `abIndex` 1 that goes
            // to the live parameters; with 0 the stored B changes and the parameters keep their
            // values.
            restoreCopyTarget (record, manager, manager.stateB, manager.abIndex == 1);
            break;

        case UndoRecord::copyBToA:
            restoreCopyTarget (record, manager, manager.stateA, manager.abIndex == 0);
            break;

        case UndoRecord::presetRename:
            restoreSlotName (manager, record.text);
            break;

        case UndoRecord::multipleValues:
            // Each index is checked separately, so one outside the table is skipped while the
            // others are still restored.
            for (const auto& [index, normalised] : record.parameterValues)
                if (isParameterIndex (manager, index))
                    manager.getParameter (index).setNormalisedValue (normalised, true, Parameter::valueChange);
            break;

        case UndoRecord::namedValueChange:
            mergeNamedValues (manager, record.namedValues);
            break;

        default:
            break;
    }
}

// Words each text as what applying the record would bring back, so values and names come from the
// record, not from the present state. An empty or unknown record gives an empty text.
juce::String UndoSteps::describe (const UndoRecord& record, const ParamManager& manager)
{
    switch (record.kind)
    {
        case UndoRecord::parameterValue:
        {
            const auto& parameter = manager.getParameter (record.index);
            return "Change " + quoted (parameter.getName()) + " parameter value back to " + valueWithUnit (parameter, record.value);
        }

        case UndoRecord::presetSelection:
            // A slot outside the table is shown as a pair of empty quotes.
            return "Change the current preset back to " + quoted (isSlot (manager, record.slot) ? manager.slots[(size_t) record.slot].name : juce::String());

        case UndoRecord::presetValues:
            return "Restore " + quoted (record.text) + " preset values";

        case UndoRecord::abSelection:
            return juce::String ("Restore A/B back to ") + (record.abIndex == 0 ? "A" : "B");

        case UndoRecord::copyAToB:
            return record.linked ? "Revert A>B to initial state" : "Restore overwritten values by copy A>B operation";

        case UndoRecord::copyBToA:
            return record.linked ? "Revert B>A to initial state" : "Restore overwritten values by copy B>A operation";

        case UndoRecord::presetRename:
            return "Restore the preset name back to " + quoted (record.text);

        case UndoRecord::multipleValues:
            return describeParameters (record, manager);

        case UndoRecord::namedValueChange:
            return describeNamedValues (record);

        default:
            return {};
    }
}
