// The disc session in the host state: the side list with each side's values, times and marks,
// the recorded slots and level slots of every side, the selection, the seed and the project
// name, kept in the session element "param" that the framework writes into the state block.

#include "framework/processor/BlockBase64.h"
#include "framework/processor/SessionState.h"
#include "framework/xml/UntrustedXml.h"
#include "processor/DiscSides.h"
#include "processor/ParameterTable.h"
#include "processor/SessionBounds.h"
#include "processor/TimeText.h"
#include "processor/ZemOrvaneTwAudioProcessor.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace
{
constexpr const char* discSidesTag = "disc_sides";
constexpr const char* sideEntryTag = "side_entry";
constexpr const char* sideCountKey = "side_count";
constexpr const char* sideSelectedKey = "side_selected";
constexpr const char* seedKey = "seed";
constexpr const char* projectNameKey = "projectName";
constexpr const char* audioSlotsKey = "audio_slots_v1";
constexpr const char* levelSlotsKey = "levels_slots_v1";
constexpr const char* sideIndexKey = "ActiveDiscSide";
/** The child of a "side_entry" with the side's normalised values exactly, beside their texts. */
constexpr const char* exactValuesTag = "exact_values";
/** The named texts that carry a side's times and marks. */
constexpr const char* sideTextKeys[] { NamedValueKey::projectBeginTime, NamedValueKey::projectEndTime, NamedValueKey::markers };

/** Floats per level slot: peak left, peak right, mean square left, mean square right. */
constexpr int levelSlotFloats = 4;
constexpr float emptyLevel = -1.0f;

/** An integer attribute read as decimal digits after an optional "-" (what follows the digits
    is ignored, no digits read 0). Values beyond `limit` either way read as `limit` + 1 with
    their sign, so that a range check refuses them instead of the number wrapping. */
std::int64_t readInteger (const juce::XmlElement& element, const char* key, std::int64_t limit)
{
    auto text = element.getStringAttribute (key).getCharPointer().findEndOfWhitespace();
    const bool negative = *text == '-';
    if (negative)
        ++text;

    std::int64_t value = 0;
    for (auto c = *text; c >= '0' && c <= '9'; c = *++text)
    {
        value = value * 10 + (c - '0');
        if (value > limit)
        {
            value = limit + 1;
            break;
        }
    }

    return negative ? -value : value;
}

/** A slot text in JUCE's base-64 form ("count.characters") as a restore found it: in the host's
    block, or in a String of its own when the reader took it into the element. */
struct SlotText
{
    juce::String held;
    std::string_view text;

    /** The block it declares, decoded only when the count is not negative and fits the
        characters that follow; anything else is an empty block. */
    juce::MemoryBlock decode() const
    {
        juce::MemoryBlock block;
        if (! BlockBase64::decode (text.data(), text.size(), block))
            block.reset();
        return block;
    }

    /** The recorded slots it holds, read for the count the side had when it was saved (each
        saved slot is six floats), decoded straight into their store. */
    void readAudioSlots (SlotStore& out) const
    {
        const auto read = BlockBase64::read (text.data(), text.size());
        const auto savedCount = read ? std::min<std::size_t> (read->numBytes / sizeof (SlotSummary), std::numeric_limits<std::int32_t>::max()) : 0;
        GrooveModel::readSlots (out, (std::int32_t) savedCount, [&read] (void* room, std::size_t numBytes)
                                {
                                    const auto written = BlockBase64::decodeInto (*read, room, numBytes);
                                    std::memset (static_cast<char*> (room) + written, 0, numBytes - written);
                                });
    }
};

/** The slot text of attribute `key` of `element`, from the block where it was left there. The
    element keeps the attribute's place with an empty value, as a save leaves it (the text is
    written straight into the next state): a text the element held goes back once it is read. */
SlotText takeSlotText (juce::XmlElement& element, const char* key, const SessionState::ValuesInBlock& valuesInBlock)
{
    SlotText slots;
    if (! element.hasAttribute (key))
        return slots;

    for (const auto& value : valuesInBlock.values)
        if (value.element == &element && value.attribute == juce::StringRef (key))
            slots.text = value.text;

    if (slots.text.empty())
    {
        slots.held = element.getStringAttribute (key);
        slots.text = slots.held.toRawUTF8();
        element.setAttribute (key, juce::String());
    }
    return slots;
}

/** The slot texts left in the block that no restore reads (those of an element this version
    does not know, or of a side list after the first, which goes) go back into their attributes:
    the element keeps what it does not know as it came. */
void keepUnreadSlotTexts (juce::XmlElement& session, SessionState::ValuesInBlock& valuesInBlock)
{
    std::set<const juce::XmlElement*> readPlaces { &session };
    if (const auto* list = session.getChildByName (discSidesTag))
        for (const auto* entry : list->getChildWithTagNameIterator (sideEntryTag))
            readPlaces.insert (entry);

    for (auto value = valuesInBlock.values.begin(); value != valuesInBlock.values.end();)
    {
        if (readPlaces.count (value->element) != 0)
        {
            ++value;
            continue;
        }

        value->element->setAttribute (value->attribute, juce::String (value->text.data(), value->text.size()));
        value = valuesInBlock.values.erase (value);
    }
}

/** A normalised value as the shortest text that reads back to the same float. */
juce::String formatNormalised (float value)
{
    char text[32];
    const auto result = std::to_chars (text, text + sizeof (text), value);
    return juce::String (text, (size_t) (result.ptr - text));
}

/** The exact normalised value of attribute `id`: a whole text that reads as a float from 0 to
    1. Anything else (absent, damaged, out of range) leaves the value to the text. */
std::optional<float> readNormalised (const juce::XmlElement* exact, const juce::String& id)
{
    if (exact == nullptr || ! exact->hasAttribute (id))
        return {};

    const auto text = exact->getStringAttribute (id).toStdString();
    float value = 0.0f;
    const auto result = std::from_chars (text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || ! (value >= 0.0f && value <= 1.0f))
        return {};
    return value;
}

/** The side entry's exact values: its one "exact_values" child. Of two or more, none is to be
    believed over the texts. */
const juce::XmlElement* exactValuesOf (const juce::XmlElement& element)
{
    const juce::XmlElement* exact = nullptr;
    for (const auto* child : element.getChildWithTagNameIterator (exactValuesTag))
    {
        if (exact != nullptr)
            return nullptr;
        exact = child;
    }
    return exact;
}

/** A side-entry element read into `entry`: each per-side value from its exact form when the
    entry has one, else from its text, else its parameter's initial default; the side's times
    and marks from the named texts `keys` (an absent one reads as empty). */
void readSideEntry (const juce::XmlElement& element, const ParamManager& manager, const NamedValues& keys, DiscSideEntry& entry)
{
    const auto* exact = exactValuesOf (element);

    for (const int index : perSideParameterIndices)
    {
        const auto& parameter = manager.getParameter (index);
        float value = 0.0f;
        if (const auto exactValue = readNormalised (exact, parameter.getId()))
            value = *exactValue;
        else if (! parameter.textToNormalised (element.getStringAttribute (parameter.getId()), value))
            value = parameter.valueToNormalised (parameter.getInitialDefault());
        entry.values[(size_t) index] = value;
    }

    for (const auto& key : keys)
        applyNamedTextToSide (entry, key.first, element.getStringAttribute (key.first));
}

/** The attributes of the session element that this version writes. */
bool isOwnSessionAttribute (const juce::String& name)
{
    for (const auto* key : { sideCountKey, sideSelectedKey, seedKey, projectNameKey, audioSlotsKey, levelSlotsKey })
        if (name == key)
            return true;
    for (const auto* key : sideTextKeys)
        if (name == key)
            return true;
    return false;
}

/** Counts the bytes written to it and keeps none. */
class ByteCounter : public juce::OutputStream
{
public:
    void flush() override {}
    bool setPosition (juce::int64) override { return false; }
    juce::int64 getPosition() override { return bytes; }
    bool write (const void*, size_t numBytes) override
    {
        bytes += (juce::int64) numBytes;
        return true;
    }

private:
    juce::int64 bytes = 0;
};

/** The bytes JUCE's state writer gives an element. */
size_t writtenBytes (const juce::XmlElement& element)
{
    ByteCounter counter;
    element.writeTo (counter, juce::XmlElement::TextFormat().singleLine().withoutHeader());
    return (size_t) counter.getPosition();
}

/** The elements and attributes of `element` and everything below it, and their names. */
void countNodesAndNames (const juce::XmlElement& element, int& nodes, std::set<juce::String>& names)
{
    ++nodes;
    if (element.isTextElement())
        return;

    names.insert (element.getTagName());
    nodes += element.getNumAttributes();
    for (int i = 0; i < element.getNumAttributes(); ++i)
        names.insert (element.getAttributeName (i));
    for (const auto* child : element.getChildIterator())
        countNodesAndNames (*child, nodes, names);
}

/** Keeps what the session element holds that this version does not know (a later version's
    attributes and elements) within the SessionBounds budgets: its bytes as the state writes
    them, its attributes on the session element, its distinct names and its elements and
    attributes in all. Attributes, then elements, each in its order while it fits; what does not
    fit goes, as do the side lists after the first, which alone is read. */
void keepUnknownContentWithinBudget (juce::XmlElement& session)
{
    size_t bytesLeft = SessionBounds::unknownContentBytes;
    int attributesLeft = SessionBounds::unknownAttributes;
    int nodesLeft = SessionBounds::unknownNodes;
    std::set<juce::String> keptNames;

    // Takes a piece if it fits every budget: `bytes` as written, `nodes`, and the names of
    // `names` not kept yet.
    const auto takeIfItFits = [&] (size_t bytes, int nodes, const std::set<juce::String>& names)
    {
        int newNames = 0;
        for (const auto& name : names)
            newNames += keptNames.count (name) == 0 ? 1 : 0;

        if (bytes > bytesLeft || nodes > nodesLeft || (int) keptNames.size() + newNames > SessionBounds::unknownNames)
            return false;

        bytesLeft -= bytes;
        nodesLeft -= nodes;
        keptNames.insert (names.begin(), names.end());
        return true;
    };

    for (int i = 0; i < session.getNumAttributes();)
    {
        const auto name = session.getAttributeName (i);
        const auto value = session.getAttributeValue (i);
        if (isOwnSessionAttribute (name))
        {
            ++i;
            continue;
        }

        // The text's own bytes never exceed what it is written as: a value beyond the budget is
        // not written to learn so.
        bool fits = attributesLeft > 0 && (size_t) value.getNumBytesAsUTF8() <= bytesLeft;
        if (fits)
        {
            juce::XmlElement probe ("a");
            probe.setAttribute (name, value);
            fits = takeIfItFits (writtenBytes (probe) - writtenBytes (juce::XmlElement ("a")), 1, { name });
        }

        if (fits)
        {
            --attributesLeft;
            ++i;
        }
        else
        {
            session.removeAttribute (name);
        }
    }

    std::vector<const juce::XmlElement*> keptChildren;
    bool sideListKept = false, childrenDropped = false;
    for (const auto* child : session.getChildIterator())
    {
        const bool sideList = child->hasTagName (discSidesTag);
        bool kept = false;
        if (sideList)
        {
            kept = ! std::exchange (sideListKept, true);
        }
        else
        {
            int nodes = 0;
            std::set<juce::String> names;
            countNodesAndNames (*child, nodes, names);
            kept = takeIfItFits (writtenBytes (*child), nodes, names);
        }

        if (kept)
            keptChildren.push_back (child);
        else
            childrenDropped = true;
    }

    // JUCE's list of children takes one removal at a time from its start: where some go, every
    // child is taken off from the start and those that stay go back in their order, themselves
    // (slot texts left in the block name their elements).
    if (childrenDropped)
    {
        std::vector<juce::XmlElement*> children;
        while (auto* child = session.getFirstChildElement())
        {
            session.removeChildElement (child, false);
            children.push_back (child);
        }

        const std::set<const juce::XmlElement*> kept (keptChildren.begin(), keptChildren.end());
        for (auto child = children.rbegin(); child != children.rend(); ++child)
        {
            if (kept.count (*child) != 0)
                session.prependChildElement (*child);
            else
                delete *child;
        }
    }
}
} // namespace

/** The disc session as read from the session element, before it replaces the live one. */
struct ZemOrvaneTwAudioProcessor::RestoredSession
{
    bool singleSide = true;
    /** The multi-side form's sides, complete. */
    std::vector<DiscSideEntry> sides;
    /** Per side (one in the single-side form), the text of its recorded slots and its level
        slots. */
    std::vector<SlotText> audio;
    std::vector<juce::MemoryBlock> levels;
    /** The recorded slots read from `audio` for the side's slot count as saved. */
    std::vector<std::unique_ptr<SlotStore>> readAudio;
    /** Per side, storage for as many level slots as its span holds. */
    std::vector<std::vector<LevelSlot>> levelStorage;
    /** Per side, its track marks as its model takes them. */
    std::vector<std::set<double>> marks;
    /** The models of the sides the engine does not hold yet; after the install, those of the
        sides the session dropped. */
    std::vector<std::unique_ptr<GrooveModel>> modelPool;
    /** The one side's project times and marks, as far as the element holds them. */
    NamedValues singleTexts;
    int selected = 0;
    juce::String projectName;
    int seed = 0;
};

//==============================================================================
juce::MemoryBlock ZemOrvaneTwAudioProcessor::convertToFloatVector (const std::vector<LevelSlot>& slots)
{
    juce::MemoryBlock block (slots.size() * levelSlotFloats * sizeof (float));
    auto* out = static_cast<float*> (block.getData());

    for (const auto& slot : slots)
    {
        *out++ = (float) slot.peakLeft;
        *out++ = (float) slot.peakRight;
        *out++ = (float) slot.meanSquareLeft;
        *out++ = (float) slot.meanSquareRight;
    }

    return block;
}

void ZemOrvaneTwAudioProcessor::restoreLevelSlots (SideLevelTrack& track, const juce::MemoryBlock& block) noexcept
{
    std::fill (track.slots.begin(), track.slots.end(), LevelSlot { emptyLevel, emptyLevel, emptyLevel, emptyLevel });
    track.restart();

    const auto groups = std::min (block.getSize() / (levelSlotFloats * sizeof (float)), track.slots.size());
    const auto* bytes = static_cast<const char*> (block.getData());

    for (size_t k = 0; k < groups; ++k)
    {
        float v[levelSlotFloats];
        std::memcpy (v, bytes + k * sizeof (v), sizeof (v));
        track.slots[k] = { v[0], v[1], v[2], v[3] };
    }
}

void ZemOrvaneTwAudioProcessor::snapshotAudioSlots (std::vector<juce::MemoryBlock>& audio)
{
    const size_t n = singleSideMode ? 1 : discSides.size();
    audio.assign (n, {});
    for (size_t i = 0; i < n && i < engine.lathe.sides.size(); ++i)
        engine.lathe.sides[i]->snapshotLiveSlots (audio[i]);
}

std::vector<std::vector<LevelSlot>> ZemOrvaneTwAudioProcessor::levelSlotStorage() const
{
    std::vector<std::vector<LevelSlot>> storage (singleSideMode ? 1 : discSides.size());
    for (size_t i = 0; i < storage.size() && i < engine.levelRecorders.size(); ++i)
        storage[i].resize (engine.levelRecorders[i].slots.size());
    return storage;
}

bool ZemOrvaneTwAudioProcessor::copyLevelSlotsInto (std::vector<std::vector<LevelSlot>>& storage) const noexcept
{
    const auto& tracks = engine.levelRecorders;
    if (storage.size() != (singleSideMode ? 1 : discSides.size()))
        return false;
    for (size_t i = 0; i < storage.size(); ++i)
        if (storage[i].size() != (i < tracks.size() ? tracks[i].slots.size() : 0))
            return false;

    for (size_t i = 0; i < storage.size() && i < tracks.size(); ++i)
        std::copy (tracks[i].slots.begin(), tracks[i].slots.end(), storage[i].begin());
    return true;
}

std::vector<juce::MemoryBlock> ZemOrvaneTwAudioProcessor::snapshotLevelSlots()
{
    // A command between the sizing and the lock may change a side's span: then it is sized again.
    std::vector<std::vector<LevelSlot>> copies;
    for (;;)
    {
        {
            const juce::ScopedLock processorLock (getProcessorMutex());
            copies = levelSlotStorage();
        }
        const ChangeLock changeLock (*this);
        if (copyLevelSlotsInto (copies))
            break;
    }

    std::vector<juce::MemoryBlock> levels;
    levels.reserve (copies.size());
    for (const auto& slots : copies)
        levels.push_back (convertToFloatVector (slots));
    return levels;
}

void ZemOrvaneTwAudioProcessor::restoreSideSlots (const std::vector<juce::MemoryBlock>& audio,
                                                  const std::vector<juce::MemoryBlock>& levels, RestoredSession* readBefore)
{
    const juce::ScopedLock processorLock (getProcessorMutex());

    const int n = singleSideMode ? 1 : (int) discSides.size();
    engine.setNumSides (n, readBefore != nullptr ? &readBefore->modelPool : nullptr);

    const juce::MemoryBlock none;
    for (int i = 0; i < n; ++i)
    {
        SlotStore* read = readBefore != nullptr && i < (int) readBefore->readAudio.size() ? readBefore->readAudio[(size_t) i].get() : nullptr;
        auto* storage = readBefore != nullptr && i < (int) readBefore->levelStorage.size() ? &readBefore->levelStorage[(size_t) i] : nullptr;
        auto* marks = readBefore != nullptr && i < (int) readBefore->marks.size() ? &readBefore->marks[(size_t) i] : nullptr;
        configureSideModel (i < (int) audio.size() ? audio[(size_t) i] : none, i, read, storage, marks);
        restoreLevelSlots (engine.levelRecorders[(size_t) i], i < (int) levels.size() ? levels[(size_t) i] : none);
    }
}

void ZemOrvaneTwAudioProcessor::placeRestoredSide (int shown)
{
    const juce::ScopedLock processorLock (getProcessorMutex());
    if (juce::isPositiveAndBelow (shown, (int) engine.lathe.sides.size()))
        engine.lathe.sides[(std::size_t) shown]->refresh();
}

//==============================================================================
void ZemOrvaneTwAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // The instance name may change with the host's track name; that takes the registry's mutex,
    // which comes before every lock of this processor.
    updateTrackNameFromHost();

    // What the host wrote is in the save, also where every try of the audio thread found the
    // controller busy. A host that runs no message loop for the library learns the steps its
    // values were moved to here at the latest, before it reads them back for its own part of
    // the session.
    applyHostParameterValuesBeforeState();
    getHostNews().hostCallEndsOnAnyThread();

    std::vector<juce::MemoryBlock> levels;

    // The session element is read and written only under the processor mutex. The callback lock
    // is held only while the selected side's entry takes the live values and times (the audio
    // thread's side selection reads the spans under it) and while the level slots are copied
    // into storage sized before it, a few thousand values that the audio thread writes without a
    // lock of their own; the recorded slots go from their models straight into the state, copied
    // a stretch at a time under their side's mutex.
    // A side added or removed after the level slots were copied takes them again.
    std::optional<ChangeLock> changeLock;
    std::optional<juce::ScopedLock> processorLock;
    for (;;)
    {
        levels = snapshotLevelSlots();
        changeLock.emplace (*this);
        saveSideValues();
        processorLock.emplace (getProcessorMutex());
        if (levels.size() == (singleSideMode ? 1 : discSides.size()))
            break;
        processorLock.reset();
        changeLock.reset();
    }
    changeLock.reset();

    storeSideSelection();
    std::vector<DiscSideEntry> sides;
    int selected = 0;
    {
        // The audio thread's side switch writes the entries and the selection under the
        // controller's mutex, and leaves the marks of the side it left in their text.
        const juce::ScopedLock controllerLock (getParamController().getLock());
        sides = discSides;
        for (size_t i = 0; i < sides.size() && i < leftSideMarksPending.size(); ++i)
            if (leftSideMarksPending[i])
                sides[i].trackMarks = readMarkerText (leftSideMarkerTexts[i]);
        selected = singleSideMode ? 0 : selectedSideIndex;
    }

    // The one side's times and marks as a side holds them, so that they are within its bounds.
    NamedValues singleSideTexts;
    if (singleSideMode)
    {
        DiscSideEntry side;
        {
            const juce::ScopedLock lock (getParamController().getLock());
            for (const auto* key : sideTextKeys)
                applyNamedTextToSide (side, key, getParamController().getManager().getProperty (key));
        }
        singleSideTexts = sideNamedTexts (side);
    }

    // A damaged session may hold more than one list; the one written here must be the only one,
    // or the next restore would read a stale list first.
    auto& session = getSessionElement();
    // The slot texts are written straight into the state; the element keeps their places only.
    SessionState::LargeValues largeValues;
    const auto addAudioSlots = [this, &largeValues] (const juce::XmlElement& element, size_t side)
    {
        if (side >= engine.lathe.sides.size())
            return largeValues.add (element, audioSlotsKey, {});

        GrooveModel& model = *engine.lathe.sides[side];
        largeValues.add (element, audioSlotsKey, model.savedSlotBytes(),
                         [&model] (const SessionState::LargeValues::Take& take) { model.handSavedSlots (take); });
    };
    while (auto* old = session.getChildByName (discSidesTag))
        session.removeChildElement (old, true);

    if (! singleSideMode)
    {
        const auto& manager = getParamController().getManager();
        auto* list = session.createNewChildElement (discSidesTag);

        for (size_t i = 0; i < sides.size(); ++i)
        {
            const auto& entry = sides[i];
            auto* element = list->createNewChildElement (sideEntryTag);

            for (const int index : perSideParameterIndices)
            {
                const auto& parameter = manager.getParameter (index);
                element->setAttribute (parameter.getId(), parameter.normalisedToText (entry.values[(size_t) index]));
            }

            for (const auto& [key, text] : sideNamedTexts (entry))
                element->setAttribute (key, text);

            element->setAttribute (audioSlotsKey, juce::String());
            addAudioSlots (*element, i);
            element->setAttribute (levelSlotsKey, juce::String());
            largeValues.add (*element, levelSlotsKey, std::move (levels[i]));
            element->setAttribute (sideIndexKey, (int) i);

            // The texts round to the display steps; readers that know this child take the
            // values from it exactly.
            auto* exact = element->createNewChildElement (exactValuesTag);
            for (const int index : perSideParameterIndices)
                exact->setAttribute (manager.getParameter (index).getId(), formatNormalised (entry.values[(size_t) index]));
        }

        // What only the single-side form carries.
        session.removeAttribute (audioSlotsKey);
        session.removeAttribute (levelSlotsKey);
        for (const auto* key : sideTextKeys)
            session.removeAttribute (key);
    }
    else
    {
        session.setAttribute (audioSlotsKey, juce::String());
        addAudioSlots (session, 0);
        session.setAttribute (levelSlotsKey, juce::String());
        largeValues.add (session, levelSlotsKey, std::move (levels[0]));

        // The one side's times and marks live in the named texts, which the host state does not
        // carry: without them a new instance would cut the side's slots to a span of nothing.
        for (const auto& [key, text] : singleSideTexts)
            session.setAttribute (key, text);
    }

    writeSideAttributes (selected, singleSideMode ? 0 : (int) sides.size());
    session.setAttribute (seedKey, seed);
    session.setAttribute (projectNameKey, projectName);

    SessionState::write (session, getParamController(), destData, largeValues);
}

void ZemOrvaneTwAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    updateTrackNameFromHost();

    // What the host wrote before the restore is set first, so that the restore replaces it and
    // no value written before comes in after it.
    applyHostParameterValuesBeforeState();

    // Read and checked first, without the callback lock: decoding the slots of long sides takes
    // a while, and the audio runs meanwhile, handing none of the restored values on before the
    // session is installed.
    RestoredSession restored;
    ++restoresUnderWay;
    bool installed = false;
    const juce::ScopeGuard valuesFollowTheSession { [this, &installed]
    {
        if (! installed)
            --restoresUnderWay;
    } };
    {
        const juce::ScopedLock processorLock (getProcessorMutex());
        // What the element held before must not show through: a block without a readable
        // session restores the same session in every instance.
        auto& session = getSessionElement();
        session.removeAllAttributes();
        session.deleteAllChildElements();
        // The exact values of a side are an optional part: a damaged one costs only itself,
        // the side falling back to its texts.
        // The slot texts stay in the host's block, which lasts as long as this call: the
        // megabytes of a long side are decoded from where they stand.
        SessionState::ValuesInBlock valuesInBlock { { audioSlotsKey, levelSlotsKey }, {} };
        SessionState::restore (data, sizeInBytes, session, getParamController(), { exactValuesTag }, &valuesInBlock);
        restored = readSession (valuesInBlock);
    }

    // The recorded slots are read before the locks too.
    for (const auto& text : restored.audio)
        text.readAudioSlots (*restored.readAudio.emplace_back (std::make_unique<SlotStore>()));
    restored.audio.clear();

    {
        // The one side of the single-side form lives in the named texts, which its model is
        // configured from when it is installed.
        const juce::ScopedLock processorLock (getProcessorMutex());
        if (restored.singleSide)
            giveSingleSideTexts (restored);

        // Level slots for each side's span at the rate prepared now, and the models of the
        // sides the engine lacks.
        for (size_t i = 0; i < restored.levels.size(); ++i)
        {
            const auto* entry = restored.singleSide ? nullptr : &restored.sides[i];
            restored.levelStorage.emplace_back (levelSlotCountFor (entry));
            restored.marks.push_back (parseMarkers (*this, entry));
        }
        for (auto i = engine.lathe.sides.size(); i < restored.levels.size(); ++i)
            restored.modelPool.push_back (std::make_unique<GrooveModel>());
        // Room for the models of the sides the session drops, which go back after the locks.
        restored.modelPool.reserve ((std::size_t) LatheEngine::maximumSides);
    }

    // A session cut at another disc speed or preview needs a lathe of other sizes, and one whose
    // values let the preview be heard or not needs latency lines of other lengths: an engine
    // that has them is built before the locks, at the session's seed, as is what the seed
    // changes, so that the install hands every restored value to the engine in one block. A
    // session of another quality mode brings a whole engine of that mode, built so with every
    // restored value, which the install takes in before the session.
    std::optional<DiscSpeed> restoredSpeed;
    DiscSpeed speed;
    bool linesResize = false;
    std::optional<int> restoredMode;
    {
        const juce::ScopedLock processorLock (getProcessorMutex());
        speed = restored.singleSide || ! juce::isPositiveAndBelow (restored.selected, (int) restored.sides.size())
                  ? currentSpeed()
                  : speedOf (restored.sides[(size_t) restored.selected], getParamController().getManager());
        if (latheDiffersFrom (speed))
            restoredSpeed = speed;
        // Where storage is sized in place, the install sizes the lines itself.
        linesResize = ! sizesInPlace() && valuesResizeLatencyLines();
        // Offline, the install prepares a new mode in place, as any change of it.
        if (const int mode = parameterAt (ParamIndex::Quality).getIntValue(); ! sizesInPlace() && mode != engine.qualityMode)
            restoredMode = mode;
    }
    PreparedEngine offered;
    if (restoredMode.has_value())
        offered = buildPreparedEngine (*restoredMode, getPreparedSampleRate(), speed, true, restored.seed);
    else if (restoredSpeed.has_value() || linesResize)
        offered = buildEngineForChange (restoredSpeed, restored.seed);

    handOverSeed (restored.seed, [this, &restored, &installed, &offered] (const LatheSimulation::SeedDesigns& seedDesigns)
    {
        // An engine of the restored mode replaces the one in use whole (which goes back to the
        // system after the locks); the session's values then find it holding them already.
        const bool modeTaken = offered.engine != nullptr && offered.engine->qualityMode != engine.qualityMode;
        if (modeTaken)
            takeQualityMode (offered);
        const juce::ScopedValueSetter<PreparedEngine*> offer (offeredEngine, offered.engine != nullptr && ! modeTaken ? &offered : nullptr);
        installSession (restored, seedDesigns);
        --restoresUnderWay;
        installed = true;
    });

    // Outside the callback lock: the side count, the texts of the side shown, "side_selected"
    // and the project name, then the placement of the side shown. What the sides held before
    // and the payloads read go back to the system first, so that the placement's new buffers
    // can take their memory. The other sides are placed by the model thread's next round, off
    // the host's call: a host opening a project waits for one side's placement, not for all.
    const int shownSide = restored.singleSide ? 0 : restored.selected;
    {
        const juce::ScopedLock processorLock (getProcessorMutex());
        writeSideCount (singleSideMode ? 0 : (int) discSides.size());
    }
    storeSideSelection();
    replaceProjectName (restored.projectName);
    restored = {};
    offered = {};
    engine.lathe.grooveBuffer.releaseRetired();
    placeRestoredSide (shownSide);

    // Every value may have changed; JUCE's LV2 client tells its host only what it hears here.
    syncParametersToHost();
    getHostNews().hostCallEnds();
}

ZemOrvaneTwAudioProcessor::RestoredSession ZemOrvaneTwAudioProcessor::readSession (SessionState::ValuesInBlock& valuesInBlock)
{
    auto& session = getSessionElement();
    const auto& manager = getParamController().getManager();
    RestoredSession restored;
    keepUnreadSlotTexts (session, valuesInBlock);

    // What a later version added is kept for it, within what a save may write.
    keepUnknownContentWithinBudget (session);

    // A count the engine cannot hold, or one without a list, is the single-side form.
    const auto n = readInteger (session, sideCountKey, LatheEngine::maximumSides);
    auto* list = session.getChildByName (discSidesTag);

    if (list != nullptr && n >= 1 && n <= LatheEngine::maximumSides)
    {
        restored.singleSide = false;
        // A side that no entry describes is a new one, whatever the instance held before.
        // With room for every side, which the live list keeps when it takes this one.
        restored.sides.reserve ((size_t) LatheEngine::maximumSides);
        restored.sides.assign ((size_t) n, defaultSideEntry (manager));
        restored.audio.resize ((size_t) n);
        restored.levels.resize ((size_t) n);

        NamedValues keys;
        {
            const juce::ScopedLock lock (getParamController().getLock());
            keys = manager.namedValues;
        }

        for (auto* element : list->getChildWithTagNameIterator (sideEntryTag))
        {
            const auto k = readInteger (*element, sideIndexKey, LatheEngine::maximumSides);
            if (k < 0 || k >= n)
                continue;

            // A later entry for the same side replaces an earlier one whole.
            auto& entry = restored.sides[(size_t) k];
            entry = defaultSideEntry (manager);
            readSideEntry (*element, manager, keys, entry);
            restored.audio[(size_t) k] = takeSlotText (*element, audioSlotsKey, valuesInBlock);
            restored.levels[(size_t) k] = takeSlotText (*element, levelSlotsKey, valuesInBlock).decode();
        }

        // Before any slot is sized from them: the sides hold no more than the editor can make.
        limitSessionSpans (restored.sides);

        restored.selected = (int) juce::jlimit<std::int64_t> (0, n - 1, readInteger (session, sideSelectedKey, n));
    }
    else
    {
        restored.audio.push_back (takeSlotText (session, audioSlotsKey, valuesInBlock));
        restored.levels.push_back (takeSlotText (session, levelSlotsKey, valuesInBlock).decode());

        // Sessions written before the texts were kept here leave the live ones as they are.
        for (const auto* key : sideTextKeys)
            if (session.hasAttribute (key))
                restored.singleTexts[key] = session.getStringAttribute (key);
    }

    restored.projectName = session.getStringAttribute (projectNameKey);

    const auto storedSeed = readInteger (session, seedKey, seedRange);
    restored.seed = storedSeed >= 0 && storedSeed < seedRange ? (int) storedSeed : 0;
    return restored;
}

void ZemOrvaneTwAudioProcessor::writeSideAttributes (int selected, std::optional<int> count)
{
    getSessionElement().setAttribute (sideSelectedKey, selected);
    selectedSideAttribute.store (selected, std::memory_order_relaxed);
    if (count.has_value())
        writeSideCount (*count);
}

void ZemOrvaneTwAudioProcessor::writeSideCount (int count)
{
    getSessionElement().setAttribute (sideCountKey, count);
    sideCountAttribute.store (count, std::memory_order_relaxed);
}

juce::String ZemOrvaneTwAudioProcessor::getProjectName() const
{
    const juce::ScopedLock lock (projectNameLock);
    return projectName;
}

void ZemOrvaneTwAudioProcessor::replaceProjectName (const juce::String& name)
{
    const juce::ScopedLock lock (projectNameLock);
    // The name comes from the editor, a remote one or a state: it keeps only what a save writes
    // readably.
    projectName = UntrustedXml::withReadableCharacters (name.substring (0, SessionBounds::longestProjectName));
}

void ZemOrvaneTwAudioProcessor::installSession (RestoredSession& restored, const LatheSimulation::SeedDesigns& seedDesigns)
{
    // The marks the audio thread's switches left belong to the session being replaced (and so
    // does a selection it made: the one written below replaces it).
    {
        const juce::ScopedLock lock (getParamController().getLock());
        leftSideMarksPending.fill (false);
    }

    singleSideMode = restored.singleSide;
    if (! restored.singleSide)
        discSides = std::move (restored.sides);
    else
        discSides.clear();

    // The blocks stay in `restored`, to be freed after the lock.
    restoreSideSlots ({}, restored.levels, &restored);

    // The values of the side shown; its texts and "side_selected" follow after the lock
    // (storeSideSelection()), as after a switch without texts.
    selectedSideIndex = restored.selected;
    const bool sideListed = ! singleSideMode && juce::isPositiveAndBelow (selectedSideIndex, (int) discSides.size());
    engine.lathe.selectedSide = sideListed ? selectedSideIndex : 0;
    if (sideListed)
    {
        const juce::ScopedLock lock (getParamController().getLock());
        loadSideParameterValues (discSides[(size_t) selectedSideIndex]);
        sideOfNamedTexts = -1;
    }
    sideSelectionToStore.store (selectedSideIndex);

    // The seed before the values: the pickup's seeded designs follow its type's dispatch, and a
    // lathe taken from the offered engine was built with this seed.
    takeSeed (seedDesigns);

    // Every value the session brings reaches the engine in this block, in either form: the
    // single-side form's values have waited in the controller since the state was read.
    dispatchAllParameterChanges();
}

void ZemOrvaneTwAudioProcessor::giveSingleSideTexts (const RestoredSession& restored)
{
    // An automatic switch of the session before leaves the texts of the side it reached.
    settleSideTexts();

    // Read as a side reads them, so that a damaged text gives what a side entry would; a time
    // the session leaves out is the live one.
    std::vector<DiscSideEntry> side (1);
    {
        const juce::ScopedLock lock (getParamController().getLock());
        const auto& manager = getParamController().getManager();
        side[0].begin = readTimeText (manager.getProperty (NamedValueKey::projectBeginTime));
        side[0].end = readTimeText (manager.getProperty (NamedValueKey::projectEndTime));
    }
    for (const auto& [key, text] : restored.singleTexts)
        applyNamedTextToSide (side[0], key, text);

    const double beginAsRead = side[0].begin, endAsRead = side[0].end;
    limitSessionSpans (side);
    const bool beginHeld = side[0].begin != beginAsRead, endHeld = side[0].end != endAsRead;

    NamedValues texts;
    for (const auto& [key, text] : sideNamedTexts (side[0]))
        if (restored.singleTexts.count (key) != 0 || (beginHeld && key == NamedValueKey::projectBeginTime)
            || (endHeld && key == NamedValueKey::projectEndTime))
            texts[key] = text;
    getParamController().setNamedValues (texts, false);
}
