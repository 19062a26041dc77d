/*
 * Checks parameters that are kept in metric units but can be shown in imperial ones. Free
 * functions convert and format by unit kind; DistanceParameter and LogDistanceParameter use the
 * same units for their texts, rounding, ticks and detents. Switching the display leaves the stored
 * metric value alone, but the processing value is rounded in the unit on display and can therefore
 * move. Texts carry an "i" suffix when their number is imperial, which lets them be read back
 * under either display.
 */
#include "framework/parameters/DistanceParameter.h"
#include "framework/parameters/LogDistanceParameter.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Needed for texts with bytes above 127, because juce::String's plain char constructor expects
// ASCII.
juce::String utf8 (const char* text)
{
    return juce::String (juce::CharPointer_UTF8 (text));
}

// The range is 45 to 100 micrometres with a default of 75 and no decimals; the expected numbers
// below build on these.
DistanceParameter makeGrooveWidth()
{
    return DistanceParameter ("InitialGrooveWidthUM", "Initial Groove Width", DistanceUnits::micrometreMil, 0, 45.0, 100.0, 75.0);
}

// Copied into a vector so that whole lists can be compared with ==.
std::vector<double> detentsOf (const Parameter& p)
{
    return { p.getDetents().begin(), p.getDetents().end() };
}
} // namespace

TEST (DistanceUnits, FormatsMetricValuesInEitherSystem)
{
    struct Case
    {
        DistanceUnitKind kind;
        int decimals;
        bool imperial, withUnit;
        double value;
        const char* text;
    };

    // 75 / 25.4 is 2.953, shown as 2.95. An unknown kind such as 9 keeps its number and has an
    // empty unit, though the space remains. Halves round upwards, so 2.5 gives 3 and -2.5 gives
    // -2, and -0.004 shows no minus sign. The degree text is split in two because "F" would
    // otherwise be read as another hex digit of the escape before it.
    for (const auto& c : { Case { 2, 0, false, true, 75.0, "75 \xce\xbcm" }, Case { 2, 0, true, true, 75.0, "2.95 mil" },
                           Case { 1, 1, true, true, 106.4, "4.19 inch" }, Case { 3, 1, true, false, 7.0, "1.78" },
                           Case { 5, 1, true, true, 20.0, "68.0 \xc2\xb0"
                                                          "F" },
                           Case { 9, 1, true, true, 3.0, "3.0 " }, Case { 2, 2, false, false, -0.004, "0.00" },
                           Case { 2, 2, false, false, -0.006, "-0.01" }, Case { 0, 0, false, false, 2.5, "3" },
                           Case { 0, 0, false, false, -2.5, "-2" }, Case { 4, 1, true, true, 100.0, "39.37 IPS" },
                           Case { 0, 2, true, true, 2.54, "1.00 inch" } })
    {
        EXPECT_EQ (formatDistanceValue (c.kind, c.decimals, c.imperial, c.withUnit, c.value), utf8 (c.text)) << c.text;
    }

    // The micro sign U+00B5 looks the same but is a different character, so the code point itself
    // is compared.
    EXPECT_EQ (unitLabel (DistanceUnits::micrometreMil, false)[0], (juce::juce_wchar) 0x03bc) << "GREEK SMALL LETTER MU";
    EXPECT_EQ (unitLabel (DistanceUnits::pitchPerMillimetre, true), "LPIx100");
}

TEST (DistanceUnits, ConversionAndImperialDecimals)
{
    // Temperature needs an offset besides the factor: 100 * 1.8 + 32 is 212.
    EXPECT_DOUBLE_EQ (metricToImperial (DistanceUnits::temperatureCelsius, 100.0), 212.0);
    EXPECT_DOUBLE_EQ (imperialToMetric (DistanceUnits::temperatureCelsius, 32.0), 0.0);
    EXPECT_DOUBLE_EQ (imperialToMetric (DistanceUnits::micrometreMil, 1.0), 25.4);
    EXPECT_EQ (unitKindInfo (DistanceUnits::centimetreInch).factor, 0.39370078740157477);
    // A kind outside the table passes the value through unchanged.
    EXPECT_EQ (metricToImperial (-1, 3.5), 3.5);

    struct Case
    {
        DistanceUnitKind kind;
        int decimals, imperialDecimals;
    };

    // Kinds 1, 3 and 4 gain one decimal in imperial. Kind 2 shows at least two and goes from 2 to
    // 3, while the others listed keep their count.
    for (const auto& c : { Case { 0, 1, 1 }, Case { 1, 1, 2 }, Case { 2, 0, 2 }, Case { 2, 1, 2 }, Case { 2, 2, 3 },
                           Case { 3, 1, 2 }, Case { 4, 0, 1 }, Case { 5, 1, 1 }, Case { 7, 1, 1 } })
        EXPECT_EQ (imperialDecimals (c.kind, c.decimals), c.imperialDecimals) << c.kind << " " << c.decimals;
}

TEST (DistanceParameter, ImperialDisplayRoundsInMil)
{
    auto width = makeGrooveWidth();
    EXPECT_EQ (width.getUnit(), utf8 ("\xce\xbcm"));
    EXPECT_EQ (width.getProcessingValue(), 75.0);
    // Empties the change word, so that bits seen from here on come from the display switches.
    width.testAndClearChangeBits (0xffffffff);

    width.setImperial (false);
    EXPECT_FALSE (width.testChangeBits (0xffffffff)) << "the same display changes nothing";

    width.setImperial (true);
    EXPECT_TRUE (width.isImperial());
    // 75 um is 2.953 mil, rounded to 2.95 mil, and 2.95 * 25.4 gives 74.93 um.
    EXPECT_NEAR (width.getProcessingValue(), 74.93, 1e-9);
    EXPECT_FALSE (width.testChangeBits (Parameter::hostChange)) << "the host's position stays";
    // Clearing here matters for the end of the test, where a set bit must stem from the switch
    // back to metric.
    EXPECT_TRUE (width.testAndClearChangeBits (Parameter::valueChange)) << "the processing value moved";
    // 55 um is 2.165 mil, rounded to 2.17, which is 55.118 um.
    EXPECT_NEAR (width.roundValue (55.0), 55.118, 1e-9);

    width.setImperial (false);
    EXPECT_EQ (width.getProcessingValue(), 75.0);
    EXPECT_TRUE (width.testChangeBits (Parameter::processorChange));
}

TEST (DistanceParameter, TextsCarryTheImperialSuffix)
{
    auto width = makeGrooveWidth();
    EXPECT_EQ (width.valueToText (75.0), "75");
    EXPECT_EQ (width.normalisedToTextWithUnit (width.getNormalisedValue()), utf8 ("75 \xce\xbcm"));

    width.setImperial (true);
    // The suffix belongs to the form without a unit; once "mil" is written out, it is left off.
    EXPECT_EQ (width.valueToText (75.0), "2.95i");
    EXPECT_EQ (width.getValueText(), "2.95i");
    EXPECT_EQ (width.valueToTextWithUnit (75.0), "2.95 mil");
    EXPECT_EQ (width.normalisedToTextWithUnit (width.getNormalisedValue()), "2.95 mil");
    EXPECT_EQ (width.getStepSpecText(), "") << "no detents yet";
}

TEST (DistanceParameter, ReadsImperialTextsOnce)
{
    auto width = makeGrooveWidth();

    for (bool imperial : { false, true })
    {
        width.setImperial (imperial);

        double v = 0.0;
        EXPECT_TRUE (width.textToValue ("2.95i", v));
        EXPECT_NEAR (v, 74.93, 1e-9) << "stored texts read the same in both displays";
        // Without the suffix the number is metric in this form, even under the imperial display.
        // The result is not clamped either: 2.95 lies below the minimum of 45.
        EXPECT_TRUE (width.textToValue ("2.95", v));
        EXPECT_EQ (v, 2.95);

        float typed = 0.0f;
        EXPECT_TRUE (width.textWithUnitToNormalised ("2.95i", typed));
        // Converting twice would give about 1903 um instead of 74.93.
        EXPECT_EQ (typed, width.valueToNormalised (74.93)) << "a typed suffix converts once";

        EXPECT_TRUE (width.textWithUnitToNormalised ("60", typed));
        EXPECT_EQ (typed, width.valueToNormalised (imperial ? 60.0 * 25.4 : 60.0)) << "a bare number is in the display's unit";

        // The ending looks like the suffix, but there is no number in front of it.
        EXPECT_FALSE (width.textToValue ("wide i", v));
        EXPECT_EQ (v, 75.0) << "a failed read gives the current metric value";
    }

    width.setImperial (true);
    EXPECT_TRUE (width.setValueFromText ("2.17i"));
    EXPECT_NEAR (width.getValue(), 55.118, 1e-4);
}

TEST (DistanceParameter, TickIntervalFollowsTheDisplay)
{
    DistanceParameter land ("LandUM", "Land", DistanceUnits::micrometreMil, 0, 0.0, 300.0, 25.0);
    // Metric steps of 5 over a range of 300, or 60 ticks.
    EXPECT_FLOAT_EQ (land.getTickInterval (false), 5.0f / 300.0f);

    land.setImperial (true);
    // 0..11.81 mil with 2 decimals: steps of 0.2 mil, 5.08 um.
    EXPECT_FLOAT_EQ (land.getTickInterval (false), (float) (0.2 / (300.0 / 25.4)));
}

TEST (LogDistanceParameter, TwoZoneSpecificationsServeEachDisplay)
{
    LogDistanceParameter limit ("ExcursionLimit", "Excursion Limit", 5.0, 50.0);
    // Only the minimum and the default are passed in; the maximum of 150 comes from the class.
    EXPECT_EQ (limit.getMaximum(), 150.0);
    EXPECT_NEAR (limit.getProcessingValue(), 50.0, 1e-12);

    // The part before the slash serves the metric display, the part after it the imperial one in
    // mil.
    limit.setStepSpec (":10::10L/:0.5::0.5L");
    EXPECT_EQ (detentsOf (limit), (std::vector<double> { 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150 }));

    limit.setImperial (true);
    const auto imperial = detentsOf (limit);
    ASSERT_EQ (imperial.size(), 11u) << "0.5 to 5.5 mil: the twin's range ends at 5.842 mil";
    EXPECT_NEAR (imperial.front(), 12.7, 1e-9);
    // Detents are held in micrometres under both displays: 5.5 mil is 139.7 um, while 6 mil would
    // be 152.4 and beyond the maximum.
    EXPECT_NEAR (imperial.back(), 139.7, 1e-9);

    EXPECT_EQ (limit.getStepSpecText(), "10,20,30,40,50,60,70,80,90,100,110,120,130,140,150/0.50,1.00,1.50,2.00,2.50,3.00,3.50,4.00,4.50,5.00,5.50");

    // The first half is valid alone, as the next call shows, so both halves must be accepted
    // before either is stored.
    limit.setStepSpec ("50,100/:::-1");
    EXPECT_EQ (detentsOf (limit), imperial) << "a rejected half changes neither display";

    limit.setStepSpec ("50,100");
    // The range ends 5 and 150 are added to the two detents given.
    EXPECT_EQ (detentsOf (limit), (std::vector<double> { 5, 50, 100, 150 }));
    limit.setImperial (false);
    EXPECT_EQ (detentsOf (limit), (std::vector<double> { 5, 50, 100, 150 })) << "one zone serves both displays";
    EXPECT_EQ (limit.getStepSpecText(), "5,50,100,150");
}

TEST (LogDistanceParameter, ImperialDisplayOnALogarithmicScale)
{
    LogDistanceParameter limit ("WidthLimit", "Width Limit", 45.0, 100.0);
    limit.setImperial (true);
    EXPECT_EQ (limit.getValueText(), "3.94i");
    // The default of 100 um is 3.937 mil, rounded to 3.94, so processing sees 100.076 um.
    EXPECT_NEAR (limit.getProcessingValue(), 3.94 * 25.4, 1e-9);

    float position = 0.0f;
    EXPECT_TRUE (limit.textWithUnitToNormalised ("3.94", position));
    EXPECT_EQ (position, limit.valueToNormalised (3.94 * 25.4));
}
