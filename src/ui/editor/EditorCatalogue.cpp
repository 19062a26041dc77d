// The settings of every control of the editor: look-and-feels, texts, colours, slider styles,
// parameter bindings and combo-box items.
#include "ui/editor/ZemOrvaneTwAudioProcessorEditor.h"

#include "framework/parameters/DistanceParameter.h"
#include "framework/parameters/DistanceUnits.h"
#include "framework/presets/ParamController.h"
#include "processor/ParameterTable.h"
#include "ui/theme/ThemePalette.h"

namespace
{
using Style = juce::Slider::SliderStyle;

/** Icon-font characters of the symbol buttons. */
constexpr juce::juce_wchar plusGlyph = 0xf067;
// These code points lie in Unicode's private use area, so they draw something meaningful only in a
// font that assigns them. That is why each row of the button table below that shows one of them is
// paired with lafCustomSymbol; with another look the button could show an empty box.
constexpr juce::juce_wchar trashGlyph = 0xf1f8;
constexpr juce::juce_wchar wrenchGlyph = 0xf0ad;
constexpr juce::juce_wchar slidersGlyph = 0xf1de;

// Wraps one character in a string, because the text column of the button table holds juce::String
// and a bare juce_wchar is an integer type rather than text.
juce::String glyph (juce::juce_wchar c)
{
    return juce::String::charToString (c);
}

/** The base pitch's range and default in lines per millimetre. */
constexpr double basePitchMinimum = 5.0, basePitchMaximum = 25.0, basePitchDefault = 13.0;
} // namespace

// Works through local tables: each one lists controls with their settings, and the loop after it
// applies the rows. The order of the steps matters. The base pitch parameter must exist before the
// slider loop attaches it and before the label table reads its name, and the sliders must be
// attached before the knob loop reads their parameters. To add a control, add a row to the
// matching table; a rotary level-ring knob needs a row in both the slider and the knob table.
void ZemOrvaneTwAudioProcessorEditor::applyCatalogue()
{
    using namespace ParamIndex;
    // Held by reference, as the lambda below captures it, so every lookup in this method goes to
    // the controller's own manager and not to a copy.
    auto& manager = paramController->getManager();
    // The explicit Parameter& return type is needed: with a deduced type the lambda would return
    // by value, and the slider loop, which takes the address of the result, needs the manager's
    // own object.
    const auto parameter = [&manager] (int index) -> Parameter& { return manager.getParameter (index); };

    // This parameter is owned by the editor and is not looked up through the manager, so it has no
    // ParamIndex value. The slider receives a plain pointer to it, which means the object has to
    // stay alive for as long as the slider is attached. Its range is 5 to 25 with a default of 13,
    // from the constants above.
    basePitchParameter = std::make_unique<DistanceParameter> ("basePitchParameterR_mm", "Base Pitch", DistanceUnits::pitchPerMillimetre, 1,
                                                              basePitchMinimum, basePitchMaximum, basePitchDefault);

    //==========================================================================
    // Sliders: look, style, component name and parameter (-1: the editor's base pitch).
    const struct
    {
        // Rows hold references to the editor's own controls. The const on the table does not reach
        // through a reference member, so the loop can still change the control.
        BetterSlider& slider;
        // Passed to attachToParameter unchanged, so the base pitch slider is attached with index
        // -1 and code that uses the index must allow for a negative value.
        int index;
        // A JUCE component does not take ownership of its look-and-feel, so the object named here
        // must outlive its use by the control. The same holds for the looks in the tables below.
        juce::LookAndFeel& look;
        Style style;
        // Filled in for the rotary knobs and left empty for the linear sliders. It becomes the
        // JUCE component name, not a separate label.
        const char* name;
    } sliders[] = {
        { fixedPositionSlider, HostPlayheadDiscPos, lafCustom, Style::LinearHorizontal, "" },
        { inputTrimSlider, InputTrim, lafCustom, Style::LinearBarVertical, "" },
        { excursionHPFreqSlider, HPFreq, lafCustom, Style::RotaryVerticalDrag, "Freq" },
        { excursionLimitSlider, ExcursionLimit, lafInvertedSlider, Style::RotaryVerticalDrag, "Thres" },
        { excursionAttackSlider, ExcursionAttack, lafCustom, Style::LinearBarVertical, "" },
        { excursionReleaseSlider, ExcursionRelease, lafCustom, Style::LinearBarVertical, "" },
        { ellipticalHPFreqSlider, EllipticalHPFreq, lafCustom, Style::RotaryVerticalDrag, "Freq" },
        { widthLimitSlider, WidthLimit, lafInvertedSlider, Style::RotaryVerticalDrag, "Thres" },
        { widthAttackSlider, WidthAttack, lafCustom, Style::LinearBarVertical, "" },
        { widthReleaseSlider, WidthRelease, lafCustom, Style::LinearBarVertical, "" },
        { velocityLPFreqSlider, VelocityLPFreq, lafInvertedSlider, Style::RotaryVerticalDrag, "Freq" },
        { velocityLimitSlider, VelocityLimit, lafInvertedSlider, Style::RotaryVerticalDrag, "Thres" },
        { velocityAttackSlider, VelocityAttack, lafCustom, Style::LinearBarVertical, "" },
        { velocityReleaseSlider, VelocityRelease, lafCustom, Style::LinearBarVertical, "" },
        { latheGainSlider, LatheGain, lafGRSlider, Style::RotaryVerticalDrag, "Gain" },
        { latheStereoSlider, LatheWidth, lafGRSlider, Style::RotaryVerticalDrag, "Width" },
        { wearSlider, PickupWearAmount, lafList, Style::LinearBarVertical, "" },
        { dustSlider, PickupDustLevel, lafList, Style::LinearBarVertical, "" },
        { excursionThresholdSlider, ExcursionThreshold, lafCustom, Style::LinearBarVertical, "" },
        { widthThresholdSlider, WidthThreshold, lafCustom, Style::LinearBarVertical, "" },
        { velocityThresholdSlider, VelocityThreshold, lafCustom, Style::LinearBarVertical, "" },
        { landThresholdSlider, LandThreshold, lafCustom, Style::LinearBarVertical, "" },
        { basePitchSlider, -1, lafList, Style::LinearBarVertical, "" },
        { initialGrooveWidthSlider, InitialGrooveWidthUM, lafList, Style::LinearBarVertical, "" },
        { landSlider, LandUM, lafList, Style::LinearBarVertical, "" },
        { previewOffsetSlider, PreviewOffset, lafList, Style::LinearBarVertical, "" },
        { dynamicLandControlSlider, DynamicLandControl, lafList, Style::LinearBarVertical, "" },
        { fixedPitchSlider, FixedPitchR_mm, lafList, Style::LinearBarVertical, "" },
        { minimalGrooveWidthSlider, MinimalGrooveWidthUM, lafList, Style::LinearBarVertical, "" },
        { markPitchSlider, MarkPitchMM, lafList, Style::LinearBarVertical, "" },
        { markLengthSlider, MarkLengthSec, lafList, Style::LinearBarVertical, "" },
        { calibrationdBFSfor0dBSlider, dBFS_for_0_dB, lafList, Style::LinearBarVertical, "" },
        { calibrationCmSecfor0dBSlider, cm_sec_for_0_dB, lafList, Style::LinearBarVertical, "" },
        { previewOffsetLatSlider, PreviewOffsetLat, lafList, Style::LinearBarVertical, "" },
        { previewOffsetVertSlider, PreviewOffsetVert, lafList, Style::LinearBarVertical, "" },
        { previewLookaheadRSlider, PreviewLookaheadR, lafList, Style::LinearBarVertical, "" },
        { discDiameterMinSlider, DiscDiameterMinMM, lafList, Style::LinearBarVertical, "" },
        { discDiameterMaxSlider, DiscDiameterMaxMM, lafList, Style::LinearBarVertical, "" },
        { trackingAngleSlider, PickupTrackingAngleValue, lafList, Style::LinearBarVertical, "" },
        { crackleSlider, PickupCrackleAmount, lafList, Style::LinearBarVertical, "" },
        { clicksSlider, PickupClicksAmount, lafList, Style::LinearBarVertical, "" },
        { noiseSlider, PickupNoiseLevel, lafList, Style::LinearBarVertical, "" },
    };
    // Covers every slider in the table in the same way; what is special to the level-ring knobs
    // follows in a second pass.
    for (const auto& s : sliders)
    {
        s.slider.setLookAndFeel (&s.look);
        s.slider.setSliderStyle (s.style);
        s.slider.setName (s.name);
        // The conditional evaluates just the branch it picks, so getParameter is never called with
        // -1. For example, the wearSlider row passes the manager's parameter at PickupWearAmount
        // together with that index, while the basePitchSlider row passes the editor's own object
        // together with -1.
        s.slider.attachToParameter (s.index < 0 ? basePitchParameter.get() : &parameter (s.index), s.index);
    }

    // Level-ring knobs: ring colour and thickness, a white face, and (all but the width
    // limiter's) a clear text box; the default mark where the knob has a neutral setting.
    const auto ringBlue = ThemePalette::accentBlue;
    // The eight knobs are the RotaryVerticalDrag rows of the slider table, listed again under
    // their concrete type because the ring and ruler settings are reached through RotaryVUSlider2.
    const struct
    {
        RotaryVUSlider2& knob;
        juce::Colour ring;
        float thickness;
        bool clearTextBox;
        // False for the three limit knobs, so the loop leaves their ruler marker as it was.
        bool defaultMark;
    } knobs[] = {
        { excursionHPFreqSlider, ringBlue, 0.55f, true, true },
        { excursionLimitSlider, ringBlue, 0.55f, true, false },
        { ellipticalHPFreqSlider, ringBlue, 0.45f, true, true },
        { widthLimitSlider, ringBlue, 0.55f, false, false },
        { velocityLPFreqSlider, ringBlue, 0.55f, true, true },
        { velocityLimitSlider, ringBlue, 0.55f, true, false },
        { latheGainSlider, ThemePalette::accentPink.withMultipliedAlpha (0.5f), 0.55f, true, true },
        { latheStereoSlider, ringBlue, 0.55f, true, true },
    };
    // Must run after the slider loop, since the default mark is worked out from the parameter that
    // loop attached to the knob.
    for (const auto& k : knobs)
    {
        k.knob.setColour (juce::Slider::rotarySliderFillColourId, ThemePalette::white);
        // A colour set on the component overrides the look-and-feel, and an alpha of zero paints
        // nothing. Where the flag is false no override is made, so the text box keeps the
        // background its look gives it.
        if (k.clearTextBox)
            k.knob.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0x00000000));
        k.knob.setRingColour (k.ring);
        k.knob.setRingThickness (k.thickness);
        // The marker is a normalised position, not a value in the parameter's unit. Using the
        // parameter's own valueToNormalised keeps the mark right if the range, the default or the
        // mapping is changed.
        if (k.defaultMark)
            k.knob.rotaryRuler.marker = k.knob.parameter->valueToNormalised (k.knob.parameter->getDefault());
    }
    // Half the gain range per wheel step.
    latheGainSlider.wheelFactor = 0.5 / (parameter (LatheGain).getMaximum() - parameter (LatheGain).getMinimum());

    //==========================================================================
    // Combo boxes: items from the parameter's own texts, ids value + 1, item 1 selected.
    const auto fill = [&] (juce::ComboBox& box, int index, juce::LookAndFeel& look, const juce::String& suffix)
    {
        // Taken by reference to avoid a copy. The item list follows the parameter's range, so a
        // wider range adds items here without any edit to this method.
        auto& p = parameter (index);
        // Both ends are included: a range of 0 to 2 gives three items with ids 1, 2 and 3. The
        // shift by one is there because JUCE reserves id 0 for "nothing selected". It works for a
        // minimum of 0 or more; a minimum of -1 would produce the forbidden id 0. Code that reads
        // the selected id has to subtract 1 to get the parameter value back.
        for (int value = p.getIntMinimum(); value <= p.getIntMaximum(); ++value)
            box.addItem (p.valueToText (value) + suffix, value + 1);
        // Index 0 is the item for the parameter's minimum, not its current value, so this is just
        // a starting state. Sending no notification keeps listeners from taking the set-up for a
        // choice by the user.
        box.setSelectedItemIndex (0, juce::dontSendNotification);
        box.setLookAndFeel (&look);
    };
    // The suffix is added to the shown text only, so a text of 12 would appear as 12" while the
    // item's id still depends on the value alone.
    fill (discDiameterCombo, DiscDiameterType, lafList, "\"");
    // Empty braces make an empty suffix, so the parameter's texts appear unchanged.
    fill (discRPMCombo, DiscSpeedRPM, lafList, {});
    fill (excursionSlopeCombo, HPSlope, lafCustom, {});
    fill (ellipticalSlopeCombo, EllipticalHPSlope, lafCustom, {});
    fill (velocitySlopeCombo, VelocityLPSlope, lafCustom, {});
    fill (riaaDecoderCombo, PickupRIAADecode, lafCustom, {});
    // Colours set on the box itself take precedence over those of the look, so these two boxes
    // differ from anything else that uses lafList.
    for (auto* box : { &discDiameterCombo, &discRPMCombo })
    {
        box->setColour (juce::ComboBox::textColourId, ThemePalette::white);
        box->setColour (juce::ComboBox::arrowColourId, ThemePalette::white);
    }

    // The pickups in the order Hifi, Midfi, Club: values 2, 4, 3.
    for (const int value : { 2, 4, 3 })
        pickupType.addItem (parameter (PickupType).valueToText (value).fromFirstOccurrenceOf ("Pickup: ", false, false), value + 1);
    // Selects by id, not by position: values 2, 4 and 3 were added with ids 3, 5 and 4, so id 3 is
    // value 2, the first entry. The item texts are what follows "Pickup: " in the parameter's
    // text; fromFirstOccurrenceOf returns an empty string when the prefix is absent, so a change
    // to the parameter's wording must be matched here, including upper and lower case.
    pickupType.setSelectedId (3, juce::dontSendNotification);
    pickupType.setLookAndFeel (&lafCustom);

    // These two items are fixed texts with ids of their own, not derived from a parameter, so the
    // "value + 1" rule of the boxes above does not apply.
    processorsOnly.addItem ("Simulator", 1);
    processorsOnly.addItem ("Processor", 2);
    processorsOnly.setSelectedItemIndex (0, juce::dontSendNotification);
    processorsOnly.setLookAndFeel (&lookAndFeelToolbar);

    // A braced list in a range-for needs one element type, so processorsOnly, whose own type
    // differs, is cast to the ComboSlider pointer the others share.
    for (auto* box : { &discDiameterCombo, &discRPMCombo, &excursionSlopeCombo, &ellipticalSlopeCombo, &velocitySlopeCombo,
                       &riaaDecoderCombo, &pickupType, static_cast<ComboSlider*> (&processorsOnly) })
        box->setJustificationType (juce::Justification::centred);

    //==========================================================================
    // Buttons: text, whether a click latches, look.
    const auto monitorText = [&] (int value) { return parameter (PickupType).valueToText (value).fromFirstOccurrenceOf ("Lathe: ", false, false); };
    // Buttons of different classes fit in one table because each is reached through the
    // juce::Button base. The two monitor buttons take their texts from values 0 and 1 of
    // PickupType, cut after "Lathe: ", while the pickup box above covers values 2 to 4 of the same
    // parameter.
    const struct
    {
        juce::Button& button;
        // An owning string, unlike the plain pointer in the slider table, because several rows
        // build their text at run time from glyphs or parameter names.
        juce::String text;
        // With true, JUCE flips the button's toggle state on each click before the click handlers
        // run. With false a click leaves that state alone, which suits buttons that trigger an
        // action or whose state is set by code.
        bool latches;
        juce::LookAndFeel& look;
    } buttons[] = {
        { qualityButton, "Quality", false, lookAndFeelToolbar },
        { metricImperialButton, "Metric", false, lookAndFeelToolbar },
        { discTimeConfirm, "Ok", false, lafCustom },
        { discTimeSetup, "Setup", false, lafCustom },
        { dawSyncButton, "Host", true, lafCustom },
        { manualSyncButton, "Manual", true, lafCustom },
        { setSideStartButton, "< Set", false, lafCustom },
        { setSideEndButton, "Set >", false, lafCustom },
        { editMarkerButton, "Track Marks", false, lafCustom },
        { addMarkerButton, glyph (plusGlyph), false, lafCustomSymbol },
        { microscopeButton, "...", false, lafMicroscopeIconButton },
        { coarseModelButton, "Disc Stats", false, lafDiscIconButton },
        { modelConfigButton, glyph (wrenchGlyph), true, lafCustomSymbol },
        { latheCalibrationButton, glyph (slidersGlyph), true, lafCustomSymbol },
        { preprocessorActiveButton, "Processors Active", true, lafCustom },
        { bypassButton, "Bypass", true, lafCustom },
        { discSideButton, "-", true, lafCustom },
        { discSideButtonB, "-", true, lafCustom },
        { addDiscSideButton, glyph (plusGlyph), false, lafCustomSymbol },
        { deleteDiscSideButton, glyph (trashGlyph), false, lafCustomSymbol },
        { excursionHPFActiveButton, "High Pass", true, lafCustom },
        { excursionDynamicButton, "Dyn", true, lafCustom },
        { ellipticalDynamicButton, "Dyn", true, lafCustom },
        { velocityDynamicButton, "Dyn", true, lafCustom },
        { excursionActiveButton, "Excursion Limiter", true, lafCustom },
        { ellipticalHPFActiveButton, "Elliptical", true, lafCustom },
        { widthActiveButton, "Width Limiter", true, lafCustom },
        { velocityLPFActiveButton, "Low Pass", true, lafCustom },
        { velocityActiveButton, "Velocity Limiter", true, lafCustom },
        { latheActiveButton, "Lathe Active", true, lafCustom },
        { defectsActiveButton, "Defects", true, lafCustom },
        { defectsEditButton, "Edit", true, lafCustom },
        { pickupDeltaButton, "Delta", true, lafCustom },
        { monitorAButton, monitorText (0), true, lafCustom },
        { monitorBButton, monitorText (1), true, lafCustom },
        { pickupActiveButton, "Pickup", true, lafCustom },
        { limiterDelta, "Delta", true, lafCustom },
        { autoGainButton, "Equal", true, lafCustom },
        { resetButton, "Reset", false, lookAndFeelToolbar },
        { wearButton, "Disc Wear", true, lafList },
        { dustButton, "Defects Level", true, lafList },
        { noiseButton, "System Noise", true, lafList },
        { trackingAngleButton, parameter (PickupTrackingAngleValue).getName(), true, lafList },
        { fixedPitchModeButton, parameter (FixedPitchR_mm).getName(), true, lafList },
    };
    // The table is a local that ends with this method; the button keeps its own copy of the text,
    // and just the look-and-feel is referred to afterwards.
    for (const auto& b : buttons)
    {
        b.button.setLookAndFeel (&b.look);
        b.button.setClickingTogglesState (b.latches);
        b.button.setButtonText (b.text);
    }
    // These are the five buttons that use lafList. The colour id belongs to juce::ToggleButton, so
    // it is set here and not through the general button table.
    for (auto* toggle : { &wearButton, &dustButton, &noiseButton, &trackingAngleButton, &fixedPitchModeButton })
        toggle->setColour (juce::ToggleButton::textColourId, ThemePalette::lightGrey);
    // This button sits inside another component and needs nothing but the look, so it has no row
    // above, and its text and click behaviour are left untouched.
    breakerIndicator.resetButton.setLookAndFeel (&lafCustom);

    //==========================================================================
    // Labels: text, look, text colour (none: the look's) and justification.
    const auto none = juce::Colour();
    const auto left = juce::Justification::centredLeft;
    const auto centred = juce::Justification::centred;
    const auto right = juce::Justification::centredRight;
    const auto grey = ThemePalette::grey;
    const auto darkGrey = ThemePalette::darkGrey;
    const auto panelText = ThemePalette::lightGrey;
    // Rows that name a parameter take the label text from it, so renaming the parameter renames
    // the label too. The base pitch row dereferences basePitchParameter, which was created at the
    // top of this method.
    const struct
    {
        juce::Label& label;
        // Empty, "-", "..." and zero-time texts are starting contents that stay on screen until
        // setText is called again for that label.
        juce::String text;
        juce::LookAndFeel& look;
        // "none" is a default-constructed juce::Colour, which is fully transparent and serves as
        // the marker for "no override". A fully transparent text colour can therefore not be
        // requested through this table.
        juce::Colour colour;
        juce::Justification justification;
    } labels[] = {
        { playheadLabel, "Playhead", lafNakedButton, grey, left },
        { discTypeLabel, "Disc Type", lafNakedButton, grey, left },
        { positionLabel, "Position (host)", lafNakedButton, darkGrey, centred },
        { positionValueLabel, "0:00:00.000", lafLargeLabel, none, centred },
        { sideStartLabel, "Side Start", lafNakedButton, darkGrey, left },
        { sideStartValueLabel, {}, lafLargeLabel, none, left },
        { sideEndLabel, "Side End", lafNakedButton, darkGrey, right },
        { sideEndValueLabel, "0:00:00.000", lafLargeLabel, none, right },
        { discPositionLabel, {}, lafLargeLabel, none, left },
        { discPositionDiameterLabel, {}, lafNakedButton, darkGrey, left },
        { discDurationDiameterLabel, "-", lafNakedButton, darkGrey, right },
        { discDurationLabel, {}, lafLargeLabel, none, right },
        { markerInfoLabel, {}, lafNakedButton, ThemePalette::accentOrange, centred },
        { discConsumptionLabel, "Usage", lafNakedButton, grey, centred },
        { discConsumptionValueLabel, "...", lafNakedButton, none, centred },
        { discCapacityLabel, "Remain Time", lafNakedButton, grey, left },
        { discCapacityValueLabel, {}, lafNakedButton, none, left },
        { discCapacityExtraLabel, {}, lafNakedButton, darkGrey, left },
        { previewBufferLabel, {}, lafNakedButton, grey, centred },
        { discCutLabel, "DISC CUT", lafLargeLabel, grey, centred },
        { fixedPositionLabel, {}, lafLargeLabel, none, left },
        { preprocessorsLabel, "PREPROCESSORS", lafLargeLabel, grey, left },
        { inputLabel, "In", lafLargeLabel, grey, left },
        { excursionAttackLabel, "Attack", lafNakedButton, ThemePalette::white, left },
        { widthAttackLabel, "Attack", lafNakedButton, ThemePalette::white, left },
        { velocityAttackLabel, "Attack", lafNakedButton, ThemePalette::white, left },
        { excursionReleaseLabel, "Release", lafNakedButton, ThemePalette::white, left },
        { widthReleaseLabel, "Release", lafNakedButton, ThemePalette::white, left },
        { velocityReleaseLabel, "Release", lafNakedButton, ThemePalette::white, left },
        { outputOverLabel, "Outp.\nOver", lafList, grey, left },
        { monitorLabel, "MONITOR", lafLargeLabel, grey, centred },
        { monitorLatheLabel, "Lathe", lafNakedButton, grey, centred },
        { monitorPickupLabel, "Pickup", lafNakedButton, grey, centred },
        { limitersLabel, "Limiters", lafNakedButton, grey, centred },
        { gainLabel, "Gain", lafNakedButton, grey, centred },
        { basePitchLabel, basePitchParameter->getName(), lafList, panelText, left },
        { initialGrooveWidthLabel, parameter (InitialGrooveWidthUM).getName(), lafList, panelText, left },
        { landLabel, parameter (LandUM).getName(), lafList, panelText, left },
        { previewOffsetLabel, parameter (PreviewOffset).getName(), lafList, panelText, left },
        { dynamicLandControlLabel, parameter (DynamicLandControl).getName(), lafList, panelText, left },
        { fixedPitchModeLabel, parameter (FixedPitchMode).getName(), lafList, panelText, left },
        { fixedPitchLabel, parameter (FixedPitchR_mm).getName(), lafList, panelText, left },
        { minimalGrooveWidthLabel, parameter (MinimalGrooveWidthUM).getName(), lafList, panelText, left },
        { markPitchLabel, parameter (MarkPitchMM).getName(), lafList, panelText, left },
        { markLengthLabel, parameter (MarkLengthSec).getName(), lafList, panelText, left },
        { calibrationdBFSLabel, parameter (dBFS_for_0_dB).getName(), lafList, panelText, left },
        { calibrationCmSecLabel, parameter (cm_sec_for_0_dB).getName(), lafList, panelText, left },
        { previewLookaheadRLabel, parameter (PreviewLookaheadR).getName(), lafList, panelText, left },
        { discDiameterMinLabel, parameter (DiscDiameterMinMM).getName(), lafList, panelText, left },
        { discDiameterMaxLabel, parameter (DiscDiameterMaxMM).getName(), lafList, panelText, left },
        { previewOffsetsLabel, parameter (PreviewOffsetLat).getName() + "/V", lafList, panelText, left },
        { trackingAngleValueLabel, "-", lafList, panelText, left },
        { crackleLabel, "Crackle", lafList, panelText, left },
        { clicksLabel, "Clicks", lafList, panelText, left },
        { riaaDecoderLabel, "RIAA Decoder", lafList, panelText, left },
    };
    for (const auto& l : labels)
    {
        l.label.setLookAndFeel (&l.look);
        // Without dontSendNotification, setting the text would be reported to the label's
        // listeners as a change.
        l.label.setText (l.text, juce::dontSendNotification);
        // The test is on zero alpha: a row with grey sets an override on the label, while a row
        // with none skips it, and the label goes on using the text colour of the look set just
        // above.
        if (! l.colour.isTransparent())
            l.label.setColour (juce::Label::textColourId, l.colour);
        l.label.setJustificationType (l.justification);
    }
}
