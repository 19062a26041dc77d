#pragma once

#include "dsp/BiquadCoefficients.h"
#include "dsp/StereoFrame.h"

#include <algorithm>

// Small filter designs of the lathe's meters, smoothers and tracers (the tick low-pass of the
// surface defects is in SurfaceRandom.h). Frequencies are in Hz; a
// design whose frequency reaches half the sample rate falls back to the stated section, so a
// low rate never yields an unstable filter.

/** A first-order section y = b0·x + b1·x1 + a1·y1 (a1 stored with the sign it is added with). */
struct OnePoleCoefficients
{
    double b0 = 1.0, b1 = 0.0, a1 = 0.0;

    /** One step: `x1` and `y1` are the previous input and output, updated in place. */
    double step (double x, double& x1, double& y1) const noexcept
    {
        const double y = b0 * x + b1 * x1 + a1 * y1;
        x1 = x;
        y1 = y;
        return y;
    }
};

/** The bilinear one-pole low-pass at `frequency`, unit gain at 0 Hz; a pass-through from half
    the rate on. [any thread] */
OnePoleCoefficients designOnePoleLowpass (double frequency, double sampleRate) noexcept;

/** The complementary one-pole high-pass at `frequency`: x minus the one-pole low-pass of x, stored
    as (1 - b0, -b0 - a1, a1) of that low-pass; from half the rate on (0, -1, 0). [any thread] */
OnePoleCoefficients designComplementaryHighpass (double frequency, double sampleRate) noexcept;

/** The one-pole low-pass whose -3 dB point is that of a moving average over `length` samples:
    the low-pass at 0.442947 / sqrt(length² - 1) cycles per sample; a pass-through for a length
    of 1 or less. [any thread] */
OnePoleCoefficients designMovingAverageOnePole (double length) noexcept;

/** The bilinear second-order low-pass at `frequency` with quality factor `q` (0.5 gives two
    equal real poles, 1/√2 a Butterworth response); a pass-through from half the rate on.
    [any thread] */
BiquadCoefficients designSecondOrderLowpass (double frequency, double sampleRate, double q) noexcept;

/** The distortion and noise meters of the cut and of the playback: an error and a power per
    channel, each smoothed by the second-order low-pass with two equal real poles at
    `meterPowerSmootherHz`, their ratio by the one-pole at `meterRatioSmootherHz`. */
constexpr double meterPowerSmootherHz = 13.7648;
constexpr double meterRatioSmootherHz = 2.44312;
/** The least power a meter divides by. */
constexpr double meterPowerFloor = 2.5e-13;

/** The mean over both channels of numerator / denominator, the denominator at least the
    floor. [any thread] */
inline double meanPowerRatio (StereoFrame numerator, StereoFrame denominator) noexcept
{
    return (numerator[0] / std::max (denominator[0], meterPowerFloor) + numerator[1] / std::max (denominator[1], meterPowerFloor)) / 2.0;
}
