#pragma once

#include "framework/parameters/LogarithmicMapping.h"
#include "framework/parameters/Parameter.h"

/** A parameter whose normalised position follows the logarithm of its value. Its type name is
    the base class's ("Parameter"). The minimum must be above 0. */
class LogParameter : public LogarithmicMapping<Parameter>
{
public:
    /** The arguments of Parameter. [message thread] Allocates. */
    LogParameter (const juce::String& id, const juce::String& name, const juce::String& unit, int decimals,
                  const juce::String& labels, uint32_t flags, double minimum, double maximum, double defaultValue);
};
