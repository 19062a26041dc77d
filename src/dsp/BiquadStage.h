#pragma once

#include "dsp/BiquadCoefficients.h"

/** One mono digital second-order section in direct form I.

    y[n] = b0·x[n] + b1·x1 + b2·x2 + a1·y1 + a2·y2, with a1 and a2 stored with the sign with
    which they are added; a0 is always 1 and not read by the filtering. A new stage passes its
    input unchanged. A copy (also the moves a vector makes when it reallocates) takes the
    coefficients and starts from zero state, so a copied filter never carries another's memory.

    After the input falls silent the state decays through subnormal numbers, which slow x86
    processors down by an order of magnitude or more per operation. The filter spends no check
    per sample on them; whoever runs it keeps flush-to-zero and denormals-are-zero switched on
    meanwhile: the processor's block callbacks do so for the whole block, and any other thread
    that runs it must do the same for its own run.
*/
struct BiquadStage : BiquadCoefficientAccess<BiquadStage>
{
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a0 = 1.0, a1 = 0.0, a2 = 0.0;

    BiquadStage() noexcept = default;
    BiquadStage (const BiquadStage& other) noexcept { setCoefficients (other.getCoefficients()); }

    BiquadStage& operator= (const BiquadStage& other) noexcept
    {
        setCoefficients (other.getCoefficients());
        reset();
        return *this;
    }

    /** Filters one sample. [audio thread] No allocation. */
    double processSample (double x) noexcept
    {
        // a1·y1 comes last: the recursion then runs through one multiply and one add.
        const double y = b0 * x + b1 * x1 + b2 * x2 + a2 * y2 + a1 * y1;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    /** Clears the four state values. [audio thread] */
    void reset() noexcept { x1 = x2 = y1 = y2 = 0.0; }
};
