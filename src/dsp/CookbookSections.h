#pragma once

#include "dsp/BiquadCoefficients.h"

#include <cmath>

// The second-order shelving, peaking and high-pass sections of the well-known audio equaliser
// cookbook formulas, divided by their a0 and written in the stored form (a1 and a2 with the
// sign with which they are added). Frequencies are fractions of the sample rate (cycles per
// sample), gains in dB, and alpha = sin(w0)/(2·Q).
//
// A section whose frequency reaches half the sample rate has no response left to shape: a low
// shelf there becomes its flat gain, a high shelf or peak the identity, a high-pass (above half
// the rate) silence. No allocation, any thread.

namespace cookbook
{
/** The low shelf from its terms: A = 10^(gain/40), cos w0 and alpha. */
inline BiquadCoefficients lowShelfSection (double a, double cosW0, double alpha) noexcept
{
    const double twoSqrtAAlpha = 2.0 * std::sqrt (a) * alpha;
    const double a0 = (a + 1.0) + (a - 1.0) * cosW0 + twoSqrtAAlpha;

    BiquadCoefficients c;
    c.b0 = a * ((a + 1.0) - (a - 1.0) * cosW0 + twoSqrtAAlpha) / a0;
    c.b1 = 2.0 * a * ((a - 1.0) - (a + 1.0) * cosW0) / a0;
    c.b2 = a * ((a + 1.0) - (a - 1.0) * cosW0 - twoSqrtAAlpha) / a0;
    c.a1 = 2.0 * ((a - 1.0) + (a + 1.0) * cosW0) / a0;
    c.a2 = -((a + 1.0) + (a - 1.0) * cosW0 - twoSqrtAAlpha) / a0;
    return c;
}

/** The high shelf from its terms: A = 10^(gain/40) (the gain above the shelf is A²), cos w0
    and alpha. */
inline BiquadCoefficients highShelfSection (double a, double cosW0, double alpha) noexcept
{
    const double twoSqrtAAlpha = 2.0 * std::sqrt (a) * alpha;
    const double a0 = (a + 1.0) - (a - 1.0) * cosW0 + twoSqrtAAlpha;

    BiquadCoefficients c;
    c.b0 = a * ((a + 1.0) + (a - 1.0) * cosW0 + twoSqrtAAlpha) / a0;
    c.b1 = -2.0 * a * ((a - 1.0) + (a + 1.0) * cosW0) / a0;
    c.b2 = a * ((a + 1.0) + (a - 1.0) * cosW0 - twoSqrtAAlpha) / a0;
    c.a1 = -2.0 * ((a - 1.0) - (a + 1.0) * cosW0) / a0;
    c.a2 = -((a + 1.0) - (a - 1.0) * cosW0 - twoSqrtAAlpha) / a0;
    return c;
}

/** Low shelf at `f` with `gainDb` below the shelf; at or above half the rate the flat gain. */
inline BiquadCoefficients lowShelf (double f, double gainDb, double q) noexcept
{
    if (f >= 0.5)
        return { std::pow (10.0, gainDb / 20.0), 0.0, 0.0, 0.0, 0.0 };

    const double w0 = 2.0 * M_PI * f;
    return lowShelfSection (std::pow (10.0, gainDb / 40.0), std::cos (w0), std::sin (w0) / (2.0 * q));
}

/** High shelf at `f` with `gainDb` above the shelf; at or above half the rate the identity. */
inline BiquadCoefficients highShelf (double f, double gainDb, double q) noexcept
{
    if (f >= 0.5)
        return {};

    const double w0 = 2.0 * M_PI * f;
    return highShelfSection (std::pow (10.0, gainDb / 40.0), std::cos (w0), std::sin (w0) / (2.0 * q));
}

/** Peaking section at `f` with `gainDb` at its centre; at or above half the rate the identity. */
inline BiquadCoefficients peaking (double f, double gainDb, double q) noexcept
{
    if (f >= 0.5)
        return {};

    const double w0 = 2.0 * M_PI * f;
    const double a = std::pow (10.0, gainDb / 40.0);
    const double alpha = std::sin (w0) / (2.0 * q);
    const double cosW0 = std::cos (w0);
    const double a0 = 1.0 + alpha / a;

    BiquadCoefficients c;
    c.b0 = (1.0 + alpha * a) / a0;
    c.b1 = -2.0 * cosW0 / a0;
    c.b2 = (1.0 - alpha * a) / a0;
    c.a1 = 2.0 * cosW0 / a0;
    c.a2 = -(1.0 - alpha / a) / a0;
    return c;
}

/** Second-order high-pass at `f`; above half the rate all coefficients are 0 (silence). */
inline BiquadCoefficients highPass (double f, double q) noexcept
{
    if (f > 0.5)
        return { 0.0, 0.0, 0.0, 0.0, 0.0 };

    const double w0 = 2.0 * M_PI * f;
    const double alpha = std::sin (w0) / (2.0 * q);
    const double cosW0 = std::cos (w0);
    const double a0 = 1.0 + alpha;

    BiquadCoefficients c;
    c.b0 = (1.0 + cosW0) / 2.0 / a0;
    c.b1 = -(1.0 + cosW0) / a0;
    c.b2 = c.b0;
    c.a1 = 2.0 * cosW0 / a0;
    c.a2 = -(1.0 - alpha) / a0;
    return c;
}
} // namespace cookbook
