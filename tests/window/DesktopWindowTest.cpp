// Desktop windows, popup menus and the clipboard on a real X display (run under
// tests/window/with-display).
#include "core/MessagePump.h"
#include "support/GuiSnapshot.h"
#include "support/PopupMenus.h"
#include "window/ActiveWindow.h"

namespace
{
constexpr int waitLimitMs = 5000;
} // namespace

TEST (DesktopWindow, GetsAPeerAndShows)
{
    juce::DocumentWindow window ("orvane window test", juce::Colours::darkgrey, juce::DocumentWindow::closeButton);
    window.setUsingNativeTitleBar (false);
    window.setBounds (100, 100, 300, 200);
    window.setVisible (true);

    EXPECT_NE (window.getPeer(), nullptr);
    EXPECT_TRUE (window.isOnDesktop());
    // The peer exists as soon as the window is on the desktop, but showing depends on the X
    // server, so this is waited for while messages are dispatched.
    EXPECT_TRUE (messagepump::pumpUntil ([&] { return window.isShowing(); }, waitLimitMs));
    testsupport::writeArtefact (testsupport::snapshot (window));
}

TEST (DesktopWindow, AsyncPopupMenuDismissedWithEscapeReportsZero)
{
    juce::DocumentWindow window ("orvane menu test", juce::Colours::darkgrey, 0);
    window.setBounds (100, 100, 300, 200);
    window.setVisible (true);
    ASSERT_TRUE (testsupport::activate (window, waitLimitMs));

    juce::PopupMenu menu;
    menu.addItem (1, "First");
    menu.addItem (2, "Second");

    // Neither an item's ID nor the 0 of a dismissed menu, so a change from -1 proves that the
    // callback ran.
    int result = -1;
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&window), [&result] (int chosen) { result = chosen; });

    juce::Component* popup = nullptr;
    // The menu opens asynchronously. The condition also stores the window it finds, which the key
    // press below needs.
    ASSERT_TRUE (messagepump::pumpUntil ([&] { return (popup = testsupport::findPopupMenuWindow()) != nullptr; }, waitLimitMs));
    ASSERT_NE (popup->getPeer(), nullptr);
    // Hands the key straight to the menu's peer, so the test does not depend on the X server
    // delivering a key event.
    popup->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));

    EXPECT_TRUE (messagepump::pumpUntil ([&] { return result != -1; }, waitLimitMs));
    EXPECT_EQ (result, 0);
}

TEST (SystemClipboard, TextReadsBackUnchanged)
{
    // Holds an en dash as three UTF-8 bytes, quotes, angle brackets and a line break, so a loss of
    // encoding or line ends would show.
    const juce::String text = juce::String::fromUTF8 ("ZEM Orvane \xe2\x80\x93 <state a=\"1\"/>\nzweite Zeile");
    juce::SystemClipboard::copyTextToClipboard (text);
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), text);
}
