/*
 * Carries out the changes that the user interface and the host make to parameters, presets, the
 * A/B states and named values. The state itself lives in the manager; the methods here change it
 * under one lock, record undo steps around the change, and then refresh two cached flags and add
 * bits to changeKinds to tell what happened. Undo steps that capture a state must be pushed before
 * the change is made. Methods that also touch the preset store take the store's mutex second, and
 * that order has to stay the same everywhere to avoid a deadlock.
 */
#include "framework/presets/ParamController.h"

#include "framework/parameters/ParameterText.h"
#include "framework/presets/UndoSteps.h"

#include <cmath>

namespace
{
/** The text a preset slot shows when it has no name or does not exist. */
const char* const noName = "N/A";

bool isNoUndo (const Parameter& parameter) { return (parameter.getFlags() & Parameter::NoUndo) != 0; }
} // namespace

// The sizes are read from manager because parameterManager is empty after the move. This needs
// manager to be declared before the members that use it.
ParamController::ParamController (std::unique_ptr<ParamManager> parameterManager, const juce::String& configFileName)
    : manager (std::move (parameterManager))
    , configStore (configFileName)
    , gestureActive ((size_t) manager->getCount(), false)
    , undoHistory (undoCapacity, manager->getCount())
{
}

ParamController::~ParamController() = default;

//==============================================================================
void ParamController::markChanged()
{
    // Assumes a difference without comparing anything, which keeps single value changes cheap.
    // updateCachedFlags makes the real comparison where a change may also have restored equality.
    abStatesEqual = false;
    presetModified = true;
}

void ParamController::updateCachedFlags()
{
    abStatesEqual = manager->equalsOtherABState();
    presetModified = manager->isModified();
}

void ParamController::pushStateBefore (int kind)
{
    // A record holds the state before its change, which is what undoing a change of that
    // kind would have to restore: the inverse of an empty record of the kind.
    UndoRecord change;
    // The inverse is read from the manager's present state, so this must run under the lock and
    // before the change. stepPreset and renamePreset take the record back when nothing changes
    // after all.
    change.kind = kind;
    undoHistory.push (UndoSteps::inverseOf (change, *manager, undoHistory.now()));
    undoChanged = true;
}

//==============================================================================
void ParamController::beginParameterChange (int index)
{
    const juce::ScopedLock sl (lock);

    if (! isParameterIndex (index))
        return;

    const auto& parameter = manager->getParameter (index);

    if (! isNoUndo (parameter))
    {
        // One record with the value before the gesture covers the whole drag, however many values
        // follow.
        undoHistory.recordParameterValue (index, parameter.getNormalisedValue());
        undoChanged = true;
    }

    // While this is set, setParameterNormalised adds no undo records for the parameter.
    gestureActive[(size_t) index] = true;
}

void ParamController::setParameterNormalised (int index, float normalisedValue)
{
    const juce::ScopedLock sl (lock);

    if (! isParameterIndex (index))
        return;

    auto& parameter = manager->getParameter (index);
    const float previous = parameter.getNormalisedValue();

    // Outside a gesture nobody has recorded the old value yet, so it is done here, with the value
    // read before the set.
    if (! gestureActive[(size_t) index] && ! isNoUndo (parameter) && ! (previous == normalisedValue))
        if (undoHistory.recordValueChange (index, previous))
            undoChanged = true;

    parameter.setNormalisedValue (normalisedValue, true, Parameter::valueChange);
    markChanged();
    // Bits are added, never replaced, so kinds reported earlier stay set.
    changeKinds |= controlChanged;
}

void ParamController::endParameterChange (int index)
{
    const juce::ScopedLock sl (lock);

    if (! isParameterIndex (index))
        return;

    const auto& parameter = manager->getParameter (index);
    const auto* newest = undoHistory.newestUndoable();

    // Looks for a gesture that ended where it began, such as 0.4 to 0.7 and back to 0.4. Kind and
    // index are checked too, because another step may have been pushed during the gesture, and
    // that one must stay.
    if (newest != nullptr && newest->kind == UndoRecord::parameterValue && newest->index == index
        && newest->value == parameter.getNormalisedValue() && ! isNoUndo (parameter))
    {
        undoHistory.discardNewest();
        // The moves in between cleared this flag, although the states may be equal again now.
        abStatesEqual = manager->equalsOtherABState();
        undoChanged = true;
    }

    // Cleared whether or not the record was dropped, so that the next single change records itself
    // again.
    gestureActive[(size_t) index] = false;
}

void ParamController::setParameterValues (const std::vector<std::pair<int, float>>& values, bool recordUndo)
{
    const juce::ScopedLock sl (lock);

    for (const auto& [index, normalised] : values)
    {
        if (recordUndo)
        {
            // This takes the lock a second time, which juce::CriticalSection allows on the same
            // thread.
            setParameterNormalised (index, normalised);
            continue;
        }

        if (! isParameterIndex (index))
            continue;

        auto& parameter = manager->getParameter (index);

        // Equal values are skipped so that they neither mark the preset as changed nor report
        // anything.
        if (! (parameter.getNormalisedValue() == normalised))
        {
            // Without bit 0x1 the change bypasses the handler dispatch and the host; without
            // force a stepped parameter that stays on its step wakes nobody at all.
            parameter.setNormalisedValue (normalised, false, Parameter::valueChange & ~(uint32_t) Parameter::processorChange);
            markChanged();
            changeKinds |= valuesSet;
        }
    }
}

void ParamController::setParameterFromHost (int index, float normalisedValue)
{
    const juce::ScopedLock sl (lock);

    if (! isParameterIndex (index))
        return;

    auto& parameter = manager->getParameter (index);

    // The host knows the value it wrote: telling it back would only echo its own automation, and
    // news of an earlier value still waiting for the host is overtaken by the host's own.
    constexpr auto everyoneButTheHost = Parameter::valueChange & ~(uint32_t) Parameter::hostChange;
    parameter.testAndClearChangeBits (Parameter::hostChange);

    // Comes after the bit is cleared, so even an unchanged value drops the pending news for the
    // host.
    if (parameter.getNormalisedValue() == normalisedValue)
        return;

    // Changes from the host leave no undo record.
    parameter.setNormalisedValue (normalisedValue, false, everyoneButTheHost);

    // A step's position maps back to its whole value only within the float's precision: a
    // parameter with steps holds the whole value itself, as the engine and the state read it.
    // The position stays the host's, so the host has nothing to hear of it either.
    if (parameter.getNumSteps() != 0)
    {
        const double whole = ParameterText::roundHalfUp (parameter.getValue());
        // A value of 2.9999998 becomes 3 if 3 maps to exactly the position the host wrote. A
        // position between two steps, say at 2.4, fails the second test and keeps its value.
        if (parameter.getValue() != whole && parameter.valueToNormalised (whole) == normalisedValue)
            parameter.setValue (whole, false, everyoneButTheHost);
    }

    markChanged();
    changeKinds |= controlChanged;
}

void ParamController::loadUserPresets()
{
    const juce::ScopedLock sl (lock);
    // The controller's lock comes first and the store's second, as in the other methods that hold
    // both.
    const juce::ScopedLock storeLock (ConfigStore::getStoreMutex());
    manager->loadUserPresetsFromStore (getConfigFileName());
}

void ParamController::resetPresetsForRestoredState()
{
    const juce::ScopedLock sl (lock);

    // The user's presets stay: the host's state holds none, and they are still in the store.
    manager->slots = manager->slotsAsStored();
    manager->currentSlot = 0;
    manager->currentSlotChanged = true;
    manager->slotListChanged = true;
    // Until a preset is chosen again, renamePreset leaves the name of slot 0 alone.
    manager->presetChosen = false;

    // The parameters and both A/B states all start from the same record, slot 0, so no value from
    // before the restore survives in either state.
    const auto& defaultSlot = manager->slots[0];
    manager->applyRecordToAll (defaultSlot);
    manager->stateA = defaultSlot;
    manager->stateB = defaultSlot;
    manager->abLinked = true;

    updateCachedFlags();
    changeKinds |= stateRestored;
}

void ParamController::applyRestoredValues (const std::vector<std::pair<int, double>>& values)
{
    const juce::ScopedLock sl (lock);

    for (const auto& [index, value] : values)
    {
        // A NaN cannot be ordered, so the limit below would not contain it.
        if (! isParameterIndex (index) || ! std::isfinite (value))
            continue;

        auto& parameter = manager->getParameter (index);
        // A parameter may have its minimum above its maximum, and jlimit needs its bounds in
        // ascending order.
        const auto low = juce::jmin (parameter.getMinimum(), parameter.getMaximum());
        const auto high = juce::jmax (parameter.getMinimum(), parameter.getMaximum());
        parameter.setValue (juce::jlimit (low, high, value));
    }

    // Compared once after the last value, since the result depends on all of them together.
    updateCachedFlags();
}

void ParamController::setNamedValue (const juce::String& key, const juce::String& value, bool recordUndo)
{
    setNamedValues ({ { key, value } }, recordUndo);
}

void ParamController::setNamedValues (const NamedValues& values, bool recordUndo)
{
    const juce::ScopedLock sl (lock);

    // Holds the old texts of just those keys that change. They are gathered in a pass of their own
    // because the second loop overwrites them.
    NamedValues previous;

    for (const auto& [key, text] : values)
    {
        const auto& old = manager->getProperty (key);

        if (old != text)
            previous[key] = old;
    }

    // With no text different there is nothing to undo and nothing to report.
    if (previous.empty())
        return;

    for (const auto& [key, text] : values)
        manager->namedValues[key] = text;

    if (recordUndo)
    {
        // The record holds the old texts, which are what an undo has to put back.
        if (undoHistory.recordNamedValueChange (previous))
            undoChanged = true;

        changeKinds |= controlChanged;
    }
    else
    {
        // A change without undo is reported under its own kind, so a reader of changeKinds can
        // tell the two apart.
        changeKinds |= namedValuesSet;
    }

    markChanged();
}

void ParamController::writeStateXml (juce::XmlElement& element) const
{
    const juce::ScopedLock sl (lock);

    // The current values go through a temporary record, so writing the state changes neither the
    // slots nor the A/B states.
    StateRecord record (manager->getCount());
    manager->storeCurrentInto (record);
    manager->writeRecordXml (record, element, false);
}

void ParamController::setParameterStepSpec (int index, const juce::String& spec, bool useConfiguration)
{
    // The shared dummy parameter is not configured.
    if (! isParameterIndex (index))
        return;

    auto& parameter = manager->getParameter (index);
    // Starts as the given specification and stays so unless the configuration lookup writes to it.
    auto text = spec;

    // An entry of the configuration file replaces the built-in detents of any parameter by id.
    if (useConfiguration)
        configStore.getConfigValue (ConfigStore::snapSection, parameter.getId(), {}, text);

    parameter.setStepSpec (text);
}

juce::String ParamController::getPresetName (int slot) const
{
    const juce::ScopedLock sl (lock);

    if (! isSlot (slot) || manager->slots[(size_t) slot].name.isEmpty())
        return noName;

    return manager->slots[(size_t) slot].name;
}

bool ParamController::hasPresetNamed (const juce::String& name) const
{
    const juce::ScopedLock sl (lock);
    // Both sides are lowered, so "Bass" finds "bass". An empty name matches a slot that has none.
    const auto wanted = name.toLowerCase();

    for (const auto& slot : manager->slots)
        if (slot.name.toLowerCase() == wanted)
            return true;

    return false;
}

int ParamController::getSelectedSlot() const
{
    const juce::ScopedLock sl (lock);
    return manager->currentSlot;
}

juce::String ParamController::getSelectedPresetName() const
{
    const juce::ScopedLock sl (lock);
    // Gives an empty text for a missing slot or name, where getPresetName gives the placeholder.
    return isSlot (manager->currentSlot) ? manager->slots[(size_t) manager->currentSlot].name : juce::String();
}

//==============================================================================
bool ParamController::undo()
{
    return exchangeWithHistory (true);
}

bool ParamController::redo()
{
    return exchangeWithHistory (false);
}

bool ParamController::exchangeWithHistory (bool backwards)
{
    const juce::ScopedLock sl (lock);
    const auto* stored = backwards ? undoHistory.newestUndoable() : undoHistory.nextRedoable();

    if (stored == nullptr)
        return false;

    // The record is applied and replaced by its inverse, so the same step can go the other way.
    const UndoRecord record = *stored;
    // Must come before apply, which overwrites the state the inverse is read from. The record is a
    // copy because the history entry behind the pointer is replaced below.
    auto inverse = UndoSteps::inverseOf (record, *manager, undoHistory.now());
    UndoSteps::apply (record, *manager);

    if (backwards)
        undoHistory.stepBack (std::move (inverse));
    else
        undoHistory.stepForward (std::move (inverse));

    // A step may lead back to the unmodified preset or to equal A/B states, so both flags are
    // compared afresh.
    updateCachedFlags();
    undoChanged = true;
    changeKinds |= backwards ? undone : redone;
    return true;
}

juce::String ParamController::describeUndoStep (const UndoRecord& record) const
{
    const juce::ScopedLock sl (lock);
    return UndoSteps::describe (record, *manager);
}

juce::String ParamController::getUndoToolTip() const
{
    // The analyser thread may push a record at any time: the record is read under the lock.
    const juce::ScopedLock sl (lock);
    const auto* newest = undoHistory.newestUndoable();
    return newest != nullptr ? UndoSteps::describe (*newest, *manager) : juce::String();
}

juce::String ParamController::getRedoToolTip() const
{
    const juce::ScopedLock sl (lock);
    const auto* next = undoHistory.nextRedoable();
    return next != nullptr ? UndoSteps::describe (*next, *manager) : juce::String();
}

void ParamController::setMillisecondClock (UndoHistory::Clock clock)
{
    const juce::ScopedLock sl (lock);
    // Under the lock because the clock is read for new records while it is held.
    undoHistory.setClock (std::move (clock));
}

//==============================================================================
void ParamController::selectPreset (int slot)
{
    const juce::ScopedLock sl (lock);

    // Pushed first, while the manager still holds the selection to return to.
    pushStateBefore (UndoRecord::presetSelection);
    manager->switchToSlot (slot, false); // a slot outside the table selects nothing

    updateCachedFlags();
    changeKinds |= presetSelected;
}

bool ParamController::stepPreset (int direction)
{
    const juce::ScopedLock sl (lock);

    pushStateBefore (UndoRecord::presetSelection);

    // Factory slots always count; a user slot only while it is in use.
    int target = -1;

    // The direction must be 1 or -1. The search ends at the edge of the table and does not wrap:
    // from slot 0 backwards the first candidate is -1, so the target stays -1.
    for (int slot = manager->currentSlot + direction; isSlot (slot); slot += direction)
    {
        if (manager->isSelectable (slot))
        {
            target = slot;
            break;
        }
    }

    // The record was pushed before it was known whether a target exists; without one it is taken
    // back, or undo would have a step that does nothing.
    if (target >= 0)
        manager->switchToSlot (target, false);
    else
        undoHistory.discardNewest();

    updateCachedFlags();
    changeKinds |= presetSelected;
    return target >= 0;
}

bool ParamController::selectNextPreset() { return stepPreset (1); }
bool ParamController::selectPreviousPreset() { return stepPreset (-1); }

void ParamController::resetToOriginalState()
{
    const juce::ScopedLock sl (lock);

    pushStateBefore (UndoRecord::presetValues);

    const int slot = manager->currentSlot;

    // Slot 0 in use holds a default the user stored; the store decides what it returns to.
    if (slot < ParamManager::factorySlotCount && ! (slot == 0 && manager->slots[0].inUse))
    {
        // A factory slot returns to its original without reading the store.
        manager->revertCurrentSlot();
    }
    else
    {
        const juce::ScopedLock storeLock (ConfigStore::getStoreMutex());
        manager->loadPresetStore (getConfigFileName());
    }

    // The parameters hold the preset's own values again, so the modified flag needs no comparison,
    // but the other A/B state may still differ.
    abStatesEqual = manager->equalsOtherABState();
    presetModified = false;
    changeKinds |= presetReset;
}

bool ParamController::saveCurrentPreset()
{
    const juce::ScopedLock sl (lock);
    const juce::ScopedLock storeLock (ConfigStore::getStoreMutex());

    const bool saved = manager->savePresetToStore (getConfigFileName());
    presetModified = false;
    return saved;
}

bool ParamController::addUserPreset (int slot, const juce::String& name)
{
    const juce::ScopedLock sl (lock);

    if (! isSlot (slot))
        return false;

    const juce::ScopedLock storeLock (ConfigStore::getStoreMutex());
    auto& record = manager->slots[(size_t) slot];

    // The current values are copied before anything else, because reverting or reloading the
    // previous preset further down replaces them.
    manager->storeCurrentInto (record);

    if (record.name != name)
    {
        record.name = name;
        record.modified = true;
    }

    // The preset that was current drops its unsaved changes. When it is the target itself
    // there is nothing to drop: reloading it would throw away the state just copied.
    if (slot != manager->currentSlot)
    {
        if (manager->currentSlot < ParamManager::factorySlotCount)
            manager->revertCurrentSlot();
        else
            manager->loadPresetStore (getConfigFileName());
    }

    // The switch precedes the save, as savePresetToStore is not told a slot.
    manager->switchToSlot (slot, true);
    const bool saved = manager->savePresetToStore (getConfigFileName());

    // The preset joins the bank whatever the save returned; the result only tells about the store.
    record.inUse = true;
    manager->slotListChanged = true;
    return saved;
}

bool ParamController::overwriteDefaultPreset()
{
    const juce::ScopedLock sl (lock);
    const juce::ScopedLock storeLock (ConfigStore::getStoreMutex());

    // The live values must be in slot 0 before the switch and the save.
    manager->storeCurrentInto (manager->slots[0]);
    manager->switchToSlot (0, true);
    const bool saved = manager->savePresetToStore (getConfigFileName());
    // From now on resetToOriginalState reloads slot 0 from the store instead of reverting it.
    manager->slots[0].inUse = true;
    return saved;
}

bool ParamController::revertDefaultPreset()
{
    const juce::ScopedLock sl (lock);

    pushStateBefore (UndoRecord::presetValues);

    const juce::ScopedLock storeLock (ConfigStore::getStoreMutex());
    // revertCurrentSlot works on the current slot, so slot 0 has to be made current first.
    manager->switchToSlot (0, true);
    const bool deleted = manager->deletePresetFromStore (getConfigFileName(), 0);
    manager->revertCurrentSlot();
    return deleted;
}

void ParamController::renamePreset (int slot, const juce::String& name)
{
    const juce::ScopedLock sl (lock);

    if (! isSlot (slot))
        return;

    const bool isCurrent = slot == manager->currentSlot;

    // Renaming another slot leaves no undo step; for the current one the old name is captured
    // here, before it is replaced.
    if (isCurrent)
        pushStateBefore (UndoRecord::presetRename);

    auto& record = manager->slots[(size_t) slot];

    // "Default" keeps its name until some preset was chosen.
    if ((slot != 0 || manager->presetChosen) && record.name != name)
    {
        record.name = name;
        record.modified = true;
        manager->slotListChanged = true;
        presetModified = true;
    }
    else if (isCurrent)
    {
        // The name stayed as it was, so the record pushed above is removed. For another slot none
        // was pushed, and discarding would remove an unrelated step.
        undoHistory.discardNewest();
    }
}

bool ParamController::deleteSelectedUserPreset()
{
    const juce::ScopedLock sl (lock);

    // Factory slots cannot be deleted; having nothing to do counts as success.
    if (manager->currentSlot < ParamManager::factorySlotCount)
        return true;

    const juce::ScopedLock storeLock (ConfigStore::getStoreMutex());
    // Kept because the calls below may change the current slot.
    const int deleted = manager->currentSlot;

    // The preset stays in the bank when the store cannot be updated, as it does in the file.
    if (! manager->deletePresetFromStore (getConfigFileName(), deleted))
        return false;

    // Takes both locks again on the same thread, which they allow, and pushes an undo record of
    // its own.
    resetToOriginalState();

    // Runs after the reset so that the record just pushed is considered too. The result is the
    // slot to select next, or a number outside the table, which falls back to slot 0.
    const int reselect = undoHistory.removeStepsOfSlot (deleted);
    undoChanged = true;

    manager->switchToSlot (isSlot (reselect) ? reselect : 0, false);
    return true;
}

//==============================================================================
void ParamController::selectState (uint8_t abIndex)
{
    const juce::ScopedLock sl (lock);

    // Captures the state before the other side is selected.
    pushStateBefore (UndoRecord::abSelection);
    manager->selectABState (abIndex);

    // Only the modified flag is compared again; changing sides does not alter whether A and B are
    // equal.
    presetModified = manager->isModified();
    changeKinds |= abSelected;
}

// A is index 0 and B is index 1, the same numbers copyState compares with.
void ParamController::selectStateA() { selectState (0); }
void ParamController::selectStateB() { selectState (1); }

void ParamController::copyState (bool aToB)
{
    const juce::ScopedLock sl (lock);

    pushStateBefore (aToB ? UndoRecord::copyAToB : UndoRecord::copyBToA);
    // Done before the copy so that the latest parameter values are part of what is copied.
    manager->storeCurrentToSlot();

    auto& target = aToB ? manager->stateB : manager->stateA;
    target = aToB ? manager->stateA : manager->stateB;

    // The parameters follow only when the target is the side in use: copying A to B with B
    // selected (index 1) applies the new values, while with A selected just the stored state B
    // changes.
    if (manager->abIndex == (aToB ? 1 : 0))
        manager->applyRecordToAll (target);

    manager->abLinked = false;
    // Equal by construction, so no comparison is needed.
    abStatesEqual = true;
}

void ParamController::copyAToB() { copyState (true); }
void ParamController::copyBToA() { copyState (false); }

//==============================================================================
bool ParamController::getConfigValue (const juce::String& section, const juce::String& key,
                                      const juce::String& alternativeKey, juce::String& out)
{
    // The configuration calls go straight to the store object without taking the controller's
    // lock.
    return configStore.getConfigValue (section, key, alternativeKey, out);
}

bool ParamController::setConfigValue (const juce::String& section, const juce::String& key, const juce::String& value)
{
    return configStore.setConfigValue (section, key, value);
}

void ParamController::reloadConfig() { configStore.reloadConfig(); }

void ParamController::setHostOrder (const std::vector<int>& order)
{
    const juce::ScopedLock sl (lock);
    // Both direction tables are rewritten in place, one entry per parameter, hence the lock.
    hostOrder.set (order, manager->getCount());
}
