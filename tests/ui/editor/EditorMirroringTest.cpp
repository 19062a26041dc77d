// The frame's parameter mirroring: every mirrored control follows its parameter within one
// frame, and the displays derived from the parameters (base pitch, ruler markers, disc size and
// speed, meter captions, units).
#include "framework/parameters/BaseDistanceParameter.h"
#include "framework/parameters/DistanceParameter.h"
#include "processor/ParameterTable.h"
#include "support/EditorFixture.h"
#include "support/GuiSnapshot.h"
#include "support/LockHeldElsewhere.h"
#include "ui/editor/ZemOrvaneTwAudioProcessorEditor.h"

#include <gtest/gtest.h>

namespace
{
using Editor = ZemOrvaneTwAudioProcessorEditor;
using Row = Editor::MirrorRow;

// Each test gets its own processor and editor and drives the editor by hand: change a parameter,
// call frameCallback once, then read the controls. No timer or message loop is waited for, so
// whatever a test expects has to happen inside that one call.
struct EditorMirroringTest : ::testing::Test
{
    testsupport::EditorFixture fixture;
    // Declared after the fixture because it is built from the fixture's processor. Members are
    // destroyed in reverse order, so the editor goes before the processor it refers to.
    Editor editor { fixture.processor };

    // One frame runs before every test body, so a test starts from controls that have already been
    // through a first mirroring pass.
    EditorMirroringTest() { editor.frameCallback(); }

    Parameter& parameter (int index) { return fixture.config().getManager().getParameter (index); }
    // Takes the parameter's plain value, such as 75.0 um or a choice index, not the 0 to 1 value a
    // host sends.
    void set (int index, double value) { parameter (index).setValue (value); }
};

/** Whether a row's control shows its parameter's value as the row's kind says. */
testing::AssertionResult showsItsParameter (const Row& row, Parameter& p)
{
    // There is no default case: each kind returns its own verdict, and only derived rows reach the
    // success at the end.
    switch (row.kind)
    {
        case Row::Kind::slider:
        {
            // Mirrored sliders run in normalised units, so the slider is compared with the 0 to 1
            // value and not with the plain one.
            const double shown = static_cast<juce::Slider*> (row.control)->getValue();
            if (std::abs (shown - (double) p.getNormalisedValue()) < 1.0e-6)
                return testing::AssertionSuccess();
            return testing::AssertionFailure() << "slider at " << shown << ", parameter at " << p.getNormalisedValue();
        }
        case Row::Kind::toggle:
            if (static_cast<juce::Button*> (row.control)->getToggleState() == p.getBoolValue())
                return testing::AssertionSuccess();
            return testing::AssertionFailure() << "toggle is not " << p.getBoolValue();
        case Row::Kind::combo:
        {
            const int id = static_cast<juce::ComboBox*> (row.control)->getSelectedId();
            // JUCE keeps item ID 0 for "nothing selected", so these combos number their items from
            // 1: value 0 is item 1, value 3 is item 4.
            if (id == p.getIntValue() + 1)
                return testing::AssertionSuccess();
            return testing::AssertionFailure() << "item " << id << " for the value " << p.getIntValue();
        }
        case Row::Kind::comboByIndex:
        {
            auto* box = static_cast<juce::ComboBox*> (row.control);
            // Here the value is a position in the list and the IDs may be anything. getItemId
            // gives 0 for a position past the last item, so such a value matches a box with
            // nothing selected.
            if (box->getSelectedId() == box->getItemId (p.getIntValue()))
                return testing::AssertionSuccess();
            return testing::AssertionFailure() << "item " << box->getSelectedId() << " for the index " << p.getIntValue();
        }
        // A derived row has no control value that can be compared directly with its parameter, so
        // it passes here; the tests further down check derived displays one by one.
        case Row::Kind::derived:
            break;
    }
    return testing::AssertionSuccess();
}
} // namespace

TEST_F (EditorMirroringTest, AHostChangeShowsWithinOneFrameForEveryMirroredRow)
{
    for (const auto& row : editor.mirrorRows)
    {
        // Rows with a negative index have no parameter to move. The bits are compared for
        // equality, so a row that also listens for another change bit is left out too.
        if (row.parameter < 0 || row.bits != Parameter::editorChange)
            continue;
        auto& p = parameter (row.parameter);
        SCOPED_TRACE (p.getName());

        // The far end of the range from where the parameter stands.
        const float target = p.getNormalisedValue() < 0.5f ? 1.0f : 0.0f;
        // Goes through the processor's host entry point rather than setValue, so the way from host
        // to parameter is covered as well as the mirroring.
        fixture.processor.setParameterFromHost (row.parameter, target);
        ASSERT_NE (p.getNormalisedValue(), 1.0f - target) << "the host's value did not arrive";
        editor.frameCallback();
        EXPECT_TRUE (showsItsParameter (row, p));
    }

    // Values a host handed over while the controller's mutex was busy arrive at the next frame.
    auto& gain = parameter (ParamIndex::LatheGain);
    const float before = gain.getNormalisedValue();
    {
        // Held only to the end of this block. The frame after it must find the mutex free, or it
        // could not take over the waiting value.
        testsupport::LockHeldElsewhere busy (fixture.config().getLock());
        // The target lies across the middle from the old value (0.5 goes to 0.1, 0.2 goes to 0.9),
        // so a value that was never taken over cannot pass by chance.
        fixture.processor.setParameterFromHost (ParamIndex::LatheGain, before < 0.5f ? 0.9f : 0.1f);
        EXPECT_EQ (gain.getNormalisedValue(), before);
    }
    editor.frameCallback();
    EXPECT_NEAR (editor.latheGainSlider.getValue(), before < 0.5f ? 0.9 : 0.1, 1.0e-6);
}

TEST_F (EditorMirroringTest, APresetChangingFortyParametersShowsThemAllInOneFrame)
{
    // These point into the editor's own row table, so they hold only while that table is neither
    // resized nor rebuilt.
    std::vector<const Row*> changed;
    for (const auto& row : editor.mirrorRows)
        if (row.parameter >= 0 && row.bits == Parameter::editorChange && row.kind != Row::Kind::derived && changed.size() < 40)
        {
            auto& p = parameter (row.parameter);
            // A parameter with two matching rows is moved twice, for example 0.2 to 0.75 and back
            // to 0.25. That does no harm, as the rows are compared with its final value after the
            // frame.
            p.setNormalisedValue (p.getNormalisedValue() < 0.5f ? 0.75f : 0.25f);
            changed.push_back (&row);
        }
    ASSERT_EQ (changed.size(), 40u);

    editor.frameCallback();
    for (const auto* row : changed)
        EXPECT_TRUE (showsItsParameter (*row, parameter (row->parameter))) << parameter (row->parameter).getName();
}

TEST_F (EditorMirroringTest, TheRowsFollowTheTablesOrderAndLeaveTheFrameCoresParameters)
{
    std::vector<int> order;
    for (const auto& row : editor.mirrorRows)
        order.push_back (row.parameter);
    // The order is part of the expectation, so a new row needs its place here too. Parameters 22
    // and 13 each have two rows, and -1 stands for a row without a parameter index.
    const std::vector<int> expected { 1,  78, 16, 41, 25, 26, 27, 28, 17, 18, 19, 20, 33, 34, 35, 36, 29, 30, 31, 32,
                                      21, 22, 22, 23, 24, 37, 38, 39, 40, 79, 42, 57, 55, 60, 59, 61, 62, 63, 69, 68,
                                      53, 54, 2,  3,  43, 44, 45, 58, 56, 72, 73, 74, 75, 4,  6,  5,  7,  8,  9,  10,
                                      11, 12, 47, 48, 15, 14, 13, -1, 13, 66, 64, 65, 49, 50, -1, 46, 71 };
    EXPECT_EQ (order, expected);
    // These eleven and the indices above cover 0 to 83 without a gap. The check still matters
    // beside the comparison: it fails if one of them is added to both the table and the expected
    // list.
    for (const int left : { 0, 67, 51, 52, 70, 76, 77, 80, 81, 82, 83 })
        EXPECT_EQ (std::count (order.begin(), order.end(), left), 0) << left;
}

TEST_F (EditorMirroringTest, TheBasePitchFollowsWidthAndLandAndItsRangeOnlyTheWidth)
{
    set (ParamIndex::InitialGrooveWidthUM, 75.0);
    set (ParamIndex::LandUM, 25.0);
    editor.frameCallback();
    // Groove and land together take 75 + 25 = 100 um, and 1000 um / 100 um gives 10 grooves per
    // millimetre.
    EXPECT_NEAR (editor.basePitchParameter->getValue(), 10.0, 1.0e-9);
    EXPECT_NEAR (editor.basePitchSlider.getValue(), editor.basePitchParameter->getNormalisedValue(), 1.0e-6);

    const auto& land = parameter (ParamIndex::LandUM);
    // Copied by value, so they can serve as the "before" range once the land has changed. The
    // widest land gives the lowest pitch, which is why the low end uses the land's maximum.
    const double low = editor.basePitchParameter->getActiveLow(), high = editor.basePitchParameter->getActiveHigh();
    // The land's range at this width, inside the base pitch's own 5 to 25.
    EXPECT_NEAR (low, juce::jlimit (5.0, 25.0, 1000.0 / (75.0 + land.getMaximum())), 1.0e-9);
    EXPECT_NEAR (high, juce::jlimit (5.0, 25.0, 1000.0 / (75.0 + land.getMinimum())), 1.0e-9);
    EXPECT_LT (low, high);

    set (ParamIndex::LandUM, 45.0);
    editor.frameCallback();
    // 75 + 45 = 120 um per groove, about 8.33 per millimetre. Only the land moved, so the range
    // below must be exactly the one saved earlier.
    EXPECT_NEAR (editor.basePitchParameter->getValue(), 1000.0 / 120.0, 0.05);
    EXPECT_EQ (editor.basePitchParameter->getActiveLow(), low);
    EXPECT_EQ (editor.basePitchParameter->getActiveHigh(), high);
}

TEST_F (EditorMirroringTest, AFixedPitchPutsTheLimitMarkersWhereTheLandLeavesRoom)
{
    set (ParamIndex::InitialGrooveWidthUM, 75.0);
    set (ParamIndex::FixedPitchR_mm, 10.0);
    set (ParamIndex::FixedPitchMode, 1.0);
    editor.frameCallback();
    // 10 grooves per millimetre are 100 um apart; a 75 um groove leaves 25 um of land, and 12.5 um
    // is half of that. Markers are stored normalised, hence the conversion.
    EXPECT_FLOAT_EQ (editor.excursionLimitSlider.rotaryRuler.marker, parameter (ParamIndex::ExcursionLimit).valueToNormalised (12.5));
    EXPECT_FLOAT_EQ (editor.widthLimitSlider.rotaryRuler.marker, parameter (ParamIndex::WidthLimit).valueToNormalised (150.0));

    // Off again: the markers stand at the limits' current defaults.
    set (ParamIndex::FixedPitchMode, 0.0);
    editor.frameCallback();
    auto& excursion = parameter (ParamIndex::ExcursionLimit);
    EXPECT_FLOAT_EQ (editor.excursionLimitSlider.rotaryRuler.marker, excursion.valueToNormalised (excursion.getRangeDefault()));
}

TEST_F (EditorMirroringTest, DiscSizeAndSpeedReachTheTurntableAndTheView)
{
    // Each ratio is the radius divided by the largest one, 0.15: 0.0875 / 0.15 = 0.5833 and 0.125
    // / 0.15 = 0.8333.
    const struct
    {
        int type;
        float ratio, radius;
    } sizes[] = { { 0, 0.5833333f, 0.0875f }, { 1, 0.8333333f, 0.125f }, { 2, 1.0f, 0.15f } };
    for (const auto& size : sizes)
    {
        set (ParamIndex::DiscDiameterType, size.type);
        editor.frameCallback();
        EXPECT_FLOAT_EQ (editor.turntable.disc.discSizeRatio, size.ratio);
        EXPECT_EQ (editor.inspectionPage.microscope.discSizeIndex, size.type);
        const auto inputs = editor.inspectionPage.microscope.readInputs();
        EXPECT_FLOAT_EQ (inputs.discRadius, size.radius);
        EXPECT_TRUE (inputs.staticMeshesDirty);
    }

    // The parameter holds an index into this list, not a speed. The thirds are written as
    // divisions because the comparison below allows only a few units in the last place; a rounded
    // 33.33 would fail.
    const double speeds[] = { 100.0 / 3.0, 45.0, 50.0 / 3.0, 22.5, 78.0 };
    for (int value = 0; value < 5; ++value)
    {
        set (ParamIndex::DiscSpeedRPM, value);
        editor.frameCallback();
        EXPECT_DOUBLE_EQ (editor.inspectionPage.microscope.rpm, speeds[value]) << value;
    }
}

TEST_F (EditorMirroringTest, TheLevelMeterTypeNamesTheBoxesAndRestartsTheHolds)
{
    // Type 0 comes twice so that the captions are also seen changing back. The first entry spells
    // out std::tuple to give the braced ones their type.
    for (const auto& [type, ppm, vu] : { std::tuple { 0, "TP Cut", "RMS Cut" }, { 1, "PPM Cut", "VU Cut" }, { 0, "TP Cut", "RMS Cut" } })
    {
        set (ParamIndex::LatheLevelMeterType, type);
        editor.frameCallback();
        EXPECT_EQ (editor.latheMeterBoxPPM.getTitleLabel().getText(), ppm);
        EXPECT_EQ (editor.latheMeterBoxVU.getTitleLabel().getText(), vu);
        EXPECT_EQ (editor.latheMeterBoxVU.getUnitLabel().getText(), "dB");
        EXPECT_TRUE (editor.holdsDue);
    }
}

TEST_F (EditorMirroringTest, TheUnitSwitchRelabelsRebindsAndReformatsOnce)
{
    // Static so that the clock's lambda can read it without a capture, and so that it outlives the
    // test body.
    static juce::uint32 now = 1000;
    editor.millisecondClock = [] { return now; };
    editor.frameCallback();
    const auto gateTime = editor.valueTextTimeMs;
    // Only 10 ms pass, well inside the 100 ms between text refreshes. Texts that fall due in the
    // next frame are therefore due to the unit switch, and the gate's own time must not move.
    now += 10;

    set (ParamIndex::ImperialDistances, 1.0);
    editor.frameCallback();
    EXPECT_EQ (editor.metricImperialButton.getButtonText(), "Imperial");
    EXPECT_TRUE (editor.valueTextsDue);
    EXPECT_EQ (editor.valueTextTimeMs, gateTime);
    EXPECT_TRUE (editor.inspectionPage.imperial);
    EXPECT_TRUE (editor.inspectionPage.microscope.imperial);
    for (int i : { 0, 1, 3 })
        EXPECT_TRUE (editor.inspectionPage.statsPanels[i].imperial) << i;
    EXPECT_FALSE (editor.inspectionPage.statsPanels[2].imperial);
    // Every distance parameter and slider now speaks mils or inches.
    EXPECT_TRUE (dynamic_cast<BaseDistanceParameter&> (parameter (ParamIndex::LandUM)).isImperial());
    EXPECT_TRUE (editor.basePitchParameter->isImperial());
    EXPECT_TRUE (editor.landSlider.getTextFromValue (editor.landSlider.getValue()).contains ("mil"));
    EXPECT_EQ (editor.latheMeterWidth.getUnitLabel().getText(), "mil");

    // The same value again: the page is left alone, the rest runs again.
    editor.inspectionPage.statsPanels[0].imperial = false;
    editor.metricImperialButton.setButtonText ("x");
    // The true makes an unchanged value count as a change. The two lines above planted wrong
    // states: the panel's must survive, showing the page was not touched, while the button's text
    // must be put right.
    parameter (ParamIndex::ImperialDistances).setValue (1.0, true);
    editor.frameCallback();
    EXPECT_FALSE (editor.inspectionPage.statsPanels[0].imperial);
    EXPECT_EQ (editor.metricImperialButton.getButtonText(), "Imperial");

    set (ParamIndex::ImperialDistances, 0.0);
    editor.frameCallback();
    EXPECT_EQ (editor.metricImperialButton.getButtonText(), "Metric");
    EXPECT_FALSE (editor.inspectionPage.imperial);
}

TEST_F (EditorMirroringTest, ACombinationWithoutAnItemSelectsNothing)
{
    auto& riaa = parameter (ParamIndex::PickupRIAADecode);
    // Forced, so that the next frame visits this combo even if the parameter already stood at its
    // maximum.
    riaa.setValue (riaa.getMaximum(), true);
    // Without notifications, so that emptying the box cannot call its listeners and disturb the
    // parameter just set.
    editor.riaaDecoderCombo.clear (juce::dontSendNotification);
    editor.riaaDecoderCombo.addItem ("only", 1);
    editor.frameCallback();
    EXPECT_EQ (editor.riaaDecoderCombo.getSelectedId(), 0);
}

TEST_F (EditorMirroringTest, TheRulerDrawsItsMarkerOnTheKnobsSweepAndNothingWithout)
{
    editor.setUIScale (1.5f);
    set (ParamIndex::InitialGrooveWidthUM, 75.0);
    set (ParamIndex::FixedPitchR_mm, 10.0);
    set (ParamIndex::FixedPitchMode, 1.0);
    // The width limiter's section is on, so that its knob is drawn unfaded.
    set (ParamIndex::ProcessorActive, 1.0);
    set (ParamIndex::WidthActive, 1.0);
    set (ParamIndex::Bypass, 0.0);
    editor.frameCallback();

    auto& knob = editor.widthLimitSlider;
    auto& ruler = knob.rotaryRuler;
    EXPECT_EQ (ruler.getParentComponent(), &knob);
    // The ruler covers its knob exactly, so both share one coordinate system. The wedge can be
    // compared with the slider's layout, and looked up in the knob's picture, without conversion.
    EXPECT_EQ (ruler.getBounds(), knob.getLocalBounds());
    const auto wedge = ruler.markerShape().getBounds();
    ASSERT_FALSE (wedge.isEmpty());

    // The wedge stands on the sweep at the marker's angle from the knob's centre.
    const auto layout = knob.getLookAndFeel().getSliderLayout (knob);
    const auto centre = layout.sliderBounds.toFloat().getCentre();
    const auto rotary = knob.getRotaryParameters();
    // The marker runs linearly along the sweep: 0 is the start angle, 1 the end angle, 0.5
    // halfway.
    const float expected = rotary.startAngleRadians + ruler.marker * (rotary.endAngleRadians - rotary.startAngleRadians);
    const auto towards = wedge.getCentre() - centre;
    // JUCE measures rotary angles clockwise from twelve o'clock with y pointing down, hence atan2
    // (x, -y): straight up gives 0, right gives pi/2. The remainder brings angles past a full turn
    // into atan2's range, for example 2.5 pi to 0.5 pi.
    EXPECT_NEAR (std::atan2 (towards.x, -towards.y), std::remainder (expected, juce::MathConstants<float>::twoPi), 0.05f);
    // Inside the knob's square, no deeper than the wedge (6 at scale 1).
    const float radius = juce::jmin (layout.sliderBounds.getWidth(), layout.sliderBounds.getHeight()) * 0.5f;
    EXPECT_LE (towards.getDistanceFromOrigin(), radius);
    EXPECT_GE (towards.getDistanceFromOrigin(), radius - 6.0f * 1.5f);

    const auto picture = testsupport::paintedOn (knob, juce::Colours::black);
    testsupport::writeArtefact (picture);
    EXPECT_TRUE (testsupport::pixelIs (picture, juce::roundToInt (wedge.getCentreX()), juce::roundToInt (wedge.getCentreY()),
                                       juce::Colour (0xfffecb8f), 2));

    // A negative marker means none. No frame is run here: the shape has to follow the field
    // directly.
    ruler.marker = -1.0f;
    EXPECT_TRUE (ruler.markerShape().isEmpty());
}
