/*
 * Keeps one set of live parameters and named texts in step with a list of disc sides, and turns a
 * side into settings for the engine's groove models. Saving copies the live state into the
 * selected entry, and applying copies an entry back out. The quick switch moves parameter values
 * at once but leaves the named texts on the old side; sideOfNamedTexts records whose texts they
 * are until settleSideTexts() catches up. Where the processor mutex and the controller's mutex are
 * held together, the processor mutex is taken first. Times from entries or texts go through
 * boundedSideSpan() before they become sample positions.
 */
#include "processor/DiscSides.h"

#include "core/HeldLockWork.h"
#include "engine/InputStageDesigns.h"
#include "framework/parameters/DecibelParameter.h"
#include "framework/presets/ParamController.h"
#include "processor/ParameterTable.h"
#include "processor/TimeText.h"
#include "processor/ZemOrvaneTwAudioProcessor.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{
/** A copy of a named text, taken under the controller's mutex. The text is shared, not copied:
    a reader under the callback lock allocates nothing. */
juce::String copyNamedText (const ParamController& controller, const juce::String& key)
{
    const juce::ScopedLock lock (controller.getLock());
    return controller.getManager().getProperty (key);
}

// The key is built on the first call and kept, so later lookups need not make a text from the
// literal.
const juce::String& beginTimeKey()
{
    static const juce::String key (NamedValueKey::projectBeginTime);
    return key;
}

const juce::String& endTimeKey()
{
    static const juce::String key (NamedValueKey::projectEndTime);
    return key;
}

/** The manager's named text under `key`, found without making a text of the key (the audio
    thread's side switch); null when absent. [controller's mutex held] Never allocates. */
const juce::String* findNamedText (const ParamManager& manager, const char* key) noexcept
{
    for (const auto& [name, text] : manager.namedValues)
        if (name == key)
            return &text;
    return nullptr;
}
} // namespace

// A null entry selects the controller's text, which is read under the controller's mutex. An entry
// is read without a lock, so the caller must keep it alive and unchanged during the call.
// parseEndTimeText() and parseMarkers() follow the same rule.
double parseTimeText (const ZemOrvaneTwAudioProcessor& processor, const DiscSideEntry* entry)
{
    if (entry != nullptr)
        return entry->begin;

    return readTimeText (copyNamedText (processor.getParamController(), beginTimeKey()));
}

double parseEndTimeText (const ZemOrvaneTwAudioProcessor& processor, const DiscSideEntry* entry)
{
    if (entry != nullptr)
        return entry->end;

    return readTimeText (copyNamedText (processor.getParamController(), endTimeKey()));
}

std::set<double> parseMarkers (const ZemOrvaneTwAudioProcessor& processor, const DiscSideEntry* entry)
{
    if (entry != nullptr)
        return entry->trackMarks;

    return readMarkerList (processor.getParamController());
}

std::set<double> readMarkerList (const ParamController& controller)
{
    return readMarkerText (copyNamedText (controller, NamedValueKey::markers));
}

void formatMarkerTimes (const std::set<double>& marks, ParamController& controller)
{
    controller.setNamedValue (NamedValueKey::markers, formatMarkerText (marks), true);
}

juce::String discSideName (int index)
{
    // Letters counted like spreadsheet columns: after Z comes AA, never a punctuation mark.
    juce::String name;
    // Worked through: 25 gives Z and n becomes 0, then -1, so the name is "Z". 26 gives A, then 26
    // / 26 - 1 = 0 gives another A, so "AA"; 27 gives "AB" and 702 gives "AAA". The - 1 is needed
    // because no letter stands for an empty leading place. A negative index skips the loop and
    // gives an empty name.
    for (juce::int64 n = (juce::int64) index; n >= 0; n = n / 26 - 1)
        name = juce::String::charToString ((juce::juce_wchar) ('A' + n % 26)) + name;
    return name;
}

// Gives the value that a parameter would have with this side's stored setting, without touching
// the live parameter. configureModel() can therefore set up a side that is not the selected one.
double getSideParameterValue (const DiscSideEntry& entry, int index, const ParamController& controller)
{
    const Parameter& parameter = controller.getManager().getParameter (index);
    const float stored = (index >= 0 && index < (int) entry.values.size()) ? entry.values[(size_t) index] : 0.0f;
    // The stored number is normalised, so it is first mapped to the parameter's own range and then
    // rounded as the parameter rounds.
    const double value = parameter.roundValue (parameter.normalisedToValue (stored));

    // ln(10) / 20: decibels to a linear gain.
    if (dynamic_cast<const DecibelParameter*> (&parameter) != nullptr)
        return std::exp (value * 0.1151292546497023);

    return value;
}

// Only the per-side indices are filled. Begin, end and marks keep their initial state, so a
// default side has no length and no marks until its span is set.
DiscSideEntry defaultSideEntry (const ParamManager& manager)
{
    DiscSideEntry entry;
    for (const int index : perSideParameterIndices)
    {
        const auto& parameter = manager.getParameter (index);
        entry.values[(size_t) index] = parameter.valueToNormalised (parameter.getInitialDefault());
    }
    return entry;
}

// Forms the opposite pair with applyNamedTextToSide(): a text key added to one must be added to
// the other, or it is lost when sides are saved and applied.
NamedValues sideNamedTexts (const DiscSideEntry& entry)
{
    return { { NamedValueKey::projectBeginTime, formatTimeText (entry.begin) },
             { NamedValueKey::projectEndTime, formatTimeText (entry.end) },
             { NamedValueKey::markers, formatMarkerText (entry.trackMarks) } };
}

// Keys that no side keeps are ignored, so saveSideValues() can pass every named text through here
// without sorting them first.
void applyNamedTextToSide (DiscSideEntry& entry, const juce::String& key, const juce::String& text)
{
    if (key == NamedValueKey::projectBeginTime)
        entry.begin = readTimeText (text);
    else if (key == NamedValueKey::projectEndTime)
        entry.end = readTimeText (text);
    else if (key == NamedValueKey::markers)
        entry.trackMarks = readMarkerText (text);
}

//==============================================================================
void ZemOrvaneTwAudioProcessor::storeLiveSideValues (DiscSideEntry& entry) const noexcept
{
    // Writes into the entry's fixed array, so the audio thread's switch can use it without
    // allocating. Both callers hold the controller's mutex, which keeps the values from changing
    // sides halfway through.
    const auto& manager = getParamController().getManager();
    for (const int index : perSideParameterIndices)
        entry.values[(size_t) index] = manager.getParameter (index).getNormalisedValue();
}

void ZemOrvaneTwAudioProcessor::loadSideParameterValues (const DiscSideEntry& entry)
{
    auto& controller = getParamController();

    // The batch is a member that keeps its storage between calls. Once it has reached this size,
    // resize() allocates nothing, which matters because the audio thread's switch comes through
    // here too.
    sideValueBatch.resize (perSideParameterIndices.size());
    for (size_t i = 0; i < perSideParameterIndices.size(); ++i)
    {
        const int index = perSideParameterIndices[i];
        sideValueBatch[i] = { index, entry.values[(size_t) index] };
    }

    controller.setParameterValues (sideValueBatch, false);

    // Values set without undo reach no handler by themselves.
    for (const auto& pair : sideValueBatch)
        controller.getManager().getParameter (pair.first).setChangeBits (Parameter::processorChange);
}

void ZemOrvaneTwAudioProcessor::saveSideValues()
{
    // Runs before the locks below so that waiting marks are in their entries and the texts
    // normally belong to the selected side. A switch can still slip in between, hence the later
    // test of sideOfNamedTexts.
    settleSideTexts();

    // The audio thread's side switch writes the entries and the selection under the controller's
    // mutex; the side list keeps its length under the processor mutex.
    const juce::ScopedLock processorLock (getProcessorMutex());
    auto& controller = getParamController();
    const juce::ScopedLock controllerLock (controller.getLock());
    // In single-side mode the live state belongs to no entry, so nothing is stored. The same holds
    // when the selection points outside the list.
    if (singleSideMode || selectedSideIndex < 0 || selectedSideIndex >= (int) discSides.size())
        return;

    auto& entry = discSides[(size_t) selectedSideIndex];
    storeLiveSideValues (entry);

    // The texts are another side's when a switch came after they were settled: that side's
    // entry holds its times already, and its marks wait for settleSideTexts().
    if (sideOfNamedTexts != selectedSideIndex)
        return;

    for (const auto& [key, text] : controller.getManager().namedValues)
        applyNamedTextToSide (entry, key, text);
}

void ZemOrvaneTwAudioProcessor::applySideValues()
{
    // An invalid selection is treated like single-side mode: the lathe falls back to side 0 and no
    // parameter or text is changed.
    const bool validSide = selectedSideIndex >= 0 && selectedSideIndex < (int) discSides.size();

    {
        // The audio thread reads the lathe's side between blocks only.
        const juce::ScopedLock lock (getCallbackLock());
        const HeldLockWork::Section heldLock;
        engine.lathe.selectedSide = (singleSideMode || ! validSide) ? 0 : selectedSideIndex;
    }

    if (singleSideMode || ! validSide)
        return;

    // Marks an automatic switch left in a text belong into their entry before it is shown.
    settleSideTexts();

    auto& controller = getParamController();
    const auto& entry = discSides[(size_t) selectedSideIndex];
    {
        // Values, texts and sideOfNamedTexts change under one hold of the mutex. A switch in
        // between would otherwise find the values of one side beside the texts of another and
        // store them in the wrong entry.
        const juce::ScopedLock lock (controller.getLock());
        loadSideParameterValues (entry);
        controller.setNamedValues (sideNamedTexts (entry), false);
        sideOfNamedTexts = selectedSideIndex;
    }

    dispatchAllParameterChanges();
}

// Changes sides without formatting a text, so sideOfNamedTexts keeps its old value on purpose;
// that is how settleSideTexts() knows there is work left. False means that nothing was changed,
// and the caller may try again.
bool ZemOrvaneTwAudioProcessor::switchSideWithoutTexts (int index, bool waitForController)
{
    // The limit on the list also bounds `left` below, which indexes the arrays of waiting marks
    // with no check of its own.
    if (index < 0 || index >= (int) discSides.size() || (int) discSides.size() > LatheEngine::maximumSides)
        return false;

    auto& controller = getParamController();
    {
        // With waitForController false the call gives up rather than block, as an audio thread
        // must. Otherwise the optional takes the lock and holds it to the end of this scope, just
        // as the try-lock would.
        const juce::ScopedTryLock tryLock (controller.getLock());
        std::optional<juce::ScopedLock> waitingLock;
        if (! tryLock.isLocked())
        {
            if (! waitForController)
                return false;
            waitingLock.emplace (controller.getLock());
        }

        // Values the host wrote while the controller was busy belong to the side being left.
        applyHostParameterValues();

        const int left = selectedSideIndex;
        if (left >= 0 && left < (int) discSides.size())
        {
            auto& entry = discSides[(size_t) left];
            // The old side must be stored before loadSideParameterValues() below overwrites the
            // live values.
            storeLiveSideValues (entry);

            // The times are read as they stand; the marks wait in their text, which the
            // manager shares, for a thread that may allocate.
            if (sideOfNamedTexts == left)
            {
                const auto& manager = controller.getManager();
                if (const auto* text = findNamedText (manager, NamedValueKey::projectBeginTime))
                    entry.begin = readTimeText (*text);
                if (const auto* text = findNamedText (manager, NamedValueKey::projectEndTime))
                    entry.end = readTimeText (*text);
                if (const auto* text = findNamedText (manager, NamedValueKey::markers))
                {
                    // Assigning a juce::String shares its characters instead of copying them, so
                    // keeping the marks costs no parsing and no set nodes here.
                    leftSideMarkerTexts[(size_t) left] = *text;
                    leftSideMarksPending[(size_t) left] = true;
                }
            }
        }

        selectedSideIndex = index;
        engine.lathe.selectedSide = index;

        loadSideParameterValues (discSides[(size_t) index]);
    }

    dispatchAllParameterChanges();
    return true;
}

// After a quick switch the texts still show the previous side, so the span comes from the selected
// entry. Otherwise the texts are the newer source, as edits reach the entry only when it is saved.
std::pair<double, double> ZemOrvaneTwAudioProcessor::selectedSideSpan() const
{
    {
        const juce::ScopedLock lock (getParamController().getLock());
        if (! singleSideMode && sideOfNamedTexts != selectedSideIndex
            && juce::isPositiveAndBelow (selectedSideIndex, (int) discSides.size()))
        {
            const auto& entry = discSides[(size_t) selectedSideIndex];
            return boundedSideSpan (entry.begin, entry.end);
        }
    }
    return boundedSideSpan (parseTimeText (*this, nullptr), parseEndTimeText (*this, nullptr));
}

void ZemOrvaneTwAudioProcessor::settleSideTexts()
{
    // The audio thread writes the entries and the texts only under the controller's mutex and
    // reads no marks; the side list keeps its length under the processor mutex.
    const juce::ScopedLock processorLock (getProcessorMutex());
    auto& controller = getParamController();
    const juce::ScopedLock controllerLock (controller.getLock());

    // All sides are visited, not just the last one left, because several switches can happen
    // before this runs.
    for (size_t side = 0; side < leftSideMarksPending.size(); ++side)
    {
        if (! leftSideMarksPending[side])
            continue;

        leftSideMarksPending[side] = false;
        // Marks of a side that has since been removed are dropped: its flag and text are cleared,
        // but no entry is written.
        if (side < discSides.size())
            discSides[side].trackMarks = readMarkerText (leftSideMarkerTexts[side]);
        leftSideMarkerTexts[side] = {};
    }

    // Nothing is rewritten when the texts already match the selection, so edits not yet saved into
    // the entry survive.
    if (singleSideMode || sideOfNamedTexts == selectedSideIndex || selectedSideIndex < 0
        || selectedSideIndex >= (int) discSides.size())
        return;

    controller.setNamedValues (sideNamedTexts (discSides[(size_t) selectedSideIndex]), false);
    sideOfNamedTexts = selectedSideIndex;
}

// Returns a finite span with 0 <= first <= last. A non-finite begin becomes 0 and a non-finite or
// earlier end becomes the begin: 10 to 5 gives 10 to 10. The longest side length is counted from
// the limited begin, and the project limit still caps the end.
std::pair<double, double> boundedSideSpan (double begin, double end) noexcept
{
    const double first = std::isfinite (begin) ? juce::jlimit (0.0, longestProjectSeconds, begin) : 0.0;
    const double last = std::isfinite (end) ? end : first;
    return { first, juce::jlimit (first, juce::jmin (first + GrooveModel::longestSideSeconds, longestProjectSeconds), last) };
}

// Shares the session's total time out in list order, so earlier sides keep their length first. If
// 100 seconds are unspent and a side lasts 130, it is cut to 100 at most, and if it takes them
// all, later sides keep their begin but get no length.
void limitSessionSpans (std::vector<DiscSideEntry>& sides) noexcept
{
    double unspentSeconds = longestRestoredSessionSeconds;
    for (auto& entry : sides)
    {
        const auto [first, last] = boundedSideSpan (entry.begin, entry.end);
        // The lower bound of 0 also catches a remainder that rounding has pushed just below zero,
        // which would put the end before the begin.
        const double allowed = juce::jmax (0.0, juce::jmin (longestEditedSideSeconds, unspentSeconds));
        entry.begin = first;
        entry.end = first + juce::jmin (last - first, allowed);
        unspentSeconds -= entry.end - first;
    }
}

// The reference stays valid for the whole run. Given to longestSpanFor() or spanToSet(), the empty
// list means that no other side uses up session time.
const std::vector<DiscSideEntry>& noOtherSides() noexcept
{
    static const std::vector<DiscSideEntry> none;
    return none;
}

std::pair<double, double> spanToSet (const std::vector<DiscSideEntry>& sides, size_t index, double begin, double end)
{
    // The texts keep milliseconds: the engine cuts what a restore of them gives.
    const auto asText = [] (double seconds) { return readTimeText (formatTimeText (seconds)); };
    const auto bounded = boundedSideSpan (begin, end);
    const double first = asText (bounded.first);
    // The length is measured from the begin as the text will keep it. The outer bounding is
    // repeated because passing the end through text may move it beyond a limit or before the
    // begin.
    return boundedSideSpan (first, asText (juce::jmin (bounded.second, first + longestSpanFor (sides, index))));
}

// An index outside the list, such as that of a side about to be added, skips nothing, so every
// existing side counts. When the others have used up the session time the result is 0, never
// negative.
double longestSpanFor (const std::vector<DiscSideEntry>& sides, size_t index) noexcept
{
    double othersSeconds = 0.0;
    for (size_t i = 0; i < sides.size(); ++i)
    {
        if (i == index)
            continue;
        const auto [first, last] = boundedSideSpan (sides[i].begin, sides[i].end);
        othersSeconds += last - first;
    }
    return juce::jlimit (0.0, longestEditedSideSeconds, longestRestoredSessionSeconds - othersSeconds);
}

std::size_t ZemOrvaneTwAudioProcessor::levelSlotCountFor (const DiscSideEntry* entry) const
{
    const double rate = getPreparedSampleRate();
    const auto [begin, end] = boundedSideSpan (parseTimeText (*this, entry), parseEndTimeText (*this, entry));
    // Each end is cut to a whole sample before subtracting, as configureModel() does for the level
    // track. A span from sample 0.6 to 2.4 counts 2 samples, where cutting the difference of 1.8
    // would give 1 and could disagree on the slot count.
    return SideLevelTrack::slotCountFor ((std::int64_t) (end * rate) - (std::int64_t) (begin * rate), rate);
}

void ZemOrvaneTwAudioProcessor::configureSideModel (const juce::MemoryBlock& audioSlots, int side, SlotStore* readAudioSlots,
                                                    std::vector<LevelSlot>* levelSlotsToTake, std::set<double>* marksToTake)
{
    // Held until configureModel() returns, because `entry` points into discSides and would dangle
    // if the list were resized meanwhile.
    const juce::ScopedLock processorLock (getProcessorMutex());

    if (side < 0 || side >= (int) engine.lathe.sides.size())
        return;

    // Stays null in single-side mode, which makes configureModel() read the live values and the
    // controller's texts.
    const DiscSideEntry* entry = nullptr;
    if (! singleSideMode)
    {
        if (side >= (int) discSides.size())
            return;
        entry = &discSides[(size_t) side];
    }

    auto* track = side < (int) engine.levelRecorders.size() ? &engine.levelRecorders[(size_t) side] : nullptr;
    configureModel (*engine.lathe.sides[(size_t) side], track, entry, audioSlots, readAudioSlots, levelSlotsToTake, marksToTake);
}

void ZemOrvaneTwAudioProcessor::configureModel (GrooveModel& model, SideLevelTrack* track, const DiscSideEntry* entry,
                                                const juce::MemoryBlock& audioSlots, SlotStore* readAudioSlots,
                                                std::vector<LevelSlot>* levelSlotsToTake, std::set<double>* marksToTake)
{
    using namespace ParamIndex;

    auto& controller = getParamController();
    const auto& manager = controller.getManager();
    const double rate = getPreparedSampleRate();
    const auto factor = (std::int64_t) std::max (engine.oversamplingFactor, 1u);

    // The side's own values from its entry; the live ones in single-side mode and for the
    // parameters that no side keeps.
    const auto isPerSide = [] (int index)
    { return std::find (perSideParameterIndices.begin(), perSideParameterIndices.end(), index) != perSideParameterIndices.end(); };
    const auto value = [&] (int index)
    {
        if (entry != nullptr && isPerSide (index))
            return getSideParameterValue (*entry, index, controller);
        return manager.getParameter (index).getProcessingValue();
    };
    // Rounds to the nearest whole choice, since a plain cast would turn 1.9999 into 1.
    const auto choice = [&] (int index) { return (int) std::floor (value (index) + 0.5); };
    const auto isOn = [&] (int index) { return value (index) >= 0.5; };

    const auto [begin, end] = boundedSideSpan (parseTimeText (*this, entry), parseEndTimeText (*this, entry));
    const auto beginSamples = (std::int64_t) (begin * rate);
    const auto endSamples = (std::int64_t) (end * rate);

    const double rpm = rpmFor (choice (DiscSpeedRPM));
    // Positions are cut to whole samples at the base rate and only then multiplied, so model and
    // level track start on the same sample. At 44100 Hz with a factor of 4, 1.5 s is sample 66150
    // for the track and 264600 for the model.
    const double preview = previewFractionFor (choice (PreviewLookaheadR));

    // A restored side whose slot count changes takes the slots read for it instead of resizing.
    const bool slotsTaken = model.configure (beginSamples * factor, endSamples * factor, rpm, preview, rate * (double) factor,
                                             readAudioSlots);

    if (track != nullptr)
        track->setSpan (beginSamples, endSamples, rate, levelSlotsToTake);

    const double pitch = value (FixedPitchR_mm);
    // Zero stands for no fixed pitch, and the test for a positive pitch also prevents a division
    // by zero. A pitch of 0.1 gives 0.01.
    const double fixedPitch = isOn (FixedPitchMode) && pitch > 0.0 ? 0.001 / pitch : 0.0;
    const double previewGain = value (PreviewOffset);

    // Lengths are passed in metres and diameters as radii: 300 mm becomes 0.15. The reference
    // velocity goes from cm/s to m/s and is divided by 2 pi times 1000, which gives the
    // displacement of a 1 kHz sine: 5 cm/s becomes about 7.96e-6 m before the level division.
    model.configureWithMarkers (value (DiscDiameterMaxMM) * 0.001 * 0.5, value (DiscDiameterMinMM) * 0.001 * 0.5, rpm,
                                value (InitialGrooveWidthUM) * 1.0e-6, value (MinimalGrooveWidthUM) * 1.0e-6,
                                value (LandUM) * 1.0e-6, value (MarkPitchMM) * 0.001, value (MarkLengthSec), fixedPitch,
                                value (DynamicLandControl) / 100.0, preview, value (LatheGain), value (LatheWidth) / 100.0,
                                value (cm_sec_for_0_dB) * 0.01 / 6283.185307179586 / value (dBFS_for_0_dB),
                                previewGain * value (PreviewOffsetLat), previewGain * value (PreviewOffsetVert));

    model.setVelocityLimit (value (VelocityLimit) * 0.01, isOn (VelocityActive));
    model.setExcursionLimit (value (ExcursionLimit) * 1.0e-6, isOn (ExcursionActive));

    model.setWidthHeadroom (widthAllowance (value (WidthLimit), value (InitialGrooveWidthUM), value (MinimalGrooveWidthUM),
                                            isOn (FixedPitchMode)),
                            isOn (WidthActive));

    // Marks handed in by the caller replace those of the entry or text, which saves copying or
    // parsing a set here.
    if (marksToTake != nullptr)
        model.takeMarkers (*marksToTake);
    else
        model.setMarkers (parseMarkers (*this, entry), false);
    if (readAudioSlots != nullptr)
    {
        // A side whose slot count is not the one saved reads the slots again for its own.
        if (! slotsTaken && ! model.takeSlots (*readAudioSlots))
            model.restoreSlots (*readAudioSlots);
        return;
    }
    model.restoreSlots (audioSlots.getData(), audioSlots.getSize());
    model.refresh();
}

//==============================================================================
ZemOrvaneTwAudioProcessor::PreparedSide ZemOrvaneTwAudioProcessor::prepareSide (const DiscSideEntry* entry,
                                                                                const juce::MemoryBlock& audioSlots,
                                                                                const juce::MemoryBlock& levelSlots)
{
    // Built apart from the engine, so the slow work is done before takeSide() swaps the result in.
    // The entry must stay alive and unchanged during the call.
    PreparedSide side;
    side.model = std::make_unique<GrooveModel>();
    side.levels.slotLength = SideLevelTrack::slotLengthFor (getPreparedSampleRate());

    // The model comes to the lathe's rate from none, as a side new to the engine does.
    configureModel (*side.model, &side.levels, entry, audioSlots, nullptr, nullptr, nullptr);
    // Comes after configureModel(), which gives the level track its span.
    restoreLevelSlots (side.levels, levelSlots);
    return side;
}

// The swap hands the replaced model and track back in `side`, so they are freed when the caller
// lets go of it and not in here. For an added side, an empty model pointer comes back.
void ZemOrvaneTwAudioProcessor::takeSide (int index, PreparedSide& side) noexcept
{
    auto& models = engine.lathe.sides;
    auto& tracks = engine.levelRecorders;
    // An index equal to the size is allowed and means adding a side. Both lists must have the same
    // length, as a model and its level track are matched by index alone.
    if (index < 0 || index > (int) models.size() || models.size() != tracks.size() || side.model == nullptr)
        return;

    // A side added at the end goes into room kept for every side the engine can hold.
    if (index == (int) models.size())
    {
        jassert (models.capacity() > models.size() && tracks.capacity() > tracks.size());
        models.emplace_back();
        tracks.emplace_back();
    }

    std::swap (models[(size_t) index], side.model);
    std::swap (tracks[(size_t) index], side.levels);
}
