#pragma once

#include "framework/parameters/Parameter.h"

/** A choice among whole values minimum..maximum; value v shows the choice v - minimum of the
    "|"-separated choices text. There are no range-end labels. */
class DiscreteParameter : public Parameter
{
public:
    /** [message thread] Allocates. */
    DiscreteParameter (const juce::String& id, const juce::String& name, const juce::String& unit, const juce::String& choices,
                       int minimum, int maximum, int defaultValue, uint32_t flags);

    /** The number of choices, floor(maximum - minimum + 1). [any thread] */
    int getNumSteps() const override;
    /** The value itself, not rounded. [any thread] Never allocates. */
    double getProcessingValue() const override;
    /** The choice of the nearest whole value; empty outside the choice list. Without choices
        the whole number. [message thread] Allocates. */
    juce::String valueToText (double value) const override;
    /** A number ("," is not a decimal point here) or a choice, ignoring case; a matching choice
        wins over a number read first ("1/8" names a choice, not 1). [message thread] Allocates. */
    bool textToValue (const juce::String& text, double& result) const override;
};
