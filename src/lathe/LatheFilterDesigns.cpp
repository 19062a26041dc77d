#include "lathe/LatheFilterDesigns.h"

#include <cmath>

OnePoleCoefficients designOnePoleLowpass (double frequency, double sampleRate) noexcept
{
    OnePoleCoefficients c;
    if (! (frequency / sampleRate < 0.5))
        return c;

    // b0 = b1 = 1 / (1 + 1/K) and a1 = (1/K - 1) / (1 + 1/K), multiplied out by K so that a
    // frequency of 0 gives a hold instead of a division by zero.
    const double k = std::tan (M_PI * frequency / sampleRate);
    c.b0 = c.b1 = k / (k + 1.0);
    c.a1 = (1.0 - k) / (k + 1.0);
    return c;
}

OnePoleCoefficients designComplementaryHighpass (double frequency, double sampleRate) noexcept
{
    const auto lowpass = designOnePoleLowpass (frequency, sampleRate);
    return { 1.0 - lowpass.b0, -lowpass.b0 - lowpass.a1, lowpass.a1 };
}

OnePoleCoefficients designMovingAverageOnePole (double length) noexcept
{
    return designOnePoleLowpass (0.442947 / std::sqrt (length * length - 1.0), 1.0);
}

BiquadCoefficients designSecondOrderLowpass (double frequency, double sampleRate, double q) noexcept
{
    BiquadCoefficients c;
    if (! (frequency / sampleRate < 0.5))
        return c;

    const double k = 1.0 / std::tan (M_PI * frequency / sampleRate);
    const double d = k * k + k / q + 1.0;
    c.b0 = 1.0 / d;
    c.b1 = 2.0 / d;
    c.b2 = 1.0 / d;
    c.a1 = -2.0 * (1.0 - k * k) / d;
    c.a2 = -(k * k - k / q + 1.0) / d;
    return c;
}
