/*
 * Formats and parses a time held in milliseconds. Both text directions come in a plain form and a
 * unit form, which share formatTimeValue and parseTimeText and differ by a flag; only the unit
 * form switches to seconds for large values and guesses seconds for small bare numbers. The
 * processing value is rounded with the same size-dependent decimals as the display.
 */
#include "framework/parameters/TimeParameter.h"

#include "framework/parameters/ParameterText.h"

namespace
{
constexpr double largestMillisecondsValue = 500.0; // above this, the unit form shows seconds

// Display decimals by size: 2 below 1 ms, 1 below 10 ms, else none.
int decimalsForTime (double value)
{
    return value < 1.0 ? 2 : (value < 10.0 ? 1 : 0);
}
} // namespace

TimeParameter::TimeParameter (const juce::String& id, const juce::String& name, const juce::String& labels, double defaultValue)
    : Parameter (id, name, "ms", 2, labels, ReapplyOnPrepare, 1.0, 2000.0, defaultValue)
{
    setTypeName ("TimeParameter");
}

double TimeParameter::getProcessingValue() const
{
    const double v = getValue();
    return roundValueTo (v, decimalsForTime (v));
}

juce::String TimeParameter::formatTimeValue (double value, bool unitForm) const
{
    // A label replaces the number at or beyond the end of the range, so this comes before any
    // rounding.
    if (value <= getMinimum() && getMinLabel().isNotEmpty())
        return getMinLabel();

    if (value >= getMaximum() && getMaxLabel().isNotEmpty())
        return getMaxLabel();

    // 1260 becomes "1.3", while exactly 500 still shows as milliseconds.
    if (unitForm && value > largestMillisecondsValue)
        return ParameterText::formatFixed (roundValueTo (value / 1000.0, 1), 1);

    // The decimals follow the value before rounding: 9.96 reads "10.0" but 10 reads "10".
    const int d = decimalsForTime (value);

    if (unitForm && d == 0)
        return ParameterText::formatInteger (value);

    return ParameterText::formatFixed (roundValueTo (value, d), d);
}

juce::String TimeParameter::valueToText (double value) const
{
    return formatTimeValue (value, false);
}

juce::String TimeParameter::valueToTextWithUnit (double value) const
{
    if (getUnit().isEmpty())
        return valueToText (value);

    // A label stands alone, so no unit is appended to it.
    if ((getMinLabel().isNotEmpty() && isMinimum (value)) || (getMaxLabel().isNotEmpty() && isMaximum (value)))
        return formatTimeValue (value, true);

    return formatTimeValue (value, true) + (value > largestMillisecondsValue ? " sec" : " ms");
}

bool TimeParameter::textToValue (const juce::String& text, double& result) const
{
    return parseTimeText (text, result, false);
}

bool TimeParameter::textWithUnitToValue (const juce::String& text, double& result) const
{
    return parseTimeText (text, result, true);
}

bool TimeParameter::parseTimeText (const juce::String& text, double& result, bool unitForm) const
{
    // The label lookup below starts out with the current value in result.
    result = getValue();
    double number = 0.0;

    if (! ParameterText::scanNumberWithComma (text, number))
        return rangeLabelToValue (text, result);

    auto words = ParameterText::split (text.trim(), " ");
    // Without this, two spaces in "2  s" would put an empty string where the unit is expected.
    words.removeEmptyStrings();

    if (words.size() >= 2)
    {
        // "0.5 s" gives 500. Any other second word, such as "ms", leaves the number as
        // milliseconds and also rules out the guess below.
        if (words[1].equalsIgnoreCase ("s") || words[1].equalsIgnoreCase ("sec"))
            number *= 1000.0;
    }
    else if (unitForm && number < getMinimum() && number * 1000.0 >= getMinimum() && number * 1000.0 <= getMaximum())
    {
        // With the range 1..2000, a bare 0.5 becomes 500, but 5 stays 5 ms because it already lies
        // in the range.
        number *= 1000.0;
    }

    // The number is handed on as read, without limiting it to the range.
    result = number;
    return true;
}
