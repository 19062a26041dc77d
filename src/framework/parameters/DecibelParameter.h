#pragma once

#include "framework/parameters/Parameter.h"

/** A level in decibels whose processing value is the linear gain of the rounded level. */
class DecibelParameter : public Parameter
{
public:
    /** The arguments of Parameter, passed on unchanged. [message thread] Allocates. */
    DecibelParameter (const juce::String& id, const juce::String& name, const juce::String& unit, int decimals,
                      const juce::String& labels, uint32_t flags, double minimum, double maximum, double defaultValue);

    /** 10^(dB / 20) of the value rounded to the display decimals; the minimum gives a small
        gain, not silence. [any thread] Never allocates. */
    double getProcessingValue() const override;
    /** False: steps of a specification are spaced on the normalised scale. [any thread] */
    bool hasLinearSteps() const override;
};
