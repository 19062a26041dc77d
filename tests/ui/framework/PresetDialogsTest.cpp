/*
 * Drives the name dialogs and the confirmation dialogs by typing, clicking and pressing Return,
 * then checks which names are accepted, what listeners receive and where the parts are placed.
 * Replies listens to a dialog and logs commands and change messages in one list, so a single
 * joined string shows both what was sent and in which order. Clicks and text notifications arrive
 * asynchronously, so the helpers run the message queue before a result is checked. Most name
 * dialogs test names against the fixture's controller, the rename dialog against other processors.
 */
#include "core/MessagePump.h"
#include "framework/presets/ControllerFixture.h"
#include "support/RecordingGraphics.h"
#include "support/RecordingProcessor.h"
#include "ui/framework/NameDialogs.h"
#include "ui/framework/PresetConfirmations.h"

#include <gtest/gtest.h>

namespace
{
constexpr int waitLimitMs = 2000;

/** What arrives from a dialog, in order. */
struct Replies : juce::ChangeListener, juce::ActionListener
{
    juce::StringArray log;
    // Both pointers refer to the same dialog through its two broadcaster bases. They stay null
    // until listenTo is called, and the destructor relies on that.
    juce::ChangeBroadcaster* changeSource = nullptr;
    juce::ActionBroadcaster* actionSource = nullptr;

    // Meant for one dialog per object: a second call would overwrite the pointers, and the first
    // dialog would keep a listener that is never removed.
    void listenTo (WindowOverlay& dialog)
    {
        changeSource = &dialog;
        actionSource = &dialog;
        dialog.addChangeListener (this);
        dialog.addActionListener (this);
    }
    // Declare a Replies after its dialog: locals are destroyed in reverse order, so the dialog
    // still exists when this unregisters. Where the dialog lives longer, as in the loops over
    // several dialogs, this keeps it from calling a dead listener.
    ~Replies() override
    {
        if (changeSource != nullptr)
            changeSource->removeChangeListener (this);
        if (actionSource != nullptr)
            actionSource->removeActionListener (this);
    }

    void changeListenerCallback (juce::ChangeBroadcaster*) override { log.add ("change"); }
    void actionListenerCallback (const juce::String& message) override { log.add (message); }

    /** Everything that arrives within a moment, joined. */
    juce::String settle()
    {
        // Pumps for the whole time instead of stopping at the first message, so a surplus message
        // is noticed too. The log is not cleared, so a later call returns the earlier entries as
        // well.
        messagepump::pumpFor (60);
        return log.joinIntoString (",");
    }
};

/** Types into a name field as a user would: through its input filter, with the change
    notification that follows (delivered asynchronously). */
void type (juce::TextEditor& field, const juce::String& text)
{
    field.insertTextAtCaret (text);
    messagepump::dispatchPending();
}

void replaceText (juce::TextEditor& field, const juce::String& text)
{
    // An insert replaces the selection; without selecting all first, the text would be added at
    // the caret.
    field.selectAll();
    type (field, text);
}

void pressReturn (juce::TextEditor& field)
{
    // The key is handed straight to the field, which needs no focus or window this way. JUCE posts
    // the Return notification, so the dialog hears of it only in the dispatch that follows.
    field.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    messagepump::dispatchPending();
}

struct PresetDialogs : testsupport::ControllerFixture
{
};
} // namespace

TEST_F (PresetDialogs, CreateDialogTestsTheTrimmedNameAgainstEverySlot)
{
    AddUserPresetOverlay dialog ("CREATE USER PRESET", &controller);
    EXPECT_EQ (dialog.getWidth(), 360);
    EXPECT_EQ (dialog.getHeight(), 140);
    EXPECT_EQ (dialog.nameEditor.getName(), "presetNameEditor");
    EXPECT_TRUE (dialog.nameEditor.isEmpty());
    EXPECT_FALSE (dialog.confirmButton.isEnabled());
    EXPECT_EQ (dialog.confirmButton.getButtonText(), "Create preset");

    // The field keeps its text as typed, while the test for a free name trims it and ignores
    // letter case: " user007 " becomes "user007", which matches the slot name "USER007", so the
    // button is disabled.
    const struct
    {
        const char* text;
        bool enabled;
    } cases[] = {
        { "   ", false }, // only spaces
        { "Warm Mix", true },
        { "  Warm Mix  ", true },
        { "default", false }, // the factory "Default" in other letter case
        { "USER007", false }, // an unnamed user slot's name
        { " user007 ", false },
    };
    // The rows share one dialog, so the button must also go off again after a good name, as it
    // does on the step from "  Warm Mix  " to "default".
    for (const auto& c : cases)
    {
        replaceText (dialog.nameEditor, c.text);
        EXPECT_EQ (dialog.nameEditor.getText(), c.text);
        EXPECT_EQ (dialog.confirmButton.isEnabled(), c.enabled) << "'" << c.text << "'";
    }
}

TEST_F (PresetDialogs, NameFieldRefusesForeignCharactersAndA33rdCharacter)
{
    AddUserPresetOverlay dialog ("CREATE USER PRESET", &controller);
    const juce::String allowed = "Az09 ()-+,";
    type (dialog.nameEditor, allowed);
    EXPECT_EQ (dialog.nameEditor.getText(), allowed);

    // Typed at the caret behind the allowed text; if the field is unchanged, the input filter
    // dropped the character.
    for (const auto* refused : { "_", "\xc3\xa9", "\t", ";" })
    {
        type (dialog.nameEditor, juce::CharPointer_UTF8 (refused));
        EXPECT_EQ (dialog.nameEditor.getText(), allowed) << refused;
    }

    // The ten characters already there are selected and replaced, so they do not count against the
    // limit: all 32 fit, and the "y" would be the 33rd.
    replaceText (dialog.nameEditor, juce::String::repeatedString ("x", 32));
    type (dialog.nameEditor, "y");
    EXPECT_EQ (dialog.nameEditor.getText(), juce::String::repeatedString ("x", 32));
}

TEST_F (PresetDialogs, CreateDialogRepliesWithTheTrimmedName)
{
    {
        AddUserPresetOverlay dialog ("CREATE USER PRESET", &controller);
        Replies replies;
        replies.listenTo (dialog);
        type (dialog.nameEditor, "  Warm Mix ");
        // triggerClick only posts the click; nothing has been sent until settle runs the queue.
        dialog.confirmButton.triggerClick();
        EXPECT_EQ (replies.settle(), "addUserPresetOverlay_add,change");
        EXPECT_EQ (dialog.presetName, "Warm Mix");
        EXPECT_TRUE (dialog.confirmed);
    }
    {
        // Return accepts like the enabled button, and does nothing while it is disabled.
        AddUserPresetOverlay dialog ("CREATE USER PRESET", &controller);
        Replies replies;
        replies.listenTo (dialog);
        // Return is tried with an empty field, with spaces only and with a taken name in other
        // letter case. One empty log after all three shows that none of them sent anything.
        pressReturn (dialog.nameEditor);
        type (dialog.nameEditor, "   ");
        pressReturn (dialog.nameEditor);
        replaceText (dialog.nameEditor, "DEFAULT");
        pressReturn (dialog.nameEditor);
        EXPECT_EQ (replies.settle(), "");
        EXPECT_FALSE (dialog.confirmed);

        replaceText (dialog.nameEditor, "Bright ");
        pressReturn (dialog.nameEditor);
        EXPECT_EQ (replies.settle(), "addUserPresetOverlay_add,change");
        EXPECT_EQ (dialog.presetName, "Bright");
    }
    {
        AddUserPresetOverlay dialog ("CREATE USER PRESET", &controller);
        Replies replies;
        replies.listenTo (dialog);
        type (dialog.nameEditor, "Warm");
        dialog.cancelButton.triggerClick();
        // A cancelled dialog still sends its change message, so a listener can't take that message
        // alone as acceptance. The typed "Warm" is not copied to presetName.
        EXPECT_EQ (replies.settle(), "change") << "Cancel sends no command";
        EXPECT_TRUE (dialog.presetName.isEmpty());
    }
}

TEST_F (PresetDialogs, OverwriteDialogLetsTheSelectedPresetKeepItsOwnName)
{
    // The order of these calls matters: the preset added last is the selected one, and the dialog
    // takes its slot, 12.
    controller.addUserPreset (9, "Nine");
    controller.addUserPreset (12, "Twelve"); // selected

    OverwriteUserPresetOverlay dialog ("OVERWRITE USER PRESET", &controller);
    EXPECT_EQ (dialog.slotIndex, 12);
    EXPECT_EQ (dialog.confirmButton.getButtonText(), "Overwrite preset");
    EXPECT_EQ (dialog.getWidth(), 360);

    // As the editor opens it: the selected preset's name, put in without a notification.
    dialog.confirmButton.setEnabled (false);
    dialog.nameEditor.setText (controller.getSelectedPresetName(), false);
    // Text set without a notification does not make the dialog test the name, so the button's
    // state is set by hand.
    dialog.confirmButton.setEnabled (true);
    EXPECT_EQ (dialog.nameEditor.getText(), "Twelve");

    // Only the exact spelling of the preset's own name is exempt. "Twelve" and, once trimmed, "
    // Twelve " pass; "twelve" still matches slot 12 without regard to case and is refused, as is
    // "Nine" from slot 9.
    const struct
    {
        const char* text;
        bool enabled;
    } cases[] = {
        { "Nine", false }, { "Twelve", true }, { "twelve", false }, { " Twelve ", true }, { "Eleven", true },
    };
    for (const auto& c : cases)
    {
        replaceText (dialog.nameEditor, c.text);
        EXPECT_EQ (dialog.confirmButton.isEnabled(), c.enabled) << c.text;
    }

    Replies replies;
    replies.listenTo (dialog);
    replaceText (dialog.nameEditor, "NINE");
    pressReturn (dialog.nameEditor);
    EXPECT_EQ (replies.settle(), "") << "Return with a taken name does nothing";

    replaceText (dialog.nameEditor, " Twelve");
    pressReturn (dialog.nameEditor);
    EXPECT_EQ (replies.settle(), "overwriteUserPresetOverlay_add,change");
    EXPECT_EQ (dialog.presetName, "Twelve");
}

TEST_F (PresetDialogs, RenameDialogTestsAndAppliesTheTrimmedName)
{
    testsupport::RecordingProcessor self, other;
    other.makeUniqueInstanceName ("Mix", false);
    self.makeUniqueInstanceName ("Bass", false);

    EditInstanceNameOverlay dialog ("RENAME INSTANCE", &self);
    EXPECT_EQ (dialog.nameEditor.getText(), "Bass");
    EXPECT_EQ (dialog.nameEditor.getName(), "");
    EXPECT_EQ (dialog.confirmButton.getButtonText(), "Rename Instance");
    // Lets a notification left over from filling the field arrive before the button is checked.
    messagepump::dispatchPending();
    EXPECT_FALSE (dialog.confirmButton.isEnabled()) << "its own name is not free";

    for (const auto* taken : { "Mix", " Mix ", "Mix ", "   " })
    {
        replaceText (dialog.nameEditor, taken);
        EXPECT_FALSE (dialog.confirmButton.isEnabled()) << "'" << taken << "'";
        // Return must respect the same test as the button, so after all four refused names the
        // instance is still called "Bass".
        pressReturn (dialog.nameEditor);
    }
    EXPECT_EQ (self.getInstanceName(), "Bass");

    Replies replies;
    replies.listenTo (dialog);
    // Trimmed to "mix", this differs from the other instance's "Mix" in case alone. That is enough
    // here, whereas preset names ignore case.
    replaceText (dialog.nameEditor, " mix ");
    ASSERT_TRUE (dialog.confirmButton.isEnabled()) << "names compare case-sensitively";
    dialog.confirmButton.triggerClick();
    EXPECT_EQ (replies.settle(), "editInstanceNamerOverlay_rename,change");
    // Replies does nothing but log, so the dialog itself has renamed the processor; the command
    // merely reports it.
    EXPECT_EQ (self.getInstanceName(), "mix");
    EXPECT_EQ (other.getInstanceName(), "Mix");
}

TEST_F (PresetDialogs, NameDialogLayout)
{
    // At scale 1 with the dialog at x = 1 in its window.
    juce::Component window;
    window.setSize (400, 200);
    AddUserPresetOverlay dialog ("CREATE USER PRESET", &controller);
    window.addAndMakeVisible (dialog);
    dialog.setTopLeftPosition (1, 0);
    dialog.setScale (1.0f);
    dialog.resized();
    EXPECT_EQ (dialog.getBounds(), juce::Rectangle<int> (1, 0, 360, 140));
    EXPECT_EQ (dialog.nameEditor.getBounds(), juce::Rectangle<int> (115, 66, 230, 20));
    EXPECT_EQ (dialog.confirmButton.getBounds(), juce::Rectangle<int> (227, 102, 120, 26));
    // The buttons stand 2 pixels apart: Cancel ends at 145 + 80 = 225 and the confirm button
    // starts at 227.
    EXPECT_EQ (dialog.cancelButton.getBounds(), juce::Rectangle<int> (145, 102, 80, 26));

    // A name put in before a scale change takes the new font with the field.
    dialog.nameEditor.setText ("Warm", false);
    dialog.setScale (1.5f);
    EXPECT_EQ (dialog.getBounds(), juce::Rectangle<int> (1, 0, 540, 210));
    // The dialog's x offset of 1 goes into the button's position: its right edge in the window is
    // 1 + 540 = 541, which gives x = 541 - 21 - 180 = 340. At scale 1 the same sum is 361 - 14 -
    // 120 = 227, with 14 * 1.5 = 21 and 120 * 1.5 = 180.
    EXPECT_EQ (dialog.confirmButton.getBounds(), juce::Rectangle<int> (541 - 21 - 180, 210 - 20 - 38, 180, 39));
    // Casting to a reference throws if the button has some other look and feel, so the cast is a
    // check as well.
    EXPECT_FLOAT_EQ (dynamic_cast<ScalableLookAndFeel&> (dialog.confirmButton.getLookAndFeel()).scale, 1.5f);
    EXPECT_FLOAT_EQ (dialog.nameEditor.getFont().getHeight(), 21.0f);
    // getFont tells only which font newly added text will get. Painting the field shows the font
    // of the text already in it, with one glyph for each of the four letters of "Warm".
    const auto fills = testsupport::recordPaint (dialog.nameEditor).fills;
    const auto glyphs = testsupport::fillsOfKind (fills, testsupport::RecordedFill::Kind::glyph);
    ASSERT_EQ (glyphs.size(), 4u);
    EXPECT_FLOAT_EQ (glyphs.front().font.getHeight(), 21.0f);
}

//==============================================================================
TEST (PresetConfirmations, SizesAndButtons)
{
    OverwriteDefaultPresetOverlay overwrite ("OVERWRITE DEFAULT PRESET");
    DeleteUserPresetOverlay remove ("DELETE USER PRESET");
    RevertDefaultPresetOverlay revert ("REVERT DEFAULT PRESET");
    CannotCreatePresetOverlay notice ("ALL USER PRESET SLOTS IN USE");

    const struct
    {
        // The base type lets the notice share the table: it has a single okButton and is no
        // ConfirmationOverlay, hence the separate reference to the right-hand button.
        MessageOverlay& dialog;
        // The first is the size straight after construction, the second the size after a layout at
        // scale 1. They differ for the overwrite dialog alone, which goes from 360 to 330 wide.
        juce::Point<int> constructed, shown;
        juce::Button& right;
        const char* rightText;
        // Measured within the shown size: in the overwrite dialog the button ends at 196 + 120 =
        // 316, leaving 14 of 330 pixels.
        juce::Rectangle<int> rightBounds;
    } cases[] = {
        { overwrite, { 360, 140 }, { 330, 140 }, overwrite.confirmButton, "Yes, overwrite", { 196, 102, 120, 26 } },
        { remove, { 320, 110 }, { 320, 110 }, remove.confirmButton, "Yes, Delete", { 201, 73, 110, 26 } },
        { revert, { 360, 140 }, { 360, 140 }, revert.confirmButton, "Yes, Delete", { 241, 103, 110, 26 } },
        { notice, { 320, 110 }, { 320, 110 }, notice.okButton, "Ok", { 226, 74, 80, 22 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rightText);
        EXPECT_EQ (juce::Point<int> (c.dialog.getWidth(), c.dialog.getHeight()), c.constructed);
        c.dialog.setScale (1.0f);
        c.dialog.resized();
        EXPECT_EQ (juce::Point<int> (c.dialog.getWidth(), c.dialog.getHeight()), c.shown);
        EXPECT_EQ (c.right.getButtonText(), c.rightText);
        EXPECT_EQ (c.right.getBounds(), c.rightBounds);
        EXPECT_TRUE (c.dialog.getLocalBounds().contains (c.right.getBounds()));
    }
    for (auto* dialog : { static_cast<ConfirmationOverlay*> (&overwrite), static_cast<ConfirmationOverlay*> (&remove),
                          static_cast<ConfirmationOverlay*> (&revert) })
    {
        EXPECT_EQ (dialog->cancelButton.getButtonText(), "Cancel");
        // Relies on the layout at scale 1 from the loop above. The 82 is Cancel's width of 80 plus
        // a gap of 2, so in the overwrite dialog it runs from 114 to 194, beside a confirm button
        // at 196.
        EXPECT_EQ (dialog->cancelButton.getBounds(), dialog->confirmButton.getBounds().withX (dialog->confirmButton.getX() - 82).withWidth (80));
        EXPECT_TRUE (dialog->getLocalBounds().contains (dialog->cancelButton.getBounds()));
    }

    // At scale 2 the buttons take the overlay look at that scale.
    remove.setScale (2.0f);
    // One more than twice the 320 of scale 1, so sizes at other scales can't be had by plain
    // multiplication.
    EXPECT_EQ (remove.getWidth(), 641);
    EXPECT_FLOAT_EQ (dynamic_cast<ScalableLookAndFeel&> (remove.confirmButton.getLookAndFeel()).scale, 2.0f);
    EXPECT_FLOAT_EQ (dynamic_cast<ScalableLookAndFeel&> (remove.cancelButton.getLookAndFeel()).scale, 2.0f);
}

namespace
{
/** The baselines of a painted message's lines (the text glyphs, not their emboss), top down. */
std::vector<float> messageBaselines (juce::Component& dialog)
{
    // Calls paint alone, which does not paint child components, so the button texts stay out of
    // the recording.
    const auto fills = testsupport::recordPaint (dialog.getWidth(), dialog.getHeight(), [&] (juce::Graphics& g) { dialog.paint (g); }).fills;
    // Glyphs on one line share a y, so each value is kept once. Values are compared exactly and
    // stay in painting order; nothing sorts them.
    std::vector<float> baselines;
    for (const auto& glyph : testsupport::fillsOfKind (fills, testsupport::RecordedFill::Kind::glyph))
        if (glyph.isColour (juce::Colours::black) && std::find (baselines.begin(), baselines.end(), glyph.bounds.getY()) == baselines.end())
            baselines.push_back (glyph.bounds.getY());
    return baselines;
}
} // namespace

TEST (PresetConfirmations, Messages)
{
    OverwriteDefaultPresetOverlay overwrite ("OVERWRITE DEFAULT PRESET");
    overwrite.setScale (1.0f);
    overwrite.resized();
    const auto lines = messageBaselines (overwrite);
    ASSERT_EQ (lines.size(), 2u) << "two lines, broken at the line break";
    EXPECT_FLOAT_EQ (lines[0], 30.0f);

    // The delete message wraps at the grid's content width, wider than the dialog; at scale 2
    // its baseline is at 61.
    DeleteUserPresetOverlay remove ("DELETE USER PRESET");
    // As long as the name field allows, and in a wide letter, which makes for a long message.
    remove.presetName = juce::String::repeatedString ("W", 32);
    remove.setScale (2.0f);
    remove.resized();
    const auto deleteLines = messageBaselines (remove);
    // Has to stop the test on failure, since the next line reads the first element.
    ASSERT_FALSE (deleteLines.empty());
    EXPECT_FLOAT_EQ (deleteLines[0], 61.0f);
    // At this scale the dialog is 641 wide, so the wrap width can't be taken from the dialog's
    // bounds.
    EXPECT_EQ (remove.contentWidth, 783);
}

TEST (PresetConfirmations, ConfirmSendsTheCommandThenCloses)
{
    OverwriteDefaultPresetOverlay overwrite ("OVERWRITE DEFAULT PRESET");
    DeleteUserPresetOverlay remove ("DELETE USER PRESET");
    RevertDefaultPresetOverlay revert ("REVERT DEFAULT PRESET");
    const struct
    {
        ConfirmationOverlay& dialog;
        const char* command;
    } cases[] = {
        { overwrite, "overwriteDefaultPresetOverlay_overwrite" },
        { remove, "deleteUserPresetOverlay_delete" },
        { revert, "revertDefaultPresetOverlay_revert" },
    };
    // Cancel goes first because both loops use the same dialogs and confirming leaves confirmed
    // true; in the other order this check would depend on Cancel resetting it.
    for (const auto& c : cases)
    {
        // A new listener for each pass starts with an empty log and is gone before the second loop
        // registers its own.
        Replies cancelled;
        cancelled.listenTo (c.dialog);
        c.dialog.cancelButton.triggerClick();
        EXPECT_EQ (cancelled.settle(), "change");
        EXPECT_FALSE (c.dialog.confirmed);
    }
    for (const auto& c : cases)
    {
        Replies confirmed;
        confirmed.listenTo (c.dialog);
        c.dialog.confirmButton.triggerClick();
        EXPECT_EQ (confirmed.settle(), juce::String (c.command) + ",change");
        EXPECT_TRUE (c.dialog.confirmed);
    }

    CannotCreatePresetOverlay notice ("ALL USER PRESET SLOTS IN USE");
    Replies acknowledged;
    acknowledged.listenTo (notice);
    // The notice's only button behaves like Cancel in the other dialogs: a change message and no
    // command before it.
    notice.okButton.triggerClick();
    EXPECT_EQ (acknowledged.settle(), "change") << "\"Ok\" sends no command";
}
