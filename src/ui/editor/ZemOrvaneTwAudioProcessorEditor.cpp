// The main editor's constructor: members in declaration order, then the pages, the controls
// group by group, the meter listeners and the first size.
#include "ui/editor/ZemOrvaneTwAudioProcessorEditor.h"

#include "framework/parameters/DistanceParameter.h"
#include "processor/ZemOrvaneTwAudioProcessor.h"
#include "ui/theme/ThemePalette.h"

namespace
{
/** Slots reserved for the disc map's column states and the columns it starts with. */
constexpr int discMapCapacity = 184;
// Must not exceed discMapCapacity if the first fill is to stay within the reserved storage; from
// 120 the list can grow by 64 columns before it allocates again.
constexpr int discMapColumns = 120;
} // namespace

// The pages are set up before the controls that lie on them, and finishConstruction comes last
// because it hides controls that buildControls has just made visible and puts the marker panel on
// top of them.
ZemOrvaneTwAudioProcessorEditor::ZemOrvaneTwAudioProcessorEditor (ZemOrvaneTwAudioProcessor& owner)
    : QuorvaneEditor (owner),
      productProcessor (owner),
      inspectionPage (paramController, &owner)
{
    // Reserving first means that the 120 zeros inserted next cause no second allocation.
    discMapCopy.ensureStorageAllocated (discMapCapacity);
    discMapCopy.insertMultiple (0, 0, discMapColumns);

    setUpInfoBubble();
    setUpPages();
    audioFormatManager.registerBasicFormats();
    applyCatalogue();
    setUpMeters();
    buildControls();
    registerMeterListeners();

    for (GenericMeter* meter : std::initializer_list<GenericMeter*> { &latheStereoMeter, &latheMeterWidth, &latheMeterPitch,
                                                                      &latheMeterVelocity, &latheMeterBoxPPM, &latheMeterBoxVU,
                                                                      &latheMeterBoxCurrentL, &latheMeterBoxCurrentR,
                                                                      &latheMeterBoxTemp, &latheMeterBoxTHD, &latheMeterBoxSNR })
        updateUnitTexts (*meter);

    // The bar and its tooltip refer to each other by address. Both are members of this editor, so
    // neither link needs any ownership.
    playheadProgressBar.tooltip = &playheadProgressBarTooltip;
    playheadProgressBar.processor = &productProcessor;
    playheadProgressBarTooltip.bar = &playheadProgressBar;

    finishConstruction();
}

void ZemOrvaneTwAudioProcessorEditor::setUpInfoBubble()
{
    infoBubble.setAllowedPlacement (juce::BubbleComponent::above);
    infoBubble.setColour (juce::BubbleComponent::backgroundColourId, ThemePalette::white);
    // A window of its own: it takes the editor's look explicitly.
    infoBubble.setLookAndFeel (&getLookAndFeel());
    // An undecorated window that takes no focus and stays off the taskbar; without a display
    // (the headless host's pictures) there is no desktop to put it on.
    if (juce::Desktop::getInstance().getDisplays().displays.size() > 0 && ! juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        infoBubble.addToDesktop (juce::ComponentPeer::windowIsTemporary);
}

void ZemOrvaneTwAudioProcessorEditor::setUpPages()
{
    // Added before the pages, so it lies beneath both; clicks pass through it to the editor
    // itself.
    pageBackground.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (pageBackground);

    // The cast gives both entries one type, without which the braced list could not be deduced.
    // The inspection page is added second and therefore lies above the main page.
    for (juce::Component* page : { &mainPage, static_cast<juce::Component*> (&inspectionPage) })
    {
        addAndMakeVisible (*page);
        // The empty area of a page lets clicks through, while the controls on it still receive
        // theirs.
        page->setInterceptsMouseClicks (false, true);
    }

    inspectionPage.addListener (this);
    // The page shows the side selector; the editor fills it and carries out its choice.
    inspectionPage.sideCombo.addListener (this);
    // The loop above made both pages visible, so this leaves the main page as the one shown at the
    // start.
    inspectionPage.setVisible (false);
}

// Parents the controls and registers this editor as their listener, mostly through the five
// helpers below. The helpers make what they add visible, so a control that starts hidden is either
// hidden again afterwards or added with addChildComponent instead. Moving a line changes what
// covers what, and for a slider also its place in registeredSliders.
void ZemOrvaneTwAudioProcessorEditor::buildControls()
{
    // Every control is added to its parent in the order below, which is also its stacking
    // order: later ones lie on top.
    const auto button = [this] (juce::Button& b, juce::Component& parent)
    {
        // Without keyboard focus, a button that was just clicked is not pressed again by the
        // Return key.
        b.setWantsKeyboardFocus (false);
        b.addListener (this);
        parent.addAndMakeVisible (b);
    };
    const auto label = [] (juce::Label& l, juce::Component& parent, bool takesClicks = false)
    {
        // A click on such a label goes to whatever lies behind it. On the bare main page that is
        // the editor, since neither the page nor pageBackground takes clicks for itself.
        if (! takesClicks)
            l.setInterceptsMouseClicks (false, false);
        parent.addAndMakeVisible (l);
    };
    // Sliders join the framework's mouse-configurable list in this order.
    const auto slider = [this] (BetterSlider& s, juce::Component& parent)
    {
        s.addListener (this);
        registeredSliders.add (&s);
        parent.addAndMakeVisible (s);
    };
    const auto combo = [this] (juce::ComboBox& c, juce::Component& parent)
    {
        c.setWantsKeyboardFocus (false);
        // Refusing focus is not enough on its own: JUCE would then offer the focus to a parent
        // when the box is clicked. This call stops the click from moving the focus at all.
        c.setMouseClickGrabsKeyboardFocus (false);
        c.addListener (this);
        parent.addAndMakeVisible (c);
    };
    const auto display = [] (juce::Component& c, juce::Component& parent)
    {
        // Neither the component nor its children take clicks, so a display laid over a control
        // does not block it.
        c.setInterceptsMouseClicks (false, false);
        parent.addAndMakeVisible (c);
    };

    // Toolbar row; the quality button keeps JUCE's focus behaviour.
    qualityButton.addListener (this);
    qualityButton.setRepaintsOnMouseActivity (true);
    // This button, metricImperialButton, processorsOnly and resetButton are children of the editor
    // and not of a page, so they stay visible when the main page is hidden. Being added after the
    // pages, they also lie above them.
    addAndMakeVisible (qualityButton);
    button (metricImperialButton, *this);

    // The panel's background lets clicks through but its meters can take them. It is added to the
    // main page first, so the page's later controls lie over it.
    latheMeterPanel.setInterceptsMouseClicks (false, true);
    mainPage.addAndMakeVisible (latheMeterPanel);

    for (auto* l : std::initializer_list<juce::Label*> { &playheadLabel, &positionLabel, &positionValueLabel, &sideStartLabel,
                                                         &sideStartValueLabel, &sideEndLabel, &sideEndValueLabel })
        label (*l, mainPage);

    button (discTimeConfirm, mainPage);
    button (discTimeSetup, mainPage);
    // Done by hand because the label helper would show it. The slider that belongs with it goes
    // through its helper, for the listener and the registration, and is hidden again afterwards.
    fixedPositionLabel.setInterceptsMouseClicks (false, false);
    mainPage.addChildComponent (fixedPositionLabel);
    slider (fixedPositionSlider, mainPage);
    fixedPositionSlider.setVisible (false);

    label (discTypeLabel, mainPage);
    combo (discDiameterCombo, mainPage);
    combo (discRPMCombo, mainPage);

    for (auto* l : std::initializer_list<juce::Label*> { &discPositionLabel, &discPositionDiameterLabel, &discDurationLabel,
                                                         &discDurationDiameterLabel, &markerInfoLabel, &discConsumptionLabel,
                                                         &discConsumptionValueLabel, &discCapacityLabel, &discCapacityValueLabel,
                                                         &discCapacityExtraLabel, &previewBufferLabel })
        label (*l, mainPage);

    for (auto* b : { &discSideButton, &discSideButtonB, &addDiscSideButton, &deleteDiscSideButton })
        button (*b, mainPage);

    button (preprocessorActiveButton, mainPage);
    label (preprocessorsLabel, mainPage);
    label (inputLabel, mainPage);
    slider (inputTrimSlider, mainPage);

    // The three preprocessor sections, each: filter button, frequency knob, slope, dynamic
    // button, limiter button, threshold knob, attack and release labels and sliders.
    struct Section
    {
        juce::Button& filter;
        BetterSlider& frequency;
        juce::ComboBox& slope;
        juce::Button& dynamic;
        juce::Button& limiter;
        BetterSlider& threshold;
        juce::Label& attackLabel;
        juce::Label& releaseLabel;
        BetterSlider& attack;
        BetterSlider& release;
        /** The attack and release labels of the excursion and velocity sections keep their clicks. */
        bool labelsTakeClicks;
    };
    // The entries are matched to the fields by position alone. Swapping two of the same type, such
    // as the filter and limiter buttons or the attack and release sliders, still compiles, but it
    // changes the stacking and, for sliders, the registration order.
    const Section sections[] = {
        { ellipticalHPFActiveButton, ellipticalHPFreqSlider, ellipticalSlopeCombo, ellipticalDynamicButton, widthActiveButton,
          widthLimitSlider, widthAttackLabel, widthReleaseLabel, widthAttackSlider, widthReleaseSlider, false },
        { excursionHPFActiveButton, excursionHPFreqSlider, excursionSlopeCombo, excursionDynamicButton, excursionActiveButton,
          excursionLimitSlider, excursionAttackLabel, excursionReleaseLabel, excursionAttackSlider, excursionReleaseSlider, true },
        { velocityLPFActiveButton, velocityLPFreqSlider, velocitySlopeCombo, velocityDynamicButton, velocityActiveButton,
          velocityLimitSlider, velocityAttackLabel, velocityReleaseLabel, velocityAttackSlider, velocityReleaseSlider, true },
    };
    // Each pass registers four sliders: frequency, threshold, attack, release. fixedPositionSlider
    // and inputTrimSlider come first in this method, so the sections take places 3 to 6, 7 to 10
    // and 11 to 14 among its sliders; the excursion threshold, for example, is the 8th.
    for (const auto& s : sections)
    {
        button (s.filter, mainPage);
        slider (s.frequency, mainPage);
        combo (s.slope, mainPage);
        button (s.dynamic, mainPage);
        button (s.limiter, mainPage);
        slider (s.threshold, mainPage);
        label (s.attackLabel, mainPage, s.labelsTakeClicks);
        label (s.releaseLabel, mainPage, s.labelsTakeClicks);
        slider (s.attack, mainPage);
        slider (s.release, mainPage);
    }

    // Gain-reduction sets: each background directly below its scale and bar, which it frames.
    const std::tuple<GRMeterBackground&, GRMeterScale&, GRMeter&> grSets[] = {
        { grMeterExcursion, grScaleExcursion, grBarExcursion },
        { grMeterWidth, grScaleWidth, grBarWidth },
        { grMeterVelocity, grScaleVelocity, grBarVelocity },
    };
    // The tuples hold references, so the bindings are the editor's own members: no component is
    // copied, and they can be modified in spite of the const.
    for (const auto& [background, scale, bar] : grSets)
    {
        background.setMenuLookAndFeel (&lookAndFeelContextMenu);
        display (background, mainPage);
        display (scale, mainPage);
        display (bar, mainPage);
    }

    button (latheActiveButton, mainPage);
    button (modelConfigButton, mainPage);
    button (latheCalibrationButton, mainPage);

    label (outputOverLabel, mainPage, true);
    outputOverLED.addListener (this);
    mainPage.addAndMakeVisible (outputOverLED);

    slider (latheGainSlider, mainPage);
    label (gainLabel, mainPage, true);
    button (autoGainButton, mainPage);
    slider (latheStereoSlider, mainPage);
    // Added after latheStereoSlider and thus above it; where the two overlap, clicks pass through
    // the meter to the slider.
    display (latheStereoMeter, mainPage);
    label (discCutLabel, mainPage);

    label (monitorLabel, mainPage);
    label (monitorLatheLabel, mainPage);
    button (monitorAButton, mainPage);
    button (monitorBButton, mainPage);
    label (monitorPickupLabel, mainPage, true);
    button (pickupActiveButton, mainPage);
    combo (pickupType, mainPage);

    button (bypassButton, mainPage);
    button (defectsActiveButton, mainPage);
    label (limitersLabel, mainPage, true);
    button (limiterDelta, mainPage);
    combo (processorsOnly, *this);

    button (defectsEditButton, mainPage);
    button (pickupDeltaButton, mainPage);

    // The meters of the lathe meter panel, the breaker indicator on top.
    latheMeterPanel.addAndMakeVisible (latheOutputMeter);
    display (latheOutputScale, latheMeterPanel);
    // Unlike the scale before them, these meters are not added through the display helper, so they
    // are not set to ignore clicks. Their listeners follow in registerMeterListeners.
    for (GenericMeter* meter : std::initializer_list<GenericMeter*> { &latheMeterWidth, &latheMeterPitch, &latheMeterVelocity,
                                                                      &latheMeterBoxPPM, &latheMeterBoxVU, &latheMeterBoxTemp,
                                                                      &latheMeterBoxCurrentL, &latheMeterBoxCurrentR,
                                                                      &latheMeterBoxTHD, &latheMeterBoxSNR })
        latheMeterPanel.addAndMakeVisible (*meter);
    // Only the listener is added here. The button helper would also move the reset button to the
    // parent it is given.
    breakerIndicator.resetButton.addListener (this);
    latheMeterPanel.addAndMakeVisible (breakerIndicator);

    for (auto* b : { &dawSyncButton, &manualSyncButton, &setSideStartButton, &setSideEndButton, &editMarkerButton,
                     &addMarkerButton, &microscopeButton, &coarseModelButton })
        button (*b, mainPage);

    display (modelProgressBar, mainPage);
    display (turntable, mainPage);
    button (resetButton, *this);

    // Called at this point so that the panels lie above the main page controls added so far and
    // cover them when open.
    setUpConfigurationPanels();

    // Follows the panels and so lies above them, with its tooltip above it in turn. The tooltip is
    // added without being shown.
    mainPage.addAndMakeVisible (playheadProgressBar);
    mainPage.addChildComponent (playheadProgressBarTooltip);

    // Controls of the configuration panels.
    for (auto* s : { &basePitchSlider, &initialGrooveWidthSlider, &landSlider, &previewOffsetSlider,
                     &dynamicLandControlSlider, &fixedPitchSlider })
        slider (*s, modelConfigPanel);
    for (auto* l : { &basePitchLabel, &initialGrooveWidthLabel, &landLabel, &previewOffsetLabel,
                     &dynamicLandControlLabel, &fixedPitchModeLabel, &fixedPitchLabel })
        label (*l, modelConfigPanel, true);
    button (fixedPitchModeButton, modelConfigPanel);

    // Place in registeredSliders follows the order of these calls and not the parent, so these
    // come directly after the sliders of modelConfigPanel.
    for (auto* s : { &minimalGrooveWidthSlider, &markPitchSlider, &markLengthSlider, &calibrationdBFSfor0dBSlider,
                     &calibrationCmSecfor0dBSlider, &previewOffsetLatSlider, &previewOffsetVertSlider,
                     &previewLookaheadRSlider, &discDiameterMinSlider, &discDiameterMaxSlider })
        slider (*s, latheCalibrationPanel);
    for (auto* l : { &minimalGrooveWidthLabel, &markPitchLabel, &markLengthLabel, &calibrationdBFSLabel,
                     &calibrationCmSecLabel, &previewLookaheadRLabel, &discDiameterMinLabel, &discDiameterMaxLabel,
                     &previewOffsetsLabel })
        label (*l, latheCalibrationPanel, true);

    button (wearButton, defectsPanel);
    slider (wearSlider, defectsPanel);
    button (dustButton, defectsPanel);
    slider (dustSlider, defectsPanel);
    button (trackingAngleButton, defectsPanel);
    label (trackingAngleValueLabel, defectsPanel, true);
    slider (trackingAngleSlider, defectsPanel);
    label (crackleLabel, defectsPanel, true);
    slider (crackleSlider, defectsPanel);
    label (clicksLabel, defectsPanel, true);
    slider (clicksSlider, defectsPanel);
    button (noiseButton, defectsPanel);
    slider (noiseSlider, defectsPanel);
    label (riaaDecoderLabel, defectsPanel, true);
    combo (riaaDecoderCombo, defectsPanel);

    // The rulers over the level-ring knobs show their markers.
    for (auto* knob : levelRingKnobs())
    {
        // The ruler becomes a child of its knob, so it moves with the knob and is drawn over it.
        // If it took clicks, the knob could not be dragged where the ruler covers it.
        knob->rotaryRuler.setInterceptsMouseClicks (false, false);
        knob->addAndMakeVisible (knob->rotaryRuler);
    }

    // The heat-map thresholds live on the inspection page, in the order of its categories.
    BetterSlider* thresholds[] = { &excursionThresholdSlider, &widthThresholdSlider, &velocityThresholdSlider, &landThresholdSlider };
    for (size_t i = 0; i < std::size (thresholds); ++i)
    {
        slider (*thresholds[i], inspectionPage);
        // The index is the link between the two lists: 0 excursion, 1 width, 2 velocity, 3 land.
        // The page gets only the address; the slider stays a member of this editor, which is also
        // its listener.
        inspectionPage.thresholdSliders[i] = thresholds[i];
    }
}

// Gives each configuration panel its opener, icon and title and puts it on the main page, hidden.
// The controls inside are added later by buildControls.
void ZemOrvaneTwAudioProcessorEditor::setUpConfigurationPanels()
{
    const struct
    {
        ModelConfigPanel& panel;
        juce::Button& opener;
        // A code point from Unicode's private use area, which has a shape only in the icon font;
        // the panel's symbol look-and-feel draws it.
        juce::juce_wchar icon;
        // Plain ASCII only, since juce::String reads a bare char pointer as ASCII.
        const char* title;
    } panels[] = {
        { modelConfigPanel, modelConfigButton, 0xf0ad, "CUT CONFIGURATION" },
        { latheCalibrationPanel, latheCalibrationButton, 0xf1de, "LATHE CALIBRATION" },
        { defectsPanel, defectsEditButton, 0xf0e7, "PLAYBACK DEFECTS" },
    };
    for (const auto& p : panels)
    {
        // The panel's close button uses this link to switch the opener off. Without it the panel
        // would still close, but the opener would stay on.
        p.panel.opener = &p.opener;
        p.panel.iconLabel.setText (juce::String::charToString (p.icon), juce::dontSendNotification);
        p.panel.titleLabel.setText (p.title, juce::dontSendNotification);
        // Later rows lie above earlier ones, so where open panels overlap, defectsPanel covers
        // latheCalibrationPanel, which covers modelConfigPanel.
        mainPage.addAndMakeVisible (p.panel);
        // Hiding the panel is enough to hide the controls inside it; their own visibility flags
        // stay set and they reappear with it.
        p.panel.setVisible (false);
    }
}

// Connects the meters, gain-reduction displays and marker list to this editor once buildControls
// has placed the meters. latheStereoMeter is not among them; it was added as a display that takes
// no clicks.
void ZemOrvaneTwAudioProcessorEditor::registerMeterListeners()
{
    for (GenericMeter* meter : std::initializer_list<GenericMeter*> { &latheMeterPitch, &latheMeterWidth, &latheMeterVelocity,
                                                                      &latheMeterBoxTemp, &latheMeterBoxCurrentL,
                                                                      &latheMeterBoxCurrentR, &latheMeterBoxTHD,
                                                                      &latheMeterBoxSNR, &latheMeterBoxPPM, &latheMeterBoxVU })
        meter->addListener (this);

    for (auto* background : { &grMeterExcursion, &grMeterWidth, &grMeterVelocity })
        background->addListener (this);

    // These bars expose their listener list directly. Adding only when absent keeps a single
    // entry, so one event is not delivered twice even if this ran again.
    for (auto* bar : { &grBarExcursion, &grBarWidth, &grBarVelocity })
        bar->listeners.addIfNotAlreadyThere (this);

    latheOutputMeter.listeners.addIfNotAlreadyThere (this);
    // Does not depend on the panel having a parent, which it gets only in finishConstruction.
    markerPanel.listContent.addListener (this);
}

void ZemOrvaneTwAudioProcessorEditor::finishConstruction()
{
    // The helpers in buildControls made these four visible, so they can be hidden only after it
    // has run.
    for (juce::Component* hidden : std::initializer_list<juce::Component*> { &positionLabel, &positionValueLabel,
                                                                            &discTimeConfirm, &discTimeSetup })
        hidden->setVisible (false);

    // The last child added to the main page, so it lies above the configuration panels and the
    // progress bar's tooltip. It starts hidden.
    mainPage.addChildComponent (markerPanel);

    mirrorRows = makeMirrorRows();

    // The stored scale and mode size the editor before its first frame.
    shownProcessorOnly = paramController->getManager().getParameter (ParamIndex::ProcessorOnly).getBoolValue();
    // Passes the stored factor back in: the call is there to apply it, not to change it. The mode
    // is read beforehand because the first size depends on it too.
    setUIScale (uiScale);

    productProcessor.setInspectionMode (0);
    // The mode is read back from the processor and not assumed. With the 0 set above, the argument
    // is true; it would be false only for mode 1.
    productProcessor.sendCommand (13, productProcessor.getInspectionMode() != 1);
}

// The knobs that carry a ruler, as addresses of this editor's members, in a vector built anew on
// each call. The excursion pair comes before the elliptical and width pair, unlike the section
// table in buildControls, so an index into one does not fit the other.
std::vector<RotaryVUSlider2*> ZemOrvaneTwAudioProcessorEditor::levelRingKnobs()
{
    return { &excursionHPFreqSlider, &excursionLimitSlider, &ellipticalHPFreqSlider, &widthLimitSlider,
             &velocityLPFreqSlider,  &velocityLimitSlider,  &latheGainSlider,        &latheStereoSlider };
}
