/*
 * Finds step sizes that read well on a scale. niceStep works in display units and returns a step
 * in the unit of the span; tickInterval calls it for the full or the active range and converts the
 * step to a fraction of the full range.
 */
#include "framework/parameters/ScaleSteps.h"

#include <cmath>
#include <initializer_list>

namespace ScaleSteps
{
double niceStep (double span, int decimals, double divisions) noexcept
{
    double x = std::pow (10.0, decimals) * span;

    // A zero, negative or infinite span would keep the loops below from ever ending.
    if (! (span > 0.0 && std::isfinite (span) && x > 0.0 && std::isfinite (x)))
        return 0.0;

    // With span 100, no decimals and 15 divisions, x goes 100, 50, 25, 12.5. Then r is 8, which is
    // nearest to 10, so the step is 10.
    while (x > divisions)
        x *= 0.5;

    double r = span / x;
    int exponent = 0;

    while (r >= 10.0)
    {
        r /= 10.0;
        ++exponent;
    }

    // Span 1 with 2 decimals and 90 divisions gives r = 0.02, which becomes 2 with exponent -2.
    while (r < 1.0)
    {
        r *= 10.0;
        --exponent;
    }

    double nearest = 1.0;

    for (double candidate : { 2.0, 5.0, 10.0 })
        if (std::abs (r - candidate) < std::abs (r - nearest))
            nearest = candidate;

    return nearest * std::pow (10.0, exponent);
}

float tickInterval (double minimum, double maximum, double activeLow, double activeHigh, int decimals, bool inActiveRange) noexcept
{
    const double fullSpan = maximum - minimum;
    const double span = inActiveRange ? activeHigh - activeLow : fullSpan;
    const double step = niceStep (span, decimals, 90.0);

    if (step == 0.0 || ! (fullSpan > 0.0 && std::isfinite (fullSpan)))
        return 0.0f;

    double interval = step / span;

    // The active span cancels out: a step of 1 over 0..50 within 0..100 gives 1/50 * 50/100 =
    // 0.01.
    if (inActiveRange)
        interval *= (activeHigh - activeLow) / fullSpan;

    return (float) interval;
}
} // namespace ScaleSteps
