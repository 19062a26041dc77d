// The disc session in the host state: the side list with each side's values, times and marks,
// the recorded slots and level slots of every side, the selection, the seed and the project
// name, kept in the session element "param" that the framework writes into the state block.

#include "framework/parameters/ParameterTable.h"
#include "framework/processor/SessionState.h"
#include "processor/DiscSides.h"
#include "processor/TimeText.h"
#include "processor/ZemOrvaneTwAudioProcessor.h"

#include <charconv>
#include <optional>
#include <string>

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

/** A slot text in JUCE's base-64 form ("count.characters"), decoded only when the count it
    declares is not negative and fits the characters that follow; anything else is an empty
    block. Decoding trusts the count with an allocation of that size. */
juce::MemoryBlock decodeSlots (const juce::XmlElement& element, const char* key)
{
    juce::MemoryBlock block;
    const auto text = element.getStringAttribute (key);
    const int dot = text.indexOfChar ('.');
    if (dot < 0)
        return block;

    const auto declared = text.substring (0, dot).getLargeIntValue();
    const auto characters = (juce::int64) text.length() - dot - 1;
    if (declared < 0 || declared > characters * 6 / 8)
        return block;

    if (! block.fromBase64Encoding (text))
        block.reset();
    return block;
}

/** Cuts a restored side's end so that its span, as the engine takes it, lasts at most
    `allowedSeconds`; gives the seconds it keeps. */
double limitSideSpan (DiscSideEntry& entry, double allowedSeconds) noexcept
{
    const auto [first, last] = boundedSideSpan (entry.begin, entry.end);
    if (last - first <= allowedSeconds)
        return last - first;

    entry.end = first + allowedSeconds;
    return allowedSeconds;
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

/** The values, texts and slots of one "side_entry". */
struct RestoredSide
{
    std::array<float, ParamIndex::count> values {};
    NamedValues texts;
    juce::MemoryBlock audio, levels;
};

/** A side-entry element read into a side: each per-side value from its exact form when the
    entry has one, else from its text; a value that neither gives takes its parameter's initial
    default. */
RestoredSide readSideEntry (const juce::XmlElement& element, const ParamManager& manager, const NamedValues& keys)
{
    RestoredSide side;
    const auto* exact = element.getChildByName (exactValuesTag);

    for (const int index : perSideParameterIndices)
    {
        const auto& parameter = manager.getParameter (index);
        float value = 0.0f;
        if (const auto exactValue = readNormalised (exact, parameter.getId()))
            value = *exactValue;
        else if (! parameter.textToNormalised (element.getStringAttribute (parameter.getId()), value))
            value = parameter.valueToNormalised (parameter.getInitialDefault());
        side.values[(size_t) index] = value;
    }

    for (const auto& key : keys)
        side.texts[key.first] = element.getStringAttribute (key.first);

    side.audio = decodeSlots (element, audioSlotsKey);
    side.levels = decodeSlots (element, levelSlotsKey);
    return side;
}
} // namespace

/** The disc session as read from the session element, before it replaces the live one. */
struct ZemOrvaneTwAudioProcessor::RestoredSession
{
    /** Empty: the single-side form. */
    std::vector<std::optional<RestoredSide>> sides;
    bool singleSide = true;
    juce::MemoryBlock singleAudio, singleLevels;
    /** The one side's project times and marks, as far as the element holds them. */
    NamedValues singleTexts;
    int selected = 0;
    juce::String projectName;
    int seed = 0;
};

//==============================================================================
juce::MemoryBlock ZemOrvaneTwAudioProcessor::convertToFloatVector (const SideLevelTrack& track)
{
    juce::MemoryBlock block (track.slots.size() * levelSlotFloats * sizeof (float));
    auto* out = static_cast<float*> (block.getData());

    for (const auto& slot : track.slots)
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

void ZemOrvaneTwAudioProcessor::snapshotSideSlots (std::vector<juce::MemoryBlock>& audio, std::vector<juce::MemoryBlock>& levels)
{
    const size_t n = singleSideMode ? 1 : discSides.size();
    audio.assign (n, {});
    levels.assign (n, {});

    for (size_t i = 0; i < n; ++i)
    {
        if (i < engine.lathe.sides.size())
        {
            auto& side = *engine.lathe.sides[i];
            const juce::ScopedLock lock (side.sideMutex);
            GrooveModel::snapshotSlots (audio[i], side.live);
        }

        if (i < engine.levelRecorders.size())
            levels[i] = convertToFloatVector (engine.levelRecorders[i]);
    }
}

void ZemOrvaneTwAudioProcessor::restoreSideSlots (const std::vector<juce::MemoryBlock>& audio,
                                                  const std::vector<juce::MemoryBlock>& levels)
{
    const juce::ScopedLock processorLock (getProcessorMutex());

    const int n = singleSideMode ? 1 : (int) discSides.size();
    engine.setNumSides (n);

    const juce::MemoryBlock none;
    for (int i = 0; i < n; ++i)
    {
        configureSideModel (i < (int) audio.size() ? audio[(size_t) i] : none, i);
        restoreLevelSlots (engine.levelRecorders[(size_t) i], i < (int) levels.size() ? levels[(size_t) i] : none);
    }
}

//==============================================================================
void ZemOrvaneTwAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // The instance name may change with the host's track name; that takes the registry's mutex,
    // which comes before every lock of this processor.
    updateTrackNameFromHost();

    // A host that runs no message loop for the library learns the steps its values were moved to
    // here at the latest, before it reads them back for its own part of the session.
    handOverToHostOnItsThread();

    std::vector<juce::MemoryBlock> audio, levels;

    // The session element is read and written only under the processor mutex; the callback lock
    // is held only while the live session is copied (the audio thread writes the level slots).
    std::optional<juce::ScopedLock> callbackLock;
    callbackLock.emplace (getCallbackLock());
    const juce::ScopedLock processorLock (getProcessorMutex());

    storeAutomaticSideSelection();
    saveSideValues();
    snapshotSideSlots (audio, levels);
    const auto sides = discSides;
    const int selected = singleSideMode ? 0 : selectedSideIndex;
    callbackLock.reset();

    NamedValues singleSideTexts;
    if (singleSideMode)
    {
        const juce::ScopedLock lock (getParamController().getLock());
        for (const auto* key : sideTextKeys)
            singleSideTexts[key] = getParamController().getManager().getProperty (key);
    }

    // A damaged session may hold more than one list; the one written here must be the only one,
    // or the next restore would read a stale list first.
    auto& session = getSessionElement();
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

            element->setAttribute (audioSlotsKey, audio[i].toBase64Encoding());
            element->setAttribute (levelSlotsKey, levels[i].toBase64Encoding());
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
        session.setAttribute (audioSlotsKey, audio[0].toBase64Encoding());
        session.setAttribute (levelSlotsKey, levels[0].toBase64Encoding());

        // The one side's times and marks live in the named texts, which the host state does not
        // carry: without them a new instance would cut the side's slots to a span of nothing.
        for (const auto& [key, text] : singleSideTexts)
            session.setAttribute (key, text);
    }

    writeSideAttributes (selected, singleSideMode ? 0 : (int) sides.size());
    session.setAttribute (seedKey, seed);
    session.setAttribute (projectNameKey, projectName);

    SessionState::write (session, getParamController(), destData);
}

void ZemOrvaneTwAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    updateTrackNameFromHost();

    // Read and checked first, without the callback lock: decoding the slots of long sides takes
    // a while, and the audio runs meanwhile.
    RestoredSession restored;
    {
        const juce::ScopedLock processorLock (getProcessorMutex());
        SessionState::restore (data, sizeInBytes, getSessionElement(), getParamController());
        restored = readSession();
    }

    {
        const ChangeLock changeLock (*this);
        installSession (restored);
    }

    // Every value may have changed; JUCE's LV2 client tells its host only what it hears here.
    syncParametersToHost();
    handOverToHost();
}

ZemOrvaneTwAudioProcessor::RestoredSession ZemOrvaneTwAudioProcessor::readSession()
{
    const auto& session = getSessionElement();
    const auto& manager = getParamController().getManager();
    RestoredSession restored;

    // A count the engine cannot hold, or one without a list, is the single-side form.
    const auto n = readInteger (session, sideCountKey, LatheEngine::maximumSides);
    const auto* list = session.getChildByName (discSidesTag);

    if (list != nullptr && n >= 1 && n <= LatheEngine::maximumSides)
    {
        restored.singleSide = false;
        restored.sides.resize ((size_t) n);

        NamedValues keys;
        {
            const juce::ScopedLock lock (getParamController().getLock());
            keys = manager.namedValues;
        }

        for (const auto* element : list->getChildWithTagNameIterator (sideEntryTag))
        {
            const auto k = readInteger (*element, sideIndexKey, LatheEngine::maximumSides);
            if (k >= 0 && k < n)
                restored.sides[(size_t) k] = readSideEntry (*element, manager, keys);
        }

        restored.selected = (int) juce::jlimit<std::int64_t> (0, n - 1, readInteger (session, sideSelectedKey, n));
    }
    else
    {
        restored.singleAudio = decodeSlots (session, audioSlotsKey);
        restored.singleLevels = decodeSlots (session, levelSlotsKey);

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
    auto& session = getSessionElement();
    session.setAttribute (sideSelectedKey, selected);
    selectedSideAttribute.store (selected, std::memory_order_relaxed);
    if (count.has_value())
    {
        session.setAttribute (sideCountKey, *count);
        sideCountAttribute.store (*count, std::memory_order_relaxed);
    }
}

juce::String ZemOrvaneTwAudioProcessor::getProjectName() const
{
    const juce::ScopedLock lock (projectNameLock);
    return projectName;
}

void ZemOrvaneTwAudioProcessor::replaceProjectName (const juce::String& name)
{
    const juce::ScopedLock lock (projectNameLock);
    projectName = name;
}

void ZemOrvaneTwAudioProcessor::installSession (RestoredSession& restored)
{
    std::vector<juce::MemoryBlock> audio, levels;

    // A switch the audio thread made belongs to the session being replaced; its texts go into
    // the entries that the session may keep.
    automaticSideToStore.store (-1);
    settleSideTexts();

    if (! restored.singleSide)
    {
        const auto n = restored.sides.size();
        singleSideMode = false;
        discSides.resize (n);
        audio.resize (n);
        levels.resize (n);

        // Sides that no entry names keep what they held.
        for (size_t k = 0; k < n; ++k)
        {
            if (! restored.sides[k].has_value())
                continue;

            auto& side = *restored.sides[k];
            auto& entry = discSides[k];
            for (const int index : perSideParameterIndices)
                entry.values[(size_t) index] = side.values[(size_t) index];
            for (const auto& [key, text] : side.texts)
                applyNamedTextToSide (entry, key, text);
            // Moved: JUCE's copy of an empty block passes null to memcpy.
            audio[k] = std::move (side.audio);
            levels[k] = std::move (side.levels);
        }

        // Before any slot is sized from them: the sides hold no more than the editor can make,
        // each at most its longest side and all together two of them; a later side gets what
        // the earlier ones left (possibly nothing).
        double unspentSeconds = longestRestoredSessionSeconds;
        for (auto& entry : discSides)
            unspentSeconds -= limitSideSpan (entry, juce::jmax (0.0, juce::jmin (longestEditedSideSeconds, unspentSeconds)));
    }
    else
    {
        singleSideMode = true;
        discSides.clear();
        audio = { restored.singleAudio };
        levels = { restored.singleLevels };

        // Read as a side reads them, so that a damaged text gives what a side entry would; a
        // time the session leaves out is the live one.
        DiscSideEntry side;
        {
            const juce::ScopedLock lock (getParamController().getLock());
            const auto& manager = getParamController().getManager();
            side.begin = readTimeText (manager.getProperty (NamedValueKey::projectBeginTime));
            side.end = readTimeText (manager.getProperty (NamedValueKey::projectEndTime));
        }
        for (const auto& [key, text] : restored.singleTexts)
            applyNamedTextToSide (side, key, text);

        const double endAsRead = side.end;
        limitSideSpan (side, longestEditedSideSeconds);
        const bool endCut = side.end != endAsRead;

        NamedValues texts;
        for (const auto& [key, text] : sideNamedTexts (side))
            if (restored.singleTexts.count (key) != 0 || (endCut && key == NamedValueKey::projectEndTime))
                texts[key] = text;
        getParamController().setNamedValues (texts, false);
    }

    restoreSideSlots (audio, levels);

    // The editor shows the sides from these two: they follow what was taken.
    selectedSideIndex = restored.selected;
    writeSideAttributes (selectedSideIndex, (int) discSides.size());
    applySideValues();

    replaceProjectName (restored.projectName);
    seed = restored.seed;
    // Before the first preparation the seed waits for it.
    if (isPrepared())
        engine.prepareEngine (getPreparedSampleRate(), seed);
    getParamController().getManager().getParameter (ParamIndex::PickupType).setChangeBits (Parameter::processorChange);
}
