// The track marks of the shown disc side as project markers of a REAPER host: one marker where
// each mark's zone ends, renamed in place when it is there already, and the side's markers that
// no longer stand for a mark deleted.
#include "ui/editor/ZemOrvaneTwAudioProcessorEditor.h"

#include "framework/parameters/ParameterTable.h"
#include "framework/presets/ParamController.h"
#include "processor/ZemOrvaneTwAudioProcessor.h"

#include <vector>

namespace
{
/** The markers' colour, ARGB. */
constexpr juce::uint32 markerColour = 0xffffffff;
/** REAPER's flag of a colour given by the plug-in rather than its default. */
constexpr int customColourFlag = 0x1000000;
const juce::String markerPrefix { "M " };

struct HostMarker
{
    double position;
    juce::String name;
    int number;
};
} // namespace

void ZemOrvaneTwAudioProcessorEditor::exportMarksToHost()
{
    // Checked again before every change: the host may go between the calls.
    const auto functions = [this] { return hostProjectFunctions(); };
    const auto* f = functions();
    if (f == nullptr)
        return;

    std::vector<HostMarker> hostMarkers;
    for (const auto& entry : readHostProject (*f))
        if (! entry.isRegion)
            hostMarkers.push_back ({ entry.start, entry.name, entry.number });

    const double markLength = paramController->getManager().getParameter (ParamIndex::MarkLengthSec).getProcessingValue();
    const juce::String suffix = reportedSideCount < 1 ? juce::String (" (OV)")
                                                      : " (" + juce::String::charToString ((juce::juce_wchar) ('A' + juce::jmax (0, seenSelectedSide))) + ")";
    const auto colour = juce::Colour (markerColour);
    const auto hostColour = [&colour] (const ReaperFunctionTable::Functions& fs)
    {
        return colour.getARGB() == 0 ? 0 : fs.ColorToNative (colour.getRed(), colour.getGreen(), colour.getBlue()) | customColourFlag;
    };

    int markNumber = 0;
    for (const double mark : marksCache)
    {
        const auto name = markerPrefix + juce::String (++markNumber) + suffix;
        const double position = mark + seenSideBegin + markLength;
        const auto found = std::find_if (hostMarkers.begin(), hostMarkers.end(), [position] (const HostMarker& m) { return m.position == position; });

        const auto* fs = functions();
        if (fs == nullptr)
            return;
        void* current = fs->EnumProjects (-1, nullptr, 0);
        if (found != hostMarkers.end())
        {
            // A marker of another name at the place is the user's: it stays as it is.
            if (found->name.startsWith (markerPrefix))
                fs->SetProjectMarker3 (current, found->number, false, found->position, 0.0, name.toRawUTF8(), hostColour (*fs));
            hostMarkers.erase (found);
        }
        else
            fs->AddProjectMarker2 (current, false, position, 0.0, name.toRawUTF8(), -1, hostColour (*fs));
    }

    for (const auto& left : hostMarkers)
    {
        if (! left.name.startsWith (markerPrefix) || ! left.name.endsWith (suffix))
            continue;
        const auto* fs = functions();
        if (fs == nullptr)
            return;
        fs->DeleteProjectMarker (fs->EnumProjects (-1, nullptr, 0), left.number, false);
    }
}
