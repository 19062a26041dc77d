// The frame's warnings and hints: the preview buffer's fill, the groove the microscope can show,
// the circuit breaker's indicator and bubble, and the regions of the disc sides in a REAPER
// project.
#include "ui/editor/ZemOrvaneTwAudioProcessorEditor.h"

#include "framework/host/HostText.h"
#include "framework/parameters/ParameterText.h"
#include "framework/presets/ParamController.h"
#include "processor/DiscSides.h"
#include "processor/ParameterTable.h"
#include "processor/ZemOrvaneTwAudioProcessor.h"
#include "ui/editor/QueryResults.h"
#include "ui/theme/TypefaceStore.h"

#include <algorithm>
#include <cmath>

namespace
{
/** The microscope needs more groove than this (seconds). */
constexpr double shortestInspection = 0.5;

const juce::String regionNameBase { "Orvane Region" };
constexpr juce::uint32 regionColour = 0xffaaaaaa;
/** A side's region starts this much before the side and ends this much after it (seconds). */
constexpr double regionLeadSec = 0.5, regionTailSec = 2.0;
/** Bytes of a host's region name that are read at most. */
constexpr size_t hostNameBytes = 1024;
} // namespace

void ZemOrvaneTwAudioProcessorEditor::showPreviewBuffer()
{
    // Shown only while the preview buffer is not full.
    bool shown = false;
    if (! shownProcessorOnly && productProcessor.isQueryResultChanged (4))
    {
        const double fill = queryresult::number (productProcessor.getQueryResult (4));
        shown = fill != 1.0;
        if (shown)
            previewBufferLabel.setText ("Preview Buffer\n" + ParameterText::formatFixed (fill * 100.0, 0) + " %", juce::dontSendNotification);
    }
    previewBufferLabel.setVisible (shown);
}

void ZemOrvaneTwAudioProcessorEditor::showMicroscopeButton()
{
    if (inspectionPage.isVisible())
        return;
    const double seconds = productProcessor.isQueryResultChanged (5) ? queryresult::number (productProcessor.getQueryResult (5)) : 0.0;
    const auto text = seconds == 0.0 ? juce::String ("...")
                                     : "Inspect last " + ParameterText::formatFixed (std::floor (seconds * 10.0) / 10.0, 1) + " s";
    microscopeButton.setButtonText (text);
    microscopeButton.setEnabled (seconds > shortestInspection);
}

juce::String ZemOrvaneTwAudioProcessorEditor::breakerMessage (int circuitBreakerMode)
{
    const juce::String advice = "\r\n\r\nReduce the input gain and check that the head temperature / current stays within reasonable limits.\r\n\r\n";
    if (circuitBreakerMode == 1)
        return "Warning: The circuit breaker would now trip." + advice + "Circuit breaker preferences be adjusted in the toolbar's quality menu.";
    return "The circuit breaker tripped, lathe deactivated." + advice + "Circuit breaker preferences can be adjusted in the toolbar's quality menu.";
}

void ZemOrvaneTwAudioProcessorEditor::showBreaker()
{
    breakerIndicator.setVisible (breakerTripped);
    if (breakerTripped || ! productProcessor.isQueryResultChanged (20))
        return;

    breakerTripped = queryresult::number (productProcessor.getQueryResult (20)) != 0.0;
    if (! breakerTripped)
        return;

    // Once per trip: the latch keeps the query from being read again until it is cleared.
    juce::AttributedString text;
    text.setJustification (juce::Justification::left);
    text.append (breakerMessage (paramController->getManager().getParameter (ParamIndex::CircuitBreaker).getIntValue()),
                 TypefaceStore::getRegularFont (18.0f), juce::Colour (0xff000000));

    // A bubble needs a screen to find its room on; without a display it is not shown.
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        return;
    const auto target = infoBubble.isOnDesktop() ? breakerIndicator.getScreenBounds()
                                                 : getTopLevelComponent()->getLocalArea (&breakerIndicator, breakerIndicator.getLocalBounds());
    infoBubble.showAt (target, text, 0, true, false);
}

const ReaperFunctionTable::Functions* ZemOrvaneTwAudioProcessorEditor::hostProjectFunctions() const
{
    const auto& connection = hostConnection != nullptr ? *hostConnection : productProcessor.getReaperConnection();
    const auto* extensions = connection.getExtensions();
    if (extensions == nullptr)
        return nullptr;
    const auto& f = extensions->functions();
    const bool complete = f.EnumProjects != nullptr && f.CountProjectMarkers != nullptr && f.EnumProjectMarkers2 != nullptr
                          && f.AddProjectMarker2 != nullptr && f.SetProjectMarker3 != nullptr && f.DeleteProjectMarker != nullptr
                          && f.ColorToNative != nullptr;
    return complete ? &f : nullptr;
}

std::vector<ZemOrvaneTwAudioProcessorEditor::HostProjectEntry> ZemOrvaneTwAudioProcessorEditor::readHostProject (
    const ReaperFunctionTable::Functions& f)
{
    void* project = f.EnumProjects (-1, nullptr, 0);
    int markerCount = 0, regionCount = 0;
    f.CountProjectMarkers (project, &markerCount, &regionCount);

    std::vector<HostProjectEntry> entries;
    const int count = juce::jmax (0, markerCount) + juce::jmax (0, regionCount);
    for (int i = 0; i < count; ++i)
    {
        HostProjectEntry entry { false, 0.0, 0.0, {}, -1 };
        const char* name = nullptr;
        f.EnumProjectMarkers2 (project, i, &entry.isRegion, &entry.start, &entry.end, &name, &entry.number);
        entry.name = decodeHostText (name, hostNameBytes);
        entries.push_back (std::move (entry));
    }
    return entries;
}

void ZemOrvaneTwAudioProcessorEditor::updateHostRegions()
{
    if (hostProjectFunctions() == nullptr || ! productProcessor.isQueryResultChanged (6))
        return;

    std::vector<double> spans;
    if (const auto* values = productProcessor.getQueryResult (6).getArray())
        for (const auto& value : *values)
            spans.push_back (queryresult::number (value));
    // Exact comparison: any change of a side's times renews the regions.
    if (spans == hostSideSpans)
        return;
    hostSideSpans = spans;

    auto regions = readHostProject (*hostProjectFunctions());
    regions.erase (std::remove_if (regions.begin(), regions.end(), [] (const HostProjectEntry& e) { return ! e.isRegion; }), regions.end());

    for (size_t side = 0; side + 1 < spans.size(); side += 2)
    {
        const auto name = regionNameBase + " (" + discSideName ((int) (side / 2)) + ")";
        const double start = std::max (0.0, spans[side] - regionLeadSec);
        const double end = spans[side + 1] + regionTailSec;

        // Asked again before every call: the host may have gone in between.
        const auto* fs = hostProjectFunctions();
        if (fs == nullptr)
            return;
        const auto found = std::find_if (regions.begin(), regions.end(), [&name] (const HostProjectEntry& r) { return r.name == name; });
        const bool matches = found != regions.end() && found->start == start && found->end == end;
        if (! matches)
        {
            // A region moved by the user or by new side times is replaced.
            if (found != regions.end())
                fs->DeleteProjectMarker (fs->EnumProjects (-1, nullptr, 0), found->number, true);
            fs->AddProjectMarker2 (fs->EnumProjects (-1, nullptr, 0), true, start, end, name.toRawUTF8(), -1, hostMarkColour (*fs, regionColour));
        }
        if (found != regions.end())
            regions.erase (found);
    }

    // Regions of sides that are gone.
    for (const auto& left : regions)
    {
        if (! left.name.startsWith (regionNameBase))
            continue;
        const auto* fs = hostProjectFunctions();
        if (fs == nullptr)
            return;
        fs->DeleteProjectMarker (fs->EnumProjects (-1, nullptr, 0), left.number, true);
    }
}
