/*
 * Stores the live side, collects the sides' values and hands them to the page writer, in that
 * order.
 */
#include "ui/inspection/DiscReportExport.h"

#include "processor/ParameterTable.h"
#include "processor/ZemOrvaneTwAudioProcessor.h"
#include "ui/inspection/DiscReportPage.h"
#include "ui/inspection/DiscReportValues.h"

namespace
{
/** Stores the selected side's live per-side values and named texts into its entry. */
constexpr int saveSideValuesCommand = 6;
} // namespace

juce::String makeDiscReportPage (ZemOrvaneTwAudioProcessor& processor, const juce::String& projectName, juce::Time now)
{
    processor.sendCommand (saveSideValuesCommand, {});

    const auto maps = fillDiscReports (processor);
    // This live setting chooses the overcut table for the whole page, while each side's lathe rows
    // follow its own values.
    const bool fixedPitch = processor.getParamController().getManager().getParameter (ParamIndex::FixedPitchMode).getBoolValue();
    return writeDiscReport (maps, projectName, fixedPitch, now);
}
