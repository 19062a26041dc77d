/*
 * Checks how a ParamController turns changes into undo steps, merges changes that follow each
 * other closely, and describes steps in tool tips. A step holds the state from before its change;
 * undoing puts that back and keeps the replaced state for redo, until a new change drops it.
 * Timing decides what becomes a step: setAlone gives a change a step of its own, while a direct
 * setter call may join the step before it, depending on the wait in between. The tool tip tests
 * mostly build records by hand and pass them to describeUndoStep, without going through the
 * history.
 */
#include "ControllerFixture.h"
#include "framework/presets/ParamController.h"

#include <atomic>
#include <thread>

struct UndoHistoryTest : testsupport::ControllerFixture
{
};
namespace P = ParamIndex;

namespace
{
// Sets the kind alone. The other fields keep their defaults, and some expected texts rely on that:
// an abSelection record with no abIndex given reads as state A.
UndoRecord recordOf (int kind)
{
    UndoRecord record;
    record.kind = kind;
    return record;
}

/** A named-value step with `count` keys "k1".."kN" that all had the text "x". */
UndoRecord namedStep (int count)
{
    auto record = recordOf (UndoRecord::namedValueChange);

    for (int i = 1; i <= count; ++i)
        record.namedValues["k" + juce::String (i)] = "x";

    return record;
}
} // namespace

TEST_F (UndoHistoryTest, TheRingKeepsTheNewest255Steps)
{
    // Each pass sets a different value, so 300 changes make 300 steps. The ring drops the oldest
    // 300 - 255 = 45, and the oldest one kept, from i = 46, holds the value before it, 45 / 400.
    for (int i = 1; i <= 300; ++i)
        setAlone (P::LatheGain, (float) i / 400.0f);

    EXPECT_EQ (undoableSteps(), 255);

    int undone = 0;

    while (controller.undo())
        ++undone;

    EXPECT_EQ (undone, 255);
    EXPECT_FLOAT_EQ (normalised (P::LatheGain), 45.0f / 400.0f) << "the first 45 steps are lost";

    int redone = 0;

    while (controller.redo())
        ++redone;

    EXPECT_EQ (redone, 255);
    EXPECT_FLOAT_EQ (normalised (P::LatheGain), 300.0f / 400.0f);
}

TEST_F (UndoHistoryTest, ChangesMergeWithinTheirTimeWindows)
{
    struct Case
    {
        int second; // the parameter changed after LatheGain
        uint32_t gapMs;
        int steps;
    };

    // The same parameter merges when the gap is below 1000 ms, another one only below 50 ms. Both
    // limits are exclusive: 999 and 49 still merge, 1000 and 50 start a new step.
    for (const auto& c : { Case { P::LatheGain, 50, 1 }, Case { P::LatheGain, 400, 1 }, Case { P::LatheGain, 999, 1 },
                           Case { P::LatheGain, 1000, 2 }, Case { P::LatheGain, 1200, 2 }, Case { P::InputTrim, 49, 1 },
                           Case { P::InputTrim, 50, 2 }, Case { P::InputTrim, 400, 2 } })
    {
        setAlone (P::LatheGain, 0.5f);
        setAlone (P::InputTrim, 0.5f);
        // Taken after both parameters are reset, so that c.steps counts only the two changes
        // below.
        const int before = undoableSteps();

        setAlone (P::LatheGain, 0.25f);
        wait (c.gapMs);
        controller.setParameterNormalised (c.second, 0.8f);

        EXPECT_EQ (undoableSteps(), before + c.steps) << c.second << " after " << c.gapMs << " ms";
    }
}

TEST_F (UndoHistoryTest, TwoKnobsWithin50MsAreOneStepThatRestoresBoth)
{
    setAlone (P::LatheGain, 0.25f); // -12 dB
    setAlone (P::InputTrim, 0.75f); // -6 dB
    const int before = undoableSteps();

    // Longer than both merge windows, so the pair below cannot join the setup steps.
    wait (5000);
    controller.setParameterNormalised (P::LatheGain, 0.9f);
    wait (30);
    controller.setParameterNormalised (P::InputTrim, 0.1f);

    ASSERT_EQ (undoableSteps(), before + 1);
    EXPECT_EQ (controller.getUndoHistory().newestUndoable()->kind, UndoRecord::multipleValues);
    // The gain text is normalised * 48 - 24, so 0.25 gives -12 dB; the trim text is normalised *
    // 24 - 24, so 0.75 gives -6 dB. Input Trim is listed first although it was changed second.
    EXPECT_EQ (controller.getUndoToolTip(), "Change \"Input Trim\" to -6.0 dB and \"Lathe Gain\" to -12.0 dB");
    EXPECT_TRUE (controller.testAndClearUndoChanged());

    EXPECT_TRUE (controller.undo());
    EXPECT_FLOAT_EQ (normalised (P::LatheGain), 0.25f);
    EXPECT_FLOAT_EQ (normalised (P::InputTrim), 0.75f);
    // The redo text shows what the undo replaced: 0.1 * 24 - 24 = -21.6 dB and 0.9 * 48 - 24 =
    // 19.2 dB.
    EXPECT_EQ (controller.getRedoToolTip(), "Change \"Input Trim\" to -21.6 dB and \"Lathe Gain\" to 19.2 dB");
}

TEST_F (UndoHistoryTest, AKnobChangedTwiceThenAnotherKeepsTheValuesFromBeforeTheFirstChange)
{
    setAlone (P::LatheGain, 0.25f);
    setAlone (P::LandUM, 0.1f);
    // Read back instead of assuming 0.1, because the parameter may hold a slightly different value
    // than the one it was given.
    const float land = normalised (P::LandUM);
    const int before = undoableSteps();

    wait (5000);
    controller.setParameterNormalised (P::LatheGain, 0.5f);
    wait (30);
    controller.setParameterNormalised (P::LatheGain, 0.75f);
    wait (30);
    // This comes 60 ms after the first change but 30 ms after the second. It still merges, so the
    // 50 ms window runs from the latest change and not from the start of the step.
    controller.setParameterNormalised (P::LandUM, 0.9f);

    ASSERT_EQ (undoableSteps(), before + 1);
    const auto* step = controller.getUndoHistory().newestUndoable();
    EXPECT_EQ (step->kind, UndoRecord::multipleValues);
    // LatheGain must be 0.25, from before the burst, and not the 0.5 in between; otherwise one
    // undo would stop halfway.
    EXPECT_EQ (step->parameterValues, (std::map<int, float> { { P::LandUM, land }, { P::LatheGain, 0.25f } }));
}

TEST_F (UndoHistoryTest, RedoRestoresWhatUndoReplacedUntilANewChange)
{
    setAlone (P::LatheGain, 0.25f);
    EXPECT_EQ (controller.getUndoToolTip(), "Change \"Lathe Gain\" parameter value back to 0.0 dB");
    EXPECT_FALSE (controller.redo());

    controller.clearChangeKinds();
    EXPECT_TRUE (controller.undo());
    EXPECT_FLOAT_EQ (normalised (P::LatheGain), 0.5f);
    EXPECT_EQ (controller.getChangeKinds(), (uint32_t) ParamController::undone);
    EXPECT_FALSE (controller.undo()) << "nothing left";
    EXPECT_EQ (controller.getRedoToolTip(), "Change \"Lathe Gain\" parameter value back to -12.0 dB");

    EXPECT_TRUE (controller.redo());
    EXPECT_FLOAT_EQ (normalised (P::LatheGain), 0.25f);
    // The kinds add up until clearChangeKinds is called, so undone is still set after the redo.
    EXPECT_EQ (controller.getChangeKinds(), (uint32_t) (ParamController::undone | ParamController::redone));
    EXPECT_EQ (controller.getUndoToolTip(), "Change \"Lathe Gain\" parameter value back to 0.0 dB");

    EXPECT_TRUE (controller.undo());
    setAlone (P::InputTrim, 0.5f);
    EXPECT_FALSE (controller.canRedo()) << "a new change drops the redoable steps";
    EXPECT_FALSE (controller.redo());
}

TEST_F (UndoHistoryTest, ANamedValueBurstIsOneStepBackToTheTextBeforeIt)
{
    namespace K = NamedValueKey;
    controller.setNamedValue (K::markers, "a", true);
    wait (20);
    controller.setNamedValue (K::markers, "b", true);
    wait (20);
    controller.setNamedValues ({ { K::markers, "c" }, { K::projectEndTime, "0:00:09.000" } }, true);
    wait (60);
    // This comes 60 ms after the previous change and starts a new step although the key is the
    // same. Named values do not get the long window that a repeated parameter change has.
    controller.setNamedValue (K::markers, "d", true);

    EXPECT_EQ (undoableSteps(), 2);
    EXPECT_TRUE (controller.undo());
    EXPECT_EQ (manager().getProperty (K::markers), "c");
    EXPECT_TRUE (controller.undo());
    EXPECT_EQ (manager().getProperty (K::markers), "") << "the text from before the burst";
    // This key joined the burst with its last change, yet the shared step holds its earlier text
    // too.
    EXPECT_EQ (manager().getProperty (K::projectEndTime), "0:00:01.000");
}

TEST_F (UndoHistoryTest, ToolTipTextsOfEachKind)
{
    auto value = recordOf (UndoRecord::parameterValue);
    value.index = P::LatheGain;
    value.value = 0.25f;
    auto unitless = recordOf (UndoRecord::parameterValue);
    unitless.index = P::HPSlope;
    auto selection = recordOf (UndoRecord::presetSelection);
    selection.slot = 8;
    auto values = recordOf (UndoRecord::presetValues);
    values.text = "Warm";
    auto stateB = recordOf (UndoRecord::abSelection);
    stateB.abIndex = 1;
    auto linkedAToB = recordOf (UndoRecord::copyAToB);
    linkedAToB.linked = true;
    auto linkedBToA = recordOf (UndoRecord::copyBToA);
    linkedBToA.linked = true;
    auto rename = recordOf (UndoRecord::presetRename);
    rename.text = "Old";
    auto named = recordOf (UndoRecord::namedValueChange);
    // An empty old text means that the key had no value, so it reads as "remove", while "b" reads
    // as "set back to". The parts are joined by "and", and only the first is capitalised.
    named.namedValues = { { "a", "" }, { "b", "x" }, { "c", "" } };

    const std::vector<std::pair<UndoRecord, juce::String>> cases {
        { value, "Change \"Lathe Gain\" parameter value back to -12.0 dB" },
        { unitless, "Change \"HP Slope\" parameter value back to 12 dB/Oct" },
        { selection, "Change the current preset back to \"USER001\"" },
        { values, "Restore \"Warm\" preset values" },
        { recordOf (UndoRecord::abSelection), "Restore A/B back to A" },
        { stateB, "Restore A/B back to B" },
        { linkedAToB, "Revert A>B to initial state" },
        { recordOf (UndoRecord::copyAToB), "Restore overwritten values by copy A>B operation" },
        { linkedBToA, "Revert B>A to initial state" },
        { recordOf (UndoRecord::copyBToA), "Restore overwritten values by copy B>A operation" },
        { rename, "Restore the preset name back to \"Old\"" },
        { named, "Remove \"a\" parameter value and set \"b\" parameter value back to \"x\" and remove \"c\" parameter value" },
        { recordOf (UndoRecord::none), "" },
        { recordOf (10), "" },
    };

    for (const auto& [record, text] : cases)
        EXPECT_EQ (controller.describeUndoStep (record), text) << record.kind;
}

TEST_F (UndoHistoryTest, LongToolTipsAreCut)
{
    // Values: six entries are listed, then the marker, even when nothing follows.
    for (const int count : { 5, 6, 8 })
    {
        auto record = recordOf (UndoRecord::multipleValues);

        // The entries are neighbours in ParamIndex, starting at LatheGain. The names checked below
        // depend on that order, so moving a parameter there changes which entry is the sixth or
        // seventh.
        for (int i = 0; i < count; ++i)
            record.parameterValues[P::LatheGain + i] = 0.5f;

        const auto text = controller.describeUndoStep (record);
        EXPECT_EQ (text.endsWith (" <...>"), count >= 6) << count;
        EXPECT_EQ (text.contains ("\"Lathe Width\""), count >= 2) << count; // entry 2
        EXPECT_EQ (text.contains ("\"Pitch System Trim V\""), count >= 6) << count; // entry 6
        EXPECT_FALSE (text.contains ("\"Disc Diameter Min\"")) << count; // entry 7 never
        EXPECT_EQ (text.contains ("\"Pitch System Trim L\""), count >= 5) << count;
    }

    // Named values: seven entries, then the marker.
    EXPECT_FALSE (controller.describeUndoStep (namedStep (6)).endsWith (" <...>"));
    // As with values, the marker appears as soon as the limit is reached, here with k7 as the last
    // key and nothing left out.
    EXPECT_TRUE (controller.describeUndoStep (namedStep (7)).endsWith ("\"k7\" parameter value back to \"x\" <...>"));
    EXPECT_FALSE (controller.describeUndoStep (namedStep (8)).contains ("k8"));

    // Old texts over 31 characters keep 32 of them and gain "...", counted in code points.
    const auto letters = [] (int count)
    { return juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xbc"), count); };

    // Each letter takes two bytes in UTF-8. Counted in bytes, the 31 letters would be 62 and
    // already be cut, so this tells the two ways of counting apart.
    for (const auto& [length, shown] : { std::pair { 31, letters (31) }, std::pair { 32, letters (32) + "..." }, std::pair { 40, letters (32) + "..." } })
    {
        auto record = recordOf (UndoRecord::namedValueChange);
        record.namedValues["markers"] = letters (length);
        EXPECT_EQ (controller.describeUndoStep (record), "Set \"markers\" parameter value back to \"" + shown + "\"") << length;
    }
}

TEST_F (UndoHistoryTest, AGestureThatEndsAfterAnUndoRemovesTheNewestUndoableStep)
{
    setAlone (P::LatheGain, 0.25f); // a step holding 0.5
    controller.beginParameterChange (P::LatheGain); // a step holding 0.25
    controller.setParameterNormalised (P::LatheGain, 0.6f);
    EXPECT_TRUE (controller.undo()); // back to 0.25, redo would give 0.6
    controller.setParameterNormalised (P::LatheGain, 0.5f);
    // The value is compared with the newest remaining step, which holds 0.5, and not with the 0.25
    // the gesture began at. The change inside the gesture adds no step of its own, or one would be
    // left over.
    controller.endParameterChange (P::LatheGain); // ends where the first step starts: it goes

    EXPECT_EQ (undoableSteps(), 0);
    EXPECT_FALSE (controller.canRedo());
    EXPECT_FALSE (controller.undo());
    EXPECT_FLOAT_EQ (normalised (P::LatheGain), 0.5f);
}

TEST_F (UndoHistoryTest, ToolTipsReadWhileAnotherThreadRecords)
{
    controller.setMillisecondClock ({}); // the writer's clock must not be the test's variable
    std::atomic<bool> done { false };

    std::thread writer ([&]
                        {
        for (int i = 0; i < 2000; ++i)
        {
            controller.setNamedValue (NamedValueKey::markers, juce::String (i % 3), true);
            controller.setParameterNormalised (i % 2 == 0 ? P::LatheGain : P::InputTrim, (float) (i % 100) / 100.0f);

            if (i % 7 == 0)
                controller.undo();

            // New changes drop the redoable steps, so a redo finds one when the undo above ran in
            // the same pass, as at i = 77.
            if (i % 11 == 0)
                controller.redo();
        }

        done = true; });

    int reads = 0;

    // The second condition forces at least one read even if the writer finishes before this loop
    // starts.
    while (! done.load() || reads == 0)
    {
        controller.testAndClearUndoChanged();
        const bool undoable = controller.canUndo();
        const auto text = controller.getUndoToolTip() + controller.getRedoToolTip();
        // The undo text comes first in the joined string, so its opening word is the one checked,
        // or that of the redo text when there is nothing to undo. The undoable flag is read
        // separately and may be out of step with the text, so it is only printed.
        EXPECT_TRUE (text.isEmpty() || text.startsWith ("Change ") || text.startsWith ("Set ") || text.startsWith ("Remove "))
            << text << undoable;
        ++reads;
    }

    writer.join();
    EXPECT_GT (reads, 0);
    // The last undo runs at i = 1995, and the four passes after it record changes, so a step must
    // be left.
    EXPECT_TRUE (controller.canUndo());
}
