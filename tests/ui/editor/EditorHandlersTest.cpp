// The main editor's handlers: every control reaches its parameter and the host, the buttons send
// their commands, the side times and track marks follow the play head, the disc types keep
// their diameters and the quality menu and double-click areas act.
#include "framework/parameters/DistanceParameter.h"
#include "framework/processor/QuorvaneAudioProcessorParameter.h"
#include "processor/CommandIds.h"
#include "processor/ParameterTable.h"
#include "support/MouseEvents.h"
#include "support/ProcessorHarness.h"
#include "support/ScopedDataFolder.h"
#include "support/ScriptedProcessor.h"
#include "ui/editor/ZemOrvaneTwAudioProcessorEditor.h"
#include "ui/framework/InfoBanner.h"

#include <gtest/gtest.h>

namespace
{
using namespace ParamIndex;

/** The editor with the framework's banner in view. */
struct HandlerEditor : ZemOrvaneTwAudioProcessorEditor
{
    using ZemOrvaneTwAudioProcessorEditor::ZemOrvaneTwAudioProcessorEditor;
    using ZemOrvaneTwAudioProcessorEditor::infoBanner;
    using ZemOrvaneTwAudioProcessorEditor::registeredSliders;
    using ZemOrvaneTwAudioProcessorEditor::toolbarHeight;
};

// Each test calls the editor's handlers directly, without a window or a real mouse, and then looks
// at up to three places: the parameter through the controller, the value the host sees through the
// wrapper, and processor.commandLog for what was sent. googletest builds a new fixture for each
// TEST_F, so parameters, stored configuration and the log do not carry over between tests.
struct EditorHandlersTest : ::testing::Test
{
    // Members are constructed in this order and destroyed in reverse: the data folder must exist
    // before the processor and outlast it, and the editor must go before the processor it was
    // built on.
    testsupport::ScopedDataFolder data;
    testsupport::ScriptedProcessor processor { testsupport::ProcessorHarness::testOptions() };
    HandlerEditor editor { processor };

    // The body runs after processor and editor are built, so commands logged during their
    // construction do not count. Several tests compare the whole list of ids and would fail on
    // such leftovers.
    EditorHandlersTest() { processor.commandLog.clear(); }

    ParamController& controller() { return processor.getParamController(); }
    Parameter& parameter (int index) { return controller().getManager().getParameter (index); }
    // Normalised, 0 to 1, like getNormalisedValue(), so the two can be compared with EXPECT_EQ
    // without a tolerance.
    float hostValue (int index) { return processor.getParameterWrapper (index)->getValue(); }

    /** A click as JUCE delivers it: a latching button has its new state when the handler runs. */
    void click (juce::Button& button)
    {
        if (button.getClickingTogglesState())
            button.setToggleState (! button.getToggleState(), juce::dontSendNotification);
        // The state above is set without a notification, so this direct call is the one run of the
        // handler. With a notification the handler could run twice and log its commands twice.
        editor.buttonClicked (&button);
    }

    void choose (juce::ComboBox& box, int id)
    {
        // Id 0 is JUCE's "nothing selected", which some tests pass on purpose. The notification is
        // suppressed so that the handler runs once, by the call below.
        box.setSelectedId (id, juce::dontSendNotification);
        editor.comboBoxChanged (&box);
    }

    // The ids stand in the order they were sent, so comparing the vector checks order and number
    // as well as content.
    std::vector<int> commandIds() const
    {
        std::vector<int> ids;
        for (const auto& c : processor.commandLog)
            ids.push_back (c.id);
        return ids;
    }

    juce::String configValue (const juce::String& section, const char* key)
    {
        // A key that was never stored leaves this marker in place, which tells "absent" apart from
        // a stored empty text.
        juce::String text ("<absent>");
        controller().getConfigValue (section, key, {}, text);
        return text;
    }

    // The texts read h:mm:ss.mmm, so "0:01:10.000" is 70 s.
    void setSideTexts (const char* begin, const char* end)
    {
        controller().setNamedValue (NamedValueKey::projectBeginTime, begin, false);
        controller().setNamedValue (NamedValueKey::projectEndTime, end, false);
    }
};
} // namespace

TEST_F (EditorHandlersTest, EveryControlSetsItsParameterAndTheHostValue)
{
    // Toggle buttons, on and then off; two mean the opposite of their state.
    const struct
    {
        juce::Button& button;
        int index;
        // For an inverted control, on means 0: manualSyncButton on gives HostPlayHeadSync 0, while
        // dawSyncButton on gives the same parameter 1.
        bool inverted;
    } toggles[] = {
        { editor.dawSyncButton, HostPlayHeadSync, false },
        { editor.manualSyncButton, HostPlayHeadSync, true },
        { editor.preprocessorActiveButton, ProcessorActive, false },
        { editor.widthActiveButton, WidthActive, false },
        { editor.ellipticalHPFActiveButton, EllipticalHPActive, false },
        { editor.ellipticalDynamicButton, EllipticalHPType, false },
        { editor.excursionActiveButton, ExcursionActive, false },
        { editor.excursionHPFActiveButton, ExcursionHPActive, false },
        { editor.excursionDynamicButton, HPType, false },
        { editor.velocityActiveButton, VelocityActive, false },
        { editor.velocityLPFActiveButton, VelocityLPActive, false },
        { editor.velocityDynamicButton, VelocityLPType, false },
        { editor.bypassButton, Bypass, false },
        { editor.latheActiveButton, LatheActive, false },
        { editor.limiterDelta, LimiterDelta, false },
        { editor.autoGainButton, MonitorELGain, false },
        { editor.wearButton, PickupWearActive, false },
        { editor.dustButton, PickupDustActive, false },
        { editor.noiseButton, PickupNoiseActive, false },
        { editor.fixedPitchModeButton, FixedPitchMode, false },
        { editor.trackingAngleButton, PickupTrackingAngleAuto, true },
        { editor.defectsActiveButton, PickupDefectActive, false },
        { editor.pickupDeltaButton, PickupDelta, false },
    };
    for (const auto& t : toggles)
    {
        SCOPED_TRACE (t.button.getButtonText() + " -> " + parameter (t.index).getId());
        // Both states are tried, so whichever value the parameter began with, at least one of the
        // two has to change it.
        for (const bool state : { true, false })
        {
            // The state is set outright rather than through click(), so the expectation does not
            // depend on what the control showed before.
            t.button.setToggleState (state, juce::dontSendNotification);
            editor.buttonClicked (&t.button);
            // For trackingAngleButton, inverted is true: state true gives true != true, so 0;
            // state false gives false != true, so 1.
            const float expected = state != t.inverted ? 1.0f : 0.0f;
            EXPECT_EQ (parameter (t.index).getNormalisedValue(), expected);
            EXPECT_EQ (hostValue (t.index), expected);
        }
    }

    // Monitor buttons choose the pickup type's value; the pickup button the combo's pickup.
    editor.pickupType.setSelectedId (5, juce::dontSendNotification);
    // The combo stands at id 5, which is value 4, and the pickup button has to pass that on.
    // Buttons A and B send 0 and 1 whatever the combo shows.
    const std::pair<juce::Button&, int> monitors[] = { { editor.monitorAButton, 0 }, { editor.monitorBButton, 1 }, { editor.pickupActiveButton, 4 } };
    for (const auto& [button, value] : monitors)
    {
        editor.buttonClicked (&button);
        EXPECT_EQ (parameter (PickupType).getIntValue(), value) << button.getButtonText();
        EXPECT_EQ (hostValue (PickupType), parameter (PickupType).getNormalisedValue());
    }

    // Every parameter slider, moved to the end it does not stand at; of the 42 sliders only the
    // base pitch has no parameter of its own (its own test below).
    int bound = 0;
    for (auto* slider : editor.registeredSliders)
    {
        // A negative index marks a slider without a parameter. It must be skipped before the index
        // is used for a lookup.
        if (slider->parameterIndex < 0)
            continue;
        ++bound;
        SCOPED_TRACE (parameter (slider->parameterIndex).getId());
        auto& p = parameter (slider->parameterIndex);
        // A slider at 0.5 or below goes to 1, one above goes to 0. The value has to move, so a
        // handler that does nothing cannot pass.
        const double position = p.getNormalisedValue() > 0.5f ? 0.0 : 1.0;
        slider->setValue (position, juce::dontSendNotification);
        editor.sliderValueChanged (slider);
        // The sliders carry normalised positions, which map onto the parameter's full range. The
        // active limits can be narrower than that range, so the expected value is clamped to them:
        // position 1 gives the active high, not necessarily the range's maximum.
        EXPECT_DOUBLE_EQ (p.getValue(), juce::jlimit (p.getActiveLow(), p.getActiveHigh(), p.normalisedToValue ((float) position)));
        EXPECT_EQ (hostValue (slider->parameterIndex), p.getNormalisedValue());
    }
    // The loop skips unbound sliders silently, so the two counts are what notices a slider that
    // lost its index or was not registered. Adding a slider to the editor means changing them
    // here.
    EXPECT_EQ (editor.registeredSliders.size(), 42);
    EXPECT_EQ (bound, 41);

    // Combo boxes: ids are value + 1 but for the speed, chosen by its position.
    const struct
    {
        juce::ComboBox& box;
        int id;
        int index;
        int value;
    } combos[] = {
        { editor.riaaDecoderCombo, 2, PickupRIAADecode, 1 },
        { editor.ellipticalSlopeCombo, 3, EllipticalHPSlope, 2 },
        { editor.excursionSlopeCombo, 2, HPSlope, 1 },
        { editor.velocitySlopeCombo, 3, VelocityLPSlope, 2 },
        { editor.discRPMCombo, 2, DiscSpeedRPM, 1 },
        // Club stands third in the list.
        { editor.pickupType, 4, PickupType, 3 },
        { editor.processorsOnly, 2, ProcessorOnly, 1 },
        { editor.processorsOnly, 1, ProcessorOnly, 0 },
    };
    // ProcessorOnly is turned on by one row and off by the last, so the simulator is chosen again
    // when the loop ends.
    for (const auto& c : combos)
    {
        SCOPED_TRACE (parameter (c.index).getId() + " id " + juce::String (c.id));
        choose (c.box, c.id);
        EXPECT_EQ (parameter (c.index).getIntValue(), c.value);
        EXPECT_EQ (hostValue (c.index), parameter (c.index).getNormalisedValue());
    }

    // A box without a selection passes -1, which the parameter clamps to its minimum.
    choose (editor.riaaDecoderCombo, 0);
    // The minimum is read from the parameter instead of being written as a number, so the check
    // holds if the range changes.
    EXPECT_EQ (parameter (PickupRIAADecode).getIntValue(), parameter (PickupRIAADecode).getIntMinimum());
}

// No fixture is needed, as both functions are static and work on plain seconds. The end that is
// set goes to the play head. The other end stays if the span remains valid and otherwise follows
// at the old duration: with 10 to 70 and the start set to 100, the end lies behind the start, so
// it moves to 100 + 60 = 160.
TEST (EditorSideTimes, ThePlayHeadSetsOneEndAndTheOtherKeepsItsPlaceOrItsDistance)
{
    const struct
    {
        // True stands for the start button, false for the end button. All times in the row are
        // seconds.
        bool setStart;
        double begin, end, playHead;
        double newBegin, newEnd;
    } cases[] = {
        { true, 10.0, 70.0, 100.0, 100.0, 160.0 },
        { false, 10.0, 70.0, 100.0, 10.0, 100.0 },
        { true, 10.0, 70.0, 30.0, 30.0, 70.0 },
        // The begin moves back by the duration, never below 0.
        { false, 10.0, 70.0, 5.0, 0.0, 5.0 },
        { false, 100.0, 160.0, 80.0, 20.0, 80.0 },
        // The duration is clamped to 1 .. 2100 s.
        { false, 0.0, 60.0, 3000.0, 0.0, 2100.0 },
        { true, 10.0, 70.0, 69.5, 69.5, 70.5 },
        // An end before the begin counts begin + 1200 s.
        { true, 10.0, 5.0, 1300.0, 1300.0, 2500.0 },
        { false, 10.0, 5.0, 5.0, 0.0, 5.0 },
    };
    // Two rows traced: the end at 80 before a begin of 100 keeps the 60 s, so the begin becomes
    // 20. The start at 69.5 would leave 0.5 s up to 70, so the end moves to 70.5 to keep the 1 s
    // minimum.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.setStart ? "start " : "end ") + juce::String (c.playHead));
        const auto [begin, end] = ZemOrvaneTwAudioProcessorEditor::sideTimesAtPlayHead (c.setStart, c.begin, c.end, c.playHead);
        EXPECT_DOUBLE_EQ (begin, c.newBegin);
        EXPECT_DOUBLE_EQ (end, c.newEnd);
    }

    // Marks keep their absolute times; those outside the new side go.
    using Marks = std::set<double>;
    // The arguments are the marks, how far the begin moved and the new length of the side. A begin
    // 10 s later makes 15 into 5 and 40 into 30, because marks count from the side's begin.
    EXPECT_EQ (ZemOrvaneTwAudioProcessorEditor::marksAfterShift ({ 15.0, 40.0 }, 10.0, 60.0), (Marks { 5.0, 30.0 }));
    // Both limits at once: 5 becomes -5 and goes, 70 becomes exactly the length 60 and stays, 70.5
    // becomes 60.5 and goes.
    EXPECT_EQ (ZemOrvaneTwAudioProcessorEditor::marksAfterShift ({ 5.0, 15.0, 70.0, 70.5 }, 10.0, 60.0), (Marks { 5.0, 60.0 }));
    // With an unmoved begin the marks keep their numbers, but 40 lies beyond the new length of 20
    // and goes.
    EXPECT_EQ (ZemOrvaneTwAudioProcessorEditor::marksAfterShift ({ 15.0, 40.0 }, 0.0, 20.0), (Marks { 15.0 }));
}

TEST_F (EditorHandlersTest, SideTimeButtonsSendTheNewSpanAndMoveTheMarksOnlyWhenTheyChange)
{
    setSideTexts ("0:00:10.000", "0:01:10.000");
    controller().setNamedValue (NamedValueKey::markers, "0:00:15.000 0:00:40.000", false);
    // One frame runs with the new texts in place before any button is pressed. The log is emptied
    // after it, so that the lists below hold the buttons' commands alone.
    editor.frameCallback();
    processor.commandLog.clear();

    // Without an answer to the transport query nothing is sent.
    editor.buttonClicked (&editor.setSideStartButton);
    EXPECT_TRUE (processor.commandLog.empty());

    // The start to 20 s: the marks keep their places on the timeline.
    processor.queryTable[1] = juce::Array<juce::var> { 20.0, true, 1 };
    editor.buttonClicked (&editor.setSideStartButton);
    // ASSERT rather than EXPECT, because the next line indexes the log and must not run when it is
    // empty.
    ASSERT_EQ (commandIds(), (std::vector<int> { CommandId::setSideTimes, CommandId::reloadMarkers }));
    const auto span = processor.commandLog[0].argument;
    EXPECT_EQ ((double) span[0], 20.0);
    EXPECT_EQ ((double) span[1], 70.0);
    // The begin moved from 10 to 20 s, so 15 and 40 become 5 and 30. On the timeline both marks
    // stay where they were, at 25 and 50 s.
    EXPECT_EQ (controller().getManager().getProperty (NamedValueKey::markers), "0:00:05.000 0:00:30.000");

    // The end at the play head, the begin unchanged: the marks stay, command 1 is not sent.
    processor.commandLog.clear();
    processor.queryTable[1] = juce::Array<juce::var> { 100.0, true, 1 };
    editor.buttonClicked (&editor.setSideEndButton);
    ASSERT_EQ (commandIds(), (std::vector<int> { CommandId::setSideTimes }));
    // The begin is 10, not the 20 sent by the first button: sending the command does not by itself
    // change the span the editor works from.
    EXPECT_EQ ((double) processor.commandLog[0].argument[0], 10.0);
    EXPECT_EQ ((double) processor.commandLog[0].argument[1], 100.0);

    // An answer that is no number sets nothing.
    processor.commandLog.clear();
    // Unlike the first case the query is answered here, so this checks the value itself and not
    // the presence of an answer.
    processor.queryTable[1] = juce::Array<juce::var> { std::numeric_limits<double>::quiet_NaN(), true, 1 };
    editor.buttonClicked (&editor.setSideEndButton);
    EXPECT_TRUE (processor.commandLog.empty());
}

// A new mark starts one mark length before the play head. If a mark already stands there, the
// start moves on by that length until it finds a free place, and nothing is added once the start
// lies beyond the side's end.
TEST_F (EditorHandlersTest, AMarkEndsAtThePlayHeadAndMovesOnPastMarksButNeverPastTheSide)
{
    setSideTexts ("0:00:00.000", "0:00:05.000");
    parameter (MarkLengthSec).setValue (2.0);
    auto& list = editor.markerPanel.listContent;
    // The handler takes the position from this label's text, so setting the text is enough to
    // place the play head.
    editor.discPositionLabel.setText ("0:00:01.000", juce::dontSendNotification);

    using Marks = std::set<double>;
    // Play head 1 s less 2 s gives -1, raised to 0. The next presses find 0 taken and use 2, then
    // 4. The fourth would start at 6, past the side's 5 s, so the set stays as it is. The mark at
    // 4 would end at 6 and is still allowed: the start decides.
    for (const auto& expected : { Marks { 0.0 }, Marks { 0.0, 2.0 }, Marks { 0.0, 2.0, 4.0 }, Marks { 0.0, 2.0, 4.0 } })
    {
        editor.buttonClicked (&editor.addMarkerButton);
        EXPECT_EQ (list.marks, expected);
    }

    // A play head beyond the side's end adds nothing; a negative one starts at 0.
    list.marks.clear();
    // 8 s less the mark length of 2 s is 6, beyond the side's end at 5, and here the list is
    // empty, so no neighbouring mark is the cause.
    editor.discPositionLabel.setText ("0:00:08.000", juce::dontSendNotification);
    editor.buttonClicked (&editor.addMarkerButton);
    EXPECT_TRUE (list.marks.empty());
    editor.discPositionLabel.setText ("-0:00:03.000", juce::dontSendNotification);
    editor.buttonClicked (&editor.addMarkerButton);
    EXPECT_EQ (list.marks, (Marks { 0.0 }));
}

TEST_F (EditorHandlersTest, InspectionButtonsSwitchPagesAndAltOnlyClearsTheGrooveHistory)
{
    // currentModifiers is static and shared by the whole process. It is put back right after the
    // click, before any check, or Alt would still seem held for the clicks below and for later
    // tests.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::altModifier);
    editor.buttonClicked (&editor.microscopeButton);
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    EXPECT_EQ (commandIds(), (std::vector<int> { CommandId::clearGrooveRing }));
    EXPECT_EQ (processor.getInspectionMode(), 0);
    EXPECT_TRUE (editor.mainPage.isVisible());

    processor.commandLog.clear();
    editor.buttonClicked (&editor.microscopeButton);
    EXPECT_EQ (processor.getInspectionMode(), 1);
    // Opening the microscope stops the recording of the groove ring, so that the view has a still
    // history to show.
    EXPECT_EQ (processor.argumentsOf (CommandId::setGrooveRecording), (std::vector<juce::var> { false }));
    EXPECT_FALSE (editor.mainPage.isVisible());
    EXPECT_TRUE (editor.inspectionPage.isVisible());
    EXPECT_TRUE (editor.inspectionPage.microscopeMode);

    // Pressed while the microscope is open: the page changes straight from mode 1 to mode 2,
    // without going back to the main page.
    editor.buttonClicked (&editor.coarseModelButton);
    EXPECT_EQ (processor.getInspectionMode(), 2);
    EXPECT_FALSE (editor.inspectionPage.microscopeMode);
    EXPECT_EQ (editor.inspectionPage.titleLabel.getText(), "Disc Statistics");
}

// These buttons latch, so click() flips their state before the handler runs. Opening one panel
// must also release the button of the panel it replaces: if that button stayed on, its next click
// would flip it to off.
TEST_F (EditorHandlersTest, PanelsOpenOneAtATimeAndASecondClickClosesThem)
{
    click (editor.defectsEditButton);
    EXPECT_TRUE (editor.defectsPanel.isVisible());

    click (editor.modelConfigButton);
    EXPECT_TRUE (editor.modelConfigPanel.isVisible());
    EXPECT_FALSE (editor.defectsPanel.isVisible());
    EXPECT_FALSE (editor.defectsEditButton.getToggleState());

    click (editor.latheCalibrationButton);
    EXPECT_TRUE (editor.latheCalibrationPanel.isVisible());
    EXPECT_FALSE (editor.modelConfigPanel.isVisible());
    EXPECT_FALSE (editor.modelConfigButton.getToggleState());

    // The second click on the same button flips it to off, which closes its panel without opening
    // another.
    click (editor.latheCalibrationButton);
    EXPECT_FALSE (editor.latheCalibrationPanel.isVisible());

    // The marker panel opens only with marks, and closes again.
    editor.buttonClicked (&editor.editMarkerButton);
    EXPECT_FALSE (editor.markerPanel.isVisible());
    // The list was empty for the press above, which therefore opened nothing. One mark is enough
    // for the panel to open.
    editor.markerPanel.listContent.marks = { 3.0 };
    editor.buttonClicked (&editor.editMarkerButton);
    EXPECT_TRUE (editor.markerPanel.isVisible());
    editor.buttonClicked (&editor.editMarkerButton);
    EXPECT_FALSE (editor.markerPanel.isVisible());
}

TEST_F (EditorHandlersTest, TheProcessorChoiceClosesTheLatheViewsFirstAndTheSimulatorNothing)
{
    editor.markerPanel.listContent.marks = { 3.0 };
    editor.buttonClicked (&editor.editMarkerButton);
    click (editor.modelConfigButton);
    choose (editor.processorsOnly, 1);
    // Both are open together, so the marker panel is not part of the group in which one panel
    // closes the other.
    EXPECT_TRUE (editor.markerPanel.isVisible());
    EXPECT_TRUE (editor.modelConfigPanel.isVisible());

    editor.buttonClicked (&editor.microscopeButton);
    // If the microscope had not opened, the return to mode 0 checked below would prove nothing.
    ASSERT_EQ (processor.getInspectionMode(), 1);
    // Opening the microscope logged setGrooveRecording with false. Clearing it here leaves just
    // the value sent by the processor choice for the last check.
    processor.commandLog.clear();
    choose (editor.processorsOnly, 2);
    EXPECT_EQ (processor.getInspectionMode(), 0);
    EXPECT_TRUE (editor.mainPage.isVisible());
    // The casts give the panels, which are of different classes, the one pointer type that the
    // braced list needs.
    for (juce::Component* view : { static_cast<juce::Component*> (&editor.markerPanel), static_cast<juce::Component*> (&editor.modelConfigPanel),
                                   static_cast<juce::Component*> (&editor.defectsPanel), static_cast<juce::Component*> (&editor.latheCalibrationPanel) })
        EXPECT_FALSE (view->isVisible());
    EXPECT_FALSE (editor.modelConfigButton.getToggleState());
    EXPECT_FALSE (editor.editMarkerButton.getToggleState());
    EXPECT_TRUE (parameter (ProcessorOnly).getBoolValue());
    // The groove ring records again before the mode turns on.
    EXPECT_EQ (processor.argumentsOf (CommandId::setGrooveRecording), (std::vector<juce::var> { true }));
}

// The pitch is in grooves per millimetre, so 1000 / pitch is the room for one groove in µm, and
// the land is what the groove width leaves of it. At 10 per mm that is 100 - 75 = 25. At 25 per mm
// it is 40 - 75 = -35, which ends at 0.
TEST_F (EditorHandlersTest, TheBasePitchSetsTheLandThatLeavesThatPitch)
{
    parameter (InitialGrooveWidthUM).setValue (75.0);
    const struct
    {
        double pitchPerMm, landUm;
    } cases[] = { { 13.0, 1000.0 / 13.0 - 75.0 }, { 10.0, 25.0 }, { 25.0, 0.0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.pitchPerMm);
        // The slider holds a normalised position like the others. basePitchParameter serves here
        // to convert the pitch into that position.
        editor.basePitchSlider.setValue (editor.basePitchParameter->valueToNormalised (c.pitchPerMm), juce::dontSendNotification);
        editor.sliderValueChanged (&editor.basePitchSlider);
        EXPECT_NEAR (parameter (LandUM).getValue(), c.landUm, 0.01);
        EXPECT_EQ (hostValue (LandUM), parameter (LandUM).getNormalisedValue());
    }
    // 1000 / 13 - 75 shows as 1.92 µm.
    editor.basePitchSlider.setValue (editor.basePitchParameter->valueToNormalised (13.0), juce::dontSendNotification);
    // The loop ended at 25 per mm with a land of 0, so this result comes from this call and not
    // from an earlier case.
    editor.sliderValueChanged (&editor.basePitchSlider);
    EXPECT_NEAR (parameter (LandUM).getValue(), 1.92, 0.005);
}

TEST_F (EditorHandlersTest, EachDiscTypeKeepsItsDiametersInMillimetres)
{
    // Moving a diameter at 12 inch stores both, in millimetres also while inches are shown.
    choose (editor.discDiameterCombo, 3);
    // The combo's ids 1, 2 and 3 are the types 0, 1 and 2, which store under 7, 10 and 12 inch.
    EXPECT_EQ (parameter (DiscDiameterType).getIntValue(), 2);
    parameter (ImperialDistances).setValue (1.0);
    editor.discDiameterMaxSlider.setValue (parameter (DiscDiameterMaxMM).valueToNormalised (292.6), juce::dontSendNotification);
    editor.sliderValueChanged (&editor.discDiameterMaxSlider);
    // Just the maximum was moved, yet the minimum is stored with it at its present value. Both are
    // written with one decimal, and as 106.4 mm rather than in inches although the inch display is
    // on.
    EXPECT_EQ (configValue ("discDiameters_12", "discDiameterMin_mm"), "106.4");
    EXPECT_EQ (configValue ("discDiameters_12", "discDiameterMax_mm"), "292.6");

    editor.discDiameterMinSlider.setValue (parameter (DiscDiameterMinMM).valueToNormalised (120.0), juce::dontSendNotification);
    editor.sliderValueChanged (&editor.discDiameterMinSlider);
    EXPECT_EQ (configValue ("discDiameters_12", "discDiameterMin_mm"), "120.0");

    // 7 inch, never stored: the type's defaults, as values and as the sliders' defaults.
    choose (editor.discDiameterCombo, 1);
    EXPECT_EQ (parameter (DiscDiameterType).getIntValue(), 0);
    EXPECT_NEAR (parameter (DiscDiameterMinMM).getValue(), 97.4, 1e-4);
    EXPECT_NEAR (parameter (DiscDiameterMaxMM).getValue(), 168.3, 1e-4);
    EXPECT_EQ (hostValue (DiscDiameterMaxMM), parameter (DiscDiameterMaxMM).getNormalisedValue());
    // The range default follows the type as well, so a slider reset at 7 inch returns to the 7
    // inch diameter and not to that of 12 inch.
    EXPECT_DOUBLE_EQ (parameter (DiscDiameterMinMM).getRangeDefault(), 97.4);
    EXPECT_DOUBLE_EQ (parameter (DiscDiameterMaxMM).getRangeDefault(), 168.3);
    // The outer limits must be open to the full range after the change, or limits belonging to the
    // type before could clamp the new diameters.
    EXPECT_EQ (parameter (DiscDiameterMinMM).getActiveLow(), parameter (DiscDiameterMinMM).getMinimum());
    EXPECT_EQ (parameter (DiscDiameterMaxMM).getActiveHigh(), parameter (DiscDiameterMaxMM).getMaximum());
    // Choosing a type stores nothing for it. Its section appears when a diameter is moved.
    EXPECT_EQ (configValue ("discDiameters_7", "discDiameterMin_mm"), "<absent>");

    // Back to 12 inch: what was stored for it.
    choose (editor.discDiameterCombo, 3);
    // This is the 120 set by hand, not the 106.4 the type began with, which shows that the visit
    // to 7 inch did not overwrite the stored pair.
    EXPECT_NEAR (parameter (DiscDiameterMinMM).getValue(), 120.0, 1e-4);
    EXPECT_NEAR (parameter (DiscDiameterMaxMM).getValue(), 292.6, 1e-4);

    // Stored texts are outside input: no number reads 0 mm, clamped to the range's floor.
    controller().setConfigValue ("discDiameters_10", "discDiameterMin_mm", "abc");
    controller().setConfigValue ("discDiameters_10", "discDiameterMax_mm", "nan");
    choose (editor.discDiameterCombo, 2);
    // Both texts read as 0 mm, but each parameter has its own floor: 80 for the inner diameter and
    // 150 for the outer.
    EXPECT_EQ (parameter (DiscDiameterMinMM).getValue(), 80.0);
    EXPECT_EQ (parameter (DiscDiameterMaxMM).getValue(), 150.0);

    // No selection changes nothing.
    choose (editor.discDiameterCombo, 0);
    EXPECT_EQ (parameter (DiscDiameterType).getIntValue(), 1);
}

TEST_F (EditorHandlersTest, TheSideSelectorsSelectTheirSide)
{
    editor.buttonClicked (&editor.discSideButtonB);
    editor.buttonClicked (&editor.discSideButton);
    // setSelectedId() selects nothing if no item has the id, so the entry for the second side is
    // added first.
    editor.inspectionPage.sideCombo.addItem ("Side B", 2);
    choose (editor.inspectionPage.sideCombo, 2);
    // The parentheses build three copies of the id. Braces would make a list of two numbers, 3 and
    // the id.
    EXPECT_EQ (commandIds(), (std::vector<int> (3, CommandId::selectSide)));
    EXPECT_EQ (processor.argumentsOf (CommandId::selectSide), (std::vector<juce::var> { 1, 0, 1 }));
}

TEST_F (EditorHandlersTest, SidesAreAddedAtTheHostPositionAndDeletedWithTheirMarks)
{
    setSideTexts ("0:10:00.000", "0:20:00.000");
    editor.frameCallback();
    processor.commandLog.clear();
    // The position counts from the side's begin, so the absolute time to be sent is 600 + 30 = 630
    // s.
    editor.lastRelativePosition = 30.0;
    editor.marksCache = { 5.0 };

    editor.buttonClicked (&editor.addDiscSideButton);
    ASSERT_EQ (commandIds(), (std::vector<int> { CommandId::addSide }));
    EXPECT_EQ ((double) processor.commandLog[0].argument, 630.0);

    processor.commandLog.clear();
    editor.buttonClicked (&editor.deleteDiscSideButton);
    ASSERT_EQ (commandIds(), (std::vector<int> { CommandId::removeSide }));
    // The argument is the index of the side, 0 for the first. The cached marks go in the same
    // step, since they belonged to it.
    EXPECT_EQ ((int) processor.commandLog[0].argument, 0);
    EXPECT_TRUE (editor.marksCache.empty());

    // Two sides: none is added.
    processor.commandLog.clear();
    editor.reportedSideCount = 2;
    editor.buttonClicked (&editor.addDiscSideButton);
    EXPECT_TRUE (processor.commandLog.empty());
}

TEST_F (EditorHandlersTest, ResetsClearWhatTheirButtonsName)
{
    // Switching the lathe while the breaker is latched resets it and draws a new seed; the
    // meters' holds start again either way.
    editor.breakerTripped = true;
    editor.latheMeterPitch.setValue (100.0f);
    editor.latheMeterPitch.setValue (200.0f);
    // Two different values give the meter a held range. Without this check the zero length
    // expected after the click could simply mean that nothing had been held.
    ASSERT_GT (editor.latheMeterPitch.getRange (0).getLength(), 0.0f);
    click (editor.latheActiveButton);
    EXPECT_EQ (commandIds(), (std::vector<int> { CommandId::resetBreaker, CommandId::newSeed }));
    EXPECT_FALSE (editor.breakerTripped);
    EXPECT_EQ (editor.latheMeterPitch.getRange (0).getLength(), 0.0f);

    processor.commandLog.clear();
    // The breaker was released by the click before, so switching the lathe back sends neither a
    // reset nor a new seed.
    click (editor.latheActiveButton);
    EXPECT_TRUE (processor.commandLog.empty());

    // The reset button: the side's audio with the host's play head, else the extremes.
    for (const bool hostSync : { true, false })
    {
        processor.commandLog.clear();
        parameter (HostPlayHeadSync).setValue (hostSync ? 1.0 : 0.0);
        editor.buttonClicked (&editor.resetButton);
        // The first command depends on the sync mode. The groove ring is cleared second in both.
        EXPECT_EQ (commandIds(), (std::vector<int> { hostSync ? CommandId::clearSideAudio : CommandId::clearExtremes, CommandId::clearGrooveRing }));
    }

    editor.outputOverHoldDb = 3.0;
    editor.buttonClicked (&editor.outputOverLED);
    // -60 dB is the hold's resting value.
    EXPECT_EQ (editor.outputOverHoldDb, -60.0);

    processor.commandLog.clear();
    editor.breakerTripped = true;
    editor.breakerIndicator.setVisible (true);
    editor.buttonClicked (&editor.breakerIndicator.resetButton);
    // No newSeed follows here, unlike when the lathe is switched with the breaker latched.
    EXPECT_EQ (commandIds(), (std::vector<int> { CommandId::resetBreaker }));
    EXPECT_FALSE (editor.breakerIndicator.isVisible());
    EXPECT_FALSE (editor.breakerTripped);

    // The unit button switches the distance display.
    const bool imperial = parameter (ImperialDistances).getBoolValue();
    editor.buttonClicked (&editor.metricImperialButton);
    EXPECT_NE (parameter (ImperialDistances).getBoolValue(), imperial);
    editor.buttonClicked (&editor.metricImperialButton);
    EXPECT_EQ (parameter (ImperialDistances).getBoolValue(), imperial);

    // The disc-time buttons switch the setup mode for the next frame.
    editor.pendingPanelRefresh = false;
    editor.buttonClicked (&editor.discTimeSetup);
    EXPECT_TRUE (editor.discTimeSetupMode && editor.pendingPanelRefresh);
    editor.pendingPanelRefresh = false;
    editor.buttonClicked (&editor.discTimeConfirm);
    EXPECT_TRUE (! editor.discTimeSetupMode && editor.pendingPanelRefresh);
}

TEST_F (EditorHandlersTest, TheQualityMenuTicksTheCurrentChoicesAndItsResultsSetThem)
{
    // Each choice is set to a known value, so that the ticks do not depend on the defaults:
    // quality 1 ticks id 2 and breaker 1 ticks id 21.
    parameter (Quality).setValue (1.0);
    parameter (CircuitBreaker).setValue (1.0);
    parameter (SafetyBandwidth).setValue (1.0);
    parameter (ReportPreviewLatency).setValue (0.0);

    juce::StringArray items;
    const auto menu = editor.makeQualityMenu();
    // The second argument makes the iterator enter submenus too, so an entry moved into one would
    // still be listed.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            items.add ("-");
        else
            items.add (juce::String (item.itemID) + " " + item.text + (item.isTicked ? " *" : "") + (item.isSectionHeader ? " #" : ""));
    }
    EXPECT_EQ (items.joinIntoString ("|"), "0 Quality #|1 Eco|2 Precise *|3 Insane|-|0 Virtual Circuit Breaker|20 Off|21 Indication *|22 Action|-|10 Safety 19 kHz filter *|-|30 Report Preview Latency");

    using Editor = ZemOrvaneTwAudioProcessorEditor;
    // The result is the chosen item's id. Breaker ids are value + 20, so 22 sets 2; quality ids
    // are value + 1, so 3 sets 2 further down.
    Editor::qualityMenuFinished (22, &editor);
    EXPECT_EQ (parameter (CircuitBreaker).getIntValue(), 2);
    EXPECT_EQ (commandIds(), (std::vector<int> { CommandId::resetBreaker }));
    Editor::qualityMenuFinished (3, &editor);
    EXPECT_EQ (parameter (Quality).getIntValue(), 2);
    // Ids 10 and 30 flip their parameter instead of setting a value: the filter was on and goes
    // off, the latency report was off and goes on.
    Editor::qualityMenuFinished (10, &editor);
    EXPECT_FALSE (parameter (SafetyBandwidth).getBoolValue());
    Editor::qualityMenuFinished (30, &editor);
    EXPECT_TRUE (parameter (ReportPreviewLatency).getBoolValue());
    EXPECT_EQ (hostValue (ReportPreviewLatency), 1.0f);

    // Dismissed, unknown or after the editor went: nothing.
    processor.commandLog.clear();
    // The unknown ids lie just past or between the groups in use, such as 4 after quality's 3, so
    // a range check that is too wide would show up here.
    for (const int result : { 0, -1, 4, 15, 31 })
        Editor::qualityMenuFinished (result, &editor);
    Editor::qualityMenuFinished (21, nullptr);
    EXPECT_TRUE (processor.commandLog.empty());
    EXPECT_EQ (parameter (Quality).getIntValue(), 2);
    EXPECT_EQ (parameter (CircuitBreaker).getIntValue(), 2);
}

TEST_F (EditorHandlersTest, DoubleClicksOnTheHiddenAreasDrawASeedOrClearTheLevelRecord)
{
    for (const float scale : { 1.0f, 1.25f, 1.5f })
    {
        SCOPED_TRACE (scale);
        // The scale is set first, since the toolbar height and the bar's bounds are read
        // afterwards and must belong to it.
        editor.setUIScale (scale);
        // Each distance is rounded on its own: at 1.25 a 16 becomes 20. Sums must add rounded
        // parts, as at (18) + at (35), because rounding the sum can differ by a pixel.
        const auto at = [scale] (float k) { return (float) roundedAtScale (k, scale); };
        const float top = (float) editor.toolbarHeight;
        processor.commandLog.clear();
        // A banner left from the scale before would make the check for no banner fail.
        editor.infoBanner.reset();

        // One pixel left of the seed area, and its bottom edge: nothing.
        editor.mouseDoubleClick (testsupport::mouseEvent (editor, { at (16.0f) - 1.0f, top + at (18.0f) }));
        editor.mouseDoubleClick (testsupport::mouseEvent (editor, { at (16.0f), top + at (18.0f) + at (35.0f) }));
        EXPECT_TRUE (processor.commandLog.empty());
        EXPECT_EQ (editor.infoBanner, nullptr);

        // The top left pixel belongs to the area, while the bottom edge tried above does not.
        editor.mouseDoubleClick (testsupport::mouseEvent (editor, { at (16.0f), top + at (18.0f) }));
        EXPECT_EQ (commandIds(), (std::vector<int> { CommandId::newSeed }));
        ASSERT_NE (editor.infoBanner, nullptr);
        EXPECT_EQ (editor.infoBanner->getMessage(), "random seed updated");
        EXPECT_EQ (editor.infoBanner->getColour(), juce::Colour (0xffff69b4));
        EXPECT_EQ (editor.infoBanner->getTimerInterval(), 3000);

        // The disc-model bar with its margin, only while it shows.
        processor.commandLog.clear();
        // The bar's bounds are relative to the main page, but the click is given in the editor's
        // coordinates, so the page's position is added.
        const auto bar = editor.modelProgressBar.getBounds() + editor.mainPage.getPosition();
        const auto corner = bar.getTopLeft().toFloat() - juce::Point<float> (at (4.0f), at (4.0f));
        editor.modelProgressBar.setVisible (false);
        editor.mouseDoubleClick (testsupport::mouseEvent (editor, corner));
        EXPECT_TRUE (processor.commandLog.empty());
        editor.modelProgressBar.setVisible (true);
        editor.mouseDoubleClick (testsupport::mouseEvent (editor, corner));
        // One pixel further left lies outside the margin. Both clicks are judged by the single
        // list below: one entry means that the corner counted and this click did not.
        editor.mouseDoubleClick (testsupport::mouseEvent (editor, corner - juce::Point<float> (1.0f, 0.0f)));
        EXPECT_EQ (commandIds(), (std::vector<int> { CommandId::clearCurrentMarks }));
    }
}
