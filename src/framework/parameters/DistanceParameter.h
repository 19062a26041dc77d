#pragma once

#include "framework/parameters/ImperialDisplay.h"
#include "framework/parameters/Parameter.h"

/** A linear metric length, pitch, speed or temperature that can be shown in imperial units.
    Its unit is the metric label of its kind; it has no labels and no flags. */
class DistanceParameter : public ImperialDisplay<Parameter>
{
public:
    /** Range and default are metric. [message thread] Allocates. */
    DistanceParameter (const juce::String& id, const juce::String& name, DistanceUnitKind kind, int decimals,
                       double minimum, double maximum, double defaultValue);
};
