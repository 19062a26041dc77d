#pragma once

#include "dsp/BiquadCoefficients.h"
#include "dsp/SoftKnee.h"
#include "lathe/LatheFilterDesigns.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

/** A first-order section with its state: y = b0·x + b1·x1 + a1·y1. A new one passes its input
    unchanged. */
struct OnePole : OnePoleCoefficients
{
    double x1 = 0.0, y1 = 0.0;

    /** Takes new coefficients; the state stays. [any thread] */
    void setCoefficients (const OnePoleCoefficients& c) noexcept { static_cast<OnePoleCoefficients&> (*this) = c; }

    /** Filters one sample. [audio thread] No allocation. */
    double processSample (double x) noexcept { return step (x, x1, y1); }

    /** The release step of a gain: a value below the last output passes at once, a higher one
        goes through the filter. [audio thread] No allocation. */
    double processRelease (double x) noexcept
    {
        if (x >= y1)
            return step (x, x1, y1);
        x1 = y1 = x;
        return x;
    }

    /** The output for an input held at 1 for ever: (b0 + b1) / (1 - a1). [any thread] */
    double steadyGain() const noexcept { return (b0 + b1) / (1.0 - a1); }

    /** The state the section has after `input` was held for ever. [audio thread] */
    void settleAt (double input) noexcept
    {
        x1 = input;
        y1 = steadyGain() * input;
    }
};

/** A follower with two coefficient sets, attack and release, that share one state: per sample
    the caller picks the set. `y1` is the value it shows. */
struct LevelFollower
{
    OnePoleCoefficients attack, release;
    double x1 = 0.0, y1 = 0.0;

    /** One step with the attack set when `attacking`, else with the release set.
        [audio thread] No allocation. */
    double process (double x, bool attacking) noexcept { return (attacking ? attack : release).step (x, x1, y1); }

    /** With a pass-through attack: follows any value below what it shows at once and releases
        upwards (the gain meters). [audio thread] No allocation. */
    double followDown (double x) noexcept { return process (x, x < y1); }

    /** With a pass-through attack: follows any value at or above what it shows at once and
        releases downwards (the velocity level). [audio thread] No allocation. */
    double followUp (double x) noexcept { return process (x, x >= y1); }
};

/** The output a second-order section settles at for an input held at 1:
    (b0 + b1 + b2) / (1 - a1 - a2); 0 for a section without such a rest (a gain filter at rest
    there is then cleared instead). [any thread] */
inline double restValueForOne (const BiquadCoefficients& c) noexcept
{
    const double denominator = 1.0 - c.a1 - c.a2;
    return denominator == 0.0 ? 0.0 : (c.b0 + c.b1 + c.b2) / denominator;
}

/** The coefficient designs of the limiters' smoothers. A frequency at or above half the sample
    rate gives the identity. [any thread] No allocation. */
namespace SmootherDesign
{
/** The complement of a one-pole low-pass: the two add up to the input. */
inline OnePoleCoefficients onePoleHighPass (const OnePoleCoefficients& low) noexcept
{
    OnePoleCoefficients c;
    c.b0 = 1.0 - low.b0;
    c.b1 = -low.b0 - low.a1;
    c.a1 = low.a1;
    return c;
}

/** A first-order section as a second-order one (b2 = a2 = 0). */
inline BiquadCoefficients asSection (const OnePoleCoefficients& c) noexcept { return { c.b0, c.b1, 0.0, c.a1, 0.0 }; }

/** Second-order low-pass with two coincident real poles at `hz` (the bilinear image of
    1/(1 + s/ω)²): critically damped, unity gain at DC. */
inline BiquadCoefficients twoPoleSmoother (double hz, double sampleRate) noexcept { return designSecondOrderLowpass (hz, sampleRate, 0.5); }

/** The corner in Hz of an attack or release time: 1000 / (ms / (ln 10 / 2)). Not positive for
    a time of 0 or less (the caller's pass-through). */
inline double timeCorner (double ms) noexcept
{
    const double tau = ms / 1.151292546497023;
    return tau > 0.0 ? 1000.0 / tau : 0.0;
}

/** The one-pole smoother of an attack time; 0 ms ("Brickwall") passes the gain through. */
inline OnePoleCoefficients attackSmoother (double attackMs, double sampleRate) noexcept
{
    const double hz = timeCorner (attackMs);
    return hz > 0.0 ? designOnePoleLowpass (hz, sampleRate) : OnePoleCoefficients {};
}

/** The one-pole release filter of a release time, `slowdown` times slower; 0 ms passes. */
inline OnePoleCoefficients releaseFilter (double releaseMs, double slowdown, double sampleRate) noexcept
{
    const double hz = timeCorner (releaseMs);
    return hz > 0.0 ? designOnePoleLowpass (hz / slowdown, sampleRate) : OnePoleCoefficients {};
}
} // namespace SmootherDesign

/** How the limiters turn times into sample counts and average lengths. */
namespace LimiterTiming
{
/** ceil(ms / 1000 · rate) computed in 64 bits and held to a size every tree and ring can
    allocate; 0 for a duration or rate that is not positive. [any thread] */
inline std::uint32_t samplesFor (double ms, double sampleRate) noexcept
{
    constexpr double largest = 1 << 24; // beyond any rate a host offers, times 8, for seconds
    const double samples = std::ceil (ms / 1000.0 * sampleRate);
    return samples > 0.0 ? (std::uint32_t) std::min (samples, largest) : 0;
}

/** The ring lengths of the two stages of a gain average for a look-ahead of `n` samples:
    n/2 + 1 and n/2 + 1 for even n, n/2 + 2 for odd n. In series they form a triangular window
    of n + 1 samples centred n/2 samples back. */
inline std::uint32_t firstRingLength (std::uint32_t n) noexcept { return n / 2 + 1; }
inline std::uint32_t secondRingLength (std::uint32_t n) noexcept { return n / 2 + 2 - (n % 2 == 0 ? 1 : 0); }
} // namespace LimiterTiming

/** The knee of every limiter curve: ceiling 1, starting 3 dB below it. */
inline const SoftKnee limiterKnee = SoftKnee::withCeiling (1.0, 0.7079457843841379);

/** The curve g(v) of `limiterKnee` for a magnitude `level` over a `ceiling`: 1 below the knee,
    so that a quiet signal costs no division and a ceiling of 0 with silence gives 1.
    [audio thread] */
inline double limiterCurve (double level, double ceiling) noexcept
{
    return level < limiterKnee.kneeStart * ceiling ? 1.0 : softKneeGain (limiterKnee, level / ceiling);
}
