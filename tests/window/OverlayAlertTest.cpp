// The overlay look's alert windows, which exist only as desktop windows (run under
// tests/window/with-display).
#include "support/GuiSnapshot.h"
#include "support/RecordingGraphics.h"
#include "ui/theme/LookAndFeelOverlay.h"

using Kind = testsupport::RecordedFill::Kind;

// Records what drawAlertBox paints instead of comparing pixels, then picks the shading out of the
// fills. The rest checks the buttons of one-button and two-button boxes and the keys each button
// answers to.
TEST (LookAndFeelOverlay, AlertBoxShadingAndButtons)
{
    // The number of shading lines grows with the scale: 4 at 1.0 and 4 * 1.25 = 5 at 1.25. A count
    // that ignored the scale would pass the first pair and not the second.
    for (const auto& [s, lines] : { std::pair { 1.0f, 4 }, std::pair { 1.25f, 5 } })
    {
        LookAndFeelOverlay overlay;
        overlay.scale = s;
        std::unique_ptr<juce::AlertWindow> alert (overlay.createAlertWindow ("Title", "Message", "OK", {}, {},
                                                                             juce::MessageBoxIconType::NoIcon, 1, nullptr));
        // The fixed size makes the width test below meaningful: a line has to be wider than 280 of
        // the box's 300 pixels to count.
        alert->setSize (300, 150);
        // The layout stays empty, so no message text adds fills to the recording.
        juce::TextLayout layout;
        const auto fills = testsupport::recordPaint (300, 150, [&] (juce::Graphics& g)
        { overlay.drawAlertBox (g, *alert, { 10, 50, 280, 40 }, layout); }).fills;

        int shading = 0;
        // A shading line is a black, partly transparent path at most one pixel high. The 1.01
        // leaves room for float rounding, and the width limit leaves out small shapes such as
        // parts of an icon or a button.
        for (const auto& f : fills)
            if (f.kind == Kind::path && f.fill.isColour() && f.fill.colour.getRed() == 0 && f.fill.colour.getAlpha() < 0xff
                && f.bounds.getHeight() <= 1.01f && f.bounds.getWidth() > 280.0f)
                ++shading;
        EXPECT_EQ (shading, lines) << "scale " << s;
    }

    LookAndFeelOverlay overlay;
    EXPECT_EQ (overlay.getAlertWindowButtonHeight(), 22);

    std::unique_ptr<juce::AlertWindow> one (overlay.createAlertWindow ("T", "M", "OK", {}, {}, juce::MessageBoxIconType::NoIcon, 1, nullptr));
    ASSERT_EQ (one->getNumButtons(), 1);
    juce::Button* ok = nullptr;
    // The loop would keep the last button it meets; the count asserted above makes that the sole
    // one.
    for (auto* child : one->getChildren())
        if (auto* b = dynamic_cast<juce::Button*> (child))
            ok = b;
    ASSERT_NE (ok, nullptr);
    // A lone button has to take both keys, so that the box can be closed from the keyboard either
    // way.
    EXPECT_TRUE (ok->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (ok->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::returnKey)));

    // The label that JUCE keeps over the message for screen readers stays invisible: no frame.
    for (auto* child : one->getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
        {
            // The label is painted on its own, so it gets the overlay look directly; otherwise the
            // recording might show another look's drawing. The look is taken off again afterwards.
            label->setLookAndFeel (&overlay);
            EXPECT_TRUE (testsupport::recordPaint (*label).fills.empty());
            label->setLookAndFeel (nullptr);
        }

    std::unique_ptr<juce::AlertWindow> two (overlay.createAlertWindow ("T", "M", "Delete", "Keep", {}, juce::MessageBoxIconType::NoIcon, 2, nullptr));
    ASSERT_EQ (two->getNumButtons(), 2);
    juce::Array<juce::Button*> buttons;
    for (auto* child : two->getChildren())
        if (auto* b = dynamic_cast<juce::Button*> (child))
            buttons.add (b);
    ASSERT_EQ (buttons.size(), 2);
    // With two buttons the keys are shared out: return goes to the first and escape to the second.
    // Each also answers to the lower-case first letter of its text, 'd' for "Delete" and 'k' for
    // "Keep". The indexes follow the order of the window's children.
    EXPECT_TRUE (buttons[0]->isRegisteredForShortcut (juce::KeyPress ('d')));
    EXPECT_TRUE (buttons[0]->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (buttons[1]->isRegisteredForShortcut (juce::KeyPress ('k')));
    EXPECT_TRUE (buttons[1]->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::escapeKey)));
}

TEST (LookAndFeelOverlay, AlertBoxContactSheet)
{
    testsupport::ContactSheet sheet ({ 1.0f, 1.25f, 1.5f });
    for (const int buttons : { 1, 2 })
        sheet.addRow ("alert box, " + juce::String (buttons) + " button(s)", [&] (float s)
        {
            LookAndFeelOverlay overlay;
            overlay.scale = s;
            // Both texts are passed in either case; the count in `buttons` says how many the box
            // is to have, so "Cancel" goes unused when it is 1.
            std::unique_ptr<juce::AlertWindow> alert (overlay.createAlertWindow (
                "ZEM Orvane", "The ownership of the config directory has been corrected.", buttons == 1 ? "OK" : "Delete",
                "Cancel", {}, juce::MessageBoxIconType::WarningIcon, buttons, nullptr));
            alert->setLookAndFeel (&overlay);
            alert->sendLookAndFeelChange();
            // The size is set after the look, because a look change makes an alert window lay
            // itself out again. At 1.25 the box is 400 x 175.
            alert->setSize ((int) (320 * s), (int) (140 * s));
            auto image = testsupport::snapshot (*alert);
            alert->setLookAndFeel (nullptr);
            return image;
        });

    sheet.addRow ("document window title bar", [&] (float s)
    {
        LookAndFeelOverlay overlay;
        overlay.scale = s;
        // The last argument keeps the window off the desktop at first, so that look, title bar and
        // size are settled before it is added below.
        juce::DocumentWindow window ("Settings", juce::Colour (0xffeeeeee), juce::DocumentWindow::closeButton, false);
        window.setLookAndFeel (&overlay);
        // With a native title bar the window manager would draw the bar, and the picture would
        // show nothing of the look.
        window.setUsingNativeTitleBar (false);
        // The cast cuts the fraction off: 30 at 1.0, 38 at 1.25 (from 38.125) and 45 at 1.5 (from
        // 45.75).
        window.setTitleBarHeight ((int) (30.5f * s));
        window.setSize ((int) (320 * s), (int) (90 * s));
        window.addToDesktop (window.getDesktopWindowStyleFlags());
        window.setVisible (true);
        auto image = testsupport::snapshot (window);
        window.setLookAndFeel (nullptr);
        return image;
    });

    // The pictures are for the eye; the test itself checks no more than that the sheet was
    // written.
    EXPECT_TRUE (sheet.write().existsAsFile());
}
