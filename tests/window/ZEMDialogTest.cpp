// The dialog window on a real X display (run under tests/window/with-display).
#include "core/MessagePump.h"
#include "support/GuiSnapshot.h"
#include "support/PopupMenus.h"
#include "ui/framework/AbstractOverlay.h"
#include "ui/framework/ZEMDialog.h"
#include "ui/theme/LookAndFeelOverlay.h"
#include "window/ActiveWindow.h"

namespace
{
// Drives the dialog window through title bar scaling, close notification, presentation over an
// editor and the loss of its owner while a popup menu is open. Each test installs the overlay look
// before it makes a dialog, so the look is destroyed after the dialog that uses it. Window and
// menu events arrive asynchronously, so the tests pump the message loop until a condition holds,
// up to the limit below. The close tests share one log between several listeners and read the
// order of the calls from it.
constexpr int waitLimitMs = 5000;

/** The overlay look as the process-wide default for the test's life, as the editor sets it. */
struct DefaultOverlayLook
{
    LookAndFeelOverlay overlay;
    explicit DefaultOverlayLook (float s = 1.0f)
    {
        overlay.scale = s;
        juce::LookAndFeel::setDefaultLookAndFeel (&overlay);
    }
    // The default is held as a pointer to the member above, so it must be cleared before that
    // member is destroyed; null brings back JUCE's built-in look.
    ~DefaultOverlayLook() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }
};

std::unique_ptr<ZEMDialog> makeDialog()
{
    return std::make_unique<ZEMDialog> ("DELETE USER PRESET", juce::Colour (0xffeeeeee), juce::DocumentWindow::closeButton, true);
}

struct MessageDialog : WindowOverlay
{
    MessageDialog() : WindowOverlay ("DELETE USER PRESET") {}
    void paint (juce::Graphics& g) override
    {
        paintWindow (g, title);
        // The text offset is cut to whole pixels: 40.5 gives 40 at scale 1 and 60 (from 60.75) at
        // scale 1.5. It is drawn after the window, which would otherwise cover it.
        drawShadowedTitle (g, "You are about to delete the preset \"Warm\".\nAre you sure?", contentX, (int) (40.5f * scale),
                           contentWidth, juce::Colour (0xff111111));
    }
};

/** Records the order in which listeners are told; may act on the dialog when told. */
struct Told : ZEMDialog::Listener
{
    juce::StringArray& log;
    juce::String name;
    std::function<void (ZEMDialog*)> action;
    Told (juce::StringArray& l, juce::String n, std::function<void (ZEMDialog*)> a = {}) : log (l), name (std::move (n)), action (std::move (a)) {}
    void dialogClosed (ZEMDialog* dialog) override
    {
        // Logged before the action runs, because the action may delete the dialog.
        log.add (name);
        if (action)
            action (dialog);
    }
};
} // namespace

TEST (ZEMDialog, TitleBarHeightFollowsTheScale)
{
    DefaultOverlayLook look;
    auto dialog = makeDialog();
    // The heights match 30.5 times the scale with the fraction dropped: 30.5 gives 30, 45.75 gives
    // 45 and 61 stays 61.
    for (const auto& [s, height] : { std::pair { 1.0f, 30 }, std::pair { 1.5f, 45 }, std::pair { 2.0f, 61 } })
    {
        dialog->setScale (s);
        EXPECT_EQ (dialog->getTitleBarHeight(), height) << s;
    }
    // A height that no scale above produces. The loop left the dialog at scale 2, so a
    // recalculation would show up as 61.
    dialog->setTitleBarHeight (10);
    dialog->setScale (2.0f); // an equal scale changes nothing
    EXPECT_EQ (dialog->getTitleBarHeight(), 10);
}

TEST (ZEMDialog, CloseButtonTellsListenersNewestFirst)
{
    DefaultOverlayLook look;
    juce::StringArray log;
    Told first (log, "first"), second (log, "second");

    auto dialog = makeDialog();
    dialog->closeButtonPressed();
    EXPECT_TRUE (log.isEmpty());

    dialog->addListener (&first);
    dialog->addListener (&second);
    // A second entry would make the log read "first,second,first".
    dialog->addListener (&first); // added once
    dialog->closeButtonPressed();
    EXPECT_EQ (log.joinIntoString (","), "second,first");

    // A listener that deletes the window ends the notification (checked under AddressSanitizer).
    log.clear();
    // Ownership is released because the listener deletes the dialog; a unique_ptr would delete it
    // a second time.
    auto* doomed = makeDialog().release();
    Told deleter (log, "deleter", [] (ZEMDialog* d) { delete d; });
    doomed->addListener (&first);
    doomed->addListener (&deleter);
    doomed->closeButtonPressed();
    EXPECT_EQ (log.joinIntoString (","), "deleter");

    // A listener that removes itself: the walk goes on with those left.
    log.clear();
    auto shrinking = makeDialog();
    // The lambda refers to the object being initialised, which is fine because it runs only on the
    // later close, when the listener is complete.
    Told leaving (log, "leaving", [&] (ZEMDialog* d) { d->removeListener (&leaving); });
    shrinking->addListener (&first);
    shrinking->addListener (&second);
    shrinking->addListener (&leaving);
    shrinking->closeButtonPressed();
    EXPECT_EQ (log.joinIntoString (","), "leaving,second,first");
}

TEST (ZEMDialog, PresentedDialogIsATopWindowWithoutTaskbarEntry)
{
    DefaultOverlayLook look;
    juce::Component editor;
    editor.setBounds (200, 200, 600, 400);

    auto dialog = makeDialog();
    auto overlay = std::make_unique<MessageDialog>();
    overlay->setSize (360, 140);
    // Ownership of the overlay moves to the dialog, so the local pointer is null from here on and
    // the content is reached through the dialog.
    dialog->present (std::move (overlay), 1.0f, editor);
    ASSERT_TRUE (messagepump::pumpUntil ([&] { return dialog->isShowing(); }, waitLimitMs));

    ASSERT_NE (dialog->getPeer(), nullptr);
    // These are the flags the native window was really created with; the equality check further
    // down covers what the dialog asks for.
    const int flags = dialog->getPeer()->getStyleFlags();
    EXPECT_EQ (flags & juce::ComponentPeer::windowAppearsOnTaskbar, 0);
    EXPECT_NE (flags & juce::ComponentPeer::windowHasDropShadow, 0);
    EXPECT_EQ (dialog->getDesktopWindowStyleFlags(), juce::ComponentPeer::windowHasDropShadow | juce::ComponentPeer::windowHasCloseButton);
    EXPECT_TRUE (dialog->isAlwaysOnTop());
    EXPECT_TRUE (dialog->isCurrentlyModal());
    EXPECT_FALSE (dialog->isUsingNativeTitleBar());
    EXPECT_FALSE (dialog->isResizable());
    EXPECT_EQ (dialog->getTitleBarHeight(), 30);
    // The content's size plus the one-pixel border and the title bar.
    auto* content = dialog->getContentComponent();
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (dialog->getWidth(), content->getWidth() + 2);
    EXPECT_EQ (dialog->getHeight(), content->getHeight() + 30 + 2);
    dialog->exitModalState (0);
}

TEST (ZEMDialog, PopupMenuOpenFromTheDialogIsDismissedWithIt)
{
    DefaultOverlayLook look;
    auto dialog = makeDialog();
    dialog->setBounds (100, 100, 300, 200);
    dialog->setVisible (true);
    ASSERT_TRUE (testsupport::activate (*dialog, waitLimitMs));

    juce::PopupMenu menu;
    menu.addItem (1, "Factory");
    // Neither the item's id (1) nor a dismissal (0) can give -1, so it means the callback has not
    // run yet.
    int result = -1;
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (dialog.get()), [&result] (int chosen) { result = chosen; });
    ASSERT_TRUE (messagepump::pumpUntil ([] { return testsupport::findPopupMenuWindow() != nullptr; }, waitLimitMs));

    dialog.reset();
    EXPECT_TRUE (messagepump::pumpUntil ([&] { return result != -1; }, waitLimitMs));
    EXPECT_EQ (result, 0);
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus()) << "no menu left open";
}

TEST (ZEMDialog, ContactSheet)
{
    testsupport::ContactSheet sheet ({ 1.0f, 1.25f, 1.5f });
    sheet.addRow ("dialog window with a message overlay", [] (float s)
    {
        DefaultOverlayLook look (s);
        juce::Component editor;
        editor.setBounds (200, 200, 600, 400);
        auto dialog = makeDialog();
        auto overlay = std::make_unique<MessageDialog>();
        // Truncated like the other sizes: at scale 1.5 this is 540 by 210, from 540.75 by 210.75.
        overlay->setSize ((int) (360.5f * s), (int) (140.5f * s));
        dialog->present (std::move (overlay), s, editor);
        messagepump::pumpUntil ([&] { return dialog->isShowing(); }, waitLimitMs);
        auto image = testsupport::snapshot (*dialog);
        dialog->exitModalState (0);
        return image;
    });
    EXPECT_TRUE (sheet.write().existsAsFile());
}
