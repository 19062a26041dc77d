// The editor as listener of its widgets: meter clicks and their menus, the marker list's edits
// and jumps, and the inspection page's requests.
#include "ui/editor/ZemOrvaneTwAudioProcessorEditor.h"

#include "framework/parameters/ParameterText.h"
#include "framework/presets/ParamController.h"
#include "processor/CommandIds.h"
#include "processor/DiscSides.h"
#include "processor/ParameterTable.h"
#include "processor/ZemOrvaneTwAudioProcessor.h"

#include <cmath>

namespace
{
/** The query that answers the side's placement model. */
constexpr int placementModelQuery = 2;

/** A sub-menu named after a calibration parameter: its range in half-dB steps. */
void addCalibration (juce::PopupMenu& menu, const Parameter& p, int idBase)
{
    juce::PopupMenu calibration;
    // Rounds to the nearest half-dB step, also below zero: 0.3 dB gives floor(1.1) = 1, the +0.5
    // dB item, and -0.3 dB gives floor(-0.1) = -1, the -0.5 dB item. A plain cast would truncate
    // the latter to 0 and tick the wrong item.
    const int current = (int) std::floor (2.0 * p.getValue() + 0.5);
    // Both ends round inwards so that no item lies outside the parameter's range: -1.2 to 1.2 dB
    // gives steps -2 to 2, which are the items from -1.0 to +1.0 dB.
    for (int halfDb = (int) std::ceil (2.0 * p.getMinimum()); halfDb <= (int) std::floor (2.0 * p.getMaximum()); ++halfDb)
    {
        const double db = halfDb * 0.5;
        // The id carries the step with its sign, so -1.5 dB is idBase - 3. Ids therefore spread to
        // both sides of the base, and none may become 0, which JUCE keeps for a dismissed menu.
        calibration.addItem (idBase + halfDb, (db >= 0.0 ? "+" : "") + ParameterText::formatFixed (db, 1) + " dB", true, halfDb == current);
    }
    menu.addSubMenu (p.getName(), calibration, true);
}
} // namespace

void ZemOrvaneTwAudioProcessorEditor::meterClicked (GenericMeter*)
{
    // The output meter's held levels start again at the levels shown; at the floor, the frame's
    // holds take the next levels as they come.
    for (const auto& bar : latheOutputMeter.getBars())
        latheOutputMeter.setValue (bar.heldChannel, latheOutputMeter.getValue (bar.levelChannel));
    latheOutputMeter.redraw();
    // showOutputLevels keeps the larger of hold and new level unless holds are due, so old holds
    // left here would bring the former peaks back to the meter and to the PPM and VU boxes.
    levelHoldsDb.fill (noLevel);

    for (GenericMeter* meter : std::initializer_list<GenericMeter*> { &latheMeterPitch, &latheMeterWidth, &latheMeterVelocity,
                                                                      &latheMeterBoxPPM, &latheMeterBoxTemp, &latheMeterBoxCurrentL,
                                                                      &latheMeterBoxCurrentR, &latheMeterBoxTHD })
        meter->resetMinMax (true);
}

// Only the pitch meter adds entries; for every other meter the menu comes back empty.
juce::PopupMenu ZemOrvaneTwAudioProcessorEditor::makeMeterMenu (GenericMeter* meter)
{
    juce::PopupMenu menu;
    if (meter == &latheMeterPitch)
    {
        menu.setLookAndFeel (&lafCustom);
        menu.addSectionHeader ("Pitch Meter");
        addChoiceItems (menu, paramController->getManager().getParameter (ParamIndex::LatheMeterPitchType), pitchTypeItemBase);
        menu.addSeparator();
    }
    return menu;
}

void ZemOrvaneTwAudioProcessorEditor::meterRightClicked (const juce::MouseEvent& event, GenericMeter* meter)
{
    showContextMenu (event, makeMeterMenu (meter));
}

juce::PopupMenu ZemOrvaneTwAudioProcessorEditor::makeLevelMeterMenu()
{
    auto& manager = paramController->getManager();
    juce::PopupMenu menu;
    menu.setLookAndFeel (&lafCustom);
    menu.addSectionHeader ("Level Meter");
    addChoiceItems (menu, manager.getParameter (ParamIndex::LatheLevelMeterType), levelTypeItemBase);
    menu.addSeparator();
    // The two calibration bases must lie far enough apart that the steps below one and above the
    // other never share an id.
    addCalibration (menu, manager.getParameter (ParamIndex::PPMMeterCalibration), ppmCalibrationItemBase);
    addCalibration (menu, manager.getParameter (ParamIndex::VUMeterCalibration), vuCalibrationItemBase);
    menu.addSeparator();
    return menu;
}

void ZemOrvaneTwAudioProcessorEditor::levelMeterRightClicked (LevelMeterComponent*, const juce::MouseEvent& event)
{
    showContextMenu (event, makeLevelMeterMenu());
}

void ZemOrvaneTwAudioProcessorEditor::markersChanged()
{
    const auto& marks = markerPanel.listContent.marks;
    markerPanel.setVisible (! marks.empty());
    // The set sorts the marks and drops duplicates for the formatting, while the list keeps its
    // own order.
    formatMarkerTimes (std::set<double> (marks), *paramController);
    productProcessor.sendCommand (CommandId::reloadMarkers, {});
    productProcessor.refreshHostDisplay();
}

void ZemOrvaneTwAudioProcessorEditor::jumpToMarker (int markNumber)
{
    auto& playHead = productProcessor.getTransportPlayHead();
    // Marker numbers count from 1, so 0 and numbers past the last marker are ignored, as is a host
    // that gives no transport control.
    if (! playHead.canControlTransport() || markNumber < 1 || markNumber > (int) marksCache.size())
        return;
    // Marker 1 is the first cache entry and marker 3 lies two steps further. The cached time
    // counts from the side's beginning, which is added to get the transport position.
    playHead.setTransportPosition (*std::next (marksCache.begin(), markNumber - 1) + seenSideBegin);
}

void ZemOrvaneTwAudioProcessorEditor::backToLatheRequested()
{
    updateDiscStatistics (0);
    productProcessor.sendCommand (CommandId::rearmPlacementModel, {});
}

void ZemOrvaneTwAudioProcessorEditor::refreshRequested()
{
    // No answer while the model is unchanged: the one held so far stays.
    if (productProcessor.queryNow (placementModelQuery))
        if (auto* object = productProcessor.getQueryResult (placementModelQuery).getObject())
            coarseModel = dynamic_cast<CoarsePlacementModel*> (object);
    // This also runs when the query brought nothing new, so the page is refreshed from the held
    // model. An answer of another type leaves the pointer null, and the refresh is skipped.
    if (coarseModel != nullptr)
        refreshInspectionData (true);
}

void ZemOrvaneTwAudioProcessorEditor::projectNameChanged()
{
    productProcessor.sendCommand (CommandId::setProjectName, inspectionPage.projectNameEditor.getText());
}

void ZemOrvaneTwAudioProcessorEditor::contextMenuRequested (const juce::MouseEvent& event)
{
    showContextMenu (event, {});
}
