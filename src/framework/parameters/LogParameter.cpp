/*
 * Replaces the linear position left by the base constructor: setRange first stores the logarithms,
 * which updateNormalisedFromValue then needs to place the value.
 */
#include "framework/parameters/LogParameter.h"

LogParameter::LogParameter (const juce::String& id, const juce::String& name, const juce::String& unit, int decimals,
                            const juce::String& labels, uint32_t flags, double minimum, double maximum, double defaultValue)
    : LogarithmicMapping (id, name, unit, decimals, labels, flags, minimum, maximum, defaultValue)
{
    LogarithmicMapping::setRange (minimum, maximum);
    updateNormalisedFromValue();
}
