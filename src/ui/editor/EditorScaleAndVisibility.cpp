// The main editor's UI scale (its size, looks and scalable children), which of its controls
// show for the processor-only mode, the host sync and the disc-time mode, and the dump of its
// children's bounds.
#include "ui/editor/ZemOrvaneTwAudioProcessorEditor.h"

#include "framework/presets/ParamController.h"
#include "processor/ParameterTable.h"

#include <functional>
#include <map>

// Snaps a requested scale to 1, 1.25 or 1.5 and carries it through the editor: sizes and toolbar
// height first, then looks and children through applyUIScale, then the window's bounds, the stored
// setting and the open windows. updatePanelVisibility separately derives what is shown from the
// processor-only flag, the host sync parameter and the disc-time mode. It and the scaling both
// read shownProcessorOnly, so that flag must be current before either runs. describeBounds walks
// the component tree and labels it with the names from namedChildren.
void ZemOrvaneTwAudioProcessorEditor::setUIScale (float requested)
{
    // Exact comparisons: a near value such as 1.2 (or NaN) is 1.0.
    uiScale = requested == 1.25f || requested == 1.5f ? requested : 1.0f;
    // The heights are 28 times the scale: 28 * 1.25 = 35 and 28 * 1.5 = 42. The exact comparisons
    // hold because uiScale was snapped to one of three values just before.
    toolbarHeight = uiScale == 1.5f ? 42 : uiScale == 1.25f ? 35 : 28;

    const bool processorOnly = shownProcessorOnly;
    unscaledWidth = processorOnly ? processorOnlyWidth : fullWidth;
    unscaledHeight = processorOnly ? processorOnlyHeight : fullHeight;
    const auto size = editorSize (uiScale, processorOnly);

    // Must come before setBounds, which calls resized() at once when the size changes. By then the
    // looks and children have to carry the new scale.
    applyUIScale();
    // Decoded with the scale, when the editor opens, rather than at the first page switch.
    inspectionPicture = Background::inspectionPicture (uiScale);
    // The position is kept and only the size changes. When the size already fits, no bounds are
    // set and so no resize follows from here.
    if (getWidth() != size.getWidth() || getHeight() != size.getHeight())
        setBounds (getX(), getY(), size.getWidth(), size.getHeight());

    // The store writes its file only when the text changed.
    paramController->setConfigValue ("ui_scale", "scale", juce::String::formatted ("%.*f", 2, (double) uiScale));
    passScaleToOpenWindows();
}

// Runs the base class's part first, then gives the scale to the looks, and to the children last,
// so that a child which lays itself out on setScale finds its look already rescaled.
void ZemOrvaneTwAudioProcessorEditor::applyUIScale()
{
    QuorvaneEditor::applyUIScale();
    const float s = uiScale;

    // The looks take a plain assignment to scale, which repaints nothing by itself.
    for (ScalableLookAndFeel* look : std::initializer_list<ScalableLookAndFeel*> { &lafCustom, &lafInvertedSlider, &lafNakedButton, &lafList,
                                                                                  &lafCustomSymbol, &lafDiscIconButton,
                                                                                  &lafMicroscopeIconButton, &lafGRSlider, &lafLargeLabel })
        look->scale = s;

    // Each child's own setScale knows what it rescales: the bar meters lay themselves out every
    // time, the others only on a change.
    for (ScalableComp* child : std::initializer_list<ScalableComp*> {
             &pageBackground, &latheMeterPitch, &latheStereoMeter, &latheMeterWidth, &latheMeterVelocity, &latheMeterBoxTemp,
             &latheMeterBoxCurrentL, &latheMeterBoxCurrentR, &latheMeterBoxTHD, &latheMeterBoxSNR, &latheMeterBoxPPM, &latheMeterBoxVU,
             &breakerIndicator, &latheOutputMeter, &latheOutputScale })
        child->setScale (s);
    // Set by its own call between the two lists. A new scalable child has to be added to one of
    // the lists or get such a call, or this method will not rescale it.
    outputOverLED.setScale (s);
    for (ScalableComp* child : std::initializer_list<ScalableComp*> {
             &playheadProgressBar, &playheadProgressBarTooltip, &turntable, &markerPanel, &defectsPanel, &inspectionPage,
             &latheMeterPanel, &modelConfigPanel, &latheCalibrationPanel, &grMeterExcursion, &grBarExcursion, &grScaleExcursion,
             &grMeterWidth, &grBarWidth, &grScaleWidth, &grMeterVelocity, &grBarVelocity, &grScaleVelocity })
        child->setScale (s);
}

// Works out each control's visibility from the current state rather than switching single
// controls, so it is to be called after any of its inputs changed. With the host sync on, the
// simulator shows either the normal or the setup controls of the disc time area, and with it off
// the fixed position controls instead.
void ZemOrvaneTwAudioProcessorEditor::updatePanelVisibility()
{
    auto& manager = paramController->getManager();
    const bool processorOnly = shownProcessorOnly;
    const bool simulator = ! processorOnly;
    const bool hostSync = manager.getParameter (ParamIndex::HostPlayHeadSync).getBoolValue();
    const bool normalMode = ! discTimeSetupMode;
    // Read before the loop further down sets this label, so it holds the visibility from before
    // this call. Moving it below that loop would change the result for discTimeSetup.
    const bool positionLabelShown = positionLabel.isVisible();

    // The two buttons present one parameter, so exactly one of them is lit. No notification is
    // sent, as the state comes from the parameter and not from a click.
    manualSyncButton.setToggleState (! hostSync, juce::dontSendNotification);
    dawSyncButton.setToggleState (hostSync, juce::dontSendNotification);

    // The fixed position stands in for the host's position, so its label and slider appear only
    // while the sync is off.
    fixedPositionLabel.setVisible (simulator && ! hostSync);
    fixedPositionSlider.setVisible (simulator && ! hostSync);

    // The disc time area: what each mode shows only while the position follows the host.
    for (juce::Component* c : std::initializer_list<juce::Component*> { &markerInfoLabel, &editMarkerButton, &addMarkerButton,
                                                                       &discPositionLabel })
        c->setVisible (hostSync && simulator && normalMode);
    // The counterpart of the normal mode's group above: confirming and the position value belong
    // to the setup mode.
    for (juce::Component* c : std::initializer_list<juce::Component*> { &positionValueLabel, &discTimeConfirm })
        c->setVisible (hostSync && simulator && discTimeSetupMode);
    discTimeSetup.setVisible (hostSync && ! processorOnly && normalMode && ! positionLabelShown);
    for (juce::Component* c : std::initializer_list<juce::Component*> { &positionLabel, &sideStartLabel, &sideStartValueLabel,
                                                                       &sideEndLabel, &sideEndValueLabel, &setSideStartButton,
                                                                       &setSideEndButton })
        c->setVisible (hostSync && simulator && discTimeSetupMode);

    // Not tied to the disc-time mode: the bar stays visible while the side's start and end are
    // being set.
    playheadProgressBar.setVisible (hostSync && simulator);
    for (juce::Component* c : std::initializer_list<juce::Component*> { &discDurationLabel, &discConsumptionLabel,
                                                                       &discConsumptionValueLabel, &discCapacityExtraLabel,
                                                                       &discCapacityValueLabel, &discCapacityLabel })
        c->setVisible (hostSync && simulator && normalMode);
    // Hidden in the simulator in just one case, the setup mode with the host sync on. With the
    // sync off it shows even if discTimeSetupMode is still set.
    discPositionDiameterLabel.setVisible (simulator && (normalMode || ! hostSync));
    discDurationDiameterLabel.setVisible (hostSync && simulator && normalMode);

    // Runs after the conditions above and looks at the simulator flag alone. A control that also
    // depends on the sync or the disc-time mode must stay out of that list, or this loop would
    // override its state.
    for (juce::Component* c : simulatorOnlyControls())
        c->setVisible (simulator);

    // Comes last, when the visibility of the controls is settled.
    layoutDiscTimeArea();
}

// Lists the controls whose visibility depends on nothing but the processor-only mode. The pointers
// refer to the editor's own members, so the caller owns nothing and must not keep them beyond the
// editor's life.
std::vector<juce::Component*> ZemOrvaneTwAudioProcessorEditor::simulatorOnlyControls()
{
    return { &turntable, &latheActiveButton, &latheMeterBoxCurrentL, &latheMeterBoxCurrentR, &latheMeterBoxPPM, &latheMeterBoxVU,
             &latheMeterBoxSNR, &latheMeterBoxTemp, &latheMeterBoxTHD, &latheMeterPitch, &latheMeterVelocity, &latheMeterWidth,
             &latheOutputMeter, &latheOutputScale, &microscopeButton, &coarseModelButton, &latheCalibrationButton,
             &modelConfigButton, &modelProgressBar, &playheadLabel, &manualSyncButton, &dawSyncButton, &addDiscSideButton,
             &deleteDiscSideButton, &monitorLatheLabel, &monitorPickupLabel, &monitorAButton, &monitorBButton,
             &pickupActiveButton, &pickupType, &pickupDeltaButton, &defectsActiveButton, &defectsEditButton, &resetButton,
             &discTypeLabel, &discDiameterCombo, &discRPMCombo };
}

//==============================================================================
#define ORVANE_NAMED(member) { #member, &member }

// Pairs each member's address with its name. The macro turns the member's identifier into the
// string, so name and pointer cannot drift apart, but renaming a member also changes the text that
// describeBounds writes. The order of the entries has no effect there, as they go into a map. A
// component missing here is left out of the dump together with everything inside it.
std::vector<std::pair<const char*, juce::Component*>> ZemOrvaneTwAudioProcessorEditor::namedChildren()
{
    return {
        ORVANE_NAMED (pageBackground), ORVANE_NAMED (mainPage), ORVANE_NAMED (inspectionPage),
        ORVANE_NAMED (qualityButton), ORVANE_NAMED (metricImperialButton), ORVANE_NAMED (processorsOnly), ORVANE_NAMED (resetButton),
        ORVANE_NAMED (playheadLabel), ORVANE_NAMED (positionLabel), ORVANE_NAMED (positionValueLabel), ORVANE_NAMED (sideStartLabel),
        ORVANE_NAMED (sideStartValueLabel), ORVANE_NAMED (sideEndLabel), ORVANE_NAMED (sideEndValueLabel), ORVANE_NAMED (discTypeLabel),
        ORVANE_NAMED (discPositionLabel), ORVANE_NAMED (discPositionDiameterLabel), ORVANE_NAMED (discDurationLabel),
        ORVANE_NAMED (discDurationDiameterLabel), ORVANE_NAMED (markerInfoLabel), ORVANE_NAMED (discConsumptionLabel),
        ORVANE_NAMED (discConsumptionValueLabel), ORVANE_NAMED (discCapacityLabel), ORVANE_NAMED (discCapacityValueLabel),
        ORVANE_NAMED (discCapacityExtraLabel), ORVANE_NAMED (previewBufferLabel), ORVANE_NAMED (discCutLabel),
        ORVANE_NAMED (discTimeConfirm), ORVANE_NAMED (discTimeSetup), ORVANE_NAMED (fixedPositionLabel), ORVANE_NAMED (fixedPositionSlider),
        ORVANE_NAMED (dawSyncButton), ORVANE_NAMED (manualSyncButton), ORVANE_NAMED (setSideStartButton), ORVANE_NAMED (setSideEndButton),
        ORVANE_NAMED (editMarkerButton), ORVANE_NAMED (addMarkerButton), ORVANE_NAMED (microscopeButton), ORVANE_NAMED (coarseModelButton),
        ORVANE_NAMED (playheadProgressBar), ORVANE_NAMED (playheadProgressBarTooltip), ORVANE_NAMED (modelConfigButton),
        ORVANE_NAMED (latheCalibrationButton), ORVANE_NAMED (preprocessorActiveButton), ORVANE_NAMED (preprocessorsLabel),
        ORVANE_NAMED (bypassButton), ORVANE_NAMED (modelProgressBar), ORVANE_NAMED (discSideButton), ORVANE_NAMED (discSideButtonB),
        ORVANE_NAMED (addDiscSideButton), ORVANE_NAMED (deleteDiscSideButton), ORVANE_NAMED (discDiameterCombo), ORVANE_NAMED (discRPMCombo),
        ORVANE_NAMED (inputLabel), ORVANE_NAMED (inputTrimSlider),
        ORVANE_NAMED (excursionHPFActiveButton), ORVANE_NAMED (excursionHPFreqSlider), ORVANE_NAMED (excursionSlopeCombo),
        ORVANE_NAMED (excursionDynamicButton), ORVANE_NAMED (excursionActiveButton), ORVANE_NAMED (excursionLimitSlider),
        ORVANE_NAMED (excursionAttackLabel), ORVANE_NAMED (excursionReleaseLabel), ORVANE_NAMED (excursionAttackSlider),
        ORVANE_NAMED (excursionReleaseSlider),
        ORVANE_NAMED (ellipticalHPFActiveButton), ORVANE_NAMED (ellipticalHPFreqSlider), ORVANE_NAMED (ellipticalSlopeCombo),
        ORVANE_NAMED (ellipticalDynamicButton), ORVANE_NAMED (widthActiveButton), ORVANE_NAMED (widthLimitSlider),
        ORVANE_NAMED (widthAttackLabel), ORVANE_NAMED (widthReleaseLabel), ORVANE_NAMED (widthAttackSlider), ORVANE_NAMED (widthReleaseSlider),
        ORVANE_NAMED (velocityLPFActiveButton), ORVANE_NAMED (velocityLPFreqSlider), ORVANE_NAMED (velocitySlopeCombo),
        ORVANE_NAMED (velocityDynamicButton), ORVANE_NAMED (velocityActiveButton), ORVANE_NAMED (velocityLimitSlider),
        ORVANE_NAMED (velocityAttackLabel), ORVANE_NAMED (velocityReleaseLabel), ORVANE_NAMED (velocityAttackSlider),
        ORVANE_NAMED (velocityReleaseSlider),
        ORVANE_NAMED (grMeterExcursion), ORVANE_NAMED (grMeterWidth), ORVANE_NAMED (grMeterVelocity), ORVANE_NAMED (grBarExcursion),
        ORVANE_NAMED (grBarWidth), ORVANE_NAMED (grBarVelocity), ORVANE_NAMED (grScaleExcursion), ORVANE_NAMED (grScaleWidth),
        ORVANE_NAMED (grScaleVelocity),
        ORVANE_NAMED (latheActiveButton), ORVANE_NAMED (latheGainSlider), ORVANE_NAMED (latheStereoSlider), ORVANE_NAMED (latheStereoMeter),
        ORVANE_NAMED (latheMeterPanel), ORVANE_NAMED (latheMeterPitch), ORVANE_NAMED (latheMeterWidth), ORVANE_NAMED (latheMeterVelocity),
        ORVANE_NAMED (outputOverLabel), ORVANE_NAMED (outputOverLED), ORVANE_NAMED (latheMeterBoxTemp), ORVANE_NAMED (latheMeterBoxCurrentL),
        ORVANE_NAMED (latheMeterBoxCurrentR), ORVANE_NAMED (latheMeterBoxTHD), ORVANE_NAMED (latheMeterBoxSNR), ORVANE_NAMED (latheMeterBoxPPM),
        ORVANE_NAMED (latheMeterBoxVU), ORVANE_NAMED (breakerIndicator), ORVANE_NAMED (latheOutputMeter), ORVANE_NAMED (latheOutputScale),
        ORVANE_NAMED (wearButton), ORVANE_NAMED (dustButton), ORVANE_NAMED (wearSlider), ORVANE_NAMED (dustSlider),
        ORVANE_NAMED (defectsActiveButton), ORVANE_NAMED (defectsEditButton), ORVANE_NAMED (pickupDeltaButton), ORVANE_NAMED (monitorLabel),
        ORVANE_NAMED (monitorLatheLabel), ORVANE_NAMED (monitorPickupLabel), ORVANE_NAMED (monitorAButton), ORVANE_NAMED (monitorBButton),
        ORVANE_NAMED (pickupActiveButton), ORVANE_NAMED (pickupType),
        ORVANE_NAMED (excursionThresholdSlider), ORVANE_NAMED (widthThresholdSlider), ORVANE_NAMED (velocityThresholdSlider),
        ORVANE_NAMED (landThresholdSlider),
        ORVANE_NAMED (limitersLabel), ORVANE_NAMED (limiterDelta), ORVANE_NAMED (gainLabel), ORVANE_NAMED (autoGainButton),
        ORVANE_NAMED (markerPanel), ORVANE_NAMED (turntable),
        ORVANE_NAMED (basePitchSlider), ORVANE_NAMED (initialGrooveWidthSlider), ORVANE_NAMED (landSlider), ORVANE_NAMED (previewOffsetSlider),
        ORVANE_NAMED (dynamicLandControlSlider), ORVANE_NAMED (fixedPitchSlider), ORVANE_NAMED (minimalGrooveWidthSlider),
        ORVANE_NAMED (markPitchSlider), ORVANE_NAMED (markLengthSlider), ORVANE_NAMED (calibrationdBFSfor0dBSlider),
        ORVANE_NAMED (calibrationCmSecfor0dBSlider), ORVANE_NAMED (previewOffsetLatSlider), ORVANE_NAMED (previewOffsetVertSlider),
        ORVANE_NAMED (previewLookaheadRSlider), ORVANE_NAMED (discDiameterMinSlider), ORVANE_NAMED (discDiameterMaxSlider),
        ORVANE_NAMED (basePitchLabel), ORVANE_NAMED (initialGrooveWidthLabel), ORVANE_NAMED (landLabel), ORVANE_NAMED (previewOffsetLabel),
        ORVANE_NAMED (dynamicLandControlLabel), ORVANE_NAMED (minimalGrooveWidthLabel), ORVANE_NAMED (markPitchLabel),
        ORVANE_NAMED (markLengthLabel), ORVANE_NAMED (calibrationdBFSLabel), ORVANE_NAMED (calibrationCmSecLabel),
        ORVANE_NAMED (previewLookaheadRLabel), ORVANE_NAMED (discDiameterMinLabel), ORVANE_NAMED (discDiameterMaxLabel),
        ORVANE_NAMED (fixedPitchModeButton), ORVANE_NAMED (fixedPitchModeLabel), ORVANE_NAMED (fixedPitchLabel),
        ORVANE_NAMED (previewOffsetsLabel), ORVANE_NAMED (trackingAngleButton), ORVANE_NAMED (trackingAngleValueLabel),
        ORVANE_NAMED (trackingAngleSlider), ORVANE_NAMED (crackleLabel), ORVANE_NAMED (clicksLabel), ORVANE_NAMED (crackleSlider),
        ORVANE_NAMED (clicksSlider), ORVANE_NAMED (noiseButton), ORVANE_NAMED (noiseSlider), ORVANE_NAMED (riaaDecoderLabel),
        ORVANE_NAMED (riaaDecoderCombo), ORVANE_NAMED (modelConfigPanel), ORVANE_NAMED (latheCalibrationPanel), ORVANE_NAMED (defectsPanel),
    };
}

#undef ORVANE_NAMED

// Writes one line for each named component: its name, its parent's name, x, y, width, height and
// the visibility, for example "bypassButton mainPage 10 20 60 24 shown".
juce::String ZemOrvaneTwAudioProcessorEditor::describeBounds()
{
    // Keyed by address, because the walk meets components as plain pointers and has to find their
    // names from those.
    std::map<const juce::Component*, const char*> names;
    for (const auto& [name, component] : namedChildren())
        names[component] = name;
    // The editor is not among its own children, yet it is the parent named on the top-level lines.
    names[this] = "editor";

    juce::String text;
    // A std::function rather than auto, since the lambda calls itself by name and captures that
    // name by reference.
    const std::function<void (juce::Component&)> visit = [&] (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            const auto found = names.find (child);
            // Skipping here also skips the subtree. The walk therefore enters named components
            // only, and the lookup of the parent's name below always finds an entry.
            if (found == names.end())
                continue;
            // JUCE gives these bounds relative to the parent, so positions in the dump have to be
            // added up along the parents to get a place in the editor.
            const auto b = child->getBounds();
            // The last word reports the component's own flag. A child can read "shown" while its
            // parent is hidden.
            text << found->second << ' ' << names[&parent] << ' ' << b.getX() << ' ' << b.getY() << ' ' << b.getWidth() << ' '
                 << b.getHeight() << (child->isVisible() ? " shown" : " hidden") << '\n';
            // Goes down right after the line is written, so a parent's line comes before those of
            // its children.
            visit (*child);
        }
    };
    // Starts with the editor as parent, so the editor itself gets no line.
    visit (*this);
    return text;
}
