// The track marks of the shown disc side as project markers of a REAPER host: one marker where
// each mark's zone ends, renamed in place when it is there already, and the side's markers that
// no longer stand for a mark deleted.
#include "ui/editor/ZemOrvaneTwAudioProcessorEditor.h"

#include "framework/presets/ParamController.h"
#include "processor/DiscSides.h"
#include "processor/ParameterTable.h"
#include "processor/ZemOrvaneTwAudioProcessor.h"

#include <vector>

namespace
{
/** The markers' colour, ARGB. */
constexpr juce::uint32 markerColour = 0xffffffff;
const juce::String markerPrefix { "M " };

struct HostMarker
{
    double position;
    juce::String name;
    int number;
};

} // namespace

int ZemOrvaneTwAudioProcessorEditor::hostMarkColour (const ReaperFunctionTable::Functions& f, juce::uint32 argb)
{
    // The host's flag of a colour given by the plug-in rather than its default.
    constexpr int customColourFlag = 0x1000000;
    const auto colour = juce::Colour (argb);
    return f.ColorToNative (colour.getRed(), colour.getGreen(), colour.getBlue()) | customColourFlag;
}

void ZemOrvaneTwAudioProcessorEditor::exportMarksToHost()
{
    const juce::String suffix = reportedSideCount < 1 ? juce::String (" (OV)") : " (" + discSideName (juce::jmax (0, seenSelectedSide)) + ")";
    exportMarks ([this] { return hostProjectFunctions(); }, marksCache, seenSideBegin,
                 paramController->getManager().getParameter (ParamIndex::MarkLengthSec).getProcessingValue(), suffix);
}

void ZemOrvaneTwAudioProcessorEditor::exportMarks (const std::function<const ReaperFunctionTable::Functions*()>& functions,
                                                   const std::set<double>& marks, double sideBegin, double markLength,
                                                   const juce::String& suffix)
{
    const auto* f = functions();
    if (f == nullptr)
        return;

    std::vector<HostMarker> hostMarkers;
    for (const auto& entry : readHostProject (*f))
        if (! entry.isRegion)
            hostMarkers.push_back ({ entry.start, entry.name, entry.number });

    // The host is asked again before every change, and for its current project: it may have
    // gone or switched projects between the calls.
    int markNumber = 0;
    for (const double mark : marks)
    {
        const auto name = markerPrefix + juce::String (++markNumber) + suffix;
        const double position = mark + sideBegin + markLength;
        const auto found = std::find_if (hostMarkers.begin(), hostMarkers.end(), [position] (const HostMarker& m) { return m.position == position; });

        const auto* now = functions();
        if (now == nullptr)
            return;
        void* current = now->EnumProjects (-1, nullptr, 0);
        if (found != hostMarkers.end())
        {
            // A marker of another name at the place is the user's: it stays as it is.
            if (found->name.startsWith (markerPrefix))
                now->SetProjectMarker3 (current, found->number, false, found->position, 0.0, name.toRawUTF8(), hostMarkColour (*now, markerColour));
            hostMarkers.erase (found);
        }
        else
            now->AddProjectMarker2 (current, false, position, 0.0, name.toRawUTF8(), -1, hostMarkColour (*now, markerColour));
    }

    for (const auto& left : hostMarkers)
    {
        if (! left.name.startsWith (markerPrefix) || ! left.name.endsWith (suffix))
            continue;
        const auto* now = functions();
        if (now == nullptr)
            return;
        now->DeleteProjectMarker (now->EnumProjects (-1, nullptr, 0), left.number, false);
    }
}
