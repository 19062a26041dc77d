#pragma once

#include "framework/parameters/RelaxedAtomic.h"

#include <algorithm>
#include <cmath>

/** The logarithmic mapping between a value and its normalised position, shared by the
    frequency and the logarithmic parameters. The minimum must be above 0. */
class LogarithmicRange
{
public:
    /** Stores the logarithms of the range ends. [message thread] Never allocates. */
    void setRange (double minimum, double maximum) noexcept
    {
        logMinimum = std::log (minimum);
        logMaximum = std::log (maximum);
    }

    /** Position of a value clamped to minimum..maximum. [any thread] Never allocates. */
    float toNormalised (double value, double minimum, double maximum) const noexcept
    {
        const double low = logMinimum, high = logMaximum;
        return (float) ((std::log (std::min (maximum, std::max (minimum, value))) - low) / (high - low));
    }

    /** Value of a position; outside 0..1 gives exactly minimum or maximum. [any thread] */
    double toValue (float normalised, double minimum, double maximum) const noexcept
    {
        if (normalised <= 0.0f)
            return minimum;

        if (normalised >= 1.0f)
            return maximum;

        const double low = logMinimum, high = logMaximum;
        return std::exp (low + (double) normalised * (high - low));
    }

private:
    RelaxedAtomic<double> logMinimum, logMaximum;
};
