#include "processor/TimeText.h"

#include <gtest/gtest.h>

#include <limits>

TEST (TimeText, FormatsHoursMinutesSecondsAndRoundedMilliseconds)
{
    const struct
    {
        double seconds;
        const char* text;
    } cases[] = {
        { 0.0, "0:00:00.000" },
        { 1.0, "0:00:01.000" },
        { 3725.5, "1:02:05.500" },
        { -1.25, "-0:00:01.250" },
        { 59.9996, "0:01:00.000" }, // rounded milliseconds carry into the seconds
        { 1.9996, "0:00:02.000" },
        { 3599.9996, "1:00:00.000" }, // and on into minutes and hours
        { 0.0004, "0:00:00.000" },
        { 0.0005, "0:00:00.001" },
        { 36000.0, "10:00:00.000" },
        { 360000.123, "100:00:00.123" },
        { std::numeric_limits<double>::quiet_NaN(), "0:00:00.000" },
        { std::numeric_limits<double>::infinity(), "2147483647:00:00.000" },
        { -std::numeric_limits<double>::infinity(), "-2147483647:00:00.000" },
        { -1.0e300, "-2147483647:00:00.000" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (formatTimeText (c.seconds), juce::String (c.text)) << c.seconds;
}

TEST (TimeText, FormatsMinutesSecondsAndMillisecondsWithoutHours)
{
    const struct
    {
        double seconds;
        const char* text;
    } cases[] = {
        { 0.0, "00:00.000" },
        { -0.0, "00:00.000" },
        { 0.0005, "00:00.001" },     // a half millisecond goes up
        { 59.9996, "01:00.000" },    // 1000 ms carry into the seconds
        { -1.5, "-00:01.500" },
        { 62 * 60 + 5.25, "62:05.250" },
        { 6000.0, "100:00.000" },    // minutes are never wrapped into hours
        { std::numeric_limits<double>::quiet_NaN(), "00:00.000" },
        { std::numeric_limits<double>::infinity(), "128849018820:00.000" }, // clamped as the hours are
        { -1.0e300, "-128849018820:00.000" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (formatMinSecMs (c.seconds), juce::String (c.text)) << c.seconds;
}

TEST (TimeText, ReadsFieldsWithTheLastCountingMilliseconds)
{
    const struct
    {
        const char* text;
        double seconds;
    } cases[] = {
        { "1:02:05.500", 3725.5 },
        { "-0:00:01.250", -1.25 },
        { "0:00:01.5", 1.005 },
        { "-0:30:00.000", -1800.0 },
        { "-1:30:00.000", -5400.0 },
        { "", 0.0 },
        { "-", 0.0 },
        { "garbage", 0.0 },
        { "1:30", 5400.0 }, // missing fields count 0
        { "1.5", 3600.0 }, // the first separator must be ':'
        { "0:01:xx.250", 60.0 }, // reading stops at the first field that is not a number
        { " 0: 1: 2. 3", 62.003 }, // white space before a number is skipped
        { "0:00:00.000 tail", 0.0 },
        { "99999999999:0:0.0", 3600.0 * std::numeric_limits<int>::max() },
        { "-99999999999:0:0.0", -3600.0 * std::numeric_limits<int>::max() },
        { "0:-99999999999:0.0", 60.0 * std::numeric_limits<int>::min() },
        { u8"0:00:\u00e9.5", 0.0 },
    };

    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (readTimeText (juce::String::fromUTF8 (c.text)), c.seconds) << c.text;
}

TEST (TimeText, FormattedTimesReadBackToTheMillisecond)
{
    for (double seconds : { 0.0, 0.001, 1.25, -1.25, 59.999, 3725.5, 86399.999, -7200.042 })
        EXPECT_NEAR (readTimeText (formatTimeText (seconds)), seconds, 1.0e-9) << seconds;
}

TEST (TimeText, MarkerTextsAreSortedUniqueTimes)
{
    EXPECT_EQ (readMarkerText ("0:01:00.000 0:00:30.000 0:01:00.000"), (std::set<double> { 30.0, 60.0 }));
    EXPECT_TRUE (readMarkerText ("").empty());
    // Stray spaces add no mark; a token that is no time text is a mark at 0.
    EXPECT_EQ (readMarkerText ("  0:00:30.000   0:00:10.000 "), (std::set<double> { 10.0, 30.0 }));
    EXPECT_EQ (readMarkerText ("x 0:00:10.000"), (std::set<double> { 0.0, 10.0 }));

    EXPECT_EQ (formatMarkerText ({ 60.0, 30.0, 3725.5 }), juce::String ("0:00:30.000 0:01:00.000 1:02:05.500"));
    EXPECT_EQ (formatMarkerText ({}), juce::String());
    const std::set<double> marks { 0.5, 12.25, 4000.0 };
    EXPECT_EQ (readMarkerText (formatMarkerText (marks)), marks);

    // Of more marks than a list holds, the first ones of the text (a written list's earliest);
    // repeated marks count once, and a quoted group is one token.
    for (const bool ascending : { true, false })
    {
        juce::StringArray many;
        for (int k = 0; k < mostTrackMarks + 10; ++k)
            many.add (formatTimeText (ascending ? k : mostTrackMarks + 9 - k));
        many.insert (5, many[4]);
        const auto kept = readMarkerText (many.joinIntoString (" "));
        ASSERT_EQ (kept.size(), (size_t) mostTrackMarks);
        EXPECT_EQ (*kept.begin(), ascending ? 0.0 : 10.0);
        EXPECT_EQ (*kept.rbegin(), ascending ? mostTrackMarks - 1.0 : mostTrackMarks + 9.0);
    }
    EXPECT_EQ (readMarkerText ("0:00:05.000 \"0:00:07.000 0:00:09.000\" 0:00:11.000"), (std::set<double> { 0.0, 5.0, 11.0 }));
}
