/*
 * Turns step specifications into detent values and produces such texts itself. generate looks at
 * the first character and hands the text to the list reader or the range reader; the range reader
 * works out start, end and step and leaves the stepping to addSteps, either in the parameter's
 * unit or on its normalised scale. makeDefault goes the other way and writes a value list that
 * generate can read.
 */
#include "framework/parameters/StepSpec.h"

#include "framework/parameters/Parameter.h"
#include "framework/parameters/ParameterText.h"
#include "framework/parameters/ScaleSteps.h"

#include <cmath>

namespace StepSpec
{
namespace
{
bool generateValueList (const Parameter& parameter, const juce::String& spec, juce::Array<double>& detents)
{
    const auto elements = ParameterText::split (spec, ",");

    for (int i = 0; i < elements.size(); ++i)
    {
        double v = 0.0;

        if (! parameter.textToValue (elements[i], v))
            continue;

        // On a range of 0..100, "40,60" becomes 0, 40, 60, 100, while "0,50" gets no second 0.
        if (i == 0 && v != parameter.getMinimum())
            detents.add (parameter.getMinimum());

        detents.add (v);
    }

    // An empty list counts as ending at 0, so that an empty specification on a range that
    // ends at 0 stays empty.
    if ((detents.isEmpty() ? 0.0 : detents.getLast()) != parameter.getMaximum())
        detents.add (parameter.getMaximum());

    return true;
}

// Appends toValue (p) for p from start while p <= end, adding step in the precision of Number
// (32 bits on the normalised scale, 64 in the unit). Nothing when end lies below start; false
// when the step would not advance or the detents would become too many.
template <typename Number, typename ToValue>
bool addSteps (Number start, Number end, Number step, ToValue toValue, juce::Array<double>& detents)
{
    // Written as a negation so that a NaN bound also ends here, with no detents.
    if (! (end >= start))
        return true;

    // A zero or negative step would never carry p past the end.
    if (! (step > Number (0) && std::isfinite (step)))
        return false;

    for (Number p = start; p <= end; p += step)
    {
        // A step too small to change p at this precision would repeat the same p forever; this cap
        // is what ends that loop.
        if (detents.size() >= maximumDetents)
            return false;

        detents.add (toValue (p));
    }

    return true;
}

bool generateRange (const Parameter& parameter, const juce::String& fieldsText, juce::Array<double>& detents)
{
    const auto fields = ParameterText::split (fieldsText, ":");

    double low = parameter.getActiveLow(), high = parameter.getActiveHigh();
    double v = 0.0;

    // Empty fields are kept by the split and missing ones read as empty, so "10::5" sets low and
    // step and leaves high at its default.
    if (fields[0].isNotEmpty() && parameter.textToValue (fields[0], v))
        low = v;

    if (fields[1].isNotEmpty() && parameter.textToValue (fields[1], v))
        high = v;

    const auto normalisedToValue = [&parameter] (float position)
    { return parameter.normalisedToValue (position); };
    const juce::String stepField = fields[2];
    const auto suffix = stepField.getLastCharacter();
    double step = 1.0;

    if (suffix == 'S')
    {
        int count = 0;

        // "4S" scans as 4. Over the whole scale that makes a step of 0.25 and five detents, as
        // both ends count. A negative count makes a negative step, which addSteps rejects.
        if (! ParameterText::scanInteger (stepField, count) || count == 0)
            count = 10;

        const float start = parameter.valueToNormalised (low);
        const float end = parameter.valueToNormalised (high);
        return addSteps (start, end, (end - start) / (float) count, normalisedToValue, detents);
    }

    // Reuses v as scratch; an unreadable or zero step leaves the default of 1.
    if (ParameterText::scanNumber (stepField, v) && v != 0.0)
        step = v;

    if (suffix == 'L' || parameter.hasLinearSteps())
        return addSteps (
            low, high, step, [] (double value)
            { return value; },
            detents);

    const float start = parameter.valueToNormalised (low);
    const float end = parameter.valueToNormalised (high);
    // The normalised distance from low to low + step is repeated, so on a purely logarithmic scale
    // from 1 with step 1 the detents lie near 1, 2, 4, 8.
    return addSteps (start, end, parameter.valueToNormalised (low + step) - start, normalisedToValue, detents);
}
} // namespace

bool generate (const Parameter& parameter, const juce::String& spec, juce::Array<double>& detents)
{
    detents.clearQuick();

    if (spec.startsWithChar (':'))
        return generateRange (parameter, spec.substring (1), detents);

    return generateValueList (parameter, spec, detents);
}

bool makeDefault (const Parameter& parameter, juce::String& spec)
{
    const double span = parameter.getMaximum() - parameter.getMinimum();
    const double step = ScaleSteps::niceStep (span, parameter.getDecimals(), 15.0);

    // Leaving here also keeps a zero span out of the division below.
    if (step == 0.0)
        return false;

    const double d = step / span;
    juce::StringArray texts;

    // Positions are even on the normalised scale. A span of 1999 with 2 decimals gives step 200
    // and d of about 0.1, hence ten texts, the last near 0.9; generate adds the maximum itself.
    for (double position = 0.0; position <= 1.0; position += d)
        texts.add (parameter.normalisedToText ((float) position));

    spec = texts.joinIntoString (",");
    return true;
}

juce::String toText (const juce::Array<double>& values, const std::function<juce::String (double)>& valueToText)
{
    juce::StringArray texts;

    for (double v : values)
        texts.add (valueToText (v));

    return texts.joinIntoString (",");
}
} // namespace StepSpec
