/*
 * Drives a ParamController through its public calls and checks the traces each call leaves: the
 * parameter values, the change bits for processor, editor and host, the controller's own change
 * kinds, the undo history and the modified and A/B flags. The fixture's clock moves only when a
 * test advances it, so whether changes merge into one undo step is decided by the test. Change
 * kinds and bits accumulate until cleared, so tests that compare them exactly clear them just
 * before the call of interest. The later tests cover step specifications, preset names, state XML,
 * configuration values and the host order.
 */
#include "framework/presets/ParamController.h"
#include "ControllerFixture.h"

// Gives the suite its own name. GoogleTest builds a new fixture for each test, so neither history
// nor configuration carries over from one to the next.
struct ParamControllerTest : testsupport::ControllerFixture
{
};
namespace P = ParamIndex;

namespace
{
// One mask for the three receivers of a change, used to check that a value which stays on its step
// notifies none of them.
constexpr uint32_t allConsumers = Parameter::processorChange | Parameter::editorChange | Parameter::hostChange;
} // namespace

TEST_F (ParamControllerTest, StartsWithTheStartUpMarkerAndNothingToUndo)
{
    EXPECT_EQ (controller.getChangeKinds(), (uint32_t) ParamController::startUp);
    EXPECT_FALSE (controller.canUndo());
    EXPECT_FALSE (controller.canRedo());
    EXPECT_FALSE (controller.areABStatesEqual());
    EXPECT_FALSE (controller.isPresetModified());
    EXPECT_EQ (controller.getSampleRate(), 0.0);
    EXPECT_TRUE (controller.getConfigFilePath().endsWith ("Quorvane/ZEM Orvane.conf")) << controller.getConfigFilePath();
    EXPECT_FALSE (controller.getHostOrder().hostOrderValid);
}

TEST_F (ParamControllerTest, IndicesOutsideTheTableChangeNothing)
{
    // Removes the start-up marker, which would otherwise keep the change kinds from being 0 at the
    // end.
    controller.clearChangeKinds();

    // The two indices directly outside the valid range 0 to count - 1. The batch call runs once
    // without undo and once with it, since the two modes are handled differently.
    for (const int index : { -1, P::count })
    {
        controller.beginParameterChange (index);
        controller.setParameterNormalised (index, 0.5f);
        controller.endParameterChange (index);
        controller.setParameterValues ({ { index, 0.5f } }, false);
        controller.setParameterValues ({ { index, 0.5f } }, true);
        controller.setParameterStepSpec (index, "0.2,0.4", false);
    }

    EXPECT_EQ (controller.getChangeKinds(), 0u);
    EXPECT_FALSE (controller.canUndo());
    EXPECT_FALSE (controller.isPresetModified());
    EXPECT_EQ (invalidParameter.getValue(), 0.0) << "the shared dummy is never written";
}

TEST_F (ParamControllerTest, SettingTheSameValueRecordsNothingButNotifiesAndMarksTheState)
{
    controller.copyAToB(); // makes the A/B states equal
    ASSERT_TRUE (controller.areABStatesEqual());
    // Counted after the copy, so a step the copy itself may have recorded does not matter.
    const int steps = undoableSteps();

    auto& gain = parameter (P::LatheGain);
    // Cleared so that the bits found below can only come from the call under test.
    gain.testAndClearChangeBits (Parameter::valueChange);
    controller.clearChangeKinds();

    controller.setParameterNormalised (P::LatheGain, gain.getNormalisedValue());

    EXPECT_EQ (undoableSteps(), steps);
    EXPECT_TRUE (gain.testChangeBits (Parameter::processorChange));
    EXPECT_TRUE (gain.testChangeBits (Parameter::editorChange));
    EXPECT_TRUE (gain.testChangeBits (Parameter::hostChange));
    EXPECT_FALSE (controller.areABStatesEqual());
    EXPECT_TRUE (controller.isPresetModified());
    EXPECT_EQ (controller.getChangeKinds(), (uint32_t) ParamController::controlChanged);
}

TEST_F (ParamControllerTest, BypassParametersNeverRecordUndoSteps)
{
    for (const int index : { (int) P::Bypass, (int) P::MasterBypass })
    {
        // Covers both routes to a value: a lone change to 1, then a change back to 0 inside a
        // gesture.
        setAlone (index, 1.0f);
        controller.beginParameterChange (index);
        controller.setParameterNormalised (index, 0.0f);
        controller.endParameterChange (index);
        EXPECT_EQ (value (index), 0.0);
    }

    EXPECT_FALSE (controller.canUndo());
}

TEST_F (ParamControllerTest, ADragIsOneStepHoldingItsStartUnlessItEndsWhereItStarted)
{
    struct Drag
    {
        std::vector<float> positions;
        int steps;
    };

    // Every drag starts at 0.2. The second one returns there and must leave no step, although its
    // value moved to 0.7 in between.
    for (const auto& drag : { Drag { { 0.7f }, 1 }, Drag { { 0.7f, 0.2f }, 0 }, Drag { { 0.5f, 0.9f, 0.3f }, 1 } })
    {
        setAlone (P::LatheGain, 0.2f);
        // Taken after the start value is set, because setting it may add a step of its own.
        const int before = undoableSteps();

        controller.beginParameterChange (P::LatheGain);

        for (const float position : drag.positions)
        {
            wait (1500); // far apart: only the gesture keeps them in one step
            controller.setParameterNormalised (P::LatheGain, position);
        }

        controller.endParameterChange (P::LatheGain);
        ASSERT_EQ (undoableSteps(), before + drag.steps) << drag.positions.size();

        if (drag.steps == 1)
        {
            // The assertion above guarantees that a step exists before the pointer is used. The
            // step keeps the value from before the drag, 0.2, and none of the positions passed on
            // the way.
            const auto* step = controller.getUndoHistory().newestUndoable();
            EXPECT_EQ (step->kind, UndoRecord::parameterValue);
            EXPECT_EQ (step->index, (int) P::LatheGain);
            EXPECT_EQ (step->value, 0.2f);
        }
    }

    // The last drag ended at 0.3. Had the change to 0.4 not been recorded, undo would take back
    // the drag instead and land on 0.2.
    setAlone (P::LatheGain, 0.4f);
    EXPECT_TRUE (controller.undo());
    EXPECT_FLOAT_EQ (normalised (P::LatheGain), 0.3f) << "recording resumes after the gesture";
}

TEST_F (ParamControllerTest, BatchValuesWithoutUndoSkipTheHandlerAndTheHost)
{
    controller.clearChangeKinds();
    // Hands both parameters the values they already have. Unlike setParameterNormalised, the batch
    // call without undo then leaves no trace at all.
    controller.setParameterValues ({ { P::LatheGain, normalised (P::LatheGain) }, { P::InputTrim, normalised (P::InputTrim) } }, false);
    EXPECT_EQ (controller.getChangeKinds(), 0u) << "nothing changed";
    EXPECT_FALSE (controller.isPresetModified());

    auto& gain = parameter (P::LatheGain);
    auto& speed = parameter (P::DiscSpeedRPM);
    gain.testAndClearChangeBits (Parameter::valueChange);
    speed.testAndClearChangeBits (Parameter::valueChange);
    // The step the speed must still be on afterwards; 0.05 is too small a move to reach the next
    // one.
    ASSERT_EQ (speed.getIntValue(), 0);

    // A position of 0.75 is 12.0 on the gain's scale. The editor is told of it but the processor
    // is not, and the change kind is valuesSet instead of controlChanged.
    controller.setParameterValues ({ { P::LatheGain, 0.75f }, { P::DiscSpeedRPM, 0.05f } }, false);

    EXPECT_EQ (controller.getChangeKinds(), (uint32_t) ParamController::valuesSet);
    EXPECT_FALSE (controller.canUndo());
    EXPECT_DOUBLE_EQ (value (P::LatheGain), 12.0);
    EXPECT_FALSE (gain.testChangeBits (Parameter::processorChange));
    EXPECT_TRUE (gain.testChangeBits (Parameter::editorChange));
    EXPECT_FALSE (speed.testChangeBits (allConsumers)) << "a stepped value that stays on its step tells nobody";
    EXPECT_TRUE (controller.isPresetModified());
}

TEST_F (ParamControllerTest, BatchValuesWithUndoMergeLikeControls)
{
    // One call with three values becomes a single step of the multipleValues kind, not one step
    // for each parameter.
    controller.setParameterValues ({ { P::LatheGain, 0.75f }, { P::InputTrim, 0.5f }, { P::LandUM, 0.5f } }, true);

    EXPECT_EQ (undoableSteps(), 1);
    EXPECT_EQ (controller.getUndoHistory().newestUndoable()->kind, UndoRecord::multipleValues);
    // Only this bit is compared, because the start-up marker has not been cleared in this test.
    EXPECT_EQ (controller.getChangeKinds() & ParamController::controlChanged, (uint32_t) ParamController::controlChanged);
}

TEST_F (ParamControllerTest, NamedValuesRecordOnlyTheKeysThatChange)
{
    namespace K = NamedValueKey;
    const auto begin = manager().getProperty (K::projectBeginTime);
    const auto end = manager().getProperty (K::projectEndTime);
    controller.clearChangeKinds();

    // Both keys keep their present value; for markers, never set before, that is the empty text.
    // Even with undo requested nothing is recorded.
    controller.setNamedValues ({ { K::projectBeginTime, begin }, { K::markers, "" } }, true);
    EXPECT_EQ (controller.getChangeKinds(), 0u);
    EXPECT_FALSE (controller.canUndo());
    EXPECT_FALSE (controller.isPresetModified());

    // Of the three keys the begin time is unchanged, so the step must hold the other two only.
    controller.setNamedValues ({ { K::projectBeginTime, begin }, { K::projectEndTime, "0:00:05.000" }, { "title", "Side A" } }, true);
    EXPECT_EQ (manager().getProperty (K::projectEndTime), "0:00:05.000");
    EXPECT_EQ (manager().getProperty ("title"), "Side A");
    ASSERT_EQ (undoableSteps(), 1);

    const auto* step = controller.getUndoHistory().newestUndoable();
    EXPECT_EQ (step->kind, UndoRecord::namedValueChange);
    // The step stores the old values. A key that did not exist before, such as the title, is
    // stored as an empty text.
    EXPECT_EQ (step->namedValues, (NamedValues { { K::projectEndTime, end }, { "title", "" } }));
    EXPECT_EQ (controller.getChangeKinds(), (uint32_t) ParamController::controlChanged);
    EXPECT_TRUE (controller.isPresetModified());

    controller.clearChangeKinds();
    // Without undo the change is reported as namedValuesSet and the number of steps stays at 1.
    controller.setNamedValue (K::markers, "0:01:00.000", false);
    EXPECT_EQ (controller.getChangeKinds(), (uint32_t) ParamController::namedValuesSet);
    EXPECT_EQ (undoableSteps(), 1);
}

TEST_F (ParamControllerTest, StepSpecsComeFromTheSnapSectionWhenAsked)
{
    // The fixture has already built the controller, so the entry must be found when it is asked
    // for, not only at construction.
    data.folder().createDirectory();
    ASSERT_TRUE (data.file ("ZEM Orvane.conf").replaceWithText (R"(<?xml version="1.0" encoding="UTF-8"?>
<Quorvane><snap HPFreq="20,45,60"/></Quorvane>)"));

    const juce::String builtIn ("15,30,40,50,60,70,80,90");
    // A reference to the parameter's own detents, so it shows the effect of each later call.
    const auto& detents = parameter (P::HPFreq).getDetents();

    // 30 appears only in the given specification and 45 only in the file, so these two values tell
    // which source was used.
    controller.setParameterStepSpec (P::HPFreq, builtIn, false);
    EXPECT_TRUE (detents.contains (30.0)) << "the given specification without the configuration";

    controller.setParameterStepSpec (P::HPFreq, builtIn, true);
    EXPECT_TRUE (detents.contains (45.0));
    EXPECT_FALSE (detents.contains (30.0));

    controller.setParameterStepSpec (P::EllipticalHPFreq, "40,60,80,120,160,240,320", true);
    EXPECT_TRUE (parameter (P::EllipticalHPFreq).getDetents().contains (240.0)) << "no entry: the given specification";
}

TEST_F (ParamControllerTest, PresetNamesAndTheirLookUp)
{
    EXPECT_EQ (controller.getPresetName (0), "Default");
    EXPECT_EQ (controller.getPresetName (27), "USER020");

    // The slots run from 0 to 27, so -1 and 28 are the nearest indices outside them.
    for (const int slot : { -1, 28, 1000 })
        EXPECT_EQ (controller.getPresetName (slot), "N/A") << slot;

    // A slot with an empty name reads the same as one that does not exist.
    controller.renamePreset (9, "");
    EXPECT_EQ (controller.getPresetName (9), "N/A");

    // Names are compared without regard to case but as a whole, so one extra letter is enough to
    // fail.
    EXPECT_TRUE (controller.hasPresetNamed ("default"));
    EXPECT_TRUE (controller.hasPresetNamed ("user020"));
    EXPECT_FALSE (controller.hasPresetNamed ("Defaults"));
}

TEST_F (ParamControllerTest, StateXmlHoldsTheValueTextsAndNamedValuesOnly)
{
    // The XML holds the displayed text, so the position 0.75 is written as 12.0.
    controller.setParameterNormalised (P::LatheGain, 0.75f);
    controller.setNamedValue (NamedValueKey::markers, "0:00:10.000", true);

    juce::XmlElement element ("ZEMOrvane");
    controller.writeStateXml (element);

    EXPECT_EQ (element.getStringAttribute ("LatheGain"), "12.0");
    EXPECT_EQ (element.getStringAttribute ("markers"), "0:00:10.000");
    EXPECT_TRUE (element.hasAttribute ("project_end_time_sec"));
    EXPECT_FALSE (element.hasAttribute ("MasterBypass"));
    EXPECT_FALSE (element.hasAttribute ("AutomatedPlayheadPosition"));
    // Every parameter except the two checked as absent above, plus three named values.
    EXPECT_EQ (element.getNumAttributes(), P::count - 2 + 3);
    EXPECT_EQ (element.getNumChildElements(), 0) << "no exact values";
}

TEST_F (ParamControllerTest, ConfigurationValuesGoThroughTheSharedStore)
{
    juce::String scale ("1.0");
    // A missing entry returns false and leaves the passed text alone, so callers can put their
    // default into it beforehand.
    EXPECT_FALSE (controller.getConfigValue ("ui_scale", "scale", {}, scale));
    EXPECT_EQ (scale, "1.0") << "the caller's default stays";

    controller.setConfigValue ("ui_scale", "scale", "1.5");
    EXPECT_TRUE (controller.getConfigValue ("ui_scale", "scale", {}, scale));
    EXPECT_EQ (scale, "1.5");
    // Read straight from disk: the value must be in the file as soon as setConfigValue returns,
    // not just in memory.
    EXPECT_TRUE (data.file ("ZEM Orvane.conf").loadFileAsString().contains ("scale=\"1.5\""));
}

TEST_F (ParamControllerTest, HostOrderMapIsFilledOnRequest)
{
    std::vector<int> order;

    // The table in reverse. A reversal is its own inverse, so entry 0 is count - 1 in both maps.
    for (int i = P::count - 1; i >= 0; --i)
        order.push_back (i);

    controller.setHostOrder (order);

    const auto& map = controller.getHostOrder();
    EXPECT_TRUE (map.hostOrderValid);
    EXPECT_EQ (map.hostOrder[0], P::count - 1);
    EXPECT_EQ (map.hostOrderInverse[0], P::count - 1);
}
