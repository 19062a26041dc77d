/*
 * Turns groove radius, disc speed, sample rate and pickup model into one set of third-order
 * coefficients that both walls share, while each wall keeps its own history. A redesign leaves
 * that history alone, so filtering carries on across it; only reset() clears it. Designs that
 * cannot be realised at the rate fall back to passing the signal through.
 */
#include "lathe/StylusGeometry.h"

#include "dsp/CookbookSections.h"
#include "lathe/LatheFilterDesigns.h"

#include <cmath>

namespace
{
constexpr double nominalRpm = 33.333333333333336;
constexpr double midfiKneeSpeed = 11.960516824252961; // where the two corner laws meet at 18 kHz
} // namespace

void StylusGeometry::reset() noexcept
{
    for (int c = 0; c < 2; ++c)
        x1[c] = x2[c] = x3[c] = y1[c] = y2[c] = y3[c] = 0.0;
}

void StylusGeometry::setIdentity() noexcept
{
    b0 = 1.0;
    b1 = b2 = b3 = a1 = a2 = a3 = 0.0;
    a0 = 1.0;
}

void StylusGeometry::compute() noexcept
{
    a0 = 1.0;

    if (model == 4)
    {
        // At nominal speed a radius of 0.06 m gives v = 6 and a corner near 7.7 kHz.
        const double v = (rpm / nominalRpm) * radius * 100.0;
        const double fc = v >= midfiKneeSpeed ? (v - midfiKneeSpeed) / (13.2 - midfiKneeSpeed) * 11000.0 + 18000.0
                                              : 852.546 * std::pow (v, 1.229);

        double p0 = 1.0, p1 = 0.0, pa = 0.0;
        // From half the rate upwards the tangent is no longer usable, so the first-order part
        // stays a pass-through.
        if (fc / rate < 0.5)
        {
            const double k1 = 1.0 / std::tan (M_PI * fc / rate);
            p0 = p1 = 1.0 / (1.0 + k1);
            pa = (k1 - 1.0) / (1.0 + k1);
        }
        const auto q = designSecondOrderLowpass (1.3 * fc, rate, 0.7071067811865476);

        // Multiplies the two sections out; with inverted feedback signs the denominator is (1 -
        // pa·z)(1 - q.a1·z - q.a2·z²), z being one sample of delay, hence the minus signs in a2
        // and a3.
        b0 = p0 * q.b0;
        b1 = p1 * q.b0 + p0 * q.b1;
        b2 = p1 * q.b1 + p0 * q.b2;
        b3 = p1 * q.b2;
        a1 = pa + q.a1;
        a2 = q.a2 - q.a1 * pa;
        a3 = -pa * q.a2;
        return;
    }

    double k;
    if (model == 3)
    {
        const double v = (rpm / nominalRpm) * (radius / 0.13);
        const double w = ((38.105 * v * v - 18.39 * v + 5.869) * 1000.0 + 500.0) * M_PI / rate;
        k = (std::sqrt (w * w + 6.0) / w) / 1.05;
    }
    else
    {
        const double w = 109955.74287564275 / rate; // 2π·17500/fs
        const double v = (radius / 0.13) * rpm / nominalRpm;
        k = (std::sqrt (w * w + 6.0) / w) / v;
    }

    // Below k = 1 the tip no longer resolves any wavelength (1/sqrt(k) > 1 has no arc sine):
    // the continuation of k = 1, the identity.
    if (! (k >= 1.0))
    {
        setIdentity();
        return;
    }

    // For example, k = 4 gives asin(0.5) = 30 degrees, so theta is 60 degrees, a sixth of the
    // sample rate; k = 1 gives exactly half the rate and is caught below.
    const double theta = 2.0 * std::asin (1.0 / std::sqrt (k));
    if (theta / (2.0 * M_PI) >= 0.5)
    {
        setIdentity();
        return;
    }

    const double q = 3.4641016151377544 / std::sqrt ((k + 1.0) * std::sqrt (k) * theta * theta + 24.0);
    const auto shelf = cookbook::highShelfSection (std::sqrt (1.0 / k), std::cos (theta), std::sin (theta) / (2.0 * q));
    b0 = shelf.b0;
    b1 = shelf.b1;
    b2 = shelf.b2;
    // The shelf is second order, so the third-order terms a Midfi design may have left must be
    // cleared.
    b3 = 0.0;
    a1 = shelf.a1;
    a2 = shelf.a2;
    a3 = 0.0;
}
