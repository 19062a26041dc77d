#pragma once

#include "framework/parameters/LogarithmicRange.h"
#include "framework/parameters/Parameter.h"

/** A parameter whose normalised position follows the logarithm of its value. Its type name is
    the base class's ("Parameter"). The minimum must be above 0. */
class LogParameter : public Parameter
{
public:
    /** The arguments of Parameter. [message thread] Allocates. */
    LogParameter (const juce::String& id, const juce::String& name, const juce::String& unit, int decimals,
                  const juce::String& labels, uint32_t flags, double minimum, double maximum, double defaultValue);

    /** Sets the range and its logarithms. [message thread] Never allocates. */
    void setRange (double minimum, double maximum) override;
    /** Logarithmic; Inverted has no effect. [any thread] */
    double normalisedToValue (float normalised) const override;
    /** Logarithmic; Inverted has no effect. [any thread] */
    float valueToNormalised (double value) const override;

    /** False: steps of a specification are spaced on the normalised scale. [any thread] */
    bool hasLinearSteps() const override;

protected:
    bool isMappingInverted() const override;

private:
    LogarithmicRange logRange;
};
