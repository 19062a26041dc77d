#pragma once

#include "framework/parameters/BaseDistanceParameter.h"
#include "framework/parameters/DistanceUnits.h"
#include "framework/parameters/Parameter.h"

#include <cmath>
#include <utility>

/** Adds the imperial display of a distance unit kind to a parameter class.

    Value, range and default stay metric. In imperial display the texts, the display rounding
    (and so the processing value) and the tick interval follow the imperial unit. A value text
    in imperial display carries the suffix "i" ("2.95i" for 75 μm); every reader takes a text
    ending in "i" as an imperial value, in both displays, so stored texts read back the same.
*/
template <class ParameterBase>
class ImperialDisplay : public ParameterBase, public BaseDistanceParameter
{
public:
    /** The arguments after the kind go to the parameter class. [message thread] Allocates. */
    template <typename... Args>
    explicit ImperialDisplay (DistanceUnitKind kind, Args&&... args)
        : ParameterBase (std::forward<Args> (args)...)
        , BaseDistanceParameter (kind)
    {
    }

    void setImperial (bool imperial) override
    {
        if (imperial == imperialDisplay.get())
            return;

        const double before = this->getProcessingValue();
        imperialDisplay = imperial;
        const double after = this->getProcessingValue();

        // The position the host sees stays where it is: only the signal processing and the
        // editor have anything to take over.
        if (before != after || std::isnan (before) || std::isnan (after))
            this->setChangeBits (Parameter::valueChange & ~(uint32_t) Parameter::hostChange);
    }

    /** In imperial display the interval of a scale in imperial units. [any thread] */
    float getTickInterval (bool inActiveRange) const override
    {
        if (! imperialDisplay.get())
            return ParameterBase::getTickInterval (inActiveRange);

        return imperialTickInterval (inActiveRange, this->getDecimals(), unitKind, this->getMinimum(), this->getMaximum(),
                                     this->getActiveLow(), this->getActiveHigh());
    }

    /** In imperial display the metric value of the rounded imperial value (75 μm gives
        2.95 mil, 74.93 μm); NoRounding is not consulted there. [any thread] Never allocates. */
    double roundValue (double value) const override
    {
        if (! imperialDisplay.get())
            return ParameterBase::roundValue (value);

        const double scale = std::pow (10.0, imperialDecimals (unitKind, this->getDecimals()));
        return imperialToMetric (unitKind, std::floor (metricToImperial (unitKind, value) * scale + 0.5) / scale);
    }

    /** The value in the display's unit with its label ("75 μm", "2.95 mil"). [message thread] */
    juce::String normalisedToTextWithUnit (float normalised) const override
    {
        return formatDistanceValue (unitKind, this->getDecimals(), imperialDisplay, true, this->normalisedToValue (normalised));
    }

    /** In imperial display the imperial number with the suffix "i" ("2.95i"). [message thread] */
    juce::String valueToText (double value) const override
    {
        if (! imperialDisplay.get())
            return ParameterBase::valueToText (value);

        return formatDistanceValue (unitKind, this->getDecimals(), true, false, value) + "i";
    }

    /** In imperial display the imperial number and label ("2.95 mil"). [message thread] */
    juce::String valueToTextWithUnit (double value) const override
    {
        if (! imperialDisplay.get())
            return ParameterBase::valueToTextWithUnit (value);

        return formatDistanceValue (unitKind, this->getDecimals(), true, true, value);
    }

    /** A text ending in "i" is an imperial number, in both displays; any other is metric.
        [message thread] Allocates. */
    bool textToValue (const juce::String& text, double& result) const override
    {
        if (! isImperialText (text))
            return ParameterBase::textToValue (text, result);

        if (! ParameterBase::textToValue (text.dropLastCharacters (1), result))
            return false;

        result = imperialToMetric (unitKind, result);
        return true;
    }

    /** A typed text: in imperial display a number without the suffix "i" is imperial too (one
        with it was converted by the reader already). [message thread] Allocates. */
    bool textWithUnitToNormalised (const juce::String& text, float& result) const override
    {
        double value = 0.0;
        const bool ok = this->textWithUnitToValue (text, value);

        if (ok && imperialDisplay.get() && ! isImperialText (text))
            value = imperialToMetric (unitKind, value);

        result = this->valueToNormalised (value);
        return ok;
    }

private:
    static bool isImperialText (const juce::String& text) { return text.endsWithChar ('i'); }
};
