// The preset and instance dialogs in their dialog window on a real X display.
#include "core/MessagePump.h"
#include "framework/presets/ParamController.h"
#include "processor/ParameterTable.h"
#include "support/GuiSnapshot.h"
#include "support/RecordingProcessor.h"
#include "support/ScopedDataFolder.h"
#include "ui/framework/NameDialogs.h"
#include "ui/framework/PresetConfirmations.h"
#include "ui/framework/ZEMDialog.h"
#include "ui/theme/LookAndFeelOverlay.h"

#include <gtest/gtest.h>

namespace
{
// The longest wait for a dialog to appear; the wait ends as soon as it shows.
constexpr int waitLimitMs = 5000;

/** The overlay look as the process-wide default, as the editor sets it. */
struct DefaultOverlayLook
{
    LookAndFeelOverlay overlay;
    explicit DefaultOverlayLook (float s)
    {
        overlay.scale = s;
        juce::LookAndFeel::setDefaultLookAndFeel (&overlay);
    }
    // Runs before the `overlay` member is destroyed, so the process never has a default look that
    // is gone. Null brings JUCE's own default back, not whatever was set before, so these objects
    // must not be nested.
    ~DefaultOverlayLook() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }
};

/** A dialog window showing `overlay` as the editor presents it, over an editor-sized area. */
struct ShownDialog
{
    // Declared before the window, so it is destroyed after it. It is never put on the desktop and
    // just gives the window an area to be presented over.
    juce::Component editor;
    ZEMDialog window;

    // Takes ownership of the content. The title is read in the initialiser list, before the body
    // moves the content into the window; after that `content` is empty.
    ShownDialog (std::unique_ptr<WindowOverlay> content, float s)
        : window (content->title, juce::Colour (0xffeeeeee), juce::DocumentWindow::closeButton, true)
    {
        editor.setBounds (200, 200, 700, 500);
        window.present (std::move (content), s, editor);
        // The result is not checked here, so a test that depends on the window being visible has
        // to ask isShowing() itself.
        messagepump::pumpUntil ([this] { return window.isShowing(); }, waitLimitMs);
    }
    // Ends the modal state while the window is still whole; members are destroyed after this body.
    ~ShownDialog() { window.exitModalState (0); }
};

struct Log : juce::ChangeListener, juce::ActionListener
{
    // Both kinds of message go into one list, so a single isEmpty() proves that neither was sent.
    juce::StringArray entries;
    void changeListenerCallback (juce::ChangeBroadcaster*) override { entries.add ("change"); }
    void actionListenerCallback (const juce::String& message) override { entries.add (message); }
};
} // namespace

// Checks the layout at scale 1.0 in exact pixels, then closes a second dialog with its close
// button and expects its listeners to hear nothing.
TEST (PresetDialogsWindow, ContentSitsOneInsideTheBorderAndTheCloseButtonSendsNothing)
{
    testsupport::ScopedDataFolder data;
    ParamController controller (createParamManager(), "ZEM Orvane.conf");
    DefaultOverlayLook look (1.0f);

    auto dialog = std::make_unique<AddUserPresetOverlay> ("CREATE USER PRESET", &controller);
    // Kept because the pointer is moved away on the next line; valid as long as `shown` holds the
    // dialog.
    auto& add = *dialog;
    ShownDialog shown (std::move (dialog), 1.0f);
    ASSERT_TRUE (shown.window.isShowing());
    EXPECT_EQ (add.getX(), 1);
    EXPECT_EQ (add.nameEditor.getBounds(), juce::Rectangle<int> (115, 66, 230, 20));
    // The buttons share a row: cancel covers x 145 to 225 and confirm starts at 227, which leaves
    // a gap of 2.
    EXPECT_EQ (add.confirmButton.getBounds(), juce::Rectangle<int> (227, 102, 120, 26));
    EXPECT_EQ (add.cancelButton.getBounds(), juce::Rectangle<int> (145, 102, 80, 26));

    // The close button ends a dialog without a message from it.
    auto remove = std::make_unique<DeleteUserPresetOverlay> ("DELETE USER PRESET");
    // Declared before the window that takes the dialog, so the listener outlives the component it
    // listens to.
    Log log;
    remove->addChangeListener (&log);
    remove->addActionListener (&log);
    auto& removeRef = *remove;
    ShownDialog deleting (std::move (remove), 1.0f);
    deleting.window.closeButtonPressed();
    // Change messages are delivered later through the message loop, so an immediate check would
    // pass even if one had been sent.
    messagepump::pumpFor (100);
    EXPECT_TRUE (log.entries.isEmpty());
    // The dialog still exists after the close button, since `deleting` holds it; the log is taken
    // off before either goes.
    removeRef.removeChangeListener (&log);
    removeRef.removeActionListener (&log);
}

TEST (PresetDialogsWindow, ContactSheet)
{
    // Comes first so that it is destroyed last, after the controller that works with the data
    // folder.
    testsupport::ScopedDataFolder data;
    ParamController controller (createParamManager(), "ZEM Orvane.conf");
    controller.addUserPreset (9, "Warm Mix");
    testsupport::RecordingProcessor instance;
    instance.makeUniqueInstanceName ("Mastering Bus", false);

    // Functions rather than finished dialogs: showing a dialog gives it away to its window, so
    // each scale needs a new one. The controller and the processor are captured by reference and
    // shared by all rows.
    const std::vector<std::pair<juce::String, std::function<std::unique_ptr<WindowOverlay>()>>> dialogs = {
        { "create user preset", [&]
          {
              auto d = std::make_unique<AddUserPresetOverlay> ("CREATE USER PRESET", &controller);
              // `true` sends the text change notification, so the dialog can react as it would to
              // typing.
              d->nameEditor.setText ("Bright Lacquer", true);
              return d;
          } },
        { "overwrite user preset", [&]
          {
              auto d = std::make_unique<OverwriteUserPresetOverlay> ("OVERWRITE USER PRESET", &controller);
              // Set without a notification, so nothing here reacts to the text and the confirm
              // button is enabled by hand on the next line.
              d->nameEditor.setText (controller.getSelectedPresetName(), false);
              d->confirmButton.setEnabled (true);
              return d;
          } },
        { "rename instance", [&]
          { return std::make_unique<EditInstanceNameOverlay> ("RENAME INSTANCE", &instance); } },
        { "overwrite default preset", []
          { return std::make_unique<OverwriteDefaultPresetOverlay> ("OVERWRITE DEFAULT PRESET"); } },
        { "delete user preset", []
          {
              auto d = std::make_unique<DeleteUserPresetOverlay> ("DELETE USER PRESET");
              d->presetName = "Warm Mix";
              return d;
          } },
        { "revert default preset", []
          { return std::make_unique<RevertDefaultPresetOverlay> ("REVERT DEFAULT PRESET"); } },
        { "all user preset slots in use", []
          { return std::make_unique<CannotCreatePresetOverlay> ("ALL USER PRESET SLOTS IN USE"); } },
    };

    testsupport::ContactSheet sheet ({ 1.0f, 1.25f, 1.5f });
    for (const auto& [caption, make] : dialogs)
    {
        // The binding is captured by name through an initialiser, because C++17 lambdas cannot
        // capture structured bindings directly.
        sheet.addRow (caption, [&make = make] (float s)
        {
            // The look is installed before the window is built, and the reverse order of
            // destruction removes the window before the default look is reset.
            DefaultOverlayLook look (s);
            ShownDialog shown (make(), s);
            // Lets messages still waiting after the window appeared, such as layout and repaints,
            // run before the picture is taken.
            messagepump::pumpFor (50);
            return testsupport::snapshot (shown.window);
        });
    }
    EXPECT_TRUE (sheet.write().existsAsFile());
}
