#pragma once

#include "dsp/StereoFrame.h"

#include <cmath>

/** The static gain curve of a soft knee, for a signal normalised so that the ceiling is 1.0.

    Below kneeStart the gain is 1; from kneeStart to kneeEnd the output follows an odd polynomial
    that leaves the line with slope 1 and meets the ceiling with a slope close to 0; above
    kneeEnd the output is held at the ceiling.
*/
struct SoftKnee
{
    double ceiling = 1.0;
    double ratio = 0.5;
    double kneeStart = 0.5;
    double kneeEnd = 1.40234375;
    double kneeWidth = 0.5;

    /** Where the knee polynomial reaches 1.0: the knee spans this many knee widths. */
    static constexpr double kneeSpan = 1.8046875;

    /** A knee that starts at ceiling * ratio and ends at the ceiling. [any thread] */
    static SoftKnee withCeiling (double ceiling, double ratio) noexcept
    {
        SoftKnee knee;
        knee.ceiling = ceiling;
        knee.ratio = ratio;
        knee.kneeStart = ceiling * ratio;
        knee.kneeWidth = ceiling * (1.0 - ratio);
        knee.kneeEnd = knee.kneeStart + kneeSpan * knee.kneeWidth;
        return knee;
    }
};

/** Coefficients of u^5, u^7, u^9 and u^11 of the knee polynomial, shared with the limiters'
    gain computers. */
namespace SoftKneeCurve
{
constexpr double c5 = -0.1885480107003341;
constexpr double c7 = 0.08270273922137554;
constexpr double c9 = -0.01481264680793888;
constexpr double c11 = 0.0009923096247055638;

/** 1 + c5 u^4 + c7 u^6 + c9 u^8 + c11 u^10: the knee polynomial divided by u. */
inline double shapeOverU (double u) noexcept
{
    // Term by term rather than nested: nesting moves f(1.8046875) off 1.0 by an ulp.
    const double u2 = u * u;
    const double u4 = u2 * u2;
    const double u6 = u4 * u2;
    const double u8 = u4 * u4;
    return 1.0 + c5 * u4 + c7 * u6 + c9 * u8 + c11 * (u8 * u2);
}

/** f(u) = u + c5 u^5 + c7 u^7 + c9 u^9 + c11 u^11: rises from f(0) = 0 with slope 1 and
    reaches f(1.8046875) = 1.0 with a slope close to 0. [any thread] */
inline double evaluate (double u) noexcept { return u * shapeOverU (u); }
} // namespace SoftKneeCurve

/** The soft-knee gain of one level (a gain to multiply the signal by). [audio thread] Never
    allocates. */
inline double softKneeGain (const SoftKnee& knee, double x) noexcept
{
    const double a = std::abs (x);
    if (a < knee.kneeStart)
        return 1.0;
    if (a > knee.kneeEnd)
        return knee.ceiling / a;

    const double s = x > 0.0 ? knee.kneeStart : -knee.kneeStart;
    const double u = (x - s) / knee.kneeWidth;
    return (s + knee.kneeWidth * u * SoftKneeCurve::shapeOverU (u)) / x;
}

/** The soft-knee gains of a left and a right level, each on its own. [audio thread] Never
    allocates. */
inline StereoFrame softKneeGain (const SoftKnee& knee, double xL, double xR) noexcept
{
    return { softKneeGain (knee, xL), softKneeGain (knee, xR) };
}
