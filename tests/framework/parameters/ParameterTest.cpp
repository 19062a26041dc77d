/*
 * Sets out the contract of the base parameter. A value is stored as given and limited only when
 * read, first by the range and then by a narrower active range, while normalised positions always
 * refer to the full range. Changes are announced through one shared word of bits, in which each
 * consumer tests and clears its own. The tests go from construction and texts through ranges,
 * rounding and ticks to these bits, and end with two threads working on the word at once.
 */
#include "framework/parameters/Parameter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

namespace
{
// Only the minimum has a label, because the token after the bar is empty. The range is 0 to 10.
Parameter makeAttack (int decimals = 1, const juce::String& unit = "ms")
{
    return Parameter ("WidthAttack", "Width Attack", unit, decimals, "Brickwall|", 0, 0.0, 10.0, 0.0);
}

// A range of 0 to 100 lets positions be read off as percentages; the default is 10.
Parameter makePercent (uint32_t flags = 0)
{
    return Parameter ("Amount", "Amount", "%", 0, {}, flags, 0.0, 100.0, 10.0);
}
} // namespace

TEST (Parameter, IdTextSplitsIntoIdAndAlternativeId)
{
    struct Case
    {
        const char* idText;
        const char* id;
        const char* altId;
    };

    for (const auto& c : { Case { "a|b", "a", "b" }, Case { "a|", "a", "" }, Case { "|b", "", "b" }, Case { "plain", "plain", "" } })
    {
        // The first argument holds both ids, separated by a bar, and the empty second one is the
        // name.
        Parameter p (c.idText, {}, {}, 0, {}, 0, 0.0, 1.0, 0.0);
        EXPECT_EQ (p.getId(), c.id) << c.idText;
        EXPECT_EQ (p.getAltId(), c.altId) << c.idText;
        // An empty second half, as in "a|", counts as having no alternative id.
        EXPECT_EQ (p.hasAltId(), *c.altId != 0) << c.idText;
        EXPECT_EQ (p.getName(), c.idText) << "an empty name is the whole id text";
    }

    EXPECT_EQ (makeAttack().getName(), "Width Attack");
}

TEST (Parameter, DefaultOutsideTheRangeIsKeptButTheValueIsClamped)
{
    Parameter p ("x", "x", {}, 0, {}, 0, 0.0, 10.0, 12.0);
    // The starting value is the default of 12 limited to the maximum, while getDefault reports the
    // 12 unchanged.
    EXPECT_EQ (p.getValue(), 10.0);
    EXPECT_EQ (p.getDefault(), 12.0);
    EXPECT_EQ (p.getNormalisedValue(), 1.0f);
}

TEST (Parameter, MinimumLabelAndNumbersAsText)
{
    auto p = makeAttack();
    EXPECT_EQ (p.valueToText (0.0), "Brickwall");
    EXPECT_EQ (p.valueToTextWithUnit (0.0), "Brickwall");
    EXPECT_EQ (p.valueToText (5.0), "5.0");
    EXPECT_EQ (p.valueToTextWithUnit (5.0), "5.0 ms");
    EXPECT_EQ (p.valueToText (10.0), "10.0") << "the maximum's label is the empty token";
    EXPECT_EQ (p.valueToText (12.345), "12.3");

    Parameter twoDecimals ("x", "x", "%", 2, {}, 0, 0.0, 100.0, 0.0);
    // 12.345 rounds up to 12.35 with two decimals but gives 12.3 with one, as above.
    EXPECT_EQ (twoDecimals.valueToTextWithUnit (12.345), "12.35 %");

    auto whole = makeAttack (0);
    EXPECT_EQ (whole.valueToText (2.5), "3");
    // A value below the minimum counts as the minimum and shows its label.
    EXPECT_EQ (whole.valueToText (-2.5), "Brickwall");

    Parameter signedRange ("x", "x", {}, 0, {}, 0, -10.0, 10.0, 0.0);
    EXPECT_EQ (signedRange.valueToText (-2.5), "-2") << "floor of value + 0.5";
}

TEST (Parameter, ThreeLabelsNameMinimumMiddleAndMaximum)
{
    // Three labels sit at -10, 0 and 10: both ends and the middle of the range.
    Parameter p ("x", "x", "dB", 1, "Low|Centre|High", 0, -10.0, 10.0, 0.0);
    EXPECT_EQ (p.valueToText (-10.0), "Low");
    EXPECT_EQ (p.valueToTextWithUnit (0.0), "Centre dB") << "a middle label is followed by the unit";
    EXPECT_EQ (p.valueToText (10.0), "High");

    double v = 0.0;
    // Labels are matched without regard to case, so a shown text can be typed back in lower case.
    EXPECT_TRUE (p.textToValue ("centre", v));
    EXPECT_EQ (v, 0.0);
    EXPECT_TRUE (p.textToValue ("HIGH", v));
    EXPECT_EQ (v, 10.0);
    EXPECT_FALSE (p.textToValue (" high", v)) << "labels are compared without trimming";
}

TEST (Parameter, TextsParseAsNumbersOrLabels)
{
    auto p = makeAttack();
    p.setValue (3.0);

    struct Case
    {
        const char* text;
        bool ok;
        double value;
    };

    // Leading spaces and whatever follows the number are skipped, even a unit that is not the
    // parameter's own. -4 and 20 lie outside 0..10 but come back as read, because limiting is left
    // to the reads of the stored value. A failed read yields the current value, 3.
    for (const auto& c : { Case { "1,5", true, 1.5 }, Case { "  7.2 ms", true, 7.2 }, Case { "12,5 %", true, 12.5 },
                           Case { "BRICKWALL", true, 0.0 }, Case { "-4", true, -4.0 }, Case { "20", true, 20.0 },
                           Case { "fast", false, 3.0 }, Case { "", false, 3.0 } })
    {
        double v = -1.0;
        EXPECT_EQ (p.textToValue (c.text, v), c.ok) << c.text;
        EXPECT_EQ (v, c.value) << c.text;
    }

    float n = -1.0f;
    EXPECT_FALSE (p.textToNormalised ("fast", n));
    EXPECT_FLOAT_EQ (n, 0.3f) << "a failed read gives the current position";

    EXPECT_FALSE (p.setValueFromText ("fast"));
    EXPECT_EQ (p.getValue(), 3.0);
    // Unlike the failed attempt above, which left 3 in place, a readable text is stored at once.
    EXPECT_TRUE (p.setValueFromText ("7,5"));
    EXPECT_EQ (p.getValue(), 7.5);
}

TEST (Parameter, ReadsClampToTheActiveRangeWhileTheStoredValueIsKept)
{
    auto p = makePercent();
    p.setValue (150.0);
    // 150 was stored; the limit is applied as it is read.
    EXPECT_EQ (p.getValue(), 100.0);
    EXPECT_EQ (p.getNormalisedValue(), 1.0f);

    p.setValue (80.0);
    p.setActiveRange (0, 20.0, 50.0, 10.0);
    EXPECT_EQ (p.getValue(), 50.0);
    // 50 is the top of the active range but half of the full one, so the position is 0.5 and not
    // 1.
    EXPECT_FLOAT_EQ (p.getNormalisedValue(), 0.5f);
    EXPECT_EQ (p.getActiveLow(), 20.0);

    p.setActiveRange (0, -5.0, 200.0, 10.0);
    EXPECT_EQ (p.getActiveLow(), 0.0) << "the active range stays inside the range";
    EXPECT_EQ (p.getActiveHigh(), 100.0);
    EXPECT_EQ (p.getValue(), 80.0) << "widening again brings the stored value back";

    // Comparisons with NaN are false, so limiting by plain comparisons could let it through. It
    // reads as the minimum instead.
    p.setValue (std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ (p.getValue(), 0.0) << "a NaN never reaches a reader";
    EXPECT_EQ (p.getNormalisedValue(), 0.0f);
}

TEST (Parameter, InvertedMappingRunsFromTheMaximum)
{
    auto p = makePercent (Parameter::Inverted);
    EXPECT_EQ (p.normalisedToValue (0.0f), 100.0);
    EXPECT_EQ (p.normalisedToValue (1.0f), 0.0);
    // Positions count down from the maximum: (100 - 25) / 100 is 0.75.
    EXPECT_FLOAT_EQ (p.valueToNormalised (25.0), 0.75f);

    p.setValue (90.0);
    p.setActiveRange (0, 20.0, 60.0, 10.0);
    // The stored 90 reads as 60, and 1 - 0.6 is 0.4. Inverting swaps the limits too, so the higher
    // value has the lower position.
    EXPECT_FLOAT_EQ (p.getNormalisedValue(), 0.4f) << "clamped between the positions of 60 and 20";
    p.setValue (10.0);
    // Likewise 10 reads as 20, and 1 - 0.2 is 0.8.
    EXPECT_FLOAT_EQ (p.getNormalisedValue(), 0.8f);
}

TEST (Parameter, PositionsOutsideZeroToOneMapToTheEnds)
{
    auto p = makePercent();
    EXPECT_EQ (p.normalisedToValue (-0.5f), 0.0);
    EXPECT_EQ (p.normalisedToValue (1.5f), 100.0);
    EXPECT_EQ (p.normalisedToValue (0.25f), 25.0);
    // The limit works in both directions: a value below the range gives position 0, not a negative
    // one.
    EXPECT_EQ (p.valueToNormalised (-20.0), 0.0f);
}

TEST (Parameter, RangeEndPredicates)
{
    auto p = makePercent();
    EXPECT_TRUE (p.isMinimum (0.0));
    // Values beyond an end count as that end. There is no tolerance inside the range, so 0.001 is
    // already off the minimum.
    EXPECT_TRUE (p.isMinimum (-1.0));
    EXPECT_FALSE (p.isMinimum (0.001));
    EXPECT_TRUE (p.isMaximum (100.0));
    EXPECT_FALSE (p.isMaximum (99.999));
    p.setValue (100.0);
    EXPECT_TRUE (p.isAtMaximum());
    EXPECT_FALSE (p.isAtMinimum());
}

TEST (Parameter, RoundingFollowsTheDecimalsUnlessDisabled)
{
    Parameter p ("x", "x", {}, 2, {}, 0, 0.0, 100.0, 12.345);
    EXPECT_DOUBLE_EQ (p.getProcessingValue(), 12.35);
    // Rounds the original number, not the result above: going from 12.35 to one decimal would give
    // 12.4.
    EXPECT_DOUBLE_EQ (p.roundValueTo (12.345, 1), 12.3);

    Parameter unrounded ("x", "x", {}, 2, {}, Parameter::NoRounding, 0.0, 100.0, 12.345);
    EXPECT_EQ (unrounded.getProcessingValue(), 12.345);
    EXPECT_EQ (unrounded.valueToText (12.345), "12.35") << "the formatting alone rounds";
}

TEST (Parameter, TickIntervalIsARoundStepAsAFractionOfTheRange)
{
    // The interval is the step divided by the length of the range, as the slider works in
    // positions.
    struct Case
    {
        double minimum, maximum;
        int decimals;
        float interval;
    };

    // The steps are 2 for a length of 100, 50 for 1999, 2 for 200 and 1 for 48, giving between 40
    // and 100 intervals.
    for (const auto& c : { Case { 0.0, 100.0, 0, 0.02f }, Case { 1.0, 2000.0, 2, (float) (50.0 / 1999.0) },
                           Case { 0.0, 200.0, 1, 0.01f }, Case { -24.0, 24.0, 1, (float) (1.0 / 48.0) } })
    {
        Parameter p ("x", "x", {}, c.decimals, {}, 0, c.minimum, c.maximum, c.minimum);
        EXPECT_EQ (p.getTickInterval (false), c.interval) << c.minimum << ".." << c.maximum;
    }

    auto p = makePercent();
    // The active range determines the size of the step, while the full range remains the divisor.
    p.setActiveRange (0, 0.0, 50.0, 10.0);
    EXPECT_FLOAT_EQ (p.getTickInterval (true), 0.01f) << "a step of 1 over 0..50, as a fraction of 0..100";

    p.setActiveRange (0, 40.0, 40.0, 10.0);
    EXPECT_EQ (p.getTickInterval (true), 0.0f) << "an empty active range has no ticks (and does not hang)";
}

TEST (Parameter, ChangeWordIsTestedAndClearedPerConsumer)
{
    auto p = makePercent();
    // A new parameter has nothing to announce, although its value was just set to the default.
    EXPECT_FALSE (p.testChangeBits (Parameter::valueChange));

    p.setValue (20.0);
    // Setting the value marks several consumers at once. The editor takes only its own bit, so its
    // second test finds nothing.
    EXPECT_TRUE (p.testAndClearChangeBits (Parameter::editorChange));
    EXPECT_FALSE (p.testAndClearChangeBits (Parameter::editorChange));
    EXPECT_TRUE (p.testChangeBits (Parameter::processorChange)) << "other consumers' bits stay";
    EXPECT_TRUE (p.testChangeBits (Parameter::processorChange));
    // One set bit in the mask is enough for true, and all bits of the mask are cleared together.
    EXPECT_TRUE (p.testAndClearChangeBits (Parameter::processorChange | Parameter::hostChange));
    EXPECT_FALSE (p.testChangeBits (Parameter::hostChange));

    p.testAndClearChangeBits (0xffffffff);
    p.setValue (20.0);
    EXPECT_FALSE (p.testChangeBits (0xffffffff)) << "an unchanged value wakes nobody";
    // The second argument forces the announcement even though 20 is already stored.
    p.setValue (20.0, true);
    EXPECT_TRUE (p.testChangeBits (Parameter::valueChange));
}

TEST (Parameter, SteppedParameterMovingWithinOneStepStoresSilently)
{
    // Overriding the step count is all it takes to make a parameter stepped. With two steps over
    // 0..1, 0.3 and 0.4 share the lower one and 0.7 is on the upper.
    struct TwoSteps : Parameter
    {
        using Parameter::Parameter;
        int getNumSteps() const override { return 2; }
    } p ("x", "x", {}, 0, "Off|On", 0, 0.0, 1.0, 0.0);

    p.setNormalisedValue (0.3f);
    EXPECT_FLOAT_EQ ((float) p.getValue(), 0.3f) << "the value is stored";
    EXPECT_FALSE (p.testChangeBits (0xffffffff));

    // Still the same step, so without the force flag no bit would be set. The mask limits the
    // announcement to the editor.
    p.setNormalisedValue (0.4f, true, Parameter::editorChange);
    EXPECT_TRUE (p.testAndClearChangeBits (Parameter::editorChange)) << "forced: the given mask is set";
    EXPECT_FALSE (p.testChangeBits (0xffffffff));

    p.setNormalisedValue (0.7f);
    EXPECT_TRUE (p.testChangeBits (Parameter::valueChange)) << "crossing to the other step";

    // Same range and labels but without the override: labels alone do not make a parameter
    // stepped.
    Parameter continuous ("x", "x", {}, 0, "Off|On", 0, 0.0, 1.0, 0.0);
    continuous.setNormalisedValue (0.3f);
    EXPECT_TRUE (continuous.testChangeBits (Parameter::valueChange)) << "continuous parameters always tell";
}

TEST (Parameter, RangeAndDefaultReconfiguration)
{
    auto p = makePercent();
    p.setValue (50.0);
    // Drops the bits left by setValue, so the next check sees only what the reconfiguration does.
    p.testAndClearChangeBits (0xffffffff);

    p.setRangeAndDefault (0, true, 0.0, 100.0, 10.0);
    EXPECT_FALSE (p.testChangeBits (0xffffffff)) << "unchanged arguments set no bit";

    p.setRangeAndDefault (0, true, 0.0, 200.0, 20.0);
    EXPECT_TRUE (p.testAndClearChangeBits (Parameter::rangeChange));
    EXPECT_TRUE (p.testAndClearChangeBits (Parameter::valueChange));
    EXPECT_EQ (p.getValue(), 50.0) << "keepValue: the value stays";
    // The value stays at 50 while the range doubles, so the position falls from 0.5 to 50 / 200.
    EXPECT_FLOAT_EQ (p.getNormalisedValue(), 0.25f);
    EXPECT_EQ (p.getDefault(), 20.0);
    EXPECT_EQ (p.getRangeDefault(), 20.0);

    p.setRangeAndDefault (1, false, 0.0, 400.0, 20.0);
    EXPECT_FLOAT_EQ (p.getNormalisedValue(), 0.25f) << "otherwise the position stays";
    // The position 0.25 is kept and now means 0.25 * 400, or 100.
    EXPECT_EQ (p.getValue(), 100.0);
    EXPECT_EQ (p.getDecimals(), 1);
}

TEST (Parameter, ActiveRangeSetsValueBitsOnlyWhenTheReadValueMoves)
{
    auto p = makePercent();
    p.setValue (50.0);
    p.testAndClearChangeBits (0xffffffff);

    p.setActiveRange (0, 0.0, 80.0, 10.0);
    EXPECT_TRUE (p.testAndClearChangeBits (Parameter::activeRangeChange));
    EXPECT_FALSE (p.testChangeBits (Parameter::valueChange)) << "50 still reads as 50";

    // Now the stored 50 reads as 40, so consumers of the value have to be told.
    p.setActiveRange (0, 0.0, 40.0, 10.0);
    EXPECT_TRUE (p.testChangeBits (Parameter::valueChange));
}

TEST (Parameter, DefaultChangesAreFlagged)
{
    auto p = makePercent();
    p.setDefault (10.0);
    EXPECT_FALSE (p.testChangeBits (Parameter::defaultChange));
    // Position 0.5 on 0..100 is 50. The call with the present default of 10 above set no bit.
    p.setDefaultNormalised (0.5f);
    EXPECT_EQ (p.getDefault(), 50.0);
    EXPECT_TRUE (p.testChangeBits (Parameter::defaultChange));
    EXPECT_EQ (p.getValue(), 10.0) << "the value is not touched";
    EXPECT_FALSE (p.testChangeBits (Parameter::valueChange));
}

TEST (Parameter, InvalidParameterIsAZeroDummy)
{
    // A shared object with harmless values; an out-of-range index leads to such a dummy in the
    // vendor request tests.
    EXPECT_EQ (invalidParameter.getId(), "invalid");
    EXPECT_EQ (invalidParameter.getName(), "invalid");
    EXPECT_EQ (invalidParameter.getValue(), 0.0);
    EXPECT_EQ (invalidParameter.getMaximum(), 1.0);
}

TEST (Parameter, ConcurrentConsumersLoseNoChange)
{
    // Each thread sets and then clears its own bit; a lost update of the shared word would make
    // a thread find its bit missing (or a cleared bit of the other thread come back).
    auto p = makePercent();
    constexpr int rounds = 1000000;
    // Each thread counts in its own element, so the counters need no lock.
    int missed[2] = { 0, 0 };

    // Setting and clearing must each be one atomic step on the whole word. With a separate read
    // and write, one thread could store an old copy over the bit the other has just changed.
    auto consumer = [&p, &missed] (int index)
    {
        const uint32_t bit = index == 0 ? Parameter::processorChange : Parameter::editorChange;

        for (int i = 0; i < rounds; ++i)
        {
            p.setChangeBits (bit);

            if (! p.testAndClearChangeBits (bit))
                ++missed[index];
        }
    };

    std::thread first (consumer, 0), second (consumer, 1);
    // Both joins must come before the counters are read, since only then are the threads' writes
    // visible here.
    first.join();
    second.join();

    EXPECT_EQ (missed[0], 0);
    EXPECT_EQ (missed[1], 0);
    // Each round ends by clearing its bit, so a bit still set would have been written back by the
    // other thread.
    EXPECT_FALSE (p.testChangeBits (0xffffffff));
}
