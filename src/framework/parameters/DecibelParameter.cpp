/*
 * Keeps a level in decibels and gives processing the linear gain, rounding before the conversion
 * so that the gain belongs to the rounded level.
 */
#include "framework/parameters/DecibelParameter.h"

#include <cmath>

namespace
{
// ln(10) / 20: exp(dB * factor) is the linear gain of a level in decibels.
const double decibelsToGainFactor = std::log (10.0) / 20.0;
} // namespace

DecibelParameter::DecibelParameter (const juce::String& id, const juce::String& name, const juce::String& unit, int decimals,
                                    const juce::String& labels, uint32_t flags, double minimum, double maximum, double defaultValue)
    : Parameter (id, name, unit, decimals, labels, flags, minimum, maximum, defaultValue)
{
    setTypeName ("DecibelParameter");
}

double DecibelParameter::getProcessingValue() const
{
    // With one decimal, 6.04 dB is rounded to 6.0 and gives about 1.995; 0 dB gives exactly 1.
    return std::exp (roundValue (getValue()) * decibelsToGainFactor);
}

bool DecibelParameter::hasLinearSteps() const { return false; }
