#pragma once

#include "framework/parameters/ImperialDisplay.h"
#include "framework/parameters/LogParameter.h"

/** A groove dimension in micrometres (kind 2, "μm"/"mil") on a logarithmic scale up to 150 μm,
    with 0 decimals, whose detents can differ between the two displays.

    A step specification "metric/imperial" gives the metric display the detents of its first
    half and the imperial display those of its second half, read in mil by an imperial twin
    parameter and converted to micrometres. A specification without "/" serves both displays.
*/
class LogDistanceParameter : public ImperialDisplay<LogParameter>
{
public:
    /** The range is minimum..150 μm. [message thread] Allocates. */
    LogDistanceParameter (const juce::String& id, const juce::String& name, double minimum, double defaultValue);

    /** Parses one or two zones ("metric/imperial"; parts after the second are ignored).
        [message thread] Allocates. */
    void setStepSpec (const juce::String& spec) override;
    /** "metric texts/imperial texts" after a two-zone specification, else the texts of the
        common detents. [message thread] Allocates. */
    juce::String getStepSpecText() const override;
    /** The detents of the current display. [message thread] */
    const juce::Array<double>& getDetents() const override;

private:
    LogParameter imperialTwin;
    juce::String metricStepSpecText, imperialStepSpecText;
    juce::Array<double> metricDetents, imperialDetents;
    bool twoZones = false;
};
