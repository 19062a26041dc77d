/*
 * Checks that a colour scheme, a list of colour ids with ARGB values, lands in a look-and-feel
 * when applied, that the custom scheme is one shared list without repeated ids, and that the
 * palette keeps its values. Each look is made afresh inside its test, so no colours carry over
 * from one test to the next.
 */
#include "ui/theme/ColourScheme.h"
#include "ui/theme/ScalableComp.h"
#include "ui/theme/ThemePalette.h"

#include <gtest/gtest.h>

#include <set>

TEST (ColourScheme, CustomSchemeThroughALookAndFeel)
{
    ScalableLookAndFeel lookAndFeel;
    applyColourScheme (lookAndFeel, lookAndFeelCustomScheme());

    EXPECT_EQ (lookAndFeel.findColour (juce::TextButton::buttonOnColourId).getARGB(), 0xff8bb9e7u);
    EXPECT_EQ (lookAndFeel.findColour (juce::TextEditor::backgroundColourId).getARGB(), 0xff222222u);
    EXPECT_EQ (lookAndFeel.findColour (juce::Slider::textBoxOutlineColourId).getARGB(), 0xb2808080u);
    EXPECT_EQ (lookAndFeel.findColour (0x1005006).getARGB(), 0xffd3d3d3u);
    EXPECT_EQ (lookAndFeel.findColour (juce::FileChooserDialogBox::titleTextColourId).getARGB(), 0xff000000u);

    // Ids outside the scheme keep the V4 colours.
    const juce::LookAndFeel_V4 v4;
    EXPECT_EQ (lookAndFeel.findColour (juce::ToggleButton::tickColourId), v4.findColour (juce::ToggleButton::tickColourId));
    EXPECT_NE (lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId), v4.findColour (juce::ResizableWindow::backgroundColourId));
}

TEST (ColourScheme, CustomSchemeHas98UniqueIdsBuiltOnce)
{
    const auto& scheme = lookAndFeelCustomScheme();
    ASSERT_EQ (scheme.size(), 98u);
    std::set<int> ids;
    // insert reports false for an id already in the set, so a repeated id fails here and is
    // printed in hexadecimal.
    for (const auto& entry : scheme)
        EXPECT_TRUE (ids.insert (entry.colourId).second) << std::hex << entry.colourId;

    EXPECT_EQ (scheme.front().colourId, juce::TextButton::buttonColourId);
    EXPECT_EQ (scheme.back().colourId, juce::FileChooserDialogBox::titleTextColourId);

    // Equal addresses show that each call returns the same object, not an equal copy.
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ (&lookAndFeelCustomScheme(), &scheme);
}

TEST (ColourScheme, LaterSchemesWin)
{
    ScalableLookAndFeel lookAndFeel;
    applyColourScheme (lookAndFeel, lookAndFeelCustomScheme());
    // The second scheme has a single entry, which replaces the value 0xff8bb9e7 that the first one
    // gave this id.
    applyColourScheme (lookAndFeel, { { juce::TextButton::buttonOnColourId, 0xff123456 } });
    EXPECT_EQ (lookAndFeel.findColour (juce::TextButton::buttonOnColourId).getARGB(), 0xff123456u);
}

TEST (ThemePalette, SpotChecks)
{
    EXPECT_EQ (ThemePalette::accentPink.getARGB(), 0xfffe8fb5u);
    EXPECT_EQ (ThemePalette::shade.getARGB(), 0x30000000u);
    EXPECT_EQ (ThemePalette::accentBlue.getARGB(), 0xff8bb9e7u);
    EXPECT_EQ (ThemePalette::fieldBackground.getARGB(), 0xff222222u);
}
