#pragma once

/** Round steps for scales and detents: 1, 2 or 5 times a power of ten. */
namespace ScaleSteps
{
/** The round step nearest to a division of `span` into about `divisions` parts: the span in
    units of the last display decimal is halved until it is at most `divisions`, and the step
    that size suggests is rounded to 1, 2, 5 or 10 times a power of ten (a tie goes to the
    smaller). Returns 0 when span is not a positive finite number. [any thread] */
double niceStep (double span, int decimals, double divisions) noexcept;

/** Normalised distance between ticks of a scale about 90 steps fine at most, as a fraction of
    minimum..maximum; over activeLow..activeHigh when `inActiveRange`. 0 when the range or the
    active range is empty, reversed or not finite. [any thread] */
float tickInterval (double minimum, double maximum, double activeLow, double activeHigh, int decimals, bool inActiveRange) noexcept;
} // namespace ScaleSteps
