#pragma once

#include "dsp/AnalogSection.h"

#include <cmath>
#include <complex>

/** The five coefficients of one digital second-order section, in the form the filters run it:
    y = b0·x + b1·x1 + b2·x2 + a1·y1 + a2·y2.

    a1 and a2 carry the sign with which they are added, the negatives of the usual denominator
    coefficients of 1 + α1·z⁻¹ + α2·z⁻²; every design writes them so.
*/
struct BiquadCoefficients
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;

    /** True for b0 = 1 and all other coefficients 0. [any thread] */
    bool isIdentity() const noexcept { return b0 == 1.0 && b1 == 0.0 && b2 == 0.0 && a1 == 0.0 && a2 == 0.0; }

    /** The complex response at the point `zInverse` = e^{-jω} of the unit circle. Where a pole
        and a zero meet on the circle (|denominator| <= 1e-9) the ratio of the derivatives with
        respect to z⁻¹ gives the limit instead of a division by zero. [any thread] */
    std::complex<double> responseAt (std::complex<double> zInverse) const noexcept
    {
        const auto zInverse2 = zInverse * zInverse;
        auto numerator = b0 + b1 * zInverse + b2 * zInverse2;
        auto denominator = 1.0 - a1 * zInverse - a2 * zInverse2;

        if (std::hypot (denominator.real(), denominator.imag()) <= 1.0e-9)
        {
            numerator = b1 + 2.0 * b2 * zInverse;
            denominator = -a1 - 2.0 * a2 * zInverse;
        }
        return numerator / denominator;
    }

    /** The complex response at `f` cycles per sample (a frequency over the sample rate).
        [any thread] */
    std::complex<double> responseAt (double f) const noexcept
    {
        const double theta = -2.0 * M_PI * f;
        return responseAt (std::complex<double> (std::cos (theta), std::sin (theta)));
    }

    /** Multiplies the feed-forward coefficients by `gain`. [any thread] */
    void scaleNumerator (double gain) noexcept
    {
        b0 *= gain;
        b1 *= gain;
        b2 *= gain;
    }
};

/** The bilinear transform that maps analog frequency 1 to `f` cycles per sample:
    K = 1/tan(π·f) below half the sample rate, 0 at and above it (where every section degenerates
    to a constant with a double pole and zero at z = -1). [any thread] */
inline double bilinearPrewarp (double f) noexcept
{
    return 2.0 * M_PI * f < M_PI ? 1.0 / std::tan (M_PI * f) : 0.0;
}

/** Maps a normalised analog second-order section to a digital one by the bilinear transform
    with the prewarp factor `k` (see bilinearPrewarp()). [any thread] */
inline BiquadCoefficients bilinearTransform (const AnalogSection& s, double k) noexcept
{
    const double bb2 = s.b2 * k * k, bb1 = s.b1 * k, bb0 = s.b0;
    const double aa2 = s.a2 * k * k, aa1 = s.a1 * k, aa0 = s.a0;
    const double d = aa2 + aa1 + aa0;

    BiquadCoefficients c;
    c.b0 = (bb2 + bb1 + bb0) / d;
    c.b1 = 2.0 * (bb0 - bb2) / d;
    c.b2 = (bb2 - bb1 + bb0) / d;
    c.a1 = 2.0 * (aa2 - aa0) / d;
    c.a2 = -(aa2 - aa1 + aa0) / d;
    return c;
}

/** The first-order form of bilinearTransform() for a section with b2 = a2 = 0: the digital
    section keeps b2 = a2 = 0 instead of a cancelling pole and zero at z = -1. [any thread] */
inline BiquadCoefficients bilinearTransformFirstOrder (const AnalogSection& s, double k) noexcept
{
    const double bb1 = s.b1 * k, bb0 = s.b0;
    const double aa1 = s.a1 * k, aa0 = s.a0;
    const double d = aa1 + aa0;

    BiquadCoefficients c;
    c.b0 = (bb1 + bb0) / d;
    c.b1 = (bb0 - bb1) / d;
    c.b2 = 0.0;
    c.a1 = (aa1 - aa0) / d;
    c.a2 = 0.0;
    return c;
}

/** The coefficient accessors shared by the mono and the two-channel section records, which
    keep their coefficients as the plain fields b0, b1, b2, a0, a1, a2. */
template <typename Record>
struct BiquadCoefficientAccess
{
    /** The five running coefficients. [any thread] */
    BiquadCoefficients getCoefficients() const noexcept
    {
        const auto& r = static_cast<const Record&> (*this);
        return { r.b0, r.b1, r.b2, r.a1, r.a2 };
    }

    /** Replaces the coefficients (a0 becomes 1) and keeps the running state. [any thread] */
    void setCoefficients (const BiquadCoefficients& c) noexcept
    {
        auto& r = static_cast<Record&> (*this);
        r.b0 = c.b0;
        r.b1 = c.b1;
        r.b2 = c.b2;
        r.a0 = 1.0;
        r.a1 = c.a1;
        r.a2 = c.a2;
    }
};
