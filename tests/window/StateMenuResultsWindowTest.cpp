// The editor base carrying out the choices of its preset and context menus, with the dialogs
// they open on a real X display.
#include "core/MessagePump.h"
#include "framework/presets/ParamController.h"
#include "support/EditorFixture.h"
#include "support/FakePlatformServices.h"
#include "ui/framework/NameDialogs.h"
#include "ui/framework/PresetConfirmations.h"
#include "ui/framework/SharePresetOverlay.h"

#include <gtest/gtest.h>

namespace
{
using testsupport::EditorFixture;

// An editor whose menu choices leave traces the tests can count: copies go to the fake platform
// services, and a paste only raises a counter. Neither touches the real clipboard or the
// processor's state.
struct MenuProbe : testsupport::EditorMembers
{
    explicit MenuProbe (QuorvaneAudioProcessor& p) : EditorMembers (p)
    {
        timerThread.stop();
        platformServices = &platform;
        setBounds (200, 200, 400, 328);
        addToDesktop (0);
        setVisible (true);
    }

    testsupport::FakePlatformServices platform;
    int pastes = 0;
    void applyPastedText (const juce::String&) override { ++pastes; }

    // Null when no dialog is open and also when the open one is of another type, so a single check
    // covers both.
    template <typename Dialog>
    Dialog* shown() const
    {
        return dynamic_cast<Dialog*> (dialogContent);
    }
};

/** The texts of a dialog's text buttons, in child order. */
juce::StringArray buttonTexts (juce::Component& dialog)
{
    juce::StringArray texts;
    // Only direct children are looked at, and those that are not text buttons are passed over. A
    // comparison with the full list therefore also fails on a button too many.
    for (auto* child : dialog.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            texts.add (button->getButtonText());
    return texts;
}

/** Fills every free user slot with a stored preset; returns the last slot filled. */
int fillUserSlots (ParamController& controller)
{
    // Stays -1 when no slot was free to begin with.
    int last = -1;
    // Each stored preset takes the slot just found, so the next search gives another one, until a
    // negative result says that none is left.
    for (int slot; (slot = controller.getManager().findFreeUserSlot (controller.getConfigFileName())) >= 0;)
    {
        // The name carries the slot number, slot 12 becoming "P12", so the tests can work out the
        // expected name from the slot alone.
        EXPECT_TRUE (controller.addUserPreset (slot, "P" + juce::String (slot)));
        last = slot;
    }
    return last;
}

// Counts a text editor's change notifications. It lives on the test's stack, so it has to be
// removed from the editor before it goes out of scope.
struct NotificationCounter : juce::TextEditor::Listener
{
    int changes = 0;
    void textEditorTextChanged (juce::TextEditor&) override { ++changes; }
};
} // namespace

TEST (StateMenuResults, AllUserSlotsTakenShowsTheNoticeAndSavesNothing)
{
    EditorFixture f;
    fillUserSlots (f.config());
    MenuProbe editor (f.processor); // it writes its own settings into the same file
    const auto storeFile = juce::File (f.config().getConfigFilePath());
    // Read only once the editor has written its settings, so that any later difference comes from
    // the menu choice or the notice.
    const auto storeBefore = storeFile.loadFileAsString();
    editor.handleStateMenuResult (PresetComboBox::saveAsNewUserPreset, &editor);

    auto* notice = editor.shown<CannotCreatePresetOverlay>();
    ASSERT_NE (notice, nullptr);
    EXPECT_EQ (notice->title, "ALL USER PRESET SLOTS IN USE");
    EXPECT_EQ (buttonTexts (*notice), juce::StringArray ("Ok"));

    // The click is posted and handled on a later message, hence the wait. The notice is deleted
    // with its window, so its pointer must not be used after that.
    notice->okButton.triggerClick();
    ASSERT_TRUE (messagepump::pumpUntil ([&] { return editor.dialogWindow == nullptr; }, 5000));
    EXPECT_EQ (storeFile.loadFileAsString(), storeBefore);
}

// The same menu choice as in the test above, but with a slot free it leads to the create dialog
// and not to the notice.
TEST (StateMenuResults, AFreeSlotOpensTheCreateDialog)
{
    EditorFixture f;
    MenuProbe editor (f.processor);
    editor.handleStateMenuResult (PresetComboBox::saveAsNewUserPreset, &editor);
    auto* dialog = editor.shown<AddUserPresetOverlay>();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->title, "CREATE USER PRESET");
    EXPECT_EQ (editor.shown<OverwriteUserPresetOverlay>(), nullptr);
}

TEST (StateMenuResults, OverwriteOpensWithTheSelectedNameWithoutANotification)
{
    EditorFixture f;
    const int slot = f.config().getManager().findFreeUserSlot (f.config().getConfigFileName());
    // There is no selectPreset() call here: the test relies on addUserPreset() selecting the slot
    // it fills, which is the one the dialog is expected to open for.
    ASSERT_TRUE (f.config().addUserPreset (slot, "Mine"));

    MenuProbe editor (f.processor);
    editor.handleStateMenuResult (PresetComboBox::overwriteUserPreset, &editor);
    auto* dialog = editor.shown<OverwriteUserPresetOverlay>();
    ASSERT_NE (dialog, nullptr);

    NotificationCounter counter;
    dialog->nameEditor.addListener (&counter);
    // JUCE's text editor sends its change notification by a posted message. One caused by filling
    // in the name would still be waiting when the listener is added, and would arrive during these
    // 100 ms.
    messagepump::pumpFor (100);
    dialog->nameEditor.removeListener (&counter);

    EXPECT_EQ (dialog->title, "OVERWRITE USER PRESET");
    EXPECT_EQ (dialog->nameEditor.getText(), "Mine");
    EXPECT_EQ (dialog->presetName, "Mine");
    EXPECT_FALSE (dialog->confirmed);
    // Enabled with the name unchanged, so a preset can be overwritten under the name it already
    // has.
    EXPECT_TRUE (dialog->confirmButton.isEnabled());
    EXPECT_EQ (dialog->slotIndex, slot);
    EXPECT_EQ (counter.changes, 0);
}

TEST (StateMenuResults, DeleteNamesThePresetSelectedWhenChosen)
{
    EditorFixture f;
    const int last = fillUserSlots (f.config());
    // The last two slots must both be user slots. If the last one were 40, the dialog would have
    // to keep to slot 39 and "P39" even though 40 is selected by the time it is checked.
    f.config().selectPreset (last - 1);

    MenuProbe editor (f.processor);
    editor.handleStateMenuResult (PresetComboBox::deleteUserPreset, &editor);
    f.config().selectPreset (last); // the host moves on while the dialog is open

    auto* dialog = editor.shown<DeleteUserPresetOverlay>();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->title, "DELETE USER PRESET");
    EXPECT_EQ (dialog->presetName, "P" + juce::String (last - 1));
    EXPECT_EQ (dialog->slotIndex, last - 1);
    EXPECT_FALSE (dialog->confirmed);
    EXPECT_EQ (buttonTexts (*dialog), juce::StringArray ({ "Yes, Delete", "Cancel" }));
}

TEST (StateMenuResults, DefaultStateDialogs)
{
    EditorFixture f;
    MenuProbe editor (f.processor);

    editor.handleStateMenuResult (PresetComboBox::revertDefault, &editor);
    auto* revert = editor.shown<RevertDefaultPresetOverlay>();
    ASSERT_NE (revert, nullptr);
    EXPECT_EQ (revert->title, "REVERT DEFAULT PRESET");
    EXPECT_EQ (buttonTexts (*revert), juce::StringArray ({ "Yes, Delete", "Cancel" }));

    // Another dialog item closes the open dialog before its own shows.
    const juce::Component::SafePointer<juce::Component> first (revert), firstWindow (editor.dialogWindow.get());
    // No messages are pumped before the checks, so the first dialog must be deleted within this
    // call. From here on its plain pointer is dangling and only the SafePointers may be looked at.
    editor.handleStateMenuResult (PresetComboBox::saveAsDefault, &editor);
    EXPECT_EQ (first, nullptr);
    EXPECT_EQ (firstWindow, nullptr);
    auto* overwrite = editor.shown<OverwriteDefaultPresetOverlay>();
    ASSERT_NE (overwrite, nullptr);
    EXPECT_EQ (overwrite->title, "OVERWRITE DEFAULT PRESET");

    // This id comes from the editor and not from the preset box, yet one handler takes both, so
    // the two sets of ids must not overlap.
    editor.handleStateMenuResult (QuorvaneEditor::renameInstance, &editor);
    auto* rename = editor.shown<EditInstanceNameOverlay>();
    ASSERT_NE (rename, nullptr);
    EXPECT_EQ (rename->title, "RENAME INSTANCE");
    EXPECT_EQ (rename->nameEditor.getText(), f.processor.getInstanceName());
}

TEST (StateMenuResults, ShareShowsTheStateCodeOfTheCopyCommand)
{
    EditorFixture f;
    MenuProbe editor (f.processor);
    // Set directly, before a dialog exists, so the share dialog has to take the scale over when it
    // opens.
    editor.uiScale = 1.5f;

    editor.handleStateMenuResult (PresetComboBox::copyState, &editor);
    ASSERT_EQ (editor.platform.copies, 1);
    // A copy of the text, taken before the share dialog makes its own code. The two come from
    // separate menu choices with no change of state between them, so they must be equal.
    const auto copied = editor.platform.clipboard;

    editor.handleStateMenuResult (PresetComboBox::shareState, &editor);
    auto* share = editor.shown<SharePresetOverlay>();
    ASSERT_NE (share, nullptr);
    EXPECT_EQ (share->codeEditor.getText(), copied);
    EXPECT_TRUE (copied.startsWith ("<ZEMOrvane "));
    EXPECT_FALSE (copied.containsAnyOf ("\r\n"));
    EXPECT_EQ (share->getScale(), 1.5f);
    // 440 at scale 1, times 1.5.
    EXPECT_EQ (share->getWidth(), 660);

    editor.handleStateMenuResult (PresetComboBox::pasteState, &editor);
    EXPECT_EQ (editor.pastes, 1);
}

TEST (StateMenuResults, ScaleItemsAndIgnoredIds)
{
    EditorFixture f;
    MenuProbe editor (f.processor);
    // The ids are written as plain numbers, so renumbering the menu would show here. Each scale
    // differs from the one before, so an item that did nothing would fail, and all three values
    // are exact as floats, which makes comparing with == sound.
    for (const auto& [id, scale] : { std::pair { 22, 1.5f }, std::pair { 21, 1.25f }, std::pair { 20, 1.0f } })
    {
        editor.handleStateMenuResult (id, &editor);
        EXPECT_EQ (editor.uiScale, scale) << id;
    }

    editor.handleStateMenuResult (QuorvaneEditor::scale125, &editor);
    // Taken after the scale is set and compared once all the ids have run, so a change made by any
    // one of them would show at the end.
    const auto state = editor.makeStateCode();
    // 0 is what a JUCE popup menu returns when it is dismissed without a choice; 19 and 23 are the
    // neighbours of the three scale items, 20 to 22.
    for (const int id : { 0, 10, 15, 19, 23, 50, 98, 100, 101, 1000, -1 })
    {
        editor.handleStateMenuResult (id, &editor);
        EXPECT_EQ (editor.dialogWindow, nullptr) << id;
        EXPECT_EQ (editor.uiScale, 1.25f) << id;
    }
    EXPECT_EQ (editor.platform.copies, 0);
    EXPECT_EQ (editor.pastes, 0);
    EXPECT_EQ (editor.makeStateCode(), state);
}

TEST (StateMenuResults, ConfirmationsActOnlyOnTheSlotTheyWereOpenedFor)
{
    EditorFixture f;
    fillUserSlots (f.config());
    // User slots follow the factory slots and are counted from 0, so the ninth lies 8 past the
    // first: with 10 factory slots, ninth would be 18 and tenth 19.
    const int ninth = ParamManager::factorySlotCount + 8, tenth = ninth + 1;
    const auto inUse = [&] (int slot) {
        // Held only while the flag is read and released on return, so the test never keeps the
        // controller's lock while it pumps messages.
        const juce::ScopedLock lock (f.config().getLock());
        return f.config().getManager().slots[(size_t) slot].inUse;
    };
    MenuProbe editor (f.processor);
    const auto confirmAndWait = [&] (juce::Button& confirm) {
        confirm.triggerClick();
        // ASSERT_TRUE leaves by a plain return, so this lambda has to return void. A time-out ends
        // only the lambda, and the test itself goes on to its next check.
        ASSERT_TRUE (messagepump::pumpUntil ([&] { return editor.dialogWindow == nullptr; }, 5000));
    };

    // The host selects the tenth while the dialog asks about the ninth: neither goes.
    f.config().selectPreset (ninth);
    editor.handleStateMenuResult (PresetComboBox::deleteUserPreset, &editor);
    f.config().selectPreset (tenth);
    // The dialog still holds the ninth slot while the tenth is selected. Confirming closes it all
    // the same, but must delete neither the slot it was opened for nor the one selected now.
    confirmAndWait (editor.shown<DeleteUserPresetOverlay>()->confirmButton);
    EXPECT_TRUE (inUse (ninth));
    EXPECT_TRUE (inUse (tenth));

    // The same for a rename and overwrite.
    f.config().selectPreset (ninth);
    editor.handleStateMenuResult (PresetComboBox::overwriteUserPreset, &editor);
    auto* overwrite = editor.shown<OverwriteUserPresetOverlay>();
    overwrite->nameEditor.setText ("Renamed", true);
    // The new name reaches the dialog through a posted notification, and a click on a disabled
    // button does nothing, so the button has to be enabled before it is confirmed.
    ASSERT_TRUE (messagepump::pumpUntil ([&] { return overwrite->confirmButton.isEnabled(); }, 5000));
    f.config().selectPreset (tenth);
    confirmAndWait (overwrite->confirmButton);
    EXPECT_EQ (f.config().getPresetName (ninth), "P" + juce::String (ninth));
    EXPECT_EQ (f.config().getPresetName (tenth), "P" + juce::String (tenth));

    // Still selected: the confirmations act.
    editor.handleStateMenuResult (PresetComboBox::overwriteUserPreset, &editor);
    // The pointer from the round before belongs to a deleted dialog and has to be fetched again.
    // The tenth slot is still selected, so this dialog and the selection agree.
    overwrite = editor.shown<OverwriteUserPresetOverlay>();
    overwrite->nameEditor.setText ("Renamed", true);
    ASSERT_TRUE (messagepump::pumpUntil ([&] { return overwrite->confirmButton.isEnabled(); }, 5000));
    confirmAndWait (overwrite->confirmButton);
    EXPECT_EQ (f.config().getPresetName (tenth), "Renamed");

    // Deleting comes last because the rename above needs the slot in use. The ninth slot must
    // survive this as well.
    editor.handleStateMenuResult (PresetComboBox::deleteUserPreset, &editor);
    confirmAndWait (editor.shown<DeleteUserPresetOverlay>()->confirmButton);
    EXPECT_FALSE (inUse (tenth));
    EXPECT_TRUE (inUse (ninth));
}
