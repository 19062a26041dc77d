#pragma once

#include <cmath>

/** The hyperbolic tangent to within 2 ulp of std::tanh, at a fraction of its cost near zero.

    For |x| <= 0.625 a rational form x + x³·P(x²)/Q(x²) (relative error below 4e-16, no call
    into the maths library); beyond that std::tanh itself, so large arguments stay exact.
*/
inline double rationalTanh (double x) noexcept
{
    constexpr double rationalLimit = 0.625;
    if (! (std::abs (x) <= rationalLimit))
        return std::tanh (x);

    const double s = x * x;
    const double p = (-9.64399179425052238628e-1 * s - 9.92877231001918586564e1) * s - 1.61468768441708447952e3;
    const double q = ((s + 1.12811678491632931402e2) * s + 2.23548839060100448583e3) * s + 4.84406305325125486048e3;
    return x + x * s * (p / q);
}
