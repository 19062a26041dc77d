#pragma once

#include "core/RelaxedAtomic.h"

#include <algorithm>
#include <cmath>

/** A parameter class whose normalised position follows the logarithm of its value: the one
    mapping of the frequency and the logarithmic parameters. The Inverted flag has no effect
    on it, and steps of a detent text are spaced on the normalised scale. The minimum must be
    above 0; constructors of the derived classes call setRange once so the logarithms exist.
*/
template <typename Base>
class LogarithmicMapping : public Base
{
public:
    using Base::Base;

    /** Sets the range and its logarithms. [message thread] Never allocates. */
    void setRange (double minimum, double maximum) override
    {
        logMinimum = std::log (minimum);
        logMaximum = std::log (maximum);
        Base::setRange (minimum, maximum);
    }

    /** Value of a position; outside 0..1 gives exactly the minimum or maximum. [any thread] */
    double normalisedToValue (float normalised) const override
    {
        if (normalised <= 0.0f)
            return this->getMinimum();

        if (normalised >= 1.0f)
            return this->getMaximum();

        const double low = logMinimum, high = logMaximum;
        return std::exp (low + (double) normalised * (high - low));
    }

    /** Position of a value clamped to the range. [any thread] Never allocates. */
    float valueToNormalised (double value) const override
    {
        const double low = logMinimum, high = logMaximum;
        const double clamped = std::min (this->getMaximum(), std::max (this->getMinimum(), value));
        return (float) ((std::log (clamped) - low) / (high - low));
    }

    /** False: steps of a detent text are spaced on the normalised scale. [any thread] */
    bool hasLinearSteps() const override { return false; }

protected:
    bool isMappingInverted() const override { return false; }

private:
    RelaxedAtomic<double> logMinimum, logMaximum;
};
