/*
 * Covers what the parameter subclasses change in the base class: how they map values to positions,
 * round them for processing, and write and read texts. Most tests build a parameter, then compare
 * small tables of values and texts. Reading has two forms, and they can differ: the plain one
 * takes a bare number in the base unit, while the unit form may scale it to suit the parameter's
 * range. Parsed values are not clamped, so some expected results lie outside the range.
 */
#include "framework/parameters/BooleanParameter.h"
#include "framework/parameters/DecibelParameter.h"
#include "framework/parameters/DiscreteParameter.h"
#include "framework/parameters/FrequencyParameter.h"
#include "framework/parameters/LogParameter.h"
#include "framework/parameters/TimeParameter.h"

#include <gtest/gtest.h>

namespace
{
struct TextCase
{
    double value;
    const char* text;
};

// unitForm selects the reader: true for the form that expects a unit, false for the plain one.
struct ParseCase
{
    const char* text;
    bool unitForm;
    double value;
};

void expectParses (const Parameter& p, std::initializer_list<ParseCase> cases)
{
    for (const auto& c : cases)
    {
        // None of the tables expects -1, so a reader that leaves its output untouched is noticed.
        double v = -1.0;
        EXPECT_TRUE (c.unitForm ? p.textWithUnitToValue (c.text, v) : p.textToValue (c.text, v)) << c.text;
        EXPECT_DOUBLE_EQ (v, c.value) << c.text << (c.unitForm ? " (unit form)" : "");
    }
}
} // namespace

TEST (BooleanParameter, ShowsItsLabelsByHalf)
{
    BooleanParameter p ("LatheActive", "Lathe Active", "Off|On", 1.0, 0);
    EXPECT_EQ (p.getTypeName(), "BooleanParameter");
    EXPECT_EQ (p.getNumSteps(), 2);
    // The switch point belongs to the upper label: 0.5 is already "On".
    EXPECT_EQ (p.valueToText (0.49), "Off");
    EXPECT_EQ (p.valueToText (0.5), "On");
    EXPECT_EQ (p.valueToTextWithUnit (1.0), "On");
    expectParses (p, { { "on", false, 1.0 }, { "1", false, 1.0 }, { "OFF", false, 0.0 } });

    p.setRange (-5.0, 5.0);
    EXPECT_EQ (p.getMinimum(), 0.0) << "the range is always 0..1";
    EXPECT_EQ (p.getMaximum(), 1.0);
}

TEST (DecibelParameter, ProcessingValueIsTheGainOfTheRoundedLevel)
{
    DecibelParameter p ("LatheGain", "Lathe Gain", "dB", 1, {}, 0, -24.0, 24.0, 0.0);
    EXPECT_EQ (p.getTypeName(), "DecibelParameter");
    EXPECT_EQ (p.getProcessingValue(), 1.0);

    p.setValue (-6.04);
    // -6.04 is first rounded to one decimal, -6.0, and 10^(-6/20) is 0.5012.
    EXPECT_DOUBLE_EQ (p.getProcessingValue(), 0.5011872336272722);

    p.setValue (-24.0);
    // -24 dB is a gain of about 0.063.
    EXPECT_GT (p.getProcessingValue(), 0.0) << "the minimum is a small gain, not silence";
}

TEST (DiscreteParameter, ShowsAndReadsItsChoices)
{
    DiscreteParameter type ("HPType", "HP Type", {}, "Static|Dynamic", 0, 1, 0, 0);
    EXPECT_EQ (type.getTypeName(), "DiscreteParameter");
    EXPECT_EQ (type.getNumSteps(), 2);
    EXPECT_EQ (type.valueToText (0.0), "Static") << "no range-end labels, the choice is shown";
    EXPECT_EQ (type.valueToText (1.0), "Dynamic");
    // Values beyond the last choice or below the first give an empty text, not the nearest label.
    EXPECT_EQ (type.valueToText (2.0), "");
    EXPECT_EQ (type.valueToText (-1.0), "");
    // A number that matches no label is taken as the value itself, even though 7 lies outside
    // 0..1.
    expectParses (type, { { "dynamic", false, 1.0 }, { "7", false, 7.0 } });

    double v = -1.0;
    EXPECT_FALSE (type.textToValue ("Medium", v));
    // A failed read still writes its output, here the current value 0 in place of the -1.
    EXPECT_EQ (v, 0.0);

    DiscreteParameter speed ("DiscSpeedRPM", "DiscSpeed", "RPM", "33 1/3|45|16 2/3|22.5|78", 0, 4, 0, Parameter::ReapplyOnPrepare);
    EXPECT_EQ (speed.valueToTextWithUnit (1.0), "45 RPM");
    // Labels are tried before numbers: "45" is the second choice and so gives 1, not 45.
    expectParses (speed, { { "45", false, 1.0 }, { "22.5", false, 3.0 }, { "33 1/3", false, 0.0 } });

    // Values start at 1, so the first label belongs to 1 and the tenth, "6/10", to 10. The text
    // "1" is the last label and gives 16, whereas "3" matches no label and is read as the number
    // 3.
    DiscreteParameter lookahead ("PreviewLookaheadR", "Preview/Lookahead", "rev.",
                                 "1/16|1/8|3/16|1/4|5/16|3/8|7/16|1/2|9/16|6/10|11/16|3/4|13/16|7/8|15/16|1", 1, 16, 8, 0);
    EXPECT_EQ (lookahead.getNumSteps(), 16);
    EXPECT_EQ (lookahead.valueToText (10.0), "6/10");
    expectParses (lookahead, { { "1/8", false, 2.0 }, { "1", false, 16.0 }, { "3", false, 3.0 } });

    DiscreteParameter unnamed ("n", "n", {}, {}, 0, 9, 0, 0);
    // With no labels the value itself is shown, rounded to the given zero decimals.
    EXPECT_EQ (unnamed.valueToText (3.4), "3");
}

TEST (FrequencyParameter, MapsLogarithmically)
{
    FrequencyParameter p ("EllipticalHPFreq", "EE Freq", {}, 40.0, 500.0, 100.0);
    EXPECT_EQ (p.getTypeName(), "FrequencyParameter");
    EXPECT_EQ (p.getUnit(), "Hz");
    EXPECT_EQ (p.getDecimals(), 1);
    EXPECT_EQ (p.getFlags(), (uint32_t) Parameter::ReapplyOnPrepare);
    // ln (100 / 40) / ln (500 / 40) is 0.3628. The middle position below is the geometric mean,
    // sqrt (40 * 500), or 141.42.
    EXPECT_EQ (p.getNormalisedValue(), 0.3627827296249826f);
    EXPECT_DOUBLE_EQ (p.normalisedToValue (0.5f), 141.42135623730945);
    // The ends are compared exactly, so rounding in the logarithm must not leak into them.
    EXPECT_EQ (p.normalisedToValue (0.0f), 40.0);
    EXPECT_EQ (p.normalisedToValue (1.0f), 500.0);
}

TEST (FrequencyParameter, TextsInHertzAndKilohertz)
{
    FrequencyParameter p ("VelocityLPFreq", "LP Freq", {}, 40.0, 35000.0, 17000.0);

    // 2500 is the last value shown in hertz; above it the text switches to kilohertz with one
    // decimal.
    for (const auto& c : { TextCase { 2500.0, "2500 Hz" }, TextCase { 100.0, "100 Hz" }, TextCase { 2501.0, "2.5 kHz" }, TextCase { 17000.0, "17.0 kHz" } })
        EXPECT_EQ (p.valueToTextWithUnit (c.value), c.text);

    // Without a unit the number stays in hertz, since a bare "17.0" could not be told from 17 Hz.
    // Large values are rounded to hundreds, so 17049 gives 17000.
    for (const auto& c : { TextCase { 17000.0, "17000" }, TextCase { 17049.0, "17000" }, TextCase { 2500.4, "2500" } })
        EXPECT_EQ (p.valueToText (c.value), c.text);

    expectParses (p, { { "1.2k", false, 1200.0 }, { "1,5 kHz", true, 1500.0 }, { "300", true, 300.0 } });

    FrequencyParameter high ("VelocityLPFreq", "LP Freq", {}, 10000.0, 35000.0, 17000.0);
    // In the unit form "17" becomes 17000, which lies in this range. "40" stays 40, as 40000 would
    // be above the maximum of 35000. The plain form does not scale.
    expectParses (high, { { "17", true, 17000.0 }, { "17", false, 17.0 }, { "40", true, 40.0 } });

    double v = 0.0;
    EXPECT_FALSE (high.textToValue ("kilo", v));
    EXPECT_EQ (v, 17000.0);
}

TEST (FrequencyParameter, ProcessingValueRoundsByBand)
{
    FrequencyParameter p ("f", "f", {}, 40.0, 35000.0, 100.0);

    p.setValue (2560.0);
    // High values go to whole hundreds, 2560 to 2600, and 99.5 goes to 100 although the class
    // shows one decimal.
    EXPECT_EQ (p.getProcessingValue(), 2600.0);
    p.setValue (2500.4);
    EXPECT_EQ (p.getProcessingValue(), 2500.0);
    p.setValue (99.5);
    EXPECT_EQ (p.getProcessingValue(), 100.0);
}

TEST (LogParameter, KeepsTheBaseTypeNameAndMapsLogarithmically)
{
    LogParameter p ("VelocityLimit", "Velocity Limit", "cm/s", 1, {}, 0, 2.5, 105.0, 40.0);
    EXPECT_EQ (p.getTypeName(), "Parameter");
    EXPECT_FLOAT_EQ (p.getNormalisedValue(), (float) (std::log (40.0 / 2.5) / std::log (105.0 / 2.5)));
    // Halfway is the geometric mean, about 16.2, far below the arithmetic middle of 53.75.
    EXPECT_NEAR (p.normalisedToValue (0.5f), std::sqrt (2.5 * 105.0), 1e-5);
    EXPECT_EQ (p.valueToTextWithUnit (40.0), "40.0 cm/s");

    LogParameter inverted ("v", "v", "cm/s", 1, {}, Parameter::Inverted, 2.5, 105.0, 40.0);
    EXPECT_EQ (inverted.getNormalisedValue(), p.getNormalisedValue()) << "the flag has no effect";
    inverted.setActiveRange (1, 10.0, 20.0, 40.0);
    // The stored 40 reads as 20, the active maximum, but its position is still measured on the
    // full range of 2.5 to 105.
    EXPECT_EQ (inverted.getNormalisedValue(), inverted.valueToNormalised (20.0));

    p.setRangeAndDefault (1, true, 5.0, 80.0, 40.0);
    EXPECT_FLOAT_EQ (p.getNormalisedValue(), 0.75f) << "40 lies three quarters up 5..80 in octaves";
}

TEST (TimeParameter, TextsByMagnitude)
{
    TimeParameter p ("WidthRelease", "Width Release", {}, 50.0);
    EXPECT_EQ (p.getTypeName(), "TimeParameter");
    EXPECT_EQ (p.getMinimum(), 1.0);
    EXPECT_EQ (p.getMaximum(), 2000.0);

    // Up to 500 the text is in milliseconds, above that in seconds. Small values gain decimals:
    // 5.25 shows one and 0.5 shows two.
    for (const auto& c : { TextCase { 50.0, "50 ms" }, TextCase { 500.0, "500 ms" }, TextCase { 501.0, "0.5 sec" },
                           TextCase { 2000.0, "2.0 sec" }, TextCase { 5.25, "5.3 ms" }, TextCase { 0.5, "0.50 ms" } })
        EXPECT_EQ (p.valueToTextWithUnit (c.value), c.text);

    // The form without a unit stays in milliseconds, so 1500 is not turned into 1.5.
    for (const auto& c : { TextCase { 50.0, "50" }, TextCase { 5.25, "5.3" }, TextCase { 1500.0, "1500" } })
        EXPECT_EQ (p.valueToText (c.value), c.text);

    // The space counts: "2 s" is two seconds, but "2s" reads as 2 ms. A bare "0.5", below the
    // minimum of 1 ms, means half a second in the unit form and 0.5 ms in the plain one.
    expectParses (p, { { "2 s", false, 2000.0 }, { "2 SEC", false, 2000.0 }, { "2s", false, 2.0 }, { "300 ms", false, 300.0 }, { "0.5", true, 500.0 }, { "0.5", false, 0.5 }, { "1,5 sec", true, 1500.0 } });
}

TEST (TimeParameter, ProcessingValueRoundsBySize)
{
    TimeParameter p ("r", "r", {}, 5.25);
    // Small times keep one decimal, so 5.25 becomes 5.3, while 50.4 below loses its fraction.
    EXPECT_DOUBLE_EQ (p.getProcessingValue(), 5.3);
    p.setValue (50.4);
    EXPECT_EQ (p.getProcessingValue(), 50.0);
}
