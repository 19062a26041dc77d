/*
 * Moves a plug-in's state between three places: the live parameters, in-memory records (preset
 * slots, A and B) and the preset store file. Storing copies live values and named values into
 * records, applying copies a record back, and the XML functions translate one record to or from
 * one element. Switching slot or A/B state stores first and applies second, so edits survive the
 * change. Store operations hold the store mutex throughout; those that write then take the file
 * lock, reparse the file, change one preset element and rewrite the whole document. A separate
 * table follows what the store is known to hold for user slots.
 */
#include "framework/presets/ParamManager.h"
#include "framework/config/ConfigStore.h"
#include "framework/config/ConfigXml.h"
#include "framework/config/DataFolder.h"
#include "framework/config/FileUpdate.h"
#include "framework/presets/PresetElement.h"

#include <array>
#include <cmath>

// findFreeUserSlot indexes an array of slotCount entries with slots that PresetElement derives
// from file numbers, so differing counts must stop the build.
static_assert (PresetElement::factorySlots == ParamManager::factorySlotCount && PresetElement::slotCount == ParamManager::slotCount,
               "preset numbers and the slot table must agree");

namespace
{
/** A value text that the parameter reads to a finite value. */
bool readValueText (const Parameter& parameter, const juce::String& text, double& value)
{
    double parsed = 0.0;

    if (! parameter.textToValue (text, parsed) || ! std::isfinite (parsed))
        return false;

    // The output is written only on success. Callers rely on this: a failed read leaves their
    // earlier value in place for the next fallback.
    value = parsed;
    return true;
}

/** An exact value as the store writes it: a finite decimal number and nothing else. */
bool readExactNumber (const juce::String& text, double& value)
{
    const auto trimmed = text.trim();

    // Requiring a digit turns away empty text and a lone sign; the character set turns away words
    // such as "inf" and "nan".
    if (! trimmed.containsAnyOf ("0123456789") || ! trimmed.containsOnly ("0123456789+-.eE"))
        return false;

    const double parsed = trimmed.getDoubleValue();

    if (! std::isfinite (parsed))
        return false;

    value = parsed;
    return true;
}

/** Reads one parameter's value from the element's attribute `name`, else from "logical". */
bool readStoredValue (const Parameter& parameter, const juce::XmlElement& element, const juce::XmlElement* logical,
                      const juce::String& name, double& value)
{
    if (name.isEmpty())
        return false;

    // The value text has priority; the exact number is consulted only when that attribute is
    // missing or unreadable.
    if (element.hasAttribute (name) && readValueText (parameter, element.getStringAttribute (name), value))
        return true;

    return logical != nullptr && logical->hasAttribute (name) && readExactNumber (logical->getStringAttribute (name), value);
}

/** The number an element carries; 0 (no slot) without "_No_". */
int presetNumber (const juce::XmlElement& element)
{
    return PresetElement::numberOf (element, 0);
}

bool isDeleted (const juce::XmlElement& element)
{
    return element.getBoolAttribute (PresetElement::deletedAttribute);
}

/** The first preset element of the store with the number (live or deleted when `liveOnly` is
    false). */
juce::XmlElement* findPresetElement (juce::XmlElement& store, int number, bool liveOnly)
{
    // Document order decides between elements with the same number: the first match wins and later
    // ones are ignored.
    for (auto* element : store.getChildWithTagNameIterator (PresetElement::presetTag))
        if (presetNumber (*element) == number && ! (liveOnly && isDeleted (*element)))
            return element;

    return nullptr;
}

bool writeStoreFile (const juce::XmlElement& root, const juce::File& file)
{
    // The result is held back so that the configuration store is notified after a failed write as
    // well as a successful one.
    const bool written = ConfigXml::writeFile (root, file);
    // The configuration document must not trust a file time that a coarse clock left equal.
    ConfigStore::fileWrittenElsewhere();
    return written;
}
} // namespace

// makeSlotTable can be called from the initialisers because it needs only getCount(), and the
// ParamList base is already constructed by then.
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
    // Static, because the function returns a reference that must outlive the call. A reference to
    // a found entry is different: it points into namedValues, so don't hold it across a change to
    // that map.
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

    // Writing both states while linked means that unlinking starts from two equal states, which
    // then drift apart because only the active one is stored.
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
        // A kept parameter retains its default as well as its value, since both are set by the one
        // call skipped below.
        const bool kept = (getParameter (i).getFlags() & Parameter::KeepOnPresetLoad) != 0;

        if (! kept && (! record.partial || record.isPresent (i)))
            applyValueAndDefault (i, record);
    }

    if (! record.partial)
    {
        namedValues = record.namedValues;
        return;
    }

    // Merges key by key: with current keys a and b and a partial record holding only b, a keeps
    // its text and b is replaced.
    for (const auto& [key, text] : record.namedValues)
        namedValues[key] = text;
}

void ParamManager::applyRecordToAll (const StateRecord& record)
{
    for (int i = 0; i < getCount(); ++i)
        applyValueAndDefault (i, record);

    namedValues = record.namedValues;
}

void ParamManager::switchToSlot (int slot, bool applyFully)
{
    if (slot < 0 || slot >= (int) slots.size())
        return;

    // Must come before the record is applied, or edits to the slot being left would be lost.
    // Choosing the slot that is already current therefore reapplies the edits just stored;
    // revertCurrentSlot is the way to discard them.
    storeCurrentToSlot();
    const auto& record = slots[(size_t) slot];

    if (applyFully)
        applyRecordToAll (record);
    else
        applySlot (record);

    if (currentSlot != slot)
    {
        currentSlot = slot;
        currentSlotChanged = true;
    }

    presetChosen = true;
}

void ParamManager::selectABState (uint8_t index)
{
    // Must run while abIndex still names the old state. After the change, the live values would be
    // stored over the state about to be loaded.
    storeCurrentToSlot();
    // Anything other than 1 selects A, so an index of 2 gives 0.
    abIndex = index == 1 ? 1 : 0;
    const auto& state = abIndex == 1 ? stateB : stateA;

    for (int i = 0; i < getCount(); ++i)
    {
        auto& parameter = getParameter (i);
        parameter.setValue (state.valueAt (i), false);
        parameter.setDefault (state.defaultAt (i));
    }

    namedValues = state.namedValues;
}

void ParamManager::revertCurrentSlot()
{
    if (! hasCurrentSlot())
        return;

    auto& slot = slots[(size_t) currentSlot];
    // Taken before the whole record is overwritten, since the name is part of it and the slot list
    // needs refreshing only if it differs.
    const auto previousName = slot.name;
    slot = factorySlots[(size_t) currentSlot];

    if (slot.name != previousName)
        slotListChanged = true;

    applyRecordToAll (slot);

    // For a user slot, clearing inUse makes isSelectable return false until the slot is saved or
    // read from the store again, although currentSlot still points at it.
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
    // Compares the live parameters, not the stored active state, with the inactive one, so no
    // store is needed first. Even while linked the two can differ, by the edits made since the
    // last store.
    const auto& other = abIndex == 0 ? stateB : stateA;
    return valuesEqual (other) && namedValues == other.namedValues;
}

bool ParamManager::isModified() const
{
    if (! hasCurrentSlot() || (size_t) currentSlot >= factorySlots.size())
        return false;

    const auto& factory = factorySlots[(size_t) currentSlot];
    // Values and named values are taken live, but the name comes from the slot record, the only
    // place it is held.
    return slots[(size_t) currentSlot].name != factory.name || ! valuesEqual (factory) || namedValues != factory.namedValues;
}

//==============================================================================
void ParamManager::writeRecordXml (const StateRecord& record, juce::XmlElement& element, bool withLogical) const
{
    juce::XmlElement* logical = nullptr;

    if (withLogical)
    {
        logical = element.getChildByName (PresetElement::logicalTag);

        if (logical == nullptr)
            logical = element.createNewChildElement (PresetElement::logicalTag);
    }

    for (int i = 0; i < getCount(); ++i)
    {
        const auto& parameter = getParameter (i);
        const auto id = parameter.getId();

        // An unfilled index yields the shared dummy, which is recognised by its address.
        if (&parameter == &invalidParameter || (parameter.getFlags() & Parameter::NotInPresets) != 0
            || ! juce::XmlElement::isValidXmlName (id))
            continue;

        // Values come from the record, not the live parameter, so a caller that wants the current
        // state must store it into the record first.
        const double value = record.valueAt (i);
        element.setAttribute (id, parameter.valueToText (value));

        // A value the text form cannot hold exactly is still read back exactly from here; a
        // non-finite one has no exact form and is left to its value text.
        if (logical != nullptr && std::isfinite (value))
            logical->setAttribute (id, value); // JUCE's round-trip text of a double
    }

    for (const auto& [key, text] : record.namedValues)
        if (juce::XmlElement::isValidXmlName (key))
            element.setAttribute (key, text);
}

void ParamManager::readRecordXml (StateRecord& record, const juce::XmlElement& element) const
{
    const auto* logical = element.getChildByName (PresetElement::logicalTag);
    record.partial = element.getBoolAttribute (PresetElement::partialAttribute);

    for (int i = 0; i < getCount(); ++i)
    {
        const auto& parameter = getParameter (i);
        // Starts as the held value, so a parameter the element does not mention compares equal
        // below and does not raise the modified flag.
        double value = record.valueAt (i);

        // Both sources under the main id are tried before the alternative id, so an exact number
        // under the main id beats a value text under the alternative one.
        const bool found = readStoredValue (parameter, element, logical, parameter.getId(), value)
                           || (parameter.hasAltId() && readStoredValue (parameter, element, logical, parameter.getAltId(), value));

        if (i >= record.count || (size_t) i >= record.values.size() || (size_t) i >= record.present.size())
            continue;

        auto& held = record.values[(size_t) i];

        if (! (held == value)) // a NaN on either side counts as a change
        {
            held = value;
            record.modified = true;
        }

        record.present[(size_t) i] = found || ! record.partial;
    }

    // A partial record must carry only the keys its element has, because applySlot merges them; a
    // full record replaces everything, so missing keys need their created texts.
    record.namedValues = record.partial ? NamedValues() : defaultNamedValues;

    for (const auto& key : namedValueKeys)
        if (element.hasAttribute (key))
            record.namedValues[key] = element.getStringAttribute (key);

    record.inUse = true;
}

//==============================================================================
bool ParamManager::savePresetToStore (const juce::String& fileName)
{
    const juce::ScopedLock storeLock (ConfigStore::getStoreMutex());

    if (! hasCurrentSlot())
        return false;

    auto& slot = slots[(size_t) currentSlot];

    if (! slot.inUse)
    {
        slot.inUse = true;
        slotListChanged = true;
    }

    if (! createDataFolder())
        return false;

    // writeRecordXml reads the slot record, so the live values have to be in it before the element
    // is written.
    storeCurrentToSlot();

    // Instances in other processes save into the same file: from the read to the write, none
    // may, or one of the two saves would be lost.
    const juce::File file (dataFolderPath (fileName));
    const FileUpdateLock fileLock (file);

    if (! fileLock.isLocked())
        return false;

    // A missing, unparsable or foreign file counts as an empty store: saving is a change, and
    // leaving the file alone would drop the user's preset without a word.
    const auto root = ConfigXml::parseMakerFileForRewrite (file);

    if (root == nullptr)
        return false;

    auto* store = root->getChildByName (PresetElement::storeTag);

    if (store == nullptr)
        store = root->createNewChildElement (PresetElement::storeTag);

    const int number = PresetElement::numberOfSlot (currentSlot);
    // Deleted elements are included so that saving reuses one instead of appending a duplicate.
    // Being the first with its number, the revived element is also the one a later load finds.
    auto* element = findPresetElement (*store, number, false);

    if (element == nullptr)
    {
        element = store->createNewChildElement (PresetElement::presetTag);
        element->setAttribute (PresetElement::numberAttribute, number);
    }
    else if (isDeleted (*element))
    {
        element->setAttribute (PresetElement::deletedAttribute, "0");
    }

    element->setAttribute (PresetElement::nameAttribute, slot.name);
    writeRecordXml (slot, *element, true);

    if (! writeStoreFile (*root, file))
        return false;

    // Noted only after the write succeeded, so that storedSlots does not claim a preset the file
    // lacks.
    noteStoredUserSlot (currentSlot, &slot);
    return true;
}

void ParamManager::loadUserPresetsFromStore (const juce::String& fileName)
{
    const juce::ScopedLock storeLock (ConfigStore::getStoreMutex());

    const auto root = ConfigXml::parseMakerFile (juce::File (dataFolderPath (fileName)));
    auto* store = root != nullptr ? root->getChildByName (PresetElement::storeTag) : nullptr;

    if (store == nullptr)
        return;

    for (int slot = factorySlotCount; slot < (int) slots.size(); ++slot)
    {
        const auto* element = findPresetElement (*store, PresetElement::numberOfSlot (slot), true);

        if (element == nullptr)
            continue;

        auto& record = slots[(size_t) slot];
        record.name = element->getStringAttribute (PresetElement::nameAttribute);
        readRecordXml (record, *element);
        // readRecordXml raises the flag for each value that differs from what the slot held;
        // coming from the store, those differences are not edits.
        record.modified = false;
        noteStoredUserSlot (slot, &record);
        slotListChanged = true;
    }
}

void ParamManager::loadPresetStore (const juce::String& fileName)
{
    const juce::ScopedLock storeLock (ConfigStore::getStoreMutex());

    // Lays the factory values down first, so parameters missing from the stored element fall back
    // to them and not to the user's edits. It also applies them, which is why the return without a
    // store needs no further apply.
    revertCurrentSlot();

    if (! hasCurrentSlot())
        return;

    const auto root = ConfigXml::parseMakerFile (juce::File (dataFolderPath (fileName)));
    auto* store = root != nullptr ? root->getChildByName (PresetElement::storeTag) : nullptr;

    if (store == nullptr)
    {
        noteStoredUserSlot (currentSlot, nullptr);
        return;
    }

    auto& slot = slots[(size_t) currentSlot];

    if (auto* element = findPresetElement (*store, PresetElement::numberOfSlot (currentSlot), true))
    {
        const auto name = element->getStringAttribute (PresetElement::nameAttribute);

        if (name != slot.name)
        {
            slot.name = name;
            slotListChanged = true;
        }

        readRecordXml (slot, *element);
        slot.modified = false;
        noteStoredUserSlot (currentSlot, &slot);
    }
    else
    {
        noteStoredUserSlot (currentSlot, nullptr);
    }

    applyRecordToAll (slot);
}

bool ParamManager::deletePresetFromStore (const juce::String& fileName, int slot)
{
    const juce::ScopedLock storeLock (ConfigStore::getStoreMutex());

    const juce::File file (dataFolderPath (fileName));

    // With no file there is nothing to delete, which counts as success and needs no lock.
    if (! file.existsAsFile())
    {
        noteStoredUserSlot (slot, nullptr);
        return true;
    }

    const FileUpdateLock fileLock (file);

    if (! fileLock.isLocked())
        return false;

    const auto root = ConfigXml::parseMakerFile (file);
    auto* store = root != nullptr ? root->getChildByName (PresetElement::storeTag) : nullptr;

    if (store == nullptr)
    {
        noteStoredUserSlot (slot, nullptr);
        return true;
    }

    const int number = PresetElement::numberOfSlot (slot);

    // Elements without a number read as 0, so looking up 0 would mark an unrelated one. The match
    // is flagged, not removed, which lets a later save revive it.
    if (auto* element = number > 0 ? findPresetElement (*store, number, false) : nullptr)
        element->setAttribute (PresetElement::deletedAttribute, "1");

    if (! writeStoreFile (*root, file))
        return false;

    noteStoredUserSlot (slot, nullptr);
    return true;
}

void ParamManager::noteStoredUserSlot (int slot, const StateRecord* stored)
{
    if (! isUserSlot (slot) || (size_t) slot >= factorySlots.size())
        return;

    // An empty table means the factory copy stands in for it. The first note has to fill all
    // slots, because slotsAsStored switches to this table as soon as it is non-empty.
    if (storedSlots.empty())
        storedSlots = factorySlots;

    auto& record = storedSlots[(size_t) slot];
    record = stored != nullptr ? *stored : factorySlots[(size_t) slot];
    record.modified = false;
}

int ParamManager::findFreeUserSlot (const juce::String& fileName) const
{
    const juce::ScopedLock storeLock (ConfigStore::getStoreMutex());

    const auto root = ConfigXml::parseMakerFile (juce::File (dataFolderPath (fileName)));
    auto* store = root != nullptr ? root->getChildByName (PresetElement::storeTag) : nullptr;

    if (store == nullptr)
        return factorySlotCount;

    std::array<bool, slotCount> used {};

    for (auto* element : store->getChildWithTagNameIterator (PresetElement::presetTag))
    {
        const int slot = PresetElement::slotOfNumber (presetNumber (*element));

        // Deleted elements leave their slot free: with live presets in slots 8, 9 and 11 and a
        // deleted one in 10, the search below returns 10.
        if (slot >= 0 && ! isDeleted (*element))
            used[(size_t) slot] = true;
    }

    for (int slot = factorySlotCount; slot < slotCount; ++slot)
        if (! used[(size_t) slot])
            return slot;

    return -1;
}
