/*
 * Paints the inspection view's background shapes into images and compares single pixels or whole
 * pictures, without a window. Hover and press are passed to the button's paint method directly,
 * while snapshots show a component in its current state, such as toggled on. Each component needs
 * its size first, because the image takes its dimensions from it. The last test looks at no pixels
 * and counts layout calls as the scale changes.
 */
#include "support/GuiSnapshot.h"
#include "support/RecordingGraphics.h"
#include "ui/inspection/BackgroundShapes.h"
#include "ui/inspection/LightIllustration.h"

namespace
{
const juce::Colour panel { 0xff303030 };

juce::Image paintTab (BackgroundButton& button, bool highlighted, bool down)
{
    return testsupport::recordPaint (button.getWidth(), button.getHeight(),
                                     [&] (juce::Graphics& g) { button.paintButton (g, highlighted, down); })
        .image;
}
} // namespace

TEST (BackgroundButton, LooksTheSameInEveryState)
{
    BackgroundButton button ("Excursion");
    button.setClickingTogglesState (true);
    button.setSize (82, 30);
    const auto plain = paintTab (button, false, false);

    EXPECT_TRUE (testsupport::imagesEqual (plain, paintTab (button, true, false))) << "hovered";
    EXPECT_TRUE (testsupport::imagesEqual (plain, paintTab (button, true, true))) << "pressed";
    // The toggle state belongs to the button and is no paint argument, so this case needs a
    // snapshot instead of paintTab().
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (testsupport::imagesEqual (plain, testsupport::snapshot (button))) << "toggled on";
    // The middle of the 82 by 30 button, where a centred label would be expected to leave ink.
    EXPECT_TRUE (testsupport::pixelIs (plain, 41, 15, panel)) << "the text is not drawn";
}

TEST (BackgroundButton, OnlyTheTopCornersAreRoundedInProportionToTheWidth)
{
    // The radius grows with the width: 5 at 82 makes 10 at 164, the two widths used below.
    EXPECT_FLOAT_EQ (BackgroundButton::cornerSizeForWidth (82.0f), 5.0f);

    for (const int width : { 82, 164 })
    {
        SCOPED_TRACE (width);
        BackgroundButton button;
        button.setSize (width, 40);
        const auto image = testsupport::snapshot (button);
        EXPECT_TRUE (testsupport::pixelIs (image, 0, 0, juce::Colours::transparentBlack));
        EXPECT_TRUE (testsupport::pixelIs (image, width - 1, 0, juce::Colours::transparentBlack));
        EXPECT_TRUE (testsupport::pixelIs (image, 0, 39, panel));
        EXPECT_TRUE (testsupport::pixelIs (image, width - 1, 39, panel, 3)) << "square (JUCE's edge leaves 2 of 255 out)";
        EXPECT_TRUE (testsupport::pixelIs (image, width / 2, 0, panel));
    }

    // (2, 2) lies inside a 5-pixel corner's fill but outside a 10-pixel corner's.
    BackgroundButton narrow, wide;
    // The pixel's centre is (2.5, 2.5). From a 5-pixel corner's centre at (5, 5) that is about 3.5
    // away, inside the arc; from (10, 10) it is about 10.6, just outside.
    narrow.setSize (82, 40);
    wide.setSize (164, 40);
    EXPECT_TRUE (testsupport::pixelIs (testsupport::snapshot (narrow), 2, 2, panel));
    EXPECT_TRUE (testsupport::pixelIs (testsupport::snapshot (wide), 2, 2, juce::Colours::transparentBlack));
}

TEST (BackgroundRectAndColourCircle, FillTheirAreaAndLetClicksThrough)
{
    BackgroundRect rect;
    rect.setSize (20, 6);
    const auto bar = testsupport::snapshot (rect);
    EXPECT_TRUE (testsupport::pixelIs (bar, 0, 0, panel));
    EXPECT_TRUE (testsupport::pixelIs (bar, 19, 5, panel));

    ColourCircle circle;
    circle.setSize (20, 20);
    EXPECT_TRUE (testsupport::pixelIs (testsupport::snapshot (circle), 10, 10, juce::Colours::transparentBlack))
        << "transparent until a colour is set";
    circle.colour = juce::Colour (0xfffe8fb5);
    const auto disc = testsupport::snapshot (circle);
    EXPECT_TRUE (testsupport::pixelIs (disc, 10, 10, circle.colour));
    // The pixel's centre lies about 12 from the middle of the disc, beyond its radius of 10.
    EXPECT_TRUE (testsupport::pixelIs (disc, 1, 1, juce::Colours::transparentBlack));

    // Both start as true, so a false can only come from the call.
    bool interceptsSelf = true, interceptsChildren = true;
    circle.getInterceptsMouseClicks (interceptsSelf, interceptsChildren);
    EXPECT_FALSE (interceptsSelf);
    EXPECT_FALSE (interceptsChildren);
}

TEST (ScalableButton, LaysOutOnlyWhenTheScaleChanges)
{
    // The override replaces the inherited layout with a counter, so the test sees the calls and
    // not their effect.
    struct CountingButton : LightIllustration
    {
        int layouts = 0;
        void resized() override { ++layouts; }
    } button;

    // A new button already has scale 1.0, so setting it again must not lay out.
    button.setScale (1.0f);
    EXPECT_EQ (button.layouts, 0);
    button.setScale (2.0f);
    button.setScale (2.0f);
    EXPECT_EQ (button.layouts, 1);
    EXPECT_EQ (button.getScale(), 2.0f);
}
