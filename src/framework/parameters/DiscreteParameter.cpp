/*
 * Maps whole values to a list of choice texts and back. The choices travel to Parameter as its
 * labels; valueToText picks one by its distance from the minimum, and textToValue tries a number,
 * then a range-end label, then the choices.
 */
#include "framework/parameters/DiscreteParameter.h"

#include "framework/parameters/ParameterText.h"

#include <cmath>

DiscreteParameter::DiscreteParameter (const juce::String& id, const juce::String& name, const juce::String& unit, const juce::String& choices,
                                      int minimum, int maximum, int defaultValue, uint32_t flags)
    : Parameter (id, name, unit, 0, choices, flags, minimum, maximum, defaultValue)
{
    setTypeName ("DiscreteParameter");
    clearRangeLabels();
}

int DiscreteParameter::getNumSteps() const
{
    return ParameterText::roundHalfUp (std::floor (getMaximum() - getMinimum() + 1.0));
}

double DiscreteParameter::getProcessingValue() const { return getValue(); }

juce::String DiscreteParameter::valueToText (double value) const
{
    const auto& choices = getLabels();

    if (choices.isEmpty()) // the range-end labels are always empty here
        return ParameterText::formatInteger (value);

    // Rounds half up: with minimum 1, the value 2.5 gives index 2, the third choice. The bounds
    // are tested on the double, so the cast to int only sees a valid index.
    const double index = std::floor (value - getMinimum() + 0.5);
    return index >= 0.0 && index < (double) choices.size() ? choices[(int) index] : juce::String();
}

bool DiscreteParameter::textToValue (const juce::String& text, double& result) const
{
    double found = getValue();
    bool matched = ParameterText::scanNumber (text, found) || rangeLabelToValue (text, found);
    const auto& choices = getLabels();

    // Runs to the end without a break, so the last of several equal choices wins. With minimum 0,
    // "1/8" as the fourth choice gives 3, whatever number was read before.
    for (int i = 0; i < choices.size(); ++i)
    {
        if (text.equalsIgnoreCase (choices[i]))
        {
            found = i + getMinimum();
            matched = true;
        }
    }

    result = found;
    return matched;
}
