#include "processor/DiscSides.h"

#include "framework/parameters/DecibelParameter.h"
#include "framework/presets/ParamController.h"
#include "processor/TimeText.h"
#include "processor/ZemOrvaneTwAudioProcessor.h"

#include <cmath>

namespace
{
const juce::String beginKey { "project_begin_time_sec" };
const juce::String endKey { "project_end_time_sec" };
const juce::String markersKey { "markers" };

/** A copy of a named text, taken under the controller's mutex. */
juce::String copyNamedText (const ParamController& controller, const juce::String& key)
{
    const juce::ScopedLock lock (controller.getLock());
    return controller.getManager().getProperty (key);
}
} // namespace

double parseTimeText (const ZemOrvaneTwAudioProcessor& processor, const DiscSideEntry* entry)
{
    if (entry != nullptr)
        return entry->begin;

    return readTimeText (copyNamedText (processor.getParamController(), beginKey));
}

double parseEndTimeText (const ZemOrvaneTwAudioProcessor& processor, const DiscSideEntry* entry)
{
    if (entry != nullptr)
        return entry->end;

    return readTimeText (copyNamedText (processor.getParamController(), endKey));
}

std::set<double> parseMarkers (const ZemOrvaneTwAudioProcessor& processor, const DiscSideEntry* entry)
{
    if (entry != nullptr)
        return entry->trackMarks;

    return readMarkerList (processor.getParamController());
}

std::set<double> readMarkerList (const ParamController& controller)
{
    return readMarkerText (copyNamedText (controller, markersKey));
}

void formatMarkerTimes (const std::set<double>& marks, ParamController& controller)
{
    controller.setNamedValue (markersKey, formatMarkerText (marks), true);
}

juce::String discSideName (int index)
{
    // Letters counted like spreadsheet columns: after Z comes AA, never a punctuation mark.
    juce::String name;
    for (juce::int64 n = (juce::int64) index; n >= 0; n = n / 26 - 1)
        name = juce::String::charToString ((juce::juce_wchar) ('A' + n % 26)) + name;
    return name;
}

double getSideParameterValue (const DiscSideEntry& entry, int index, const ParamController& controller)
{
    const Parameter& parameter = controller.getManager().getParameter (index);
    const float stored = (index >= 0 && index < (int) entry.values.size()) ? entry.values[(size_t) index] : 0.0f;
    const double value = parameter.roundValue (parameter.normalisedToValue (stored));

    // ln(10) / 20: decibels to a linear gain.
    if (dynamic_cast<const DecibelParameter*> (&parameter) != nullptr)
        return std::exp (value * 0.1151292546497023);

    return value;
}

NamedValues sideNamedTexts (const DiscSideEntry& entry)
{
    return { { beginKey, formatTimeText (entry.begin) },
             { endKey, formatTimeText (entry.end) },
             { markersKey, formatMarkerText (entry.trackMarks) } };
}

void applyNamedTextToSide (DiscSideEntry& entry, const juce::String& key, const juce::String& text)
{
    if (key == beginKey)
        entry.begin = readTimeText (text);
    else if (key == endKey)
        entry.end = readTimeText (text);
    else if (key == markersKey)
        entry.trackMarks = readMarkerText (text);
}

//==============================================================================
void ZemOrvaneTwAudioProcessor::saveSideValues()
{
    if (singleSideMode || selectedSideIndex < 0 || selectedSideIndex >= (int) discSides.size())
        return;

    auto& entry = discSides[(size_t) selectedSideIndex];
    auto& controller = getParamController();
    const auto& manager = controller.getManager();

    for (const int index : perSideParameterIndices)
        entry.values[(size_t) index] = manager.getParameter (index).getNormalisedValue();

    NamedValues texts;
    {
        const juce::ScopedLock lock (controller.getLock());
        texts = manager.namedValues;
    }

    for (const auto& [key, text] : texts)
        applyNamedTextToSide (entry, key, text);
}

void ZemOrvaneTwAudioProcessor::applySideValues()
{
    const bool validSide = selectedSideIndex >= 0 && selectedSideIndex < (int) discSides.size();

    {
        // The audio thread reads the lathe's side between blocks only.
        const juce::ScopedLock lock (getCallbackLock());
        engine.lathe.selectedSide = (singleSideMode || ! validSide) ? 0 : selectedSideIndex;
    }

    if (singleSideMode || ! validSide)
        return;

    const auto& entry = discSides[(size_t) selectedSideIndex];
    auto& controller = getParamController();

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

    controller.setNamedValues (sideNamedTexts (entry), false);
    dispatchAllParameterChanges();
}
