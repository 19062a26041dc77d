/*
 * A two-state parameter that hands Parameter a fixed range, no unit and zero decimals, and picks
 * its text by a threshold at 0.5.
 */
#include "framework/parameters/BooleanParameter.h"

BooleanParameter::BooleanParameter (const juce::String& id, const juce::String& name, const juce::String& labels, double defaultValue, uint32_t flags)
    : Parameter (id, name, {}, 0, labels, flags, 0.0, 1.0, defaultValue)
{
    setTypeName ("BooleanParameter");
}

int BooleanParameter::getNumSteps() const { return 2; }

void BooleanParameter::setRange (double, double)
{
    // Code that sets ranges through the base class therefore cannot widen the switch.
    Parameter::setRange (0.0, 1.0);
}

juce::String BooleanParameter::valueToText (double value) const
{
    return value < 0.5 ? getMinLabel() : getMaxLabel();
}
