// The main editor's control handlers: sliders, combo boxes, buttons, the quality menu and the
// double-click areas. Every change reaches the processor as a parameter change (normalised, with
// an undo record) or as a data-interface command; the next frames show the result.
#include "ui/editor/ZemOrvaneTwAudioProcessorEditor.h"

#include "framework/parameters/DistanceParameter.h"
#include "framework/parameters/ParameterText.h"
#include "framework/presets/ParamController.h"
#include "processor/CommandIds.h"
#include "processor/ParameterTable.h"
#include "processor/ZemOrvaneTwAudioProcessor.h"

#include <cmath>

namespace
{
/** The configuration section of a disc type's diameters is this prefix and the type's text. */
const char* const discDiameterSectionPrefix = "discDiameters_";
const char* const discDiameterMinKey = "discDiameterMin_mm";
const char* const discDiameterMaxKey = "discDiameterMax_mm";

/** The default inner and outer diameters (mm) of the disc types 7, 10 and 12 inch. */
struct DiscDiameterDefaults
{
    // Both values are millimetres, inner diameter first, whatever unit the sliders display.
    double minimumMm, maximumMm;
};
// The row number is the disc type itself: selectDiscType uses the combo box's item index as the
// row and as the plain value of DiscDiameterType. Index 1 thus gives 106.4 and 241.8 mm. Rows,
// combo items and parameter values have to keep the same order, and the number of rows is also the
// limit for an accepted index.
constexpr DiscDiameterDefaults discDiameterDefaults[] = { { 97.4, 168.3 }, { 106.4, 241.8 }, { 106.4, 292.6 } };

/** The quality menu's fixed item ids; the quality modes take value + 1, the breaker modes
    value + 20. */
constexpr int safetyFilterItem = 10;
// A breaker mode with value 2 gets the id 22. The quality modes start at id 1 because a JUCE menu
// reports 0 when it is dismissed.
constexpr int breakerItemBase = 20;
// Ids 20 to 29 leave room for the breaker values 0 to 9. A value of 10 would get id 30, which
// belongs to the preview latency item, so a larger range of modes needs new ids first.
constexpr int breakerItemLast = 29;
constexpr int previewLatencyItem = 30;

/** The seed area and the margin of the level-record area, in design units. */
constexpr float seedAreaLeft = 16.0f, seedAreaTop = 18.0f, seedAreaWidth = 204.0f, seedAreaHeight = 35.0f;
// Added on all four sides of the progress bar, since the bar alone is too thin to hit with a
// double-click.
constexpr float levelRecordMargin = 4.0f;
constexpr juce::uint32 seedBannerColour = 0xffff69b4;
constexpr int seedBannerMs = 3000;
} // namespace

//==============================================================================
void ZemOrvaneTwAudioProcessorEditor::setParameterPlain (int index, double value)
{
    // The index serves twice: it finds the parameter whose range normalises the value, and it
    // names the parameter to the processor. Callers pass plain values such as a list position or
    // micrometres, not values from 0 to 1.
    productProcessor.setParameterFromEditor (index, paramController->getManager().getParameter (index).valueToNormalised (value));
}

//==============================================================================
void ZemOrvaneTwAudioProcessorEditor::sliderValueChanged (juce::Slider* slider)
{
    // A slider bound to a parameter sets it, the two below included.
    QuorvaneEditor::sliderValueChanged (slider);

    // Runs after the base class has had the event. The slider delivers a normalised value, which
    // basePitchParameter turns into grooves per millimetre.
    if (slider == &basePitchSlider)
    {
        // The base pitch is no parameter of the processor: it sets the land that leaves that
        // many grooves per millimetre at the current groove width.
        basePitchParameter->setNormalisedValue ((float) basePitchSlider.getValue(), true, Parameter::valueChange);
        // Read back from the parameter, because the slider's own value is normalised and useless
        // for the division below. The negated comparison rejects zero and negative values and also
        // NaN, which a plain "<= 0" would let through.
        const double pitchPerMm = basePitchParameter->getValue();
        if (! (pitchPerMm > 0.0))
            return;

        auto& manager = paramController->getManager();
        const auto& land = manager.getParameter (ParamIndex::LandUM);
        // One groove's share of the radius: the reciprocal is in millimetres, 0.001 makes it
        // metres and 1000000 makes it micrometres. Ten grooves per millimetre give 0.1 mm, which
        // is 100 um.
        const double spacingUm = (1.0 / pitchPerMm) * 0.001 * 1000000.0;
        // The land is what the groove leaves of the spacing. With a spacing of 100 um and a groove
        // of 60 um it is 40 um. At 20 grooves per millimetre the spacing is 50 um and the
        // difference -10 um, so the land stays at its minimum and the real pitch is coarser than
        // the one asked for.
        const double landUm = std::max (land.getMinimum(), spacingUm - manager.getParameter (ParamIndex::InitialGrooveWidthUM).getValue());
        setParameterPlain (ParamIndex::LandUM, landUm);
    }
    else if (slider == &discDiameterMinSlider || slider == &discDiameterMaxSlider)
    {
        // Has to follow the base class call above, since it reads the diameters from the
        // parameters and not from the slider.
        storeDiscDiameters();
    }
}

// Writes both diameters whichever slider moved, so that a type's section holds a complete pair.
// selectDiscType reads the pair back when the type is chosen again.
void ZemOrvaneTwAudioProcessorEditor::storeDiscDiameters()
{
    auto& manager = paramController->getManager();
    // The section name contains the type's text, so this text must equal what valueToText gives
    // for the type in selectDiscType. If the texts of the types change, diameters stored under the
    // old ones are no longer found.
    const auto section = discDiameterSectionPrefix + manager.getParameter (ParamIndex::DiscDiameterType).getValueText();
    // Millimetres with a "." whatever the display unit and the locale.
    paramController->setConfigValue (section, discDiameterMinKey,
                                     ParameterText::formatFixed (manager.getParameter (ParamIndex::DiscDiameterMinMM).getValue(), 1));
    paramController->setConfigValue (section, discDiameterMaxKey,
                                     ParameterText::formatFixed (manager.getParameter (ParamIndex::DiscDiameterMaxMM).getValue(), 1));
}

//==============================================================================
void ZemOrvaneTwAudioProcessorEditor::comboBoxChanged (juce::ComboBox* box)
{
    using namespace ParamIndex;
    // The preset box belongs to the base class alone. It leaves here, before its id could be taken
    // for a parameter value.
    if (box == &presetComboBox)
    {
        QuorvaneEditor::comboBoxChanged (box);
        return;
    }

    // Without a selection the id is 0 and the value -1, which the parameter clamps.
    const int id = box->getSelectedId();
    // Combo ids start at 1 and parameter values at 0, so the third item, id 3, sets the value 2.
    // The lambda fits those boxes whose items stand in the order of the parameter's values.
    const auto choose = [this, id] (int index) { setParameterPlain (index, id - 1); };

    // The boxes are told apart by address. A box that matches no branch changes nothing.
    if (box == &riaaDecoderCombo)
        choose (PickupRIAADecode);
    else if (box == &ellipticalSlopeCombo)
        choose (EllipticalHPSlope);
    else if (box == &excursionSlopeCombo)
        choose (HPSlope);
    else if (box == &velocitySlopeCombo)
        choose (VelocityLPSlope);
    else if (box == &processorsOnly)
    {
        // Item 1 is the simulator. Any other id, 0 for no selection included, counts as processors
        // only.
        const bool simulator = id == 1;
        if (! simulator)
            closeLatheViews();
        // The parameter's sense is the reverse of the flag: item 1 sends 0 and item 2 sends 1. The
        // views are closed before this, so that none stays open with its button lit once the mode
        // changes.
        productProcessor.setParameterFromEditor (ProcessorOnly, simulator ? 0.0f : 1.0f);
        // The user's own choice resizes the window at the next frame.
        processorOnlyChosenHere = true;
    }
    else if (box == &discDiameterCombo)
        selectDiscType();
    else if (box == &discRPMCombo)
        setParameterPlain (DiscSpeedRPM, discRPMCombo.getSelectedItemIndex());
    else if (box == &pickupType)
        choose (PickupType);
    else if (box == &inspectionPage.sideCombo)
        productProcessor.sendCommand (CommandId::selectSide, id - 1);
}

// Used when the user leaves the simulator. It closes the panels and also releases their buttons,
// because a button left on would disagree with its hidden panel at the next click.
void ZemOrvaneTwAudioProcessorEditor::closeLatheViews()
{
    // The same call takes 1 from the microscope button and 2 from the coarse model button; 0 asks
    // for neither of the two.
    updateDiscStatistics (0);
    // The pairs hold references, so the loop acts on the editor's own members. Unlike the table in
    // switchPanel this one includes the marker panel. A new panel with a button of its own needs a
    // row here.
    const std::pair<juce::Component&, juce::Button&> views[] = {
        { latheCalibrationPanel, latheCalibrationButton },
        { modelConfigPanel, modelConfigButton },
        { markerPanel, editMarkerButton },
        { defectsPanel, defectsEditButton },
    };
    for (const auto& [view, opener] : views)
    {
        view.setVisible (false);
        // Without a notification JUCE does not call buttonClicked, so releasing the button here
        // does not run switchPanel again.
        opener.setToggleState (false, juce::dontSendNotification);
    }
}

// Takes over a newly chosen disc type in three steps: find its diameters, set type and diameters
// together, then give the two sliders the type's defaults. The sliders are attached again last,
// when the parameters already hold the new defaults.
void ZemOrvaneTwAudioProcessorEditor::selectDiscType()
{
    using namespace ParamIndex;
    const int type = discDiameterCombo.getSelectedItemIndex();
    // No selection gives index -1 and ends here, as does an index of 3 or more. Past this line the
    // type is a valid row of the defaults table.
    if (! juce::isPositiveAndBelow (type, (int) std::size (discDiameterDefaults)))
        return;

    auto& manager = paramController->getManager();
    auto& typeParameter = manager.getParameter (DiscDiameterType);
    auto& minimum = manager.getParameter (DiscDiameterMinMM);
    auto& maximum = manager.getParameter (DiscDiameterMaxMM);
    const auto& defaults = discDiameterDefaults[type];
    // Built from the text of the new type. The parameter still holds the old type at this point,
    // so its current text would lead to the wrong section.
    const auto section = discDiameterSectionPrefix + typeParameter.valueToText (type);

    // The last diameters stored for the type, else its defaults. A stored text is outside
    // input: one that is no finite number reads 0 mm, which the parameter clamps.
    const auto storedMm = [&] (const char* key, double fallbackMm)
    {
        juce::String text;
        // The fallback is for a diameter that was not found. With nothing stored, type 2 gets
        // 106.4 and 292.6 mm; a stored text that cannot be read does not get them but takes the
        // path to 0 below.
        if (! paramController->getConfigValue (section, key, {}, text))
            return fallbackMm;
        double mm = 0.0;
        return ParameterText::scanNumber (text, mm) && std::isfinite (mm) ? mm : 0.0;
    };

    // One call sets all three, so type and diameters change as a unit and the old type is not
    // paired with the new diameters in a step of its own.
    paramController->setParameterValues ({ { DiscDiameterType, typeParameter.valueToNormalised (type) },
                                           { DiscDiameterMinMM, minimum.valueToNormalised (storedMm (discDiameterMinKey, defaults.minimumMm)) },
                                           { DiscDiameterMaxMM, maximum.valueToNormalised (storedMm (discDiameterMaxKey, defaults.maximumMm)) } },
                                         true);
    // The values above went through the controller and not through setParameterFromEditor as
    // elsewhere, so the host is brought up to date separately.
    productProcessor.syncParametersToHost();

    // The whole range stays open; the type's defaults become the sliders' defaults.
    minimum.setActiveRange (minimum.getDecimals(), minimum.getMinimum(), minimum.getMaximum(), defaults.minimumMm);
    maximum.setActiveRange (maximum.getDecimals(), maximum.getMinimum(), maximum.getMaximum(), defaults.maximumMm);
    // Must come after both setActiveRange calls, as the sliders are to pick up the defaults set
    // there.
    reattachSlider (discDiameterMinSlider);
    reattachSlider (discDiameterMaxSlider);
}

//==============================================================================
void ZemOrvaneTwAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    // A click passes through up to four stages: the base class, the side buttons, the parameter
    // buttons and then the chain below. A button known to none of them has no effect.
    QuorvaneEditor::buttonClicked (button);

    // Each of the two returns true once the button is one of its own, even if the click changed
    // nothing. The second is not asked when the first has taken the click.
    if (sideButtonClicked (button) || parameterButtonClicked (button))
        return;

    using namespace ParamIndex;
    auto& manager = paramController->getManager();

    if (button == &setSideStartButton || button == &setSideEndButton)
        setSideTimeFromPlayHead (button == &setSideStartButton);
    else if (button == &resetButton)
    {
        // What a reset clears depends on the position source: the side's audio when following the
        // host, the extremes otherwise. The groove ring is emptied in both cases.
        const bool hostSync = manager.getParameter (HostPlayHeadSync).getBoolValue();
        productProcessor.sendCommand (hostSync ? CommandId::clearSideAudio : CommandId::clearExtremes, {});
        productProcessor.sendCommand (CommandId::clearGrooveRing, {});
        meterClicked (nullptr);
    }
    else if (button == &microscopeButton)
    {
        // With Alt held the click empties the groove ring and leaves the view as it is. The info
        // bubble is hidden either way.
        if (juce::ModifierKeys::currentModifiers.isAltDown())
            productProcessor.sendCommand (CommandId::clearGrooveRing, {});
        else
            updateDiscStatistics (1);
        infoBubble.setVisible (false);
    }
    else if (button == &coarseModelButton)
    {
        updateDiscStatistics (2);
        infoBubble.setVisible (false);
    }
    else if (button == &defectsEditButton || button == &modelConfigButton || button == &latheCalibrationButton)
        switchPanel (*button);
    else if (button == &editMarkerButton)
    {
        // The click goes by the panel's visibility, not by the button's toggle state. With no
        // marks in the list the panel stays closed.
        if (markerPanel.isVisible())
            markerPanel.setVisible (false);
        else if (! markerPanel.listContent.marks.empty())
            markerPanel.setVisible (true);
    }
    else if (button == &addMarkerButton)
        addMarkAtPlayHead();
    else if (button == &discTimeConfirm || button == &discTimeSetup)
    {
        // One expression serves both buttons: setup gives true, confirm gives false. The help
        // regions read the same flag to choose between the side's texts and the start and end
        // fields.
        discTimeSetupMode = button == &discTimeSetup;
        pendingPanelRefresh = true;
    }
    else if (button == &outputOverLED)
        outputOverHoldDb = noLevel;
    else if (button == &breakerIndicator.resetButton)
    {
        productProcessor.sendCommand (CommandId::resetBreaker, {});
        breakerIndicator.setVisible (false);
        // The editor's own state is cleared at once, without waiting for a report. A later click
        // on latheActiveButton then finds no trip and sends neither a second reset nor a new seed.
        breakerTripped = false;
    }
    else if (button == &metricImperialButton)
        productProcessor.setParameterFromEditor (ImperialDistances, manager.getParameter (ImperialDistances).getBoolValue() ? 0.0f : 1.0f);
    else if (button == &qualityButton)
        makeQualityMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&qualityButton),
                                         juce::ModalCallbackFunction::forComponent (qualityMenuFinished, this));
}

// Returns whether the button is a side button, not whether anything was sent: a click on add with
// two sides present still returns true and ends the handling.
bool ZemOrvaneTwAudioProcessorEditor::sideButtonClicked (juce::Button* button)
{
    if (button == &discSideButton || button == &discSideButtonB)
        productProcessor.sendCommand (CommandId::selectSide, button == &discSideButton ? 0 : 1);
    else if (button == &addDiscSideButton)
    {
        // At most two sides; the processor places the new one.
        if (reportedSideCount <= 1)
        {
            // The side's begin plus the position relative to it gives the absolute position: a
            // begin of 600 and a relative position of 30 send 630.
            productProcessor.sendCommand (CommandId::addSide, seenSideBegin + lastRelativePosition);
            productProcessor.refreshHostDisplay();
        }
    }
    else if (button == &deleteDiscSideButton)
    {
        // One side is enough, so the last one can be removed too. With none reported there is
        // nothing to send.
        if (reportedSideCount >= 1)
        {
            // The host project loses the side's marks before the side goes.
            marksCache.clear();
            // Exports the list just emptied, so clearing the cache has to come first; the other
            // way round the old marks would go out again.
            exportMarksToHost();
            productProcessor.sendCommand (CommandId::removeSide, seenSelectedSide);
        }
    }
    else
        return false;
    return true;
}

// Handles the buttons that do no more than set a parameter, plus the extra steps of
// latheActiveButton. A new toggle needs one row in the table; buttons that choose one of several
// values stand after the loop.
bool ZemOrvaneTwAudioProcessorEditor::parameterButtonClicked (juce::Button* button)
{
    using namespace ParamIndex;

    // Toggles set their parameter to their new state; two mean the opposite of theirs.
    const struct
    {
        juce::Button& button;
        int index;
        bool inverted;
    } toggles[] = {
        { dawSyncButton, HostPlayHeadSync, false },
        { manualSyncButton, HostPlayHeadSync, true },
        { preprocessorActiveButton, ProcessorActive, false },
        { widthActiveButton, WidthActive, false },
        { ellipticalHPFActiveButton, EllipticalHPActive, false },
        { ellipticalDynamicButton, EllipticalHPType, false },
        { excursionActiveButton, ExcursionActive, false },
        { excursionHPFActiveButton, ExcursionHPActive, false },
        { excursionDynamicButton, HPType, false },
        { velocityActiveButton, VelocityActive, false },
        { velocityLPFActiveButton, VelocityLPActive, false },
        { velocityDynamicButton, VelocityLPType, false },
        { bypassButton, Bypass, false },
        { latheActiveButton, LatheActive, false },
        { limiterDelta, LimiterDelta, false },
        { autoGainButton, MonitorELGain, false },
        { wearButton, PickupWearActive, false },
        { dustButton, PickupDustActive, false },
        { noiseButton, PickupNoiseActive, false },
        { fixedPitchModeButton, FixedPitchMode, false },
        { trackingAngleButton, PickupTrackingAngleAuto, true },
        { defectsActiveButton, PickupDefectActive, false },
        { pickupDeltaButton, PickupDelta, false },
    };
    for (const auto& t : toggles)
    {
        if (button != &t.button)
            continue;
        // Comparing with the inverted flag flips the state for the marked rows. With
        // manualSyncButton on, both sides are true, so HostPlayHeadSync gets 0; with dawSyncButton
        // on they differ and it gets 1.
        productProcessor.setParameterFromEditor (t.index, t.button.getToggleState() != t.inverted ? 1.0f : 0.0f);
        if (button == &latheActiveButton)
        {
            // The lathe comes back from a tripped breaker with a reset simulation and a new seed.
            if (breakerTripped)
            {
                productProcessor.sendCommand (CommandId::resetBreaker, {});
                breakerTripped = false;
                productProcessor.sendCommand (CommandId::newSeed, {});
            }
            // Runs at each click on latheActiveButton, whether it went on or off and whether or
            // not the breaker had tripped.
            resetLevelHolds();
        }
        return true;
    }

    // Three buttons share the one parameter PickupType: A sets 0, B sets 1, and pickupActiveButton
    // goes back to the type its combo box shows. Id 3 there gives the value 2.
    if (button == &monitorAButton)
        setParameterPlain (PickupType, 0);
    else if (button == &monitorBButton)
        setParameterPlain (PickupType, 1);
    else if (button == &pickupActiveButton)
        setParameterPlain (PickupType, pickupType.getSelectedId() - 1);
    else
        return false;
    return true;
}

// Keeps at most one of the three panels open. The opener's panel follows the opener's toggle
// state, so switching the button off closes it again, while the other two are closed and their
// buttons released in any case.
void ZemOrvaneTwAudioProcessorEditor::switchPanel (juce::Button& opener)
{
    const std::pair<ModelConfigPanel&, juce::Button&> panels[] = {
        { defectsPanel, defectsEditButton },
        { modelConfigPanel, modelConfigButton },
        { latheCalibrationPanel, latheCalibrationButton },
    };
    for (const auto& [panel, button] : panels)
    {
        // Compares addresses, so the caller has to pass the member button itself.
        if (&button == &opener)
            panel.setVisible (opener.getToggleState());
        else
        {
            panel.setVisible (false);
            button.setToggleState (false, juce::dontSendNotification);
        }
    }
}

//==============================================================================
void ZemOrvaneTwAudioProcessorEditor::addChoiceItems (juce::PopupMenu& menu, const Parameter& p, int idBase)
{
    // Both ends of the range are included and the current value gets the tick. The smallest id
    // must stay above 0, and the caller has to choose a base whose ids do not run into those of
    // other items.
    for (int value = p.getIntMinimum(); value <= p.getIntMaximum(); ++value)
        menu.addItem (idBase + value, p.valueToText (value), true, value == p.getIntValue());
}

// Built afresh for each click on the quality button, so the ticks show the parameters as they are
// then. The ids given here are decoded in qualityMenuFinished, and the two have to change
// together.
juce::PopupMenu ZemOrvaneTwAudioProcessorEditor::makeQualityMenu()
{
    using namespace ParamIndex;
    auto& manager = paramController->getManager();
    juce::PopupMenu menu;
    menu.setLookAndFeel (&lookAndFeelToolbar);
    menu.addSectionHeader ("Quality");
    addChoiceItems (menu, manager.getParameter (Quality), 1);
    menu.addSeparator();

    const auto& breaker = manager.getParameter (CircuitBreaker);
    juce::PopupMenu breakerMenu;
    addChoiceItems (breakerMenu, breaker, breakerItemBase);
    menu.addSubMenu (breaker.getName(), breakerMenu);
    menu.addSeparator();

    const auto& safety = manager.getParameter (SafetyBandwidth);
    // A single on/off item: the tick shows the state and choosing it flips the parameter.
    menu.addItem (safetyFilterItem, safety.getName(), true, safety.getBoolValue());
    menu.addSeparator();
    const auto& previewLatency = manager.getParameter (ReportPreviewLatency);
    menu.addItem (previewLatencyItem, previewLatency.getName(), true, previewLatency.getBoolValue());
    return menu;
}

// Runs later, when the menu has closed, and has to be static to serve as the callback. It
// therefore reaches everything through the editor pointer it is handed.
void ZemOrvaneTwAudioProcessorEditor::qualityMenuFinished (int result, ZemOrvaneTwAudioProcessorEditor* editor)
{
    // JUCE passes a null editor if the component was deleted while the menu was open, and 0 if the
    // menu was dismissed without a choice.
    if (editor == nullptr || result <= 0)
        return;

    using namespace ParamIndex;
    auto& manager = editor->paramController->getManager();
    auto& processor = editor->productProcessor;
    // Flips the value the parameter has now, not the one it had when the menu was built.
    const auto toggle = [&] (int index) { processor.setParameterFromEditor (index, manager.getParameter (index).getBoolValue() ? 0.0f : 1.0f); };

    // Quality is tested first and its upper limit comes from the parameter: a maximum of 3 claims
    // the ids up to 4. A maximum of 9 would also claim id 10 and hide the safety filter item, so
    // it has to stay at 8 or below.
    if (result <= manager.getParameter (Quality).getIntMaximum() + 1)
        editor->setParameterPlain (Quality, result - 1);
    else if (result == safetyFilterItem)
        toggle (SafetyBandwidth);
    else if (result >= breakerItemBase && result <= breakerItemLast)
    {
        editor->setParameterPlain (CircuitBreaker, result - breakerItemBase);
        // Sent after the new mode is set, so the breaker starts over under that mode.
        processor.sendCommand (CommandId::resetBreaker, {});
    }
    else if (result == previewLatencyItem)
        toggle (ReportPreviewLatency);
}

//==============================================================================
void ZemOrvaneTwAudioProcessorEditor::mouseDoubleClick (const juce::MouseEvent& e)
{
    // The event may come from a child component, so its position is first brought into the
    // editor's coordinates, in which both areas below are given.
    const auto at = e.getEventRelativeTo (this).position;
    const auto scaled = [this] (float k) { return roundedAtScale (k, uiScale); };

    // Left and top edges inside, right and bottom outside.
    const auto seedArea = juce::Rectangle<int> (scaled (seedAreaWidth), scaled (seedAreaHeight))
                              .withPosition (pageBackground.getPosition() + juce::Point<int> (scaled (seedAreaLeft), scaled (seedAreaTop)));
    // The return inside keeps one double-click from also reaching the level-record test, should
    // the areas overlap.
    if (seedArea.toFloat().contains (at))
    {
        productProcessor.sendCommand (CommandId::newSeed, {});
        showInfoBanner (seedBannerColour, "random seed updated", {}, seedBannerMs, false);
        return;
    }

    // The bar's bounds are relative to mainPage, so the page's position is added to reach editor
    // coordinates. This holds as long as the bar is a direct child of that page.
    const auto levelRecordArea = (modelProgressBar.getBounds() + mainPage.getPosition()).expanded (scaled (levelRecordMargin));
    // A hidden bar keeps its bounds, so without the visibility test a double-click on the empty
    // spot would still clear the marks.
    if (modelProgressBar.isVisible() && levelRecordArea.toFloat().contains (at))
        productProcessor.sendCommand (CommandId::clearCurrentMarks, {});
}
