#include "support/FakeHelpDesktop.h"
#include "support/GuiSnapshot.h"
#include "ui/framework/DynamicHelpTip.h"

#include <gtest/gtest.h>

namespace
{
/** A tip beside a region of a help layer that fills a window at `windowOnScreen`; the text
    editor sized as the layer sizes it for a description. */
struct TipBesideRegion
{
    testsupport::FakeHelpDesktop desktop;
    juce::Component window, layer;
    DynamicHelpTip tip { desktop };

    explicit TipBesideRegion (juce::Rectangle<int> windowOnScreen, float scale = 1.0f)
    {
        window.setBounds (windowOnScreen);
        layer.setBounds (window.getLocalBounds());
        window.addChildComponent (layer);
        tip.owner = &layer;
        tip.scale = scale;
        tip.textEditor.setSize (100, 60);
    }

    juce::Rectangle<int> place (juce::Rectangle<int> region, int group)
    {
        tip.area = region;
        tip.group = group;
        return tip.computeBounds();
    }

    /** The tip's window as the layer gives it: the bubble and a 14-pixel margin, on the screen;
        drawn into an image. */
    juce::Image draw (juce::Rectangle<int> bubble)
    {
        tip.setBounds (layer.localAreaToGlobal (bubble.expanded (14)));
        return testsupport::snapshot (tip);
    }
};

bool isWhite (const juce::Image& image, int x, int y)
{
    const auto c = image.getPixelAt (x, y);
    return c.getAlpha() > 250 && c.getRed() > 250 && c.getGreen() > 250 && c.getBlue() > 250;
}
} // namespace

TEST (DynamicHelpTip, BubbleSizeFollowsTheTextWithinItsWidthLimits)
{
    const struct
    {
        float scale;
        int textWidth;
        int width;
        int height; // for a text 60 high
        juce::Point<int> textAt;
    } cases[] = {
        { 1.0f, 100, 180, 107, { 23, 52 } }, // at least 180 units
        { 1.0f, 250, 268, 107, { 23, 52 } }, // the text plus 9 units on each side
        { 1.0f, 400, 300, 107, { 23, 52 } }, // at most maxWidth
        { 1.5f, 100, 270, 132, { 35, 78 } },
        { 1.5f, 300, 328, 132, { 35, 78 } },
        { 1.5f, 500, 450, 132, { 35, 78 } },
    };

    for (const auto& c : cases)
    {
        TipBesideRegion t ({ 100, 100, 800, 600 }, c.scale);
        t.tip.textEditor.setSize (c.textWidth, 60);
        const auto bubble = t.place ({ 300, 200, 40, 20 }, DynamicHelpTip::below);
        EXPECT_EQ (bubble.getWidth(), c.width) << c.scale << " " << c.textWidth;
        EXPECT_EQ (bubble.getHeight(), c.height) << c.scale;
        EXPECT_EQ (t.tip.textEditor.getBounds(), juce::Rectangle<int> (c.textAt.x, c.textAt.y, c.textWidth, 60));
        EXPECT_EQ (t.tip.textEditor.getLeftIndent(), 0);
        EXPECT_EQ (t.tip.textEditor.getTopIndent(), 0);
    }
}

TEST (DynamicHelpTip, PlacementGroupsOnTheScreen)
{
    // A bubble of 180 x 107 beside a region of 40 x 20, 14 units away.
    const struct
    {
        int group;
        juce::Point<int> at;
    } cases[] = {
        { DynamicHelpTip::below, { 230, 234 } },
        { DynamicHelpTip::left, { 106, 157 } },
        { DynamicHelpTip::above, { 230, 80 } },
        { DynamicHelpTip::right, { 354, 157 } },
        { DynamicHelpTip::belowCentre, { 230, 224 } },
        { 7, { 0, 0 } },
    };

    for (const auto& c : cases)
    {
        TipBesideRegion t ({ 100, 100, 800, 600 });
        t.tip.offset = { 5, 5 };
        EXPECT_EQ (t.place ({ 300, 200, 40, 20 }, c.group), juce::Rectangle<int> (c.at.x, c.at.y, 180, 107)) << c.group;
        EXPECT_EQ (t.tip.offset, juce::Point<int>()) << c.group;
    }
}

TEST (DynamicHelpTip, AutomaticGroupFromTheRegionsPlaceInItsWindowWhereverTheWindowIs)
{
    // The window is 1000 x 600: side bands below x = 180 and above x = 820, halves at y = 300.
    const struct
    {
        juce::Point<int> region;
        int group;
    } cases[] = {
        { { 100, 100 }, DynamicHelpTip::left },    { { 179, 500 }, DynamicHelpTip::left },
        { { 900, 500 }, DynamicHelpTip::right },   { { 821, 100 }, DynamicHelpTip::right },
        { { 180, 100 }, DynamicHelpTip::above },   { { 500, 299 }, DynamicHelpTip::above },
        { { 820, 300 }, DynamicHelpTip::below },   { { 500, 550 }, DynamicHelpTip::below },
    };

    for (const auto& windowAt : { juce::Point<int> (0, 0), juce::Point<int> (300, 400), juce::Point<int> (2500, 1800) })
        for (const auto& c : cases)
        {
            TipBesideRegion automatic ({ windowAt.x, windowAt.y, 1000, 600 }), fixed ({ windowAt.x, windowAt.y, 1000, 600 });
            automatic.desktop.userAreas = fixed.desktop.userAreas = { juce::Rectangle<int> (-10000, -10000, 20000, 20000) };
            const juce::Rectangle<int> region (c.region.x, c.region.y, 40, 20);
            EXPECT_EQ (automatic.place (region, DynamicHelpTip::automatic), fixed.place (region, c.group))
                << windowAt.toString() << " / " << c.region.toString();
            EXPECT_EQ (automatic.tip.group, DynamicHelpTip::automatic);
        }
}

TEST (DynamicHelpTip, BubbleAtTheScreenBottomFlipsAboveWithItsArrowDown)
{
    // The window's region lies at screen y 980: a bubble below it would end at 1121.
    TipBesideRegion t ({ 100, 600, 800, 400 });
    const auto bubble = t.place ({ 300, 380, 40, 20 }, DynamicHelpTip::below);
    EXPECT_EQ (bubble, juce::Rectangle<int> (230, 260, 180, 107));
    EXPECT_EQ (t.tip.offset, juce::Point<int> (0, -41));

    const auto image = t.draw (bubble);
    const int middle = image.getWidth() / 2;
    EXPECT_TRUE (isWhite (image, middle, image.getHeight() - 7)); // the arrow below the bubble
    EXPECT_FALSE (isWhite (image, middle, 7));
    testsupport::writeArtefact (image);
}

TEST (DynamicHelpTip, BubbleAtTheLeftScreenEdgeMovesToTheRight)
{
    TipBesideRegion t ({ 0, 300, 800, 400 });
    const auto bubble = t.place ({ 20, 100, 40, 20 }, DynamicHelpTip::left);
    // The slide that would have kept it on the screen on the left (174) goes with it.
    EXPECT_EQ (t.tip.offset, juce::Point<int> (174, 0));
    EXPECT_EQ (bubble, juce::Rectangle<int> (20 + 40 + 14 + 174, 57, 180, 107));

    const auto image = t.draw (bubble);
    const int middle = image.getHeight() / 2;
    EXPECT_TRUE (isWhite (image, 7, middle)); // the arrow points left, at the control
    EXPECT_FALSE (isWhite (image, image.getWidth() - 7, middle));
}

TEST (DynamicHelpTip, SlidAlongTheScreenEdgeTheArrowStillPointsAtTheControl)
{
    // Centred below its region the bubble would end 40 pixels beyond the right screen edge.
    TipBesideRegion t ({ 1700, 100, 200, 400 });
    const auto bubble = t.place ({ 150, 100, 40, 20 }, DynamicHelpTip::below);
    EXPECT_EQ (t.tip.offset, juce::Point<int> (-40, 0));
    EXPECT_EQ (bubble, juce::Rectangle<int> (40, 134, 180, 107));

    const auto image = t.draw (bubble);
    const int middle = image.getWidth() / 2;
    EXPECT_TRUE (isWhite (image, middle + 40, 7));
    EXPECT_FALSE (isWhite (image, middle, 7));
    // Screen x of the arrow's tip: the control's centre.
    EXPECT_EQ (t.tip.getX() + middle + 40, 1700 + 150 + 20);
}

TEST (DynamicHelpTip, AtScaleOneTheDrawnBubbleIsTheComputedRectangle)
{
    TipBesideRegion t ({ 100, 100, 800, 600 });
    t.tip.titleText = "Undo/Redo";
    const auto bubble = t.place ({ 300, 200, 40, 20 }, DynamicHelpTip::below);
    const auto image = t.draw (bubble);
    const auto inWindow = bubble.translated (14 - bubble.getX(), 14 - bubble.getY());

    // Rows and columns away from the rounded corners and the arrow (at the top centre).
    const int row = inWindow.getCentreY() + 20, column = inWindow.getX() + 20;
    EXPECT_FALSE (isWhite (image, inWindow.getX() - 1, row));
    EXPECT_TRUE (isWhite (image, inWindow.getX(), row));
    EXPECT_TRUE (isWhite (image, inWindow.getRight() - 1, row));
    EXPECT_FALSE (isWhite (image, inWindow.getRight(), row));
    EXPECT_FALSE (isWhite (image, column, inWindow.getY() - 1));
    EXPECT_TRUE (isWhite (image, column, inWindow.getY()));
    EXPECT_TRUE (isWhite (image, column, inWindow.getBottom() - 1));
    EXPECT_FALSE (isWhite (image, column, inWindow.getBottom()));

    // The title in black, left in its line.
    const auto ink = testsupport::inkBox (image, { 24, 22, image.getWidth() - 46, 20 }, juce::Colours::white, 60);
    EXPECT_FALSE (ink.isEmpty());
    EXPECT_LE (ink.getX(), 26);
}
