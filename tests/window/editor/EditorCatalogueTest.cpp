// The settings of the main editor's controls and meters (run under tests/window/with-display).
#include "framework/parameters/DistanceParameter.h"
#include "processor/ParameterTable.h"
#include "support/GuiSnapshot.h"
#include "ui/theme/ThemePalette.h"
#include "window/editor/ScriptedEditorFixture.h"

#include <gmock/gmock.h>

namespace
{
using testsupport::EditorTest;
using Editor = ZemOrvaneTwAudioProcessorEditor;
using namespace ParamIndex;
using Style = juce::Slider::SliderStyle;

/** An editor that shows the framework's list of mouse-configurable sliders. */
struct CatalogueEditor : Editor
{
    using Editor::Editor;
    using Editor::curtain;
    using Editor::lookAndFeelToolbar;
    using Editor::registeredSliders;
};

// Collects the entries in list order, so one comparison checks both the texts and their sequence.
// JUCE leaves separators and section headings out of the item count, so they do not appear here;
// an empty box gives an empty vector.
std::vector<juce::String> itemTexts (const juce::ComboBox& box)
{
    std::vector<juce::String> texts;
    for (int i = 0; i < box.getNumItems(); ++i)
        texts.push_back (box.getItemText (i));
    return texts;
}

// Entry i belongs to the same item as entry i of itemTexts. Ids are independent of position: the
// pickup box yields 3, 5, 4 for its first, second and third item.
std::vector<int> itemIds (const juce::ComboBox& box)
{
    std::vector<int> ids;
    for (int i = 0; i < box.getNumItems(); ++i)
        ids.push_back (box.getItemId (i));
    return ids;
}

/** Within one step per channel of the expected colour. */
::testing::AssertionResult colourNear (juce::Colour actual, juce::Colour expected)
{
    // One step of slack absorbs the rounding of mixed colours. Halfway between the pink and the
    // blue used below, red is (254 + 139) / 2 = 196.5, so 196 and 197 must both pass.
    const auto near = [] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b) <= 1; };
    if (near (actual.getRed(), expected.getRed()) && near (actual.getGreen(), expected.getGreen())
        && near (actual.getBlue(), expected.getBlue()) && near (actual.getAlpha(), expected.getAlpha()))
        return ::testing::AssertionSuccess();
    // The display string includes alpha, so a mismatch in transparency alone can still be seen in
    // the message.
    return ::testing::AssertionFailure() << actual.toDisplayString (true) << " is not " << expected.toDisplayString (true);
}
} // namespace

TEST_F (EditorTest, SlidersAreBoundAndListedInConstructionOrder)
{
    // The derived type is needed here because it makes the framework's slider list accessible.
    CatalogueEditor e (processor);
    // Row i is compared with entry i of the editor's registered sliders, so the order of the rows
    // matters as much as their content. A slider added to the editor needs its row at the same
    // position, not at the end of its group.
    const struct
    {
        BetterSlider& slider;
        // The index into the parameter table, or -1 for the base pitch slider, whose parameter
        // belongs to the editor itself.
        int index;
        // Held by reference so that the loop can compare addresses: two look-and-feel objects of
        // the same class still count as different.
        juce::LookAndFeel& look;
        Style style;
        juce::Component& parent;
    } expected[] = {
        { e.fixedPositionSlider, HostPlayheadDiscPos, e.lafCustom, Style::LinearHorizontal, e.mainPage },
        { e.inputTrimSlider, InputTrim, e.lafCustom, Style::LinearBarVertical, e.mainPage },
        { e.ellipticalHPFreqSlider, EllipticalHPFreq, e.lafCustom, Style::RotaryVerticalDrag, e.mainPage },
        { e.widthLimitSlider, WidthLimit, e.lafInvertedSlider, Style::RotaryVerticalDrag, e.mainPage },
        { e.widthAttackSlider, WidthAttack, e.lafCustom, Style::LinearBarVertical, e.mainPage },
        { e.widthReleaseSlider, WidthRelease, e.lafCustom, Style::LinearBarVertical, e.mainPage },
        { e.excursionHPFreqSlider, HPFreq, e.lafCustom, Style::RotaryVerticalDrag, e.mainPage },
        { e.excursionLimitSlider, ExcursionLimit, e.lafInvertedSlider, Style::RotaryVerticalDrag, e.mainPage },
        { e.excursionAttackSlider, ExcursionAttack, e.lafCustom, Style::LinearBarVertical, e.mainPage },
        { e.excursionReleaseSlider, ExcursionRelease, e.lafCustom, Style::LinearBarVertical, e.mainPage },
        { e.velocityLPFreqSlider, VelocityLPFreq, e.lafInvertedSlider, Style::RotaryVerticalDrag, e.mainPage },
        { e.velocityLimitSlider, VelocityLimit, e.lafInvertedSlider, Style::RotaryVerticalDrag, e.mainPage },
        { e.velocityAttackSlider, VelocityAttack, e.lafCustom, Style::LinearBarVertical, e.mainPage },
        { e.velocityReleaseSlider, VelocityRelease, e.lafCustom, Style::LinearBarVertical, e.mainPage },
        { e.latheGainSlider, LatheGain, e.lafGRSlider, Style::RotaryVerticalDrag, e.mainPage },
        { e.latheStereoSlider, LatheWidth, e.lafGRSlider, Style::RotaryVerticalDrag, e.mainPage },
        { e.basePitchSlider, -1, e.lafList, Style::LinearBarVertical, e.modelConfigPanel },
        { e.initialGrooveWidthSlider, InitialGrooveWidthUM, e.lafList, Style::LinearBarVertical, e.modelConfigPanel },
        { e.landSlider, LandUM, e.lafList, Style::LinearBarVertical, e.modelConfigPanel },
        { e.previewOffsetSlider, PreviewOffset, e.lafList, Style::LinearBarVertical, e.modelConfigPanel },
        { e.dynamicLandControlSlider, DynamicLandControl, e.lafList, Style::LinearBarVertical, e.modelConfigPanel },
        { e.fixedPitchSlider, FixedPitchR_mm, e.lafList, Style::LinearBarVertical, e.modelConfigPanel },
        { e.minimalGrooveWidthSlider, MinimalGrooveWidthUM, e.lafList, Style::LinearBarVertical, e.latheCalibrationPanel },
        { e.markPitchSlider, MarkPitchMM, e.lafList, Style::LinearBarVertical, e.latheCalibrationPanel },
        { e.markLengthSlider, MarkLengthSec, e.lafList, Style::LinearBarVertical, e.latheCalibrationPanel },
        { e.calibrationdBFSfor0dBSlider, dBFS_for_0_dB, e.lafList, Style::LinearBarVertical, e.latheCalibrationPanel },
        { e.calibrationCmSecfor0dBSlider, cm_sec_for_0_dB, e.lafList, Style::LinearBarVertical, e.latheCalibrationPanel },
        { e.previewOffsetLatSlider, PreviewOffsetLat, e.lafList, Style::LinearBarVertical, e.latheCalibrationPanel },
        { e.previewOffsetVertSlider, PreviewOffsetVert, e.lafList, Style::LinearBarVertical, e.latheCalibrationPanel },
        { e.previewLookaheadRSlider, PreviewLookaheadR, e.lafList, Style::LinearBarVertical, e.latheCalibrationPanel },
        { e.discDiameterMinSlider, DiscDiameterMinMM, e.lafList, Style::LinearBarVertical, e.latheCalibrationPanel },
        { e.discDiameterMaxSlider, DiscDiameterMaxMM, e.lafList, Style::LinearBarVertical, e.latheCalibrationPanel },
        { e.wearSlider, PickupWearAmount, e.lafList, Style::LinearBarVertical, e.defectsPanel },
        { e.dustSlider, PickupDustLevel, e.lafList, Style::LinearBarVertical, e.defectsPanel },
        { e.trackingAngleSlider, PickupTrackingAngleValue, e.lafList, Style::LinearBarVertical, e.defectsPanel },
        { e.crackleSlider, PickupCrackleAmount, e.lafList, Style::LinearBarVertical, e.defectsPanel },
        { e.clicksSlider, PickupClicksAmount, e.lafList, Style::LinearBarVertical, e.defectsPanel },
        { e.noiseSlider, PickupNoiseLevel, e.lafList, Style::LinearBarVertical, e.defectsPanel },
        { e.excursionThresholdSlider, ExcursionThreshold, e.lafCustom, Style::LinearBarVertical, e.inspectionPage },
        { e.widthThresholdSlider, WidthThreshold, e.lafCustom, Style::LinearBarVertical, e.inspectionPage },
        { e.velocityThresholdSlider, VelocityThreshold, e.lafCustom, Style::LinearBarVertical, e.inspectionPage },
        { e.landThresholdSlider, LandThreshold, e.lafCustom, Style::LinearBarVertical, e.inspectionPage },
    };
    // Stops the test before the loop could index past a shorter list, and also catches a slider
    // that was registered without a row here.
    ASSERT_EQ (e.registeredSliders.size(), (int) std::size (expected));

    for (size_t i = 0; i < std::size (expected); ++i)
    {
        const auto& row = expected[i];
        // Adds the parameter index to each failure message in this pass, since the expectations
        // alone would not tell which slider they concern.
        SCOPED_TRACE (row.index);
        EXPECT_EQ (e.registeredSliders[(int) i], &row.slider) << i;
        EXPECT_EQ (row.slider.parameterIndex, row.index);
        // Only the chosen arm is evaluated, so the table is never asked for entry -1. The cast
        // gives both arms a common pointer type.
        EXPECT_EQ (row.slider.parameter, row.index < 0 ? static_cast<Parameter*> (e.basePitchParameter.get()) : &parameter (row.index));
        // JUCE falls back to the parent's look when a component has none of its own, so this
        // checks the look that takes effect, wherever it was set.
        EXPECT_EQ (&row.slider.getLookAndFeel(), &row.look);
        EXPECT_EQ (row.slider.getSliderStyle(), row.style);
        EXPECT_EQ (row.slider.getParentComponent(), &row.parent);
    }

    // The loop would accept a null parameter if the slider held null as well. This rules that out
    // and guards the dereferences that follow.
    ASSERT_NE (e.basePitchParameter, nullptr);
    EXPECT_EQ (e.basePitchParameter->getId(), "basePitchParameterR_mm");
    EXPECT_EQ (e.basePitchParameter->getName(), "Base Pitch");
    EXPECT_EQ (e.basePitchParameter->getMinimum(), 5.0);
    EXPECT_EQ (e.basePitchParameter->getMaximum(), 25.0);
    EXPECT_EQ (e.basePitchParameter->getDefault(), 13.0);
    // The page keeps its threshold sliders in an array of pointers. Land comes last, at index 3,
    // as it does among the last four rows of the table.
    EXPECT_EQ (e.inspectionPage.thresholdSliders[3], &e.landThresholdSlider);
}

TEST_F (EditorTest, KnobsCarryTheirRingsAndTextBoxes)
{
    Editor e (processor);
    const juce::Colour clear (0x00000000);

    // Asks whether the slider itself sets the colour. findColour would not tell, because it falls
    // back to the look and feel; that is why this knob is checked apart from the loop.
    EXPECT_FALSE (e.widthLimitSlider.isColourSpecified (juce::Slider::textBoxBackgroundColourId));
    for (auto* knob : { &e.excursionHPFreqSlider, &e.excursionLimitSlider, &e.ellipticalHPFreqSlider,
                        &e.velocityLPFreqSlider, &e.velocityLimitSlider, &e.latheGainSlider, &e.latheStereoSlider })
    {
        EXPECT_EQ (knob->findColour (juce::Slider::textBoxBackgroundColourId), clear) << knob->getName();
        EXPECT_EQ (knob->findColour (juce::Slider::rotarySliderFillColourId), juce::Colours::white);
    }

    EXPECT_EQ (e.latheGainSlider.getRingColour(), juce::Colour (0x80fe8fb5));
    EXPECT_EQ (e.latheGainSlider.getRingThickness(), 0.55f);
    auto& gain = parameter (LatheGain);
    // Half a unit of the parameter as a share of its range: a range of 10 would give 0.05. Taking
    // the limits from the parameter keeps the check valid when its range is changed.
    EXPECT_DOUBLE_EQ (e.latheGainSlider.wheelFactor, 0.5 / (gain.getMaximum() - gain.getMinimum()));
    // The ruler's marker sits at the default value, converted to the normalised position that the
    // ruler works in.
    EXPECT_FLOAT_EQ (e.latheGainSlider.rotaryRuler.marker, gain.valueToNormalised (gain.getDefault()));
    EXPECT_EQ (e.ellipticalHPFreqSlider.getRingThickness(), 0.45f);
    EXPECT_EQ (e.widthLimitSlider.getRingColour(), juce::Colour (0xff8bb9e7));
    // A negative marker lies outside the normalised positions, unlike the lathe gain knob's
    // marker, which follows its parameter's default.
    EXPECT_EQ (e.excursionLimitSlider.rotaryRuler.marker, -1.0f);
    EXPECT_EQ (e.excursionHPFreqSlider.getName(), "Freq");
    EXPECT_EQ (e.velocityLimitSlider.getName(), "Thres");
}

TEST_F (EditorTest, ComboBoxesButtonsAndLabelsReadTheirTexts)
{
    CatalogueEditor e (processor);

    EXPECT_THAT (itemTexts (e.pickupType), ::testing::ElementsAre ("Hifi", "Midfi", "Club"));
    // The ids do not rise with the position: "Club" is third in the list but has id 4, while
    // "Midfi" is second with id 5. Code that selects by id must not assume position plus one, as
    // would work for the disc diameters.
    EXPECT_THAT (itemIds (e.pickupType), ::testing::ElementsAre (3, 5, 4));
    EXPECT_EQ (e.pickupType.getSelectedId(), 3);
    EXPECT_THAT (itemTexts (e.discDiameterCombo), ::testing::ElementsAre ("7\"", "10\"", "12\""));
    EXPECT_THAT (itemIds (e.discDiameterCombo), ::testing::ElementsAre (1, 2, 3));
    EXPECT_EQ (e.discDiameterCombo.getSelectedId(), 1);
    EXPECT_EQ (e.discRPMCombo.getNumItems(), 5);
    EXPECT_THAT (itemTexts (e.processorsOnly), ::testing::ElementsAre ("Simulator", "Processor"));
    EXPECT_EQ (e.discRPMCombo.findColour (juce::ComboBox::arrowColourId), juce::Colours::white);
    EXPECT_EQ (&e.processorsOnly.getLookAndFeel(), &e.lookAndFeelToolbar);

    const struct
    {
        juce::Button& button;
        const char* text;
        // True where a click flips and keeps the button's state, false where a click only triggers
        // an action.
        bool latches;
        juce::LookAndFeel& look;
    } buttons[] = {
        { e.qualityButton, "Quality", false, e.lookAndFeelToolbar },
        { e.monitorAButton, "Input", true, e.lafCustom },
        { e.monitorBButton, "Feedbk", true, e.lafCustom },
        { e.discTimeSetup, "Setup", false, e.lafCustom },
        { e.dawSyncButton, "Host", true, e.lafCustom },
        { e.microscopeButton, "...", false, e.lafMicroscopeIconButton },
        { e.coarseModelButton, "Disc Stats", false, e.lafDiscIconButton },
        { e.deleteDiscSideButton, "\xef\x87\xb8", false, e.lafCustomSymbol },
        { e.trackingAngleButton, "Manual Tracking Angle", true, e.lafList },
        { e.fixedPitchModeButton, "Fixed Pitch", true, e.lafList },
        { e.resetButton, "Reset", false, e.lookAndFeelToolbar },
    };
    for (const auto& b : buttons)
    {
        SCOPED_TRACE (b.text);
        // One of the texts is written as raw UTF-8 bytes, which juce::String's plain char
        // constructor does not accept, so all of them go through fromUTF8.
        EXPECT_EQ (b.button.getButtonText(), juce::String::fromUTF8 (b.text));
        EXPECT_EQ (b.button.getClickingTogglesState(), b.latches);
        EXPECT_EQ (&b.button.getLookAndFeel(), &b.look);
    }
    EXPECT_EQ (e.wearButton.findColour (juce::ToggleButton::textColourId), juce::Colour (0xffaaaaaa));
    EXPECT_FALSE (e.bypassButton.getWantsKeyboardFocus());
    EXPECT_TRUE (e.qualityButton.getWantsKeyboardFocus());

    // Looks are compared by address and colours by the value that takes effect, as for the sliders
    // and buttons. The line break in the last row is part of the label's text.
    const struct
    {
        juce::Label& label;
        const char* text;
        juce::LookAndFeel& look;
        juce::Colour colour;
        juce::Justification justification;
    } labels[] = {
        { e.previewOffsetsLabel, "Pitch System Trim L/V", e.lafList, juce::Colour (0xffaaaaaa), juce::Justification::centredLeft },
        { e.fixedPitchLabel, "Fixed Pitch", e.lafList, juce::Colour (0xffaaaaaa), juce::Justification::centredLeft },
        { e.basePitchLabel, "Base Pitch", e.lafList, juce::Colour (0xffaaaaaa), juce::Justification::centredLeft },
        { e.discCutLabel, "DISC CUT", e.lafLargeLabel, juce::Colour (0xff848484), juce::Justification::centred },
        { e.sideEndLabel, "Side End", e.lafNakedButton, juce::Colour (0xff444444), juce::Justification::centredRight },
        { e.markerInfoLabel, "", e.lafNakedButton, juce::Colour (0xfffecb8f), juce::Justification::centred },
        { e.outputOverLabel, "Outp.\nOver", e.lafList, juce::Colour (0xff848484), juce::Justification::centredLeft },
    };
    for (const auto& l : labels)
    {
        SCOPED_TRACE (l.text);
        EXPECT_EQ (l.label.getText(), l.text);
        EXPECT_EQ (&l.label.getLookAndFeel(), &l.look);
        EXPECT_EQ (l.label.findColour (juce::Label::textColourId), l.colour);
        EXPECT_EQ (l.label.getJustificationType(), l.justification);
    }
}

TEST_F (EditorTest, OnlyTheNamedLabelsTakeClicks)
{
    CatalogueEditor e (processor);
    // JUCE's hit test skips invisible components, so a hidden editor would find nothing at either
    // point.
    e.setVisible (true);
    // The curtain is taken out of the way so that it cannot be the component found at the points
    // tested.
    e.curtain.setVisible (false);
    // With the page's origin on the editor's, the label bounds below, given in page coordinates,
    // also serve as editor coordinates. Both test points lie 10 pixels in from the left and top
    // edges of their label.
    e.mainPage.setBounds (e.getLocalBounds());
    e.widthAttackLabel.setBounds (10, 100, 60, 20);
    e.excursionAttackLabel.setBounds (100, 100, 60, 20);

    // A press on the width label goes through the page to the editor, which opens its menu.
    EXPECT_EQ (e.getComponentAt (20, 110), &e);
    // The counterpart to the check above: a label placed in the same way does take the press, so
    // the first result cannot come from badly placed bounds.
    EXPECT_EQ (e.getComponentAt (110, 110), &e.excursionAttackLabel);
}

TEST_F (EditorTest, MetersColourTheirValuesThroughTheirZones)
{
    Editor e (processor);
    const juce::Colour pink (0xfffe8fb5), blue (0xff8bb9e7);

    // The meter points into the editor's own array of zones, so identity is checked before the
    // colours. It is an ASSERT because the next lines dereference the pointer.
    ASSERT_EQ (e.latheStereoMeter.colourZones, &e.meterColourZones[4]);
    EXPECT_TRUE (colourNear (e.latheStereoMeter.colourZones->colourFor (-0.3f), pink.interpolatedWith (blue, 0.5f)));
    // From here the colour is the pure blue, while -0.3 still gives an equal mix of pink and blue.
    // Exact equality is enough, since nothing is mixed.
    EXPECT_EQ (e.latheStereoMeter.colourZones->colourFor (-0.05f), blue);
    ASSERT_EQ (e.latheMeterBoxTemp.colourZones, &e.meterColourZones[0]);
    EXPECT_TRUE (colourNear (e.latheMeterBoxTemp.colourZones->colourFor (90.0f), juce::Colours::white.interpolatedWith (pink, 0.5f)));
    // White turns to pink on the way up: 90 is the halfway point, and at 105 the change is
    // complete.
    EXPECT_EQ (e.latheMeterBoxTemp.colourZones->colourFor (105.0f), pink);
    EXPECT_EQ (e.latheMeterBoxSNR.colourZones, &e.meterColourZones[2]);
    EXPECT_EQ (e.latheMeterBoxTHD.colourZones, &e.meterColourZones[3]);
    EXPECT_EQ (e.latheMeterBoxCurrentR.colourZones, &e.meterColourZones[1]);
    EXPECT_EQ (e.latheMeterBoxPPM.colourZones, nullptr);

    for (BoxMeter* box : { &e.latheMeterBoxTHD, &e.latheMeterBoxSNR, &e.latheMeterBoxPPM, &e.latheMeterBoxVU })
    {
        // The bottom value -60 is shown as dots and the next tenth above it as a number, which
        // pins the limit to exactly -60.
        EXPECT_EQ (box->formatValue (-60.0f, box->decimals), "...");
        EXPECT_EQ (box->formatValue (-59.9f, box->decimals), "-59.9");
    }
    // The current boxes have no such bottom value: the same -60 is written out, with their two
    // decimals.
    EXPECT_EQ (e.latheMeterBoxCurrentL.formatValue (-60.0f, e.latheMeterBoxCurrentL.decimals), "-60.00");
    EXPECT_EQ (e.latheMeterBoxVU.textColour, juce::Colour (0xfffecb8f));
    // The field checked above is only a setting; this shows that it reached the label that draws
    // the text.
    EXPECT_EQ (e.latheMeterBoxVU.getValueLabel().findColour (juce::Label::textColourId), juce::Colour (0xfffecb8f));
    EXPECT_EQ (e.latheMeterBoxPPM.getTitleLabel().getText(), "PPM Cut");
    EXPECT_EQ (e.latheMeterBoxVU.getUnitLabel().getText(), "dB");

    for (auto* bar : { &e.grBarExcursion, &e.grBarWidth, &e.grBarVelocity })
    {
        // Minimum plus span ends at 0 dB, so these bars cover reductions from none down to 6 dB.
        EXPECT_EQ (bar->getRangeMinimum(), -6.0f);
        EXPECT_EQ (bar->getRangeSpan(), 6.0f);
        EXPECT_EQ (bar->barColour, blue);
        // JUCE does not paint what lies behind an opaque component, so these bars must fill their
        // whole area themselves.
        EXPECT_TRUE (bar->isOpaque());
    }
    EXPECT_EQ (e.grScaleWidth.getRangeMinimum(), -6.0f);
    // The meter begins 0.1 dB below the -30 at which its scale begins, so the two minimums are not
    // interchangeable.
    EXPECT_EQ (e.latheOutputMeter.getRangeMinimum(), -30.1f);
    EXPECT_EQ (e.latheOutputMeter.getRangeMaximum(), 18.0f);
    EXPECT_EQ (e.latheOutputScale.getRangeMinimum(), -30.0f);
    EXPECT_EQ (e.latheOutputScale.labelStep, 3);
    EXPECT_EQ (e.latheStereoMeter.barHeight, 8);
    EXPECT_FALSE (e.latheStereoMeter.showBand);
    EXPECT_FALSE (e.latheStereoMeter.getTitleLabel().isVisible());
    EXPECT_FALSE (e.latheStereoMeter.getValueLabel().isVisible());
    EXPECT_EQ (e.latheMeterPitch.barColour, blue);
}

TEST_F (EditorTest, TheVelocityMeterIsStereoAndTheOutputMetersInnerBarsAreWide)
{
    Editor e (processor);

    EXPECT_FALSE (e.grBarExcursion.isStereo());
    EXPECT_FALSE (e.grBarWidth.isStereo());
    ASSERT_TRUE (e.grBarVelocity.isStereo());

    // Both channels are drawn, each in its own half: at 3 dB of reduction (the middle of the
    // meter's symmetric margins) the 1 dB channel shows the empty field, the 4 dB one its bar.
    auto& velocity = e.grBarVelocity;
    velocity.setValue (0, -1.0f);
    velocity.setValue (1, -4.0f);
    const auto reduction = testsupport::snapshot (velocity);
    // Written before the pixels are checked, so a failing run still leaves the picture to look at.
    testsupport::writeArtefact (reduction, {}, "velocityReduction");
    // Positions are taken from the image rather than the component, so they hold whatever size the
    // snapshot has. A quarter and three quarters of the width are the centres of the left and
    // right halves.
    const int middle = reduction.getHeight() / 2;
    EXPECT_TRUE (testsupport::pixelIs (reduction, reduction.getWidth() / 4, middle, ThemePalette::fieldBackground));
    // The body of the bar is painted in a darkened form of its colour, at 30 percent brightness,
    // so comparing with the plain blue would fail.
    EXPECT_TRUE (testsupport::pixelIs (reduction, reduction.getWidth() * 3 / 4, middle,
                                       velocity.barColour.withMultipliedBrightness (0.3f)));

    // The narrow bars outside, the wide ones inside, at the editor's own layout.
    const auto bars = e.latheOutputMeter.getBars();
    const float s = e.latheOutputMeter.getScale();
    // Widths are rounded to whole pixels after scaling: at scale 1.5 the outer bars are 15 wide
    // and the inner ones 18.
    EXPECT_EQ (bars[0].width, juce::roundToInt (10.0f * s));
    EXPECT_EQ (bars[1].width, juce::roundToInt (12.0f * s));
    EXPECT_EQ (bars[2].width, bars[1].width);
    EXPECT_EQ (bars[3].width, bars[0].width);
}

TEST_F (EditorTest, LatheMeterUnitsFollowTheDistanceSettings)
{
    Editor e (processor);
    // This is the Greek letter mu (U+03BC), not the separate micro sign (U+00B5). The two look
    // alike, but a unit text written with the other one would not compare equal.
    const auto micro = juce::String::fromUTF8 ("\xce\xbc" "m");

    EXPECT_EQ (e.latheMeterWidth.getTitleLabel().getText(), "Groove Width");
    EXPECT_EQ (e.latheMeterWidth.getUnitLabel().getText(), micro);
    EXPECT_EQ (e.latheMeterPitch.getUnitLabel().getText(), "R/mm");
    EXPECT_EQ (e.latheMeterPitch.getScaleStart(), 25.0f);
    EXPECT_EQ (e.latheMeterPitch.getScaleEnd(), 350.0f);
    // A pitch far above the end of the scale at 350 reads as dots; where the limit lies is not
    // fixed by this check.
    EXPECT_EQ (e.latheMeterPitch.formatValue (1000.0f, 1), "...");
    EXPECT_TRUE (e.latheMeterVelocity.isStereo());
    EXPECT_EQ (e.latheMeterVelocity.getScaleEnd(), 60.0f);
    EXPECT_EQ (e.latheMeterBoxTemp.getTitleLabel().getText(), "Temp");
    EXPECT_EQ (e.latheMeterBoxCurrentL.getTitleLabel().getText(), "Current L");
    EXPECT_EQ (e.latheMeterBoxSNR.getUnitLabel().getText(), "dB");
    EXPECT_EQ (e.latheMeterBoxTHD.getTitleLabel().getText(), "THD");
    // The stereo meter has no configuration: its title stays the class's.
    EXPECT_EQ (e.latheStereoMeter.getTitleLabel().getText(), LinearMeter().getTitleLabel().getText());

    // Full scale and alert level 200 °C: the column is half full at 100 and pink only at 200.
    e.latheMeterBoxTemp.setValue (100.0f);
    // Half of full scale fills half the column: 100 / 200 of a column 28 high is 14.
    EXPECT_FLOAT_EQ (e.latheMeterBoxTemp.getColumnHeight(), 14.0f);
    // The column's alert level is separate from the colour zones, which already give pure pink at
    // 105.
    EXPECT_NE (e.latheMeterBoxTemp.getColumnColour(), juce::Colour (0xfffe8fb5));
    // The currents alert from 1.5 A.
    e.latheMeterBoxCurrentL.setValuesText (1.5f, 0.0f);
    // The value set is exactly 1.5, so the alert level itself must already count as an alert.
    EXPECT_EQ (e.latheMeterBoxCurrentL.getValueLabel().findColour (juce::Label::textColourId), juce::Colour (0xfffe8fb5));

    parameter (ImperialDistances).setValue (1.0, true);
    // The list's type is spelled out because the meters are of different classes, and a plain
    // braced list of unlike pointers has no type that could be deduced. Each meter is refreshed by
    // hand instead of waiting for the editor to do it.
    for (GenericMeter* meter : std::initializer_list<GenericMeter*> { &e.latheMeterWidth, &e.latheMeterPitch,
                                                                      &e.latheMeterVelocity, &e.latheMeterBoxTemp })
        e.updateUnitTexts (*meter);
    EXPECT_EQ (e.latheMeterWidth.getUnitLabel().getText(), "mil");
    EXPECT_EQ (e.latheMeterWidth.getScaleEnd(), 250.0f);
    EXPECT_EQ (e.latheMeterPitch.getUnitLabel().getText(), "LPIx100");
    // Velocity and temperature went through the same update as width and pitch, but their units do
    // not depend on the distance setting.
    EXPECT_EQ (e.latheMeterVelocity.getUnitLabel().getText(), "cm/s");
    // The literal is split because C is a hexadecimal digit: joined up, it would be read as part
    // of the escape before it.
    EXPECT_EQ (e.latheMeterBoxTemp.getUnitLabel().getText(), juce::String::fromUTF8 ("\xc2\xb0" "C"));

    // A pitch-type change rebuilds only the pitch meter.
    parameter (LatheMeterPitchType).setValue (1.0, true);
    // Set back to metric before the update, so the pitch meter has to take up both changes in a
    // single call.
    parameter (ImperialDistances).setValue (0.0, true);
    e.updateUnitTexts (e.latheMeterPitch);
    EXPECT_EQ (e.latheMeterPitch.getUnitLabel().getText(), micro);
    // The width meter was not passed to the update, so it still shows the imperial unit although
    // the setting is metric again. This proves that the call changes only the meter it is given.
    EXPECT_EQ (e.latheMeterWidth.getUnitLabel().getText(), "mil");
}

TEST_F (EditorTest, PicturesOfTheMeterPanelAndADefectsPanel)
{
    Editor e (processor);

    // A rough arrangement for looking only; the editor's own layout places them for real.
    e.latheMeterPanel.setBounds (0, 0, 378, 436);
    e.latheOutputMeter.setBounds (10, 10, 60, 300);
    e.latheOutputScale.setBounds (70, 10, 30, 300);
    int y = 10;
    // The bars start at 10, 90 and 170 and are 70 high, so the last ends at 240, clear of the
    // boxes that start at 260.
    for (LinearMeter* bar : { &e.latheMeterWidth, &e.latheMeterPitch, &e.latheMeterVelocity })
    {
        bar->setBounds (110, y, 258, 70);
        y += 80;
    }
    int x = 110;
    // Steps of 65 leave gaps of 3 between boxes 62 wide; the fourth ends at 367, inside the
    // panel's width of 378.
    for (BoxMeter* box : std::initializer_list<BoxMeter*> { &e.latheMeterBoxPPM, &e.latheMeterBoxVU, &e.latheMeterBoxTemp, &e.latheMeterBoxCurrentL })
    {
        box->setBounds (x, 260, 62, 80);
        x += 65;
    }
    x = 110;
    for (BoxMeter* box : { &e.latheMeterBoxCurrentR, &e.latheMeterBoxTHD, &e.latheMeterBoxSNR })
    {
        box->setBounds (x, 345, 62, 80);
        x += 65;
    }
    e.latheMeterWidth.setValue (120.0f);
    e.latheMeterPitch.setValue (90.0f);
    e.latheMeterVelocity.setValues (20.0f, 35.0f);
    e.latheMeterBoxTemp.setValue (90.0f);
    // The column and the number are set separately: setValue moves the column, setValueText writes
    // the figure beside it.
    e.latheMeterBoxTemp.setValueText (90.0f);
    for (BoxMeter* box : { &e.latheMeterBoxPPM, &e.latheMeterBoxVU, &e.latheMeterBoxTHD, &e.latheMeterBoxSNR })
        box->setValueText (-60.0f);
    const auto meterPanel = testsupport::paintedOn (e.latheMeterPanel, juce::Colour (0xff1a1a1a));
    testsupport::writeArtefact (meterPanel, {}, "meterPanel");
    EXPECT_EQ (e.latheMeterBoxTHD.getValueLabel().getText(), "...");

    e.defectsPanel.setBounds (0, 0, 300, 250);
    e.defectsPanel.setVisible (true);
    y = 45;
    // Only the first pair names its type; the others take it from there. Component pointers are
    // used because the rows mix buttons, labels, sliders and a combo box.
    for (auto [toggle, knob] : { std::pair<juce::Component*, juce::Component*> { &e.wearButton, &e.wearSlider },
                                 { &e.dustButton, &e.dustSlider },
                                 { &e.trackingAngleButton, &e.trackingAngleSlider },
                                 { &e.crackleLabel, &e.crackleSlider },
                                 { &e.clicksLabel, &e.clicksSlider },
                                 { &e.noiseButton, &e.noiseSlider },
                                 { &e.riaaDecoderLabel, &e.riaaDecoderCombo } })
    {
        toggle->setBounds (15, y, 170, 24);
        knob->setBounds (190, y, 90, 24);
        y += 28;
    }
    const auto defects = testsupport::paintedOn (e.defectsPanel, juce::Colour (0xff1a1a1a));
    testsupport::writeArtefact (defects, {}, "defectsPanel");
    // The seventh row starts at 45 + 6 * 28 = 213 and ends at 237, so this point lies just below
    // it, within the panel's height of 250. It must show the panel's own background and not the
    // darker colour it was painted on.
    EXPECT_TRUE (testsupport::pixelIs (defects, 150, 240, juce::Colour (0xff343434)));
}
