#include "framework/parameters/LogParameter.h"

LogParameter::LogParameter (const juce::String& id, const juce::String& name, const juce::String& unit, int decimals,
                            const juce::String& labels, uint32_t flags, double minimum, double maximum, double defaultValue)
    : Parameter (id, name, unit, decimals, labels, flags, minimum, maximum, defaultValue)
{
    LogParameter::setRange (minimum, maximum);
    updateNormalisedFromValue();
}

void LogParameter::setRange (double minimum, double maximum)
{
    logRange.setRange (minimum, maximum);
    Parameter::setRange (minimum, maximum);
}

bool LogParameter::isMappingInverted() const { return false; }

double LogParameter::normalisedToValue (float normalised) const
{
    return logRange.toValue (normalised, getMinimum(), getMaximum());
}

float LogParameter::valueToNormalised (double value) const
{
    return logRange.toNormalised (value, getMinimum(), getMaximum());
}

bool LogParameter::hasLinearSteps() const { return false; }
