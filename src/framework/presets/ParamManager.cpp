#include "framework/presets/ParamManager.h"

ParamManager::ParamManager (int numParameters)
    : ParamList (numParameters)
    , slots (makeSlotTable())
    , factorySlots (makeSlotTable())
    , stateA (getCount())
    , stateB (getCount())
{
}

ParamManager::~ParamManager() = default;

const juce::String& ParamManager::getProperty (const juce::String& key) const
{
    static const juce::String absent;
    const auto found = namedValues.find (key);
    return found == namedValues.end() ? absent : found->second;
}

std::vector<StateRecord> ParamManager::makeSlotTable() const
{
    return std::vector<StateRecord> ((size_t) slotCount, StateRecord (getCount()));
}

//==============================================================================
void ParamManager::storeCurrentInto (StateRecord& record) const
{
    for (int i = 0; i < getCount(); ++i)
        record.storeValue (i, getParameter (i).getValue());

    record.namedValues = namedValues;
}

void ParamManager::storeCurrentToSlot()
{
    if (hasCurrentSlot())
        storeCurrentInto (slots[(size_t) currentSlot]);

    if (abLinked)
    {
        storeCurrentInto (stateA);
        storeCurrentInto (stateB);
    }
    else
    {
        storeCurrentInto (abIndex == 0 ? stateA : stateB);
    }
}

void ParamManager::applyValueAndDefault (int index, const StateRecord& record)
{
    auto& parameter = getParameter (index);
    parameter.setValue (record.valueAt (index), true);
    parameter.setDefault (record.defaultAt (index));
}

void ParamManager::applySlot (const StateRecord& record)
{
    for (int i = 0; i < getCount(); ++i)
    {
        const bool kept = (getParameter (i).getFlags() & Parameter::KeepOnPresetLoad) != 0;

        if (! kept && (! record.partial || record.isPresent (i)))
            applyValueAndDefault (i, record);
    }

    if (! record.partial)
    {
        namedValues = record.namedValues;
        return;
    }

    for (const auto& [key, text] : record.namedValues)
        namedValues[key] = text;
}

void ParamManager::applyRecordToAll (const StateRecord& record)
{
    for (int i = 0; i < getCount(); ++i)
        applyValueAndDefault (i, record);

    namedValues = record.namedValues;
}

void ParamManager::revertCurrentSlot()
{
    if (! hasCurrentSlot())
        return;

    auto& slot = slots[(size_t) currentSlot];
    const auto previousName = slot.name;
    slot = factorySlots[(size_t) currentSlot];

    if (slot.name != previousName)
        slotListChanged = true;

    applyRecordToAll (slot);

    if (currentSlot == 0 || isUserSlot (currentSlot))
    {
        slot.modified = false;
        slot.inUse = false;
    }
}

//==============================================================================
bool ParamManager::valuesEqual (const StateRecord& record) const
{
    for (int i = 0; i < getCount(); ++i)
        if (! (getParameter (i).getValue() == record.valueAt (i))) // a NaN never equals
            return false;

    return true;
}

bool ParamManager::equalsOtherABState() const
{
    const auto& other = abIndex == 0 ? stateB : stateA;
    return valuesEqual (other) && namedValues == other.namedValues;
}

bool ParamManager::isModified() const
{
    if (! hasCurrentSlot() || (size_t) currentSlot >= factorySlots.size())
        return false;

    const auto& factory = factorySlots[(size_t) currentSlot];
    return slots[(size_t) currentSlot].name != factory.name || ! valuesEqual (factory) || namedValues != factory.namedValues;
}
