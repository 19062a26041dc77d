/*
 * Rounds, shows and reads a frequency in two zones that meet at 2500 Hz, with kilohertz tenths
 * above. Processing and display split and round at the same places, so the processed value agrees
 * with the number shown. The plain and unit forms of each text direction share one helper,
 * frequencyToText for output and parseFrequencyText for input.
 */
#include "framework/parameters/FrequencyParameter.h"

#include "framework/parameters/ParameterText.h"

namespace
{
constexpr double largestHertzValue = 2500.0; // above this, values are kilohertz to 0.1
} // namespace

FrequencyParameter::FrequencyParameter (const juce::String& id, const juce::String& name, const juce::String& labels,
                                        double minimum, double maximum, double defaultValue)
    : LogarithmicMapping (id, name, "Hz", 1, labels, ReapplyOnPrepare, minimum, maximum, defaultValue)
{
    setTypeName ("FrequencyParameter");
    // A virtual call made while a base class is being constructed cannot reach a derived override,
    // so the range is set here through the mapping. The normalised position depends on that range
    // and is therefore renewed after it.
    LogarithmicMapping::setRange (minimum, maximum);
    updateNormalisedFromValue();
}

double FrequencyParameter::getProcessingValue() const
{
    const double v = getValue();
    // 440.4 gives 440, while 3170 becomes 3.2 kHz and so 3200.
    return v <= largestHertzValue ? roundValueTo (v, 0) : roundValueTo (v / 1000.0, 1) * 1000.0;
}

juce::String FrequencyParameter::frequencyToText (double value, bool kiloForm) const
{
    // A label also stands for values beyond its end of the range, and it wins over the number.
    if (value <= getMinimum() && getMinLabel().isNotEmpty())
        return getMinLabel();

    if (value >= getMaximum() && getMaxLabel().isNotEmpty())
        return getMaxLabel();

    if (value <= largestHertzValue)
        return ParameterText::formatInteger (value);

    const double kilohertz = roundValueTo (value / 1000.0, 1);
    // 17040 is rounded to 17.0 kHz, giving "17.0" in the kilo form and "17000" otherwise.
    return kiloForm ? ParameterText::formatFixed (kilohertz, 1) : ParameterText::formatInteger (kilohertz * 1000.0);
}

juce::String FrequencyParameter::valueToText (double value) const
{
    return frequencyToText (value, false);
}

juce::String FrequencyParameter::valueToTextWithUnit (double value) const
{
    // Repeats the label tests of frequencyToText, so that no unit is appended to a label; the two
    // must change together.
    const bool labelled = (value <= getMinimum() && getMinLabel().isNotEmpty()) || (value >= getMaximum() && getMaxLabel().isNotEmpty());

    if (getUnit().isEmpty() || labelled)
        return frequencyToText (value, true);

    // The unit field only says whether a unit is shown; the word follows the size.
    return frequencyToText (value, true) + (value <= largestHertzValue ? " Hz" : " kHz");
}

bool FrequencyParameter::textToValue (const juce::String& text, double& result) const
{
    return parseFrequencyText (text, result, false);
}

bool FrequencyParameter::textWithUnitToValue (const juce::String& text, double& result) const
{
    return parseFrequencyText (text, result, true);
}

bool FrequencyParameter::parseFrequencyText (const juce::String& text, double& result, bool unitForm) const
{
    result = getValue();
    double number = 0.0;

    if (ParameterText::scanNumberWithComma (text, number))
    {
        const double minimum = getMinimum(), maximum = getMaximum();

        // A "k" counts anywhere in the text, so "3 kHz" gives 3000. Without one, the unit form
        // with a range of 20 to 20000 reads 5 as 5000, but leaves 30 alone because it already lies
        // in the range.
        if (text.containsAnyOf ("kK"))
            number *= 1000.0;
        else if (unitForm && number < minimum && number * 1000.0 >= minimum && number * 1000.0 <= maximum)
            number *= 1000.0;

        // The number is not clamped here, so a caller can receive a value outside the range
        // together with true.
        result = number;
        return true;
    }

    // Labels are tried only when the text yields no number.
    return rangeLabelToValue (text, result);
}
