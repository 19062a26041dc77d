#pragma once

#include "framework/parameters/LogarithmicMapping.h"
#include "framework/parameters/Parameter.h"

/** A frequency in hertz on a logarithmic scale: unit "Hz", 1 decimal, re-applied on prepare.
    Whole hertz up to 2500, 0.1 kHz steps above; typed texts may use "k" for kilohertz. */
class FrequencyParameter : public LogarithmicMapping<Parameter>
{
public:
    /** The minimum must be above 0. [message thread] Allocates. */
    FrequencyParameter (const juce::String& id, const juce::String& name, const juce::String& labels, double minimum, double maximum, double defaultValue);

    /** Whole hertz up to 2500, above that rounded to 100 Hz. [any thread] Never allocates. */
    double getProcessingValue() const override;
    /** frequencyToText(value, false): "17000". [message thread] Allocates. */
    juce::String valueToText (double value) const override;
    /** "100 Hz" up to 2500, "17.0 kHz" above. [message thread] Allocates. */
    juce::String valueToTextWithUnit (double value) const override;
    /** A number, multiplied by 1000 when the text holds a "k". [message thread] Allocates. */
    bool textToValue (const juce::String& text, double& result) const override;
    /** As textToValue; a bare number below the range whose thousandfold lies in it is read as
        kilohertz. [message thread] Allocates. */
    bool textWithUnitToValue (const juce::String& text, double& result) const override;

    /** A range-end label, else whole hertz up to 2500; above, kilohertz with 1 decimal in the
        kilo form ("17.0") or the hertz of the rounded kilohertz ("17000"). [message thread] */
    virtual juce::String frequencyToText (double value, bool kiloForm) const;

private:
    bool parseFrequencyText (const juce::String& text, double& result, bool unitForm) const;
};
