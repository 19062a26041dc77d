/*
 * Checks what PanelIcon paints for a given kind and scale. Most tests record the paint:
 * paintIcon() returns the fills in drawing order, the tests pick those of one colour, and
 * subPaths() and bottomOfV() reduce a path to points that can be compared with expected
 * coordinates. The contact sheet at the end renders images instead and asserts only that its file
 * was written.
 */
#include "support/GuiSnapshot.h"
#include "support/RecordingGraphics.h"
#include "ui/inspection/PanelIcon.h"

#include <cmath>

using testsupport::RecordedFill;
using testsupport::pathsIn;

namespace
{
const juce::Colour light { 0xffeaeaea }, middle { 0xff606060 }, dark { 0xff444444 };

std::vector<RecordedFill> paintIcon (int kind, float scale)
{
    PanelIcon icon;
    icon.iconKind = kind;
    icon.setScale (scale);
    icon.setSize (juce::roundToInt (74.0f * scale), juce::roundToInt (47.0f * scale));
    return testsupport::recordPaint (icon).fills;
}

/** The points of a path, one list per sub-path. */
std::vector<std::vector<juce::Point<float>>> subPaths (const juce::Path& path)
{
    std::vector<std::vector<juce::Point<float>>> result;
    for (juce::Path::Iterator it (path); it.next();)
    {
        // A new list begins before its first point is stored, so back() is valid as long as a path
        // opens with a start element. Close elements carry no point of their own.
        if (it.elementType == juce::Path::Iterator::startNewSubPath)
            result.emplace_back();
        if (it.elementType != juce::Path::Iterator::closePath)
            result.back().push_back ({ it.x1, it.y1 });
    }
    return result;
}

/** The lowest point of a V drawn from thick segments: the mean of its lowest corners, raised by
    the corner's offset (half the 1.2-unit thickness across a 45° line). */
juce::Point<float> bottomOfV (const juce::Path& path, float scale)
{
    float lowest = -1.0e9f;
    for (const auto& sub : subPaths (path))
        for (const auto& p : sub)
            lowest = std::max (lowest, p.y);
    // Each arm ends in a corner on one side of the middle, so the mean x is the middle itself. At
    // scale 1 the offset is 0.6 / 1.414 = 0.424, which brings a lowest corner at 31.924 back to
    // 31.5. The path needs at least one point, or count stays zero.
    float sumX = 0.0f;
    int count = 0;
    for (const auto& sub : subPaths (path))
        for (const auto& p : sub)
            if (p.y > lowest - 0.01f)
            {
                sumX += p.x;
                ++count;
            }
    return { sumX / (float) count, lowest - 0.6f * scale / std::sqrt (2.0f) };
}
} // namespace

TEST (PanelIcon, ExcursionProfilesBottomOutSideBySide)
{
    const auto fills = paintIcon (0, 1.0f);
    const std::pair<juce::Colour, float> profiles[] = { { light, 35.0f }, { middle, 39.0f }, { dark, 43.0f } };
    for (const auto& [colour, x] : profiles)
    {
        SCOPED_TRACE (colour.toDisplayString (true));
        const auto paths = pathsIn (fills, colour);
        ASSERT_FALSE (paths.empty());
        // The arrows are light too, but the profile comes first in its colour, so front() is the
        // V.
        const auto bottom = bottomOfV (paths.front().path, 1.0f);
        EXPECT_NEAR (bottom.x, x, 0.01f);
        EXPECT_NEAR (bottom.y, 31.5f, 0.01f);
    }
    // Dark first, light last: the light profile lies on top.
    EXPECT_TRUE (fills.front().isColour (dark));
}

TEST (PanelIcon, ArrowEndsStayRoundedAtOneAndAQuarter)
{
    const auto lightPaths = pathsIn (paintIcon (0, 1.25f), light);
    ASSERT_EQ (lightPaths.size(), 2u);  // the top profile, then the two arrows
    const auto arrows = subPaths (lightPaths[1].path);
    ASSERT_EQ (arrows.size(), 2u);
    const juce::Point<float> expectedTips[] = { { 6.25f, 33.0f }, { 87.5f, 33.0f } };
    const float expectedStartX[] = { 23.75f, 61.25f };
    for (size_t i = 0; i < 2; ++i)
    {
        ASSERT_GE (arrows[i].size(), 5u);
        // Points 0 and 1 are the two corners at the blunt end of the shaft, so their mean is where
        // the arrow starts; point 4 is the tip. The start keeps y 32.5 while the tip lies on 33,
        // so the arrow tilts by half a pixel.
        const auto start = (arrows[i][0] + arrows[i][1]) / 2.0f;
        EXPECT_NEAR (start.x, expectedStartX[i], 0.01f);
        EXPECT_NEAR (start.y, 32.5f, 0.01f);
        EXPECT_NEAR (arrows[i][4].x, expectedTips[i].x, 0.01f);
        EXPECT_NEAR (arrows[i][4].y, expectedTips[i].y, 0.01f);
    }
}

TEST (PanelIcon, KindsBeyondLandDrawNothing)
{
    for (const auto kind : { 0, 1, 2, 3 })
        EXPECT_FALSE (paintIcon (kind, 1.0f).empty()) << kind;
    for (const auto kind : { 4, 17, -1 })
        EXPECT_TRUE (paintIcon (kind, 1.0f).empty()) << kind;
}

TEST (PanelIcon, ContactSheet)
{
    testsupport::ContactSheet sheet ({ 1.0f, 1.5f, 2.0f });
    const char* names[] = { "excursion", "width", "velocity", "land" };
    for (int kind = 0; kind < 4; ++kind)
        sheet.addRow (names[kind], [kind] (float scale)
        {
            PanelIcon icon;
            icon.iconKind = kind;
            icon.setScale (scale);
            icon.setSize (juce::roundToInt (74.0f * scale), juce::roundToInt (47.0f * scale));
            return testsupport::paintedOn (icon, juce::Colour (0xff303030));  // the panel's background
        });
    EXPECT_TRUE (sheet.write().existsAsFile());
}
