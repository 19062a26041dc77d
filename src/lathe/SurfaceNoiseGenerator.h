#pragma once

#include "dsp/BiquadCascade.h"
#include "lathe/LatheFilterDesigns.h"
#include "lathe/SurfaceRandom.h"

#include <cstdint>
#include <vector>

/** Wear of one groove wall: where the stylus had to accelerate hard, the worn wall adds noise
    ticks whose level follows the stress of the last 10 ms, and the high frequencies of the wall
    are dulled in proportion to the acceleration.

    The state lives here; NoiseShaper designs it for a rate and LevelModel runs it per sample.
    A negative wear amount inverts the ticks and leaves the dulling out.
*/
struct SurfaceNoiseGenerator
{
    /** Takes one seed from the process-wide counter; the tick cascade gets one stage. */
    SurfaceNoiseGenerator();

    /** Starts again: the next sample settles the filters on its value, clears the acceleration
        window and starts a new tick interval. [audio thread] No allocation. */
    void reset() noexcept;

    bool resetRequested = true;
    double previousScaled = 0.0; ///< the last scaled wall position
    double previousDifference = 0.0; ///< its last first difference (velocity)
    double fs = 0.0; ///< Hz, 0 until designed
    double wearAmount = 1.0; ///< signed

    std::vector<double> window; ///< the last N accelerations
    uint32_t windowIndex = 0;
    double inverseLength = 1.0;
    double freshSum = 0.0, settledSum = 0.0;
    uint32_t samplesSinceResum = 0;

    SurfaceRandom random;
    int32_t tickCounter = 0, tickTarget = 0;
    double stress = 0.0; ///< sum of squared stress levels since the last tick

    OnePoleCoefficients lowpass; ///< the dulling low-pass
    double lowpassInput = 0.0, lowpassOutput = 0.0;

    BiquadCascade tickShaper;
};

/** Designs a wear generator for a sample rate. */
struct NoiseShaper
{
    /** Sizes the acceleration window to 6 samples at 44.1 kHz (scaled with the rate), designs
        the dulling low-pass at the window's -3 dB point and the tick shaping (15 kHz low-pass
        at a tiny gain, high shelf -16 dB at 1200 Hz). An unchanged rate does nothing.
        [message thread] Allocates when the window grows. */
    static void design (double fs, SurfaceNoiseGenerator& gen);
};

/** Runs a wear generator. */
struct LevelModel
{
    /** One wear step for the wall position `x` (m); returns the term the caller adds to x.
        Needs NoiseShaper::design() first. [audio thread] No allocation. */
    static double evaluate (double x, SurfaceNoiseGenerator& gen) noexcept;

    /** The stress level for a mean wall acceleration `a` (scaled units): quadratic up to 800
        at a = 628, 800 beyond; for a below -150 it rises as -0.6·a - 90, capped at 1200. */
    static double stressLevel (double a) noexcept;
};
