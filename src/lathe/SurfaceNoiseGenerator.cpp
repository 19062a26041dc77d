/*
 * Differentiates the scaled wall position twice, averages the result over a short window, and
 * derives both wear effects from that mean acceleration. The acceleration sets a stress level
 * whose root mean square over a random interval becomes the height of the next tick, and it also
 * sets how far the wall is blended towards its low-passed copy. The window has no entries until
 * the design step has run, so that must come before the first sample.
 */
#include "lathe/SurfaceNoiseGenerator.h"

#include "dsp/CookbookSections.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double tickShapingGain = 5.141890467449263e-10;
} // namespace

SurfaceNoiseGenerator::SurfaceNoiseGenerator()
{
    random.state = takeSurfaceSeed();
    tickShaper.setNumStages (1);
}

void SurfaceNoiseGenerator::reset() noexcept
{
    // Only flagged here, because settling the filters needs the next wall position.
    resetRequested = true;
    tickCounter = 0;
    tickTarget = 0;
    stress = 0.0;
    tickShaper.reset();
}

void NoiseShaper::design (double fs, SurfaceNoiseGenerator& gen)
{
    if (fs == gen.fs)
        return;

    gen.fs = fs;

    // At least one entry, so that a very low rate still has a window to write into.
    const auto n = (size_t) std::max (1.0, std::floor (fs * 6.0 / 44100.0 + 0.5));
    gen.window.resize (n, 0.0);
    gen.inverseLength = 1.0 / (double) gen.window.size();
    if (gen.windowIndex >= n)
        gen.windowIndex = 0;

    // One-pole low-pass at the -3 dB point of an n-point moving average.
    gen.lowpass = designMovingAverageOnePole ((double) n);

    gen.tickShaper.resizeStages (2);
    auto tickLowpass15k = tickLowpass (15000.0, fs);
    // At 30 kHz and below, 15 kHz reaches half the rate, so the stage is reduced to its gain.
    if (15000.0 / fs >= 0.5)
        tickLowpass15k = { tickShapingGain, 0.0, 0.0, 0.0, 0.0 };
    else
        tickLowpass15k.scaleNumerator (tickShapingGain);
    gen.tickShaper.stages[0].setCoefficients (tickLowpass15k);
    gen.tickShaper.stages[1].setCoefficients (cookbook::highShelf (1200.0 / fs, -16.0, 0.7));
}

// The pieces join without a jump: 628² times the factor is 800, and -0.6·a - 90 is 0 at a = -150.
// Between -150 and 0 there is no stress; the cap of 1200 is reached at a = -2150.
double LevelModel::stressLevel (double a) noexcept
{
    if (a >= 0.0)
        return a <= 628.0 ? a * a * 0.0020284798571950182 : 800.0;
    if (a < -150.0)
        return std::min (-0.6 * a - 90.0, 1200.0);
    return 0.0;
}

double LevelModel::evaluate (double x, SurfaceNoiseGenerator& gen) noexcept
{
    const double y = x * 5.890486225480861; // 15π/8
    double acceleration = 0.0;

    if (gen.resetRequested)
    {
        gen.lowpassInput = y;
        // The one-pole's steady output for a constant y, so the blend starts without a transient.
        // Differencing against a stale position instead would be magnified by fs².
        gen.lowpassOutput = (gen.lowpass.b0 + gen.lowpass.b1) * y / (1.0 - gen.lowpass.a1);
        gen.previousScaled = y;
        gen.previousDifference = 0.0;
        std::fill (gen.window.begin(), gen.window.end(), 0.0);
        gen.windowIndex = 0;
        gen.settledSum = gen.freshSum = 0.0;
        gen.samplesSinceResum = 0;
        gen.resetRequested = false;
    }
    else
    {
        const double d1 = (y - gen.previousScaled) * gen.fs;
        const double d2 = (d1 - gen.previousDifference) * gen.fs;
        gen.previousScaled = y;
        gen.previousDifference = d1;

        // Running sum of the last N accelerations; restarted from the exact sum of the window
        // once per window length so that rounding errors cannot build up.
        const auto length = (uint32_t) gen.window.size();
        // settledSum holds the entries from before the last restart and loses each one as it is
        // overwritten, so the subtraction must precede the store. With 6 entries, two samples
        // after a restart freshSum holds the 2 newest and settledSum the 4 older ones.
        gen.freshSum += d2;
        gen.settledSum -= gen.window[gen.windowIndex];
        gen.window[gen.windowIndex] = d2;
        if (++gen.windowIndex >= length)
            gen.windowIndex = 0;
        if (++gen.samplesSinceResum >= length)
        {
            gen.samplesSinceResum = 0;
            gen.settledSum = gen.freshSum;
            gen.freshSum = 0.0;
        }
        acceleration = (gen.settledSum + gen.freshSum) * gen.inverseLength;
    }

    const double level = stressLevel (acceleration);
    double tick = 0.0;

    if (gen.tickCounter < gen.tickTarget)
    {
        ++gen.tickCounter;
        gen.stress += level * level;
    }
    else
    {
        // A target of 0, after a reset or drawn as such, yields no tick and avoids dividing by
        // zero. A one-sample impulse through filters fixed in Hz shrinks as the rate grows, which
        // the rate factor offsets: it is 2 at 88.2 kHz.
        if (gen.tickTarget != 0)
            tick = (gen.fs / 44100.0) * std::sqrt (gen.stress / gen.tickTarget) * gen.wearAmount * 50.0;

        // The next tick within 10 ms.
        const auto range = (uint32_t) std::max (1.0, std::floor (gen.fs * 0.01));
        gen.tickTarget = (int32_t) (gen.random.stepMasked() % range);
        gen.tickCounter = 0;
        gen.stress = 0.0;
    }

    // Runs even when the blend is 0, so that its state keeps following the wall.
    const double lowpassed = gen.lowpass.step (y, gen.lowpassInput, gen.lowpassOutput);

    // m rises linearly from 0.85 at rest to 1 at an acceleration of +80 and of -110.
    constexpr double risingSlope = 0.15000000000000002 / 80.0, fallingSlope = 0.15000000000000002 / 110.0;
    double m = 1.0;
    if (acceleration >= 0.0 && acceleration <= 80.0)
        m = 0.85 + risingSlope * acceleration;
    else if (acceleration >= -110.0 && acceleration < 0.0)
        m = 0.85 - fallingSlope * acceleration;

    // With wear 1 and m = 0.85, g is 0.85 and the wall moves 15 percent of the way to its
    // low-passed value; a negative wear makes g at least 1 and the blend 0.
    const double g = 1.0 - (1.0 - m) * gen.wearAmount;
    const double blend = g < 1.0 ? (lowpassed - y) * (1.0 - g) : 0.0;

    return blend + gen.tickShaper.processSample (tick);
}
