/*
 * Adds only a constructor, which passes the metric range and default on to ImperialDisplay layered
 * over Parameter.
 */
#include "framework/parameters/DistanceParameter.h"

DistanceParameter::DistanceParameter (const juce::String& id, const juce::String& name, DistanceUnitKind kind, int decimals,
                                      double minimum, double maximum, double defaultValue)
    : ImperialDisplay<Parameter> (kind, id, name, unitLabel (kind, false), decimals, juce::String(), 0u, minimum, maximum, defaultValue)
{
}
