#pragma once

#include "framework/parameters/Parameter.h"

/** A switch: range 0..1, two steps, shown by its labels ("Off|On"), never as a number. */
class BooleanParameter : public Parameter
{
public:
    /** [message thread] Allocates. */
    BooleanParameter (const juce::String& id, const juce::String& name, const juce::String& labels, double defaultValue, uint32_t flags);

    /** 2. [any thread] */
    int getNumSteps() const override;
    /** Ignores its arguments: the range is always 0..1. [message thread] */
    void setRange (double minimum, double maximum) override;
    /** The minimum's label below 0.5, else the maximum's label (even when empty). [message thread] */
    juce::String valueToText (double value) const override;
};
