/*
 * Checks the look of context menus by its colours, its item sizes and the fills it draws. Drawing
 * is recorded rather than compared as images: the tests read kind, colour, opacity and bounds from
 * a list of fills in drawing order, so that order is part of what they fix. Toggles, combo boxes
 * and labels are painted as components attached to the menu look.
 */
#include "support/AttachedComponent.h"
#include "support/RecordingGraphics.h"
#include "ui/theme/ColourScheme.h"
#include "ui/theme/LookAndFeelContextMenu.h"

#include <gtest/gtest.h>

using Kind = testsupport::RecordedFill::Kind;
using testsupport::Attached;

TEST (LookAndFeelContextMenu, WhiteMenusWithBlackTexts)
{
    const auto& scheme = lookAndFeelContextMenuScheme();
    const auto& overlay = lookAndFeelOverlayScheme();
    ASSERT_EQ (scheme.size(), overlay.size());
    int differences = 0;
    // Colours are compared by position and the ids are not, so the count has a meaning only while
    // both schemes list their ids in the same order; the size check above keeps overlay[i] in
    // range.
    for (size_t i = 0; i < scheme.size(); ++i)
        differences += scheme[i].argb != overlay[i].argb ? 1 : 0;
    EXPECT_EQ (differences, 28);

    LookAndFeelContextMenu menu;
    EXPECT_EQ (menu.findColour (juce::PopupMenu::backgroundColourId), juce::Colours::white);
    EXPECT_EQ (menu.findColour (juce::PopupMenu::textColourId), juce::Colours::black);
    EXPECT_EQ (menu.findColour (juce::PopupMenu::highlightedBackgroundColourId), juce::Colour (0xffe0e0e0));
}

TEST (LookAndFeelContextMenu, ItemHeights)
{
    LookAndFeelContextMenu menu;
    // A standard height of 0 leaves the item its own height, 21 times the scale; 26 does not raise
    // it, while 13 brings it down to 15.
    const struct
    {
        float scale;
        int standardHeight, expected;
    } cases[] = {
        { 1.0f, 0, 21 }, { 2.0f, 0, 42 }, { 1.0f, 26, 21 }, { 1.0f, 13, 15 },
    };
    for (const auto& c : cases)
    {
        menu.scale = c.scale;
        int width = 0, height = 0;
        menu.getIdealPopupMenuItemSize ("Save As Default State", false, c.standardHeight, width, height);
        EXPECT_EQ (height, c.expected) << c.scale << " " << c.standardHeight;
        EXPECT_GT (width, 2 * height);
    }

    // A separator asks for 50 by 10 at both scales: its size does not grow with the look's scale.
    for (const float s : { 1.0f, 2.0f })
    {
        menu.scale = s;
        int width = 0, height = 0;
        menu.getIdealPopupMenuItemSize ({}, true, 0, width, height);
        EXPECT_EQ (juce::Point<int> (width, height), juce::Point<int> (50, 10));
    }
}

TEST (LookAndFeelContextMenu, SeparatorAndFadedItems)
{
    LookAndFeelContextMenu menu;
    // A dark line with a light one right beneath it, each inset by 4 at both ends: 100 - 2 * 4 =
    // 92.
    const auto separator = testsupport::recordPaint (100, 10, [&] (juce::Graphics& g)
    { menu.drawPopupMenuItem (g, { 0, 0, 100, 10 }, true, true, false, false, false, {}, {}, nullptr, nullptr); }).fills;
    ASSERT_EQ (separator.size(), 2u);
    EXPECT_EQ (separator[0].bounds, juce::Rectangle<float> (4, 4, 92, 1));
    EXPECT_EQ (separator[0].fill.colour, juce::Colour (0x20000000));
    EXPECT_EQ (separator[1].bounds, juce::Rectangle<float> (4, 5, 92, 1));
    EXPECT_EQ (separator[1].fill.colour, juce::Colour (0x10ffffff));

    // The item is inactive yet highlighted: the highlight, drawn first, keeps its full opacity and
    // what follows it is faded.
    const auto faded = testsupport::recordPaint (200, 21, [&] (juce::Graphics& g)
    { menu.drawPopupMenuItem (g, { 0, 0, 200, 21 }, false, false, true, false, true, "Paste", "Ctrl+V", nullptr, nullptr); }).fills;
    ASSERT_GE (faded.size(), 3u);
    EXPECT_EQ (faded[0].fill.colour, juce::Colour (0xffe0e0e0));
    EXPECT_FLOAT_EQ (faded[0].opacity, 1.0f);
    for (size_t i = 1; i < faded.size(); ++i)
        EXPECT_FLOAT_EQ (faded[i].opacity, 0.3f) << "text, arrow and shortcut are faded";
}

TEST (LookAndFeelContextMenu, TickOnlyWithoutIcon)
{
    LookAndFeelContextMenu menu;
    const auto pathsOf = [&] (bool ticked, const juce::Drawable* icon)
    {
        const auto fills = testsupport::recordPaint (200, 21, [&] (juce::Graphics& g)
        { menu.drawPopupMenuItem (g, { 0, 0, 200, 21 }, false, true, false, ticked, false, "125%", {}, icon, nullptr); }).fills;
        return testsupport::fillsOfKind (fills, Kind::path);
    };

    const auto tick = pathsOf (true, nullptr);
    ASSERT_EQ (tick.size(), 1u);
    // Inside the icon column: 5/4 of the row (19 × 5 / 4 = 23 wide from x = 1), 4 in.
    EXPECT_TRUE (juce::Rectangle<float> (5, 5, 15, 11).expanded (0.01f).contains (tick[0].path.getBounds())) << tick[0].path.getBounds().toString();
    EXPECT_TRUE (pathsOf (false, nullptr).empty());

    juce::DrawablePath icon;
    juce::Path square;
    square.addRectangle (0, 0, 10, 10);
    icon.setPath (square);
    icon.setFill (juce::Colours::red);
    // The item is ticked as before, so a single red path means that the icon takes the tick's
    // place.
    const auto withIcon = pathsOf (true, &icon);
    ASSERT_EQ (withIcon.size(), 1u);
    EXPECT_TRUE (withIcon[0].isColour (juce::Colours::red)) << "the icon, not the tick";
}

TEST (LookAndFeelContextMenu, TogglesShowOnlyTextCombosAndLabelsNothing)
{
    LookAndFeelContextMenu menu;
    // The scale of 2 gives the font height below its meaning: a scaled text would be 26 high
    // instead of 13.
    menu.scale = 2.0f;
    Attached<juce::ToggleButton> toggle (menu, 150, 24, "Linear");
    const auto drawn = testsupport::fillsOfKind (testsupport::recordPaint (toggle).fills, Kind::glyph);
    // Six letters drawn twice: glyphs 0 to 5 are the translucent black shadow, 6 to 11 the white
    // text, and the shadow lies one pixel to the right.
    ASSERT_EQ (drawn.size(), 12u);
    EXPECT_EQ (drawn[0].fill.colour, juce::Colour (0x55000000));
    EXPECT_EQ (drawn[6].fill.colour, juce::Colours::white);
    EXPECT_NEAR (drawn[6].bounds.getX(), 26.0f, 1.0f);
    EXPECT_FLOAT_EQ (drawn[0].bounds.getX() - drawn[6].bounds.getX(), 1.0f);
    EXPECT_FLOAT_EQ (drawn[6].font.getHeight(), 13.0f) << "toggle text is not scaled";

    Attached<juce::ComboBox> box (menu, 120, 24);
    box.addItem ("Factory", 1);
    box.setSelectedId (1, juce::dontSendNotification);
    EXPECT_TRUE (testsupport::recordPaint (box).fills.empty());
    Attached<juce::Label> label (menu, 80, 20, juce::String(), "Name");
    EXPECT_TRUE (testsupport::recordPaint (label).fills.empty());

    EXPECT_EQ (menu.getTooltipBounds ("A tip", { 500, 400 }, { 100, 100, 800, 600 }).getPosition(), juce::Point<int> (0, 0));
}
