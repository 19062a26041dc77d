/*
 * Hands out the surface generators' seeds from one atomic counter and designs the low-pass that
 * shapes their ticks.
 */
#include "lathe/SurfaceRandom.h"

#include <atomic>
#include <cmath>

namespace
{
// Constant-initialised, so it counts from 0 however early the first generator is built.
std::atomic<uint32_t> surfaceSeedCounter { 0 };
} // namespace

uint32_t takeSurfaceSeed() noexcept
{
    // fetch_add returns the old value, so the first seed is 1; relaxed order suffices because only
    // the counter itself matters.
    return surfaceSeedCounter.fetch_add (1, std::memory_order_relaxed) + 1;
}

void restartSurfaceSeedsForTests() noexcept
{
    surfaceSeedCounter.store (0, std::memory_order_relaxed);
}

BiquadCoefficients tickLowpass (double f, double sampleRate) noexcept
{
    if (f / sampleRate >= 0.5)
        return {};

    const double w = 2.0 * M_PI * f / sampleRate;
    const double c = std::cos (w), s = std::sin (w);
    const double n = 4.0 - 2.0 * c + 3.0 * s;

    BiquadCoefficients coefficients;
    coefficients.b0 = 3.0 * (1.0 - c) / n;
    coefficients.b1 = 2.0 * coefficients.b0;
    coefficients.b2 = coefficients.b0;
    // Feedback signs are inverted: 1 - a1 - a2 equals 12·(1 - c)/n, the numerator's sum, hence
    // unit gain at 0 Hz.
    coefficients.a1 = -(4.0 - 8.0 * c) / n;
    coefficients.a2 = -(4.0 - 2.0 * c - 3.0 * s) / n;
    return coefficients;
}
