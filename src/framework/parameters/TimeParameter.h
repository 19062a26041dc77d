#pragma once

#include "framework/parameters/Parameter.h"

/** A release time in milliseconds, always 1..2000 ms: unit "ms", 2 decimals, re-applied on
    prepare. Shown with 2 decimals below 1 ms, 1 below 10 ms, whole milliseconds above, and in
    seconds above 500 ms when the unit is shown. */
class TimeParameter : public Parameter
{
public:
    /** [message thread] Allocates. */
    TimeParameter (const juce::String& id, const juce::String& name, const juce::String& labels, double defaultValue);

    /** The value rounded to its size's decimals (5.25 gives 5.3, 50.4 gives 50). [any thread] */
    double getProcessingValue() const override;
    /** "%.*f" with the size's decimals: "50", "5.3". [message thread] Allocates. */
    juce::String valueToText (double value) const override;
    /** "50 ms", "0.5 sec". [message thread] Allocates. */
    juce::String valueToTextWithUnit (double value) const override;
    /** A number of milliseconds; a second word "s" or "sec" means seconds. [message thread] */
    bool textToValue (const juce::String& text, double& result) const override;
    /** As textToValue; a bare number below the range whose thousandfold lies in it is read as
        seconds. [message thread] Allocates. */
    bool textWithUnitToValue (const juce::String& text, double& result) const override;

private:
    juce::String formatTimeValue (double value, bool unitForm) const;
    bool parseTimeText (const juce::String& text, double& result, bool unitForm) const;
};
