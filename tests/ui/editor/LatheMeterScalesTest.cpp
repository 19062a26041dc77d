/*
 * Compares the tick marks and labels of the meter scales with literal values, in the metric form
 * (argument false) and the imperial form (true). Each test takes one computed set of marks and
 * checks label texts, label positions, major and minor ticks separately. Positions on the width
 * and pitch scales are in microns in both forms, so many imperial expectations carry a factor of
 * 25.4.
 */
#include "ui/editor/LatheMeterScales.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace
{
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// gMock's ElementsAre needs the nested types of a standard container, which juce::Array lacks.
std::vector<float> asVector (const juce::Array<float>& values)
{
    return { values.begin(), values.end() };
}

std::vector<juce::String> asVector (const juce::StringArray& texts)
{
    return { texts.begin(), texts.end() };
}

// Needs at least one tick in both arrays, because it dereferences what min_element returns.
float lowestTick (const LatheMeterScales::Marks& marks)
{
    return std::min (*std::min_element (marks.minor.begin(), marks.minor.end()),
                     *std::min_element (marks.major.begin(), marks.major.end()));
}
} // namespace

TEST (LatheMeterScales, WidthIsLabelledEveryFiftyMicronsOrEveryMil)
{
    const auto metric = LatheMeterScales::width (false);
    EXPECT_THAT (asVector (metric.labels), ElementsAre ("0", "50", "100", "150", "200", "250"));
    EXPECT_THAT (asVector (metric.labelPositions), ElementsAre (0.0f, 50.0f, 100.0f, 150.0f, 200.0f, 250.0f));
    EXPECT_EQ (metric.major, metric.labelPositions);
    // Five gaps of 50 microns with four minor ticks each, which fits one every 10 microns.
    EXPECT_EQ (metric.minor.size(), 20);

    const auto imperial = LatheMeterScales::width (true);
    EXPECT_THAT (asVector (imperial.labels), ElementsAre ("0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"));
    for (int i = 0; i < imperial.labelPositions.size(); ++i)
        EXPECT_FLOAT_EQ (imperial.labelPositions[i], (float) (i * 25.4));
    // Every 0.2 mil between the labels.
    EXPECT_EQ (imperial.minor.size(), 40);
    EXPECT_FLOAT_EQ (imperial.minor[0], (float) (0.2 * 25.4));
}

TEST (LatheMeterScales, PitchInLinesLeavesTheNarrowEndFreeAndMovesTwoLabels)
{
    const auto metric = LatheMeterScales::pitchLines (false);
    EXPECT_THAT (asVector (metric.labels), ElementsAre ("20", "14", "10", "8", "6", "5", "4", "3"));
    // A pitch of n lines per millimetre lies at 1000 / n microns, so the tick for 20 lines is at
    // 50. Its label is moved to 45.45, which equals 1000 / 22.
    EXPECT_EQ (metric.labelPositions[0], 45.454544f);
    EXPECT_FLOAT_EQ (lowestTick (metric), 50.0f);
    // Majors at 20, 18, 16, 14, 12, 10, 9, 8, 7, 6, 5, 4, 3 lines per millimetre.
    EXPECT_EQ (metric.major.size(), 13);
    // Odd lines from 11 to 19, and half lines from 3.5 to 10.5.
    EXPECT_EQ (metric.minor.size(), 5 + 8);

    const auto imperial = LatheMeterScales::pitchLines (true);
    EXPECT_THAT (asVector (imperial.labels), ElementsAre ("6", "5", "4", "3", "2", "1.5", "1", "0.75"));
    // The tick for 6 lies at 254 / 6 = 42.33 microns, or 600 lines per inch; its label stands
    // lower, at 37.91.
    EXPECT_EQ (imperial.labelPositions[0], 37.91045f);
    EXPECT_FLOAT_EQ (imperial.major[0], 254.0f / 6.0f);
    EXPECT_EQ (imperial.minor.size(), 7);
}

TEST (LatheMeterScales, PitchAsDistanceAndVelocity)
{
    const auto metric = LatheMeterScales::pitchDistance (false);
    EXPECT_THAT (asVector (metric.labels), ElementsAre ("100", "200", "300"));
    EXPECT_THAT (asVector (metric.major), ElementsAre (50.0f, 100.0f, 150.0f, 200.0f, 250.0f, 300.0f, 350.0f));
    EXPECT_FLOAT_EQ (lowestTick (metric), 30.0f);

    const auto imperial = LatheMeterScales::pitchDistance (true);
    EXPECT_THAT (asVector (imperial.labels), ElementsAre ("0", "2", "4", "6", "8", "10", "12", "14"));
    EXPECT_FLOAT_EQ (imperial.labelPositions[7], (float) (14.0 * 25.4));

    const auto velocity = LatheMeterScales::velocity();
    EXPECT_THAT (asVector (velocity.labels), ElementsAre ("0", "10", "20", "30", "40", "50", "60"));
    // Thirteen majors from 0 to 60 fit a step of 5; the 12 gaps with four minors each give 48.
    EXPECT_EQ (velocity.major.size(), 13);
    EXPECT_EQ (velocity.minor.size(), 48);
}

TEST (LatheMeterScales, NumbersAreWrittenWithoutTrailingZeros)
{
    // 1.2 has no exact binary form, so it shows that the tiny remainder does not reach the text.
    const std::pair<double, const char*> cases[] = { { 0.0, "0" }, { 0.75, "0.75" }, { 1.5, "1.5" }, { 10.0, "10" }, { 1.2, "1.2" } };
    for (const auto& [value, text] : cases)
        EXPECT_EQ (LatheMeterScales::plainNumber (value), text) << value;
}
