/*
 * Tests the overlay base classes and the info banner by painting them off screen, calling their
 * handlers directly and reading what they broadcast. Small subclasses count layouts and make
 * look-and-feel scales readable. Replies gathers change and action messages in one log, so their
 * order can be compared. Those messages are delivered through the message queue, so a test pumps
 * the queue before it judges the log, even when it expects the log to stay empty. The last test
 * renders sample sheets.
 */
#include "core/MessagePump.h"
#include "support/GuiSnapshot.h"
#include "support/RecordingGraphics.h"
#include "support/SyntheticMouse.h"
#include "ui/framework/AbstractOverlay.h"
#include "ui/framework/InfoBanner.h"

#include <gtest/gtest.h>

using Kind = testsupport::RecordedFill::Kind;
using testsupport::RecordedFill;

namespace
{
/** An overlay that counts its layouts and exposes its look-and-feels. */
struct CountingOverlay : WindowOverlay
{
    CountingOverlay() : WindowOverlay ("PRESET") {}
    int layouts = 0;
    void resized() override
    {
        // setSize runs this too, so a test that counts layouts resets the counter after sizing.
        ++layouts;
        WindowOverlay::resized();
    }
    float buttonScale() const { return buttonLookAndFeel.scale; }
    float symbolScale() const { return symbolLookAndFeel.scale; }
    float overlayScale() const { return overlayLookAndFeel.scale; }
};

/** A dialog with a title and a message, as the preset dialogs draw them. */
struct MessageDialog : WindowOverlay
{
    juce::String message;
    MessageDialog (const juce::String& titleText, const juce::String& text) : WindowOverlay (titleText), message (text) {}
    void paint (juce::Graphics& g) override
    {
        // The window goes first because the message is painted over it. contentX and contentWidth
        // come from the layout, so the dialog must be scaled and sized before it is painted.
        paintWindow (g, title);
        drawShadowedTitle (g, message, contentX, (int) (40.5f * scale), contentWidth, juce::Colour (0xff111111));
    }
};

/** What arrives from an overlay, in order. */
struct Replies : juce::ChangeListener, juce::ActionListener
{
    juce::StringArray log;
    void changeListenerCallback (juce::ChangeBroadcaster*) override { log.add ("change"); }
    void actionListenerCallback (const juce::String& message) override { log.add (message); }
};

std::vector<RecordedFill> glyphsOf (const std::vector<RecordedFill>& fills)
{
    return testsupport::fillsOfKind (fills, Kind::glyph);
}

juce::Colour over (juce::Colour base, juce::Colour top) { return base.overlaidWith (top); }
} // namespace

TEST (AbstractOverlay, SetScaleLaysOutOnlyOnAChange)
{
    CountingOverlay overlay;
    overlay.setSize (420, 200);
    overlay.layouts = 0;

    overlay.setScale (1.0f);
    EXPECT_EQ (overlay.layouts, 0);
    overlay.setScale (1.5f);
    EXPECT_EQ (overlay.layouts, 1);
    EXPECT_EQ (overlay.getScale(), 1.5f);
    // NaN is unequal to itself, so both calls pass the change test and the count goes from 1 to 3.
    overlay.setScale (std::numeric_limits<float>::quiet_NaN());
    overlay.setScale (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (overlay.layouts, 3) << "a NaN always counts as a change";

    // The flat-button and symbol looks follow every call, the overlay look is left to the
    // dialogs' layouts.
    overlay.setScale (1.25f);
    overlay.setScale (1.25f);
    EXPECT_EQ (overlay.buttonScale(), 1.25f);
    EXPECT_EQ (overlay.symbolScale(), 1.25f);
    EXPECT_EQ (overlay.overlayScale(), 1.0f);
    EXPECT_NE (overlay.getCachedComponentImage(), nullptr) << "overlays paint through a cached image";
}

TEST (WindowOverlay, Grid)
{
    // The numbers for scale 2 are not twice those for scale 1 (margin 14 and 29, width 392 and
    // 783), so a layout that multiplied already rounded integers would fail.
    const struct { float s; int margin; juce::Rectangle<int> content; } cases[] = {
        { 1.0f, 14, { 14, 0, 392, 172 } },
        { 2.0f, 29, { 29, 0, 783, 343 } },
    };
    for (const auto& c : cases)
    {
        CountingOverlay overlay;
        overlay.setSize (100, 50); // the grid does not depend on the overlay's size
        overlay.setScale (c.s);
        overlay.resized();
        EXPECT_EQ (overlay.margin, c.margin);
        EXPECT_EQ (juce::Rectangle<int> (overlay.contentX, overlay.contentY, overlay.contentWidth, overlay.contentHeight), c.content);
    }
}

TEST (WindowOverlay, ShadedTopEdge)
{
    const juce::Colour panel (0xffeeeeee);
    // The cast picks the overload that takes 0 to 255; the float overload reads 0 to 1.
    const auto black = [] (int alpha) { return juce::Colours::black.withAlpha ((juce::uint8) alpha); };
    const juce::Colour highlight (0xeeffffff);

    // Scale 1: four lines from x = 0. Any other scale: five lines from x = 1.
    for (const float s : { 1.0f, 1.25f, 0.75f, 1.0000001f })
    {
        SCOPED_TRACE (s);
        CountingOverlay overlay;
        overlay.setScale (s);
        overlay.setSize (200, 100);
        const auto image = testsupport::snapshot (overlay);
        // An exact comparison: 1.0000001f is stored as the next float above 1 and so belongs to
        // the five-line case.
        const bool four = s == 1.0f;
        // Indexed by row. The 0 for row 4 at scale 1 leaves the panel colour, since the four lines
        // there fill rows 0 to 3.
        const std::vector<int> alphas = four ? std::vector<int> { 0x99, 0x55, 0x22, 0x11, 0 } : std::vector<int> { 0x99, 0x50, 0x20, 0x10, 0x09 };

        EXPECT_TRUE (testsupport::pixelIs (image, 100, 0, over (over (panel, black (0x99)), highlight), 2));
        for (int y = 1; y <= 4; ++y)
        {
            EXPECT_TRUE (testsupport::pixelIs (image, 100, y, over (panel, black (alphas[(size_t) y])), 2)) << "row " << y;
            // Column 0 tells the two starts apart: shaded when the lines begin at x = 0, plain
            // panel when they begin at x = 1.
            EXPECT_TRUE (testsupport::pixelIs (image, 0, y, four ? over (panel, black (alphas[(size_t) y])) : panel, 2)) << "row " << y;
        }
        EXPECT_TRUE (testsupport::pixelIs (image, 100, 5, panel, 0));
    }
}

TEST (AbstractOverlay, ShadowedTexts)
{
    CountingOverlay overlay;

    // Without its own colour the text is a translucent black over the white emboss, whatever
    // colour is passed.
    auto glyphs = glyphsOf (testsupport::recordPaint (200, 30, [&] (juce::Graphics& g)
    { overlay.drawShadowedText (g, "Gain", 4, 4, 150, 20, true, juce::Justification::centredLeft, false, juce::Colours::red, 15.0f); }).fills);
    // Four letters painted twice: glyphs 0 to 3 are the emboss and 4 to 7 the text, so 0 and 4 are
    // the same letter.
    ASSERT_EQ (glyphs.size(), 8u);
    EXPECT_TRUE (glyphs[0].isColour (juce::Colour (0x7fffffff)));
    EXPECT_TRUE (glyphs[4].isColour (juce::Colour (0x55000000)));
    EXPECT_FLOAT_EQ (glyphs[0].bounds.getY() - glyphs[4].bounds.getY(), 1.0f);
    EXPECT_FLOAT_EQ (glyphs[4].font.getHeight(), 15.0f);

    // A title with a line break: two lines, each over its emboss one pixel below.
    overlay.setScale (1.5f);
    glyphs = glyphsOf (testsupport::recordPaint (400, 100, [&] (juce::Graphics& g)
    { overlay.drawShadowedTitle (g, "Overwrite?\nYes", 10, 30, 380, juce::Colour (0xff111111)); }).fills);
    // Ten characters plus three make 13 per pass, as the line break yields no glyph, and two
    // passes make 26. The emboss is 0 to 12 and the text 13 to 25, so the Y of the second line is
    // glyph 10 in one and 23 in the other.
    ASSERT_EQ (glyphs.size(), 26u);
    const auto& emboss = glyphs[0];
    const auto& text = glyphs[13];
    EXPECT_TRUE (emboss.isColour (juce::Colour (0x99ffffff)));
    EXPECT_TRUE (text.isColour (juce::Colour (0xff111111)));
    EXPECT_FLOAT_EQ (emboss.bounds.getY(), 31.0f);
    EXPECT_FLOAT_EQ (text.bounds.getY(), 30.0f);
    EXPECT_FLOAT_EQ (text.font.getHeight(), 21.0f);
    EXPECT_GT (glyphs[10].bounds.getY(), emboss.bounds.getY()) << "the second line lies below the first";
    EXPECT_FLOAT_EQ (glyphs[10].bounds.getY() - glyphs[23].bounds.getY(), 1.0f);
}

TEST (AbstractOverlay, ActionArrivesBeforeChangeAndNothingWithoutAListener)
{
    CountingOverlay overlay;
    Replies replies;

    // Nobody listens: the change message has no effect.
    overlay.sendChangeMessage();
    // Delivery is asynchronous, so an empty log means something only after the queue has run.
    messagepump::pumpFor (50);
    EXPECT_TRUE (replies.log.isEmpty());

    overlay.addChangeListener (&replies);
    overlay.addActionListener (&replies);
    overlay.sendActionMessage ("deleteUserPresetOverlay_delete");
    overlay.sendChangeMessage();
    EXPECT_TRUE (messagepump::pumpUntil ([&] { return replies.log.size() == 2; }, 2000));
    EXPECT_EQ (replies.log.joinIntoString (","), "deleteUserPresetOverlay_delete,change");
    // replies is destroyed before overlay, so it has to be unregistered here.
    overlay.removeChangeListener (&replies);
    overlay.removeActionListener (&replies);
}

//==============================================================================
namespace
{
// A 600 pixel wide banner with its replies logged. Members are destroyed in reverse order, replies
// first, which is why the destructor unregisters it while both still exist.
struct Banner
{
    InfoBanner banner;
    Replies replies;
    Banner (juce::Colour colour, const juce::String& action, float s = 1.0f) : banner (colour, "Plug-in latency changed", action)
    {
        banner.setBounds (0, 0, 600, (int) std::floor (28.0f * s + 0.5f));
        banner.setScale (s);
        // setBounds laid the banner out under its earlier scale, so the layout is repeated.
        banner.resized();
        banner.addChangeListener (&replies);
        banner.addActionListener (&replies);
    }
    ~Banner()
    {
        banner.removeChangeListener (&replies);
        banner.removeActionListener (&replies);
    }

    // Calls mouseUp directly at height 10, without a window. What the banner sends arrives later,
    // so callers pump.
    void click (float x)
    {
        const juce::Point<float> at (x, 10.0f);
        banner.mouseUp (testsupport::mouseEventOn (banner, at, juce::ModifierKeys(), at));
    }
};
} // namespace

TEST (InfoBanner, LightenedBarColour)
{
    // Each channel goes two thirds of the way to white: 0x8b is 139, and 139 + 116 x 2 / 3 is 216,
    // or 0xd8. Black gives 170, or 0xaa.
    EXPECT_EQ (InfoBanner::lightened (juce::Colour (0xff8bb9e7)).getARGB(), 0xffd8e7f7u);
    EXPECT_EQ (InfoBanner::lightened (juce::Colours::black).getARGB(), 0xffaaaaaau);

    for (const auto& [colour, painted] : { std::pair { 0xff8bb9e7u, 0xffd8e7f7u }, std::pair { 0xff000000u, 0xffaaaaaau } })
    {
        Banner b ((juce::Colour (colour)), {});
        const auto image = testsupport::snapshot (b.banner);
        // x = 560 is left of the close button, which begins at 577.
        EXPECT_TRUE (testsupport::pixelIs (image, 560, 2, juce::Colour (painted), 0));
    }
}

TEST (InfoBanner, CloseButtonPlace)
{
    Banner b (juce::Colour (0xff8bb9e7), {});
    EXPECT_EQ (b.banner.getCloseButton().getBounds(), juce::Rectangle<int> (600 - 23, 3, 20, 28 - 6));
    EXPECT_EQ (b.banner.getCloseButton().getButtonText(), juce::String::charToString ((juce::juce_wchar) 0xf00d));
}

TEST (InfoBanner, ClicksCloseOrSendTheAction)
{
    {
        // Within the rightmost 34 pixels but beside the close button: nothing.
        Banner b (juce::Colour (0xff8bb9e7), {});
        // 570 lies between 566, where the 34 pixels begin, and the close button at 577.
        b.click (600.0f - 30.0f);
        messagepump::pumpFor (50);
        EXPECT_TRUE (b.replies.log.isEmpty());

        // Elsewhere, without an action: the banner asks to be closed.
        b.click (100.0f);
        EXPECT_TRUE (messagepump::pumpUntil ([&] { return b.replies.log.size() == 1; }, 2000));
        EXPECT_EQ (b.replies.log[0], "change");
    }
    {
        // With an action: the action arrives and the banner stays.
        Banner b (juce::Colour (0xff8bb9e7), "updateNotificationBanner_download");
        b.click (100.0f);
        EXPECT_TRUE (messagepump::pumpUntil ([&] { return b.replies.log.size() == 1; }, 2000));
        // Leaves time for a change message, which would show that the banner had also asked to be
        // closed.
        messagepump::pumpFor (50);
        EXPECT_EQ (b.replies.log.joinIntoString (","), "updateNotificationBanner_download");
    }
}

TEST (InfoBanner, CloseButtonTimerAndAnimations)
{
    {
        // The close button does nothing while the desktop animates a component.
        Banner b (juce::Colour (0xff8bb9e7), "updateNotificationBanner_download");
        juce::Component moving;
        moving.setBounds (0, 0, 10, 10);
        // The animator is shared by the whole desktop, so an unrelated component is enough to
        // block the button. Ten seconds outlast the check.
        auto& animator = juce::Desktop::getInstance().getAnimator();
        animator.animateComponent (&moving, { 100, 0, 10, 10 }, 1.0f, 10000, false, 1.0, 1.0);
        ASSERT_TRUE (animator.isAnimating());
        b.banner.buttonClicked (&b.banner.getCloseButton());
        messagepump::pumpFor (50);
        EXPECT_TRUE (b.replies.log.isEmpty());
        // Must stop here, as the next click counts only with an idle animator; false leaves the
        // component where it is.
        animator.cancelAllAnimations (false);

        b.banner.buttonClicked (&b.banner.getCloseButton());
        EXPECT_TRUE (messagepump::pumpUntil ([&] { return b.replies.log.size() == 1; }, 2000));
        EXPECT_EQ (b.replies.log[0], "change");
    }
    {
        // No timer started (a duration of 0): it never closes by itself; a started one closes it.
        Banner b (juce::Colour (0xff8bb9e7), {});
        messagepump::pumpFor (150);
        EXPECT_TRUE (b.replies.log.isEmpty());
        b.banner.startTimer (20);
        EXPECT_TRUE (messagepump::pumpUntil ([&] { return b.replies.log.size() == 1; }, 2000));
        // The timer has stopped after firing, so the request to close is not repeated.
        EXPECT_FALSE (b.banner.isTimerRunning());
    }
}

TEST (Overlays, ContactSheet)
{
    testsupport::ContactSheet sheet ({ 1.0f, 1.25f, 1.5f });
    sheet.addRow ("window overlay with a two-line message", [] (float s)
    {
        MessageDialog dialog ("OVERWRITE DEFAULT PRESET",
                              "You are about to overwrite the default preset. Are you sure?\n(the default preset can be reset to factory any time).");
        dialog.setScale (s);
        // The casts cut off the fraction: at 1.25 the size is 450 x 175, from 450.6 x 175.6.
        dialog.setSize ((int) (360.5f * s), (int) (140.5f * s));
        return testsupport::snapshot (dialog);
    });
    for (const auto& [name, colour] : { std::pair { "blue", 0xff8bb9e7u }, std::pair { "green", 0xff8be79bu },
                                        std::pair { "yellow-green", 0xffc3e78bu } })
        sheet.addRow (juce::String ("banner, ") + name, [colour = colour] (float s)
        {
            InfoBanner banner (juce::Colour (colour), "The plug-in latency has changed: the host may need a restart of playback.", {});
            banner.setBounds (0, 0, (int) (600 * s), (int) std::floor (28.0f * s + 0.5f));
            banner.setScale (s);
            banner.resized();
            return testsupport::snapshot (banner);
        });
    // Only the existence of the written sheet is checked; no picture is compared.
    EXPECT_TRUE (sheet.write().existsAsFile());
}
