/*
 * Drives the preset operations of a controller and observes their effect on the manager's slots
 * and A/B states, the live parameter values, the undo history and the preset store on disk. A
 * typical test edits the gain, performs an operation such as selecting, copying, renaming, saving
 * or deleting, and then undoes it to see the former state return. The order of calls matters,
 * since selecting another preset first stores the current one and an undo takes back the newest
 * step. Comparing the number of undoable steps separates operations that are recorded from those
 * that leave no trace in the history.
 */
#include "ControllerFixture.h"
#include "framework/presets/ParamController.h"
#include "framework/presets/PresetElement.h"

namespace P = ParamIndex;

namespace
{
// The file that isStoredLive() reads from the test's data folder. It must be the one the
// controller writes, or that helper would answer false for every slot and its negative checks
// would prove nothing.
const juce::String configName ("ZEM Orvane.conf");

/** Values of the lathe gain at a few control positions, in dB. */
constexpr float minus12 = 0.25f, zero = 0.5f, plus12 = 0.75f;

struct PresetOperations : testsupport::ControllerFixture
{
    // Sets the flags directly, holding the controller's lock while the manager is changed. No
    // controller operation is involved, so this adds no undo step and writes nothing to the store.
    void markInUse (std::initializer_list<int> slots)
    {
        const juce::ScopedLock sl (controller.getLock());

        for (const int index : slots)
            manager().slots[(size_t) index].inUse = true;
    }

    // Reads the gain recorded in a slot, in dB, so slots that are not current can be examined
    // apart from the live value.
    double storedGain (int index) { return slot (index).valueAt (P::LatheGain); }

    /** True when the preset store holds a live element for the slot. */
    bool isStoredLive (int index)
    {
        // The file is parsed anew on each call, so the result reflects what is on disk now. A
        // missing or unreadable file, or one without a "presets" child, gives false.
        const auto root = juce::parseXML (data.file (configName));
        const auto* store = root != nullptr ? root->getChildByName ("presets") : nullptr;

        // Elements carry preset numbers instead of slot indices, so slot 9 is searched as 1001.
        // The first element with that number decides, and one flagged _Deleted_ counts as not
        // stored.
        if (store != nullptr)
            for (auto* element : store->getChildWithTagNameIterator ("preset"))
                if (element->getIntAttribute ("_No_") == PresetElement::numberOfSlot (index))
                    return ! element->getBoolAttribute ("_Deleted_");

        return false;
    }
};
} // namespace

TEST_F (PresetOperations, SteppingSkipsFreeUserSlots)
{
    // Slot 9 between the two stays free, so stepping has to jump over it in both directions.
    markInUse ({ 8, 10 });

    controller.selectPreset (8);
    // The selection above has raised change kinds of its own; clearing them leaves only those of
    // the step under test.
    controller.clearChangeKinds();
    EXPECT_TRUE (controller.selectNextPreset());
    EXPECT_EQ (manager().currentSlot, 10);
    EXPECT_EQ (controller.getChangeKinds(), (uint32_t) ParamController::presetSelected);

    const int steps = undoableSteps();
    EXPECT_FALSE (controller.selectNextPreset()) << "no later slot in use";
    EXPECT_EQ (manager().currentSlot, 10);
    EXPECT_EQ (undoableSteps(), steps) << "the step is discarded again";

    EXPECT_TRUE (controller.selectPreviousPreset());
    EXPECT_EQ (manager().currentSlot, 8);
    EXPECT_TRUE (controller.selectPreviousPreset());
    EXPECT_EQ (manager().currentSlot, 7) << "factory slots always count";

    // Slot 0 is the lower end, and stepping back from it does not wrap around to the last slot.
    controller.selectPreset (0);
    EXPECT_FALSE (controller.selectPreviousPreset());
    EXPECT_EQ (manager().currentSlot, 0);
}

TEST_F (PresetOperations, SelectingAPresetStoresTheCurrentOneAndCanBeUndone)
{
    // The control position 0.75 stands for 12 dB, which is why the recorded value is compared with
    // 12.0 below.
    setAlone (P::LatheGain, plus12);
    // Remembered as a witness: it must change when preset 1 is loaded and return with the undo.
    const auto speed = value (P::DiscSpeedRPM);
    EXPECT_FALSE (manager().presetChosen);

    controller.clearChangeKinds();
    controller.selectPreset (1); // a partial factory preset
    EXPECT_EQ (manager().currentSlot, 1);
    EXPECT_TRUE (manager().presetChosen);
    EXPECT_DOUBLE_EQ (storedGain (0), 12.0) << "slot 0 kept its unsaved change";
    EXPECT_NE (value (P::DiscSpeedRPM), speed);
    EXPECT_EQ (controller.getUndoToolTip(), "Change the current preset back to \"Default\"");
    EXPECT_EQ (controller.getChangeKinds(), (uint32_t) ParamController::presetSelected);

    // Undo goes back to slot 0 with the values stored on leaving it, including the unsaved 12 dB,
    // so the preset still counts as modified.
    EXPECT_TRUE (controller.undo());
    EXPECT_EQ (manager().currentSlot, 0);
    EXPECT_DOUBLE_EQ (value (P::LatheGain), 12.0);
    EXPECT_EQ (value (P::DiscSpeedRPM), speed);
    EXPECT_TRUE (controller.isPresetModified());
    EXPECT_EQ (controller.getRedoToolTip(), "Change the current preset back to \"01 Hot 12\" 45rpm Maxi <9min\"");

    // 28 is one past the last slot. Unlike a failed step to the next preset, this attempt keeps
    // its place in the history.
    const int steps = undoableSteps();
    controller.selectPreset (28);
    EXPECT_EQ (manager().currentSlot, 0) << "outside the table: recorded, nothing selected";
    EXPECT_EQ (undoableSteps(), steps + 1);
}

TEST_F (PresetOperations, ABStatesFollowTheCopies)
{
    setAlone (P::LatheGain, minus12);
    controller.selectStateB();
    EXPECT_FLOAT_EQ (normalised (P::LatheGain), minus12) << "linked: both states received the value";
    EXPECT_EQ (manager().abIndex, 1);

    controller.selectStateA();
    // Copying ends the link. The two states are equal at this moment but can drift apart from here
    // on.
    controller.copyAToB();
    EXPECT_FALSE (manager().abLinked);
    EXPECT_TRUE (controller.areABStatesEqual());

    setAlone (P::LatheGain, plus12);
    controller.clearChangeKinds();
    controller.selectStateB();
    EXPECT_FLOAT_EQ (normalised (P::LatheGain), minus12) << "B holds the value of the copy";
    EXPECT_EQ (controller.getUndoToolTip(), "Restore A/B back to A");
    EXPECT_EQ (controller.getChangeKinds(), (uint32_t) ParamController::abSelected);

    controller.selectStateA();
    EXPECT_FLOAT_EQ (normalised (P::LatheGain), plus12);

    // The newest step is the switch from B to A, so undoing it makes B active again with its own
    // -12 dB.
    EXPECT_TRUE (controller.undo());
    EXPECT_FLOAT_EQ (normalised (P::LatheGain), minus12);
    EXPECT_EQ (manager().abIndex, 1);
}

TEST_F (PresetOperations, UndoingACopyRestoresTheLinkOrTheOverwrittenState)
{
    // While linked, both states already hold the same values, so this copy only ends the link and
    // its undo restores the link. The second copy below overwrites a value that B has of its own,
    // hence the different tooltip and an undo that brings 12 dB back into B.
    controller.copyAToB();
    EXPECT_EQ (controller.getUndoToolTip(), "Revert A>B to initial state");
    EXPECT_TRUE (controller.undo());
    EXPECT_TRUE (manager().abLinked);
    EXPECT_TRUE (controller.redo());
    EXPECT_FALSE (manager().abLinked);

    // B gets its own value, then A is copied over it while A is active.
    controller.selectStateB();
    setAlone (P::LatheGain, plus12);
    controller.selectStateA();
    controller.copyAToB();
    EXPECT_EQ (controller.getUndoToolTip(), "Restore overwritten values by copy A>B operation");
    EXPECT_TRUE (controller.undo());
    EXPECT_DOUBLE_EQ (manager().stateB.valueAt (P::LatheGain), 12.0);
    controller.selectStateB();
    EXPECT_FLOAT_EQ (normalised (P::LatheGain), plus12);

    // B to A while A is inactive copies into the stored state only; while active, into the values.
    controller.copyBToA();
    EXPECT_DOUBLE_EQ (manager().stateA.valueAt (P::LatheGain), 12.0);
    // Only B, the active state, moves to -12 dB; A still holds 12 from the copy. Selecting A
    // therefore makes 12 live, the next copy replaces it with -12, and the undo returns it to 12.
    setAlone (P::LatheGain, minus12);
    controller.selectStateA();
    controller.copyBToA();
    EXPECT_FLOAT_EQ (normalised (P::LatheGain), minus12);
    EXPECT_TRUE (controller.undo());
    EXPECT_FLOAT_EQ (normalised (P::LatheGain), plus12) << "A active: the values come back";
}

TEST_F (PresetOperations, RenamingRules)
{
    {
        // Cleared under the controller's lock, so a flag left over from the setup cannot pass for
        // the effect of a rename.
        const juce::ScopedLock sl (controller.getLock());
        manager().slotListChanged = false;
    }

    // Slot 0 is current from the start, but presetChosen is still false. Until a preset is
    // selected, renaming it leaves the name, the history and the flags untouched.
    controller.renamePreset (0, "Default");
    controller.renamePreset (0, "Mine");
    EXPECT_EQ (controller.getPresetName (0), "Default") << "no preset chosen yet";
    EXPECT_FALSE (controller.canUndo());
    EXPECT_FALSE (controller.isPresetModified());
    EXPECT_FALSE (manager().slotListChanged);

    // Selecting the slot that is already current is enough to permit renaming. The steps are
    // counted after it, so that only the renames are measured.
    controller.selectPreset (0);
    const int steps = undoableSteps();
    controller.renamePreset (0, "Default");
    EXPECT_EQ (undoableSteps(), steps) << "the same name leaves no step";
    EXPECT_FALSE (manager().slotListChanged);

    controller.renamePreset (0, "Mine");
    EXPECT_EQ (controller.getPresetName (0), "Mine");
    EXPECT_TRUE (manager().slotListChanged);
    EXPECT_TRUE (controller.isPresetModified());
    EXPECT_EQ (controller.getUndoToolTip(), "Restore the preset name back to \"Default\"");

    // Only the rename of the current slot was recorded, which accounts for the single extra step.
    // Slot 9 takes its name without one, and 28 and -1 lie outside the table and have no effect.
    controller.renamePreset (9, "Nine");
    controller.renamePreset (28, "Outside");
    controller.renamePreset (-1, "Outside");
    EXPECT_EQ (controller.getPresetName (9), "Nine");
    EXPECT_EQ (undoableSteps(), steps + 1) << "another slot is renamed without a step";

    EXPECT_TRUE (controller.undo());
    EXPECT_EQ (controller.getPresetName (0), "Default");
}

TEST_F (PresetOperations, ResettingAFactoryPresetRestoresItsValues)
{
    controller.selectPreset (3);
    // Taken between the selection and the edit, as the value the reset has to return to.
    const auto factoryGain = value (P::LatheGain);
    setAlone (P::LatheGain, plus12);

    controller.clearChangeKinds();
    controller.resetToOriginalState();
    EXPECT_EQ (value (P::LatheGain), factoryGain);
    EXPECT_FALSE (controller.isPresetModified());
    EXPECT_EQ (controller.getChangeKinds(), (uint32_t) ParamController::presetReset);
    EXPECT_EQ (controller.getUndoToolTip(), "Restore \"03 Nice 7\" 45rpm <4:30 min\" preset values");

    // The reset is a single step, so one undo brings back the edit it discarded.
    EXPECT_TRUE (controller.undo());
    EXPECT_DOUBLE_EQ (value (P::LatheGain), 12.0);
}

TEST_F (PresetOperations, AStoredDefaultOverridesTheFactoryOneUntilReverted)
{
    setAlone (P::LatheGain, plus12);
    // Makes the live 12 dB the new default: a later reset of slot 0 goes to this version as long
    // as it is in force.
    controller.overwriteDefaultPreset();
    EXPECT_TRUE (slot (0).inUse);
    EXPECT_TRUE (isStoredLive (0));

    setAlone (P::LatheGain, minus12);
    controller.resetToOriginalState();
    EXPECT_DOUBLE_EQ (value (P::LatheGain), 12.0) << "the stored default";
    EXPECT_EQ (controller.getUndoToolTip(), "Restore \"Default\" preset values");

    // The stored version is dropped together with the live values, which is why the next reset
    // arrives at 0 dB and not at 12.
    controller.revertDefaultPreset();
    EXPECT_DOUBLE_EQ (value (P::LatheGain), 0.0) << "the factory default";
    EXPECT_FALSE (slot (0).inUse);
    EXPECT_FALSE (isStoredLive (0));

    setAlone (P::LatheGain, minus12);
    controller.resetToOriginalState();
    EXPECT_DOUBLE_EQ (value (P::LatheGain), 0.0) << "the stored default no longer counts";

    // From the newest step backwards: the reset goes from 0 to -12 dB, the edit from -12 to 0, and
    // the revert from 0 to 12.
    EXPECT_TRUE (controller.undo());
    EXPECT_TRUE (controller.undo());
    EXPECT_DOUBLE_EQ (value (P::LatheGain), 0.0);
    EXPECT_TRUE (controller.undo());
    EXPECT_DOUBLE_EQ (value (P::LatheGain), 12.0) << "undoing the revert";
}

TEST_F (PresetOperations, SavingMarksThePresetStored)
{
    // Nothing in this test marks slot 11 as used, so the flag and the stored element checked below
    // have to come from the save.
    controller.selectPreset (11);
    setAlone (P::LatheGain, plus12);
    controller.saveCurrentPreset();

    EXPECT_FALSE (controller.isPresetModified());
    EXPECT_TRUE (slot (11).inUse);
    EXPECT_TRUE (isStoredLive (11));
}

TEST_F (PresetOperations, AddingAUserPresetGivesUpTheUnsavedChangesOfTheCurrentOne)
{
    setAlone (P::LatheGain, minus12);
    // Adding selects the new slot and stores the live values in it, so slot 12 now has a stored
    // version at -12 dB to fall back on.
    controller.addUserPreset (12, "Twelve");
    EXPECT_EQ (manager().currentSlot, 12);
    EXPECT_TRUE (slot (12).inUse);

    setAlone (P::LatheGain, plus12); // not saved
    const int steps = undoableSteps();
    // The live 12 dB move on to slot 9, while slot 12 returns to its stored -12 dB. The step count
    // ends where it was.
    controller.addUserPreset (9, "Nine");

    EXPECT_EQ (manager().currentSlot, 9);
    EXPECT_EQ (controller.getPresetName (9), "Nine");
    EXPECT_DOUBLE_EQ (value (P::LatheGain), 12.0);
    EXPECT_DOUBLE_EQ (storedGain (9), 12.0);
    EXPECT_DOUBLE_EQ (storedGain (12), -12.0) << "back to its stored version";
    EXPECT_EQ (undoableSteps(), steps);
    EXPECT_TRUE (isStoredLive (9));
    EXPECT_TRUE (isStoredLive (12));

    controller.addUserPreset (28, "Outside");
    EXPECT_EQ (manager().currentSlot, 9);
}

TEST_F (PresetOperations, AddingIntoTheCurrentSlotKeepsTheCurrentValues)
{
    // The target is the current slot itself. Returning it to a stored version first, as happens to
    // slot 12 in the test above, would lose the 12 dB that are to be saved.
    controller.selectPreset (9); // free
    setAlone (P::LatheGain, plus12);
    controller.addUserPreset (9, "Here");

    EXPECT_DOUBLE_EQ (value (P::LatheGain), 12.0);
    EXPECT_DOUBLE_EQ (storedGain (9), 12.0);
    EXPECT_EQ (controller.getPresetName (9), "Here");
    EXPECT_TRUE (isStoredLive (9));
}

TEST_F (PresetOperations, DeletingAUserPresetRemovesItsStepsFromTheHistory)
{
    // Both user presets are created at 0 dB, so the -12 and 12 dB set later show whose edits are
    // left after the deletion.
    setAlone (P::LatheGain, zero);
    controller.addUserPreset (9, "Nine");
    controller.addUserPreset (12, "Twelve");
    controller.selectPreset (0);

    controller.selectPreset (9);
    setAlone (P::LatheGain, minus12); // a step on 9
    controller.selectPreset (12);
    setAlone (P::LatheGain, plus12); // steps on 12
    setAlone (P::InputTrim, zero);

    // The deletion falls back to slot 9 with its -12 dB edit. Two steps remain, that edit and the
    // selection of 9 from slot 0; the edits on 12 and the selections that entered or left it are
    // gone.
    controller.deleteSelectedUserPreset();

    EXPECT_EQ (manager().currentSlot, 9);
    EXPECT_DOUBLE_EQ (value (P::LatheGain), -12.0);
    EXPECT_FALSE (slot (12).inUse);
    // The name returns to a numbered one that counts from the first user slot: 12 - 8 + 1 = 5.
    EXPECT_EQ (controller.getPresetName (12), "USER005");
    EXPECT_TRUE (isStoredLive (9));
    EXPECT_FALSE (isStoredLive (12));
    EXPECT_FALSE (controller.canRedo());

    ASSERT_EQ (undoableSteps(), 2);
    EXPECT_EQ (controller.getUndoToolTip(), "Change \"Lathe Gain\" parameter value back to 0.0 dB");
    EXPECT_TRUE (controller.undo());
    EXPECT_EQ (controller.getUndoToolTip(), "Change the current preset back to \"Default\"");
    EXPECT_TRUE (controller.undo());
    EXPECT_EQ (manager().currentSlot, 0);
    EXPECT_FALSE (controller.canUndo());

    controller.deleteSelectedUserPreset();
    EXPECT_EQ (manager().currentSlot, 0) << "a factory slot is never deleted";
}
