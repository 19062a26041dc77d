#include "framework/parameters/LogDistanceParameter.h"

#include "framework/parameters/StepSpec.h"

#include <cmath>

namespace
{
constexpr double largestWidth = 150.0;

// The twin's range in mil, as the imperial half of a specification expects it: the value
// converted from micrometres, converted once more and rounded to two decimals, then converted
// back (5, 150 and 50 μm give 0.254, 5.842 and 2.032).
double twinValue (double micrometres)
{
    const double twice = metricToImperial (DistanceUnits::micrometreMil, metricToImperial (DistanceUnits::micrometreMil, micrometres));
    return imperialToMetric (DistanceUnits::micrometreMil, std::floor (twice * 100.0 + 0.5) / 100.0);
}
} // namespace

LogDistanceParameter::LogDistanceParameter (const juce::String& id, const juce::String& name, double minimum, double defaultValue)
    : ImperialDisplay<LogParameter> (DistanceUnits::micrometreMil, id, name, unitLabel (DistanceUnits::micrometreMil, false), 0,
                                     juce::String(), 0u, minimum, largestWidth, defaultValue)
    , imperialTwin ({}, {}, {}, 2, {}, 0, twinValue (minimum), twinValue (largestWidth), twinValue (defaultValue))
{
}

void LogDistanceParameter::setStepSpec (const juce::String& spec)
{
    juce::StringArray parts;
    parts.addTokens (spec, "/", {});
    const bool split = parts.size() >= 2;

    // Both halves are generated before anything changes, so that a rejected half leaves both
    // displays as they were.
    juce::Array<double> metric, twin;

    if (! StepSpec::generate (*this, split ? parts[0] : spec, metric)
        || (split && ! StepSpec::generate (imperialTwin, parts[1], twin)))
        return;

    // The metric half is shown in micrometres whatever the display, so that it reads back.
    metricStepSpecText = StepSpec::toText (metric, [this] (double v)
                                                    { return LogParameter::valueToText (v); });
    imperialStepSpecText = split ? StepSpec::toText (twin, [this] (double v)
                                                              { return imperialTwin.valueToText (v); })
                                 : juce::String();
    twoZones = split;

    if (split)
    {
        imperialDetents.clearQuick();

        for (double mil : twin)
            imperialDetents.add (imperialToMetric (DistanceUnits::micrometreMil, mil));
    }
    else
    {
        imperialDetents = metric;
    }

    metricDetents.swapWith (metric);
}

juce::String LogDistanceParameter::getStepSpecText() const
{
    return twoZones ? metricStepSpecText + "/" + imperialStepSpecText : metricStepSpecText;
}

const juce::Array<double>& LogDistanceParameter::getDetents() const
{
    return imperialDisplay.get() ? imperialDetents : metricDetents;
}
