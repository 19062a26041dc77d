/*
 * Produces crackle as single impulses sent through a low-pass that is redesigned for each tick.
 * process() counts down the samples to the next tick while the filter rings out; when the count
 * runs out it draws the next interval, then a length, a cutoff, a level class and a level. Timing
 * and class draws come from `events`, level deviates from `levels`, so the varying number of
 * retries in normalDeviate() never shifts the timing.
 */
#include "lathe/DefectGenerator.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
struct LevelClasses
{
    double baseRate; ///< ticks per second at the neutral amount
    double levels[3]; ///< dB
    double spreads[3]; ///< dB
    double p0, p1; ///< odds of classes 0 and 1 at amount 1
    double p0AtZero, p1AtZero; ///< the same at amount 0
};

const LevelClasses& levelClassesFor (int32_t model) noexcept
{
    static constexpr LevelClasses hifi { 51.6, { -69.0, -59.0, -47.0 }, { 5.0, 5.0, 5.0 }, 0.625, 0.1875, 0.7241379310344828, 0.13793103448275862 };
    static constexpr LevelClasses club { 129.4, { -62.2, -55.0, -49.0 }, { 3.0, 2.4, 2.8 }, 0.5344827586206896, 0.23275862068965517, 0.8666666666666667, 0.06666666666666667 };
    static constexpr LevelClasses midfi { 90.5, { -65.6, -57.0, -48.0 }, { 4.0, 3.7, 3.9 }, 0.5797413793103448, 0.21012931034482757, 0.7954022988505747, 0.10229885057471264 };
    static constexpr LevelClasses other { 1.0, { 0.0, 0.0, 0.0 }, { 1.0, 1.0, 1.0 }, 1.0, 0.0, 1.0, 0.0 };

    switch (model)
    {
        case 2: return hifi;
        case 3: return club;
        case 4: return midfi;
        default: return other;
    }
}

// Tick lengths in samples at 96 kHz, picked by x mod 166971 falling below each bound.
int32_t tickLengthAt96k (uint32_t x) noexcept
{
    static constexpr uint32_t bounds[] = { 79788, 129268, 135468, 141668, 147868, 156836, 157789, 161970 };
    static constexpr int32_t lengths[] = { 5, 7, 9, 10, 11, 12, 30, 50 };
    const uint32_t v = x % 166971u;

    for (size_t i = 0; i < std::size (bounds); ++i)
        if (v < bounds[i])
            return lengths[i];
    // Values from 161970 up also give 5, which brings that length to about 51 % of the draws.
    return 5;
}

constexpr double deepestGroove = 6.0e-05; // m: from here on the rate falls to 0.55 of the amount
} // namespace

DefectGenerator::DefectGenerator() noexcept
{
    events.state = takeSurfaceSeed();
    levels.state = takeSurfaceSeed();
}

double DefectGenerator::process (double depth, double radius) noexcept
{
    // The post-decrement gives exactly `countdown` samples without a tick: a count of 3 passes
    // three times and ticks on the fourth call.
    if (fs <= 0.0 || countdown-- > 0)
        return tickFilter.processSample (0.0);

    const auto& classes = levelClassesFor (model);

    const double m = std::min (std::abs (depth), deepestGroove);
    const double a = amount * ((1.0 - m / deepestGroove) * 0.45 + 0.55);
    // The constant is 0.05 / 0.134, so the radius is in effect held between 0.05 and 0.15 m.
    const double q = radius >= 0.05 ? std::min (radius, 0.15) / 0.134 : 0.373134328358209;
    const double b = classes.baseRate;
    // With model 2, amount 0.1, no depth, radius 0.134 m and 33⅓ rpm this is (0.1 - 0.05) × 516 +
    // 51.6 = 77.4 ticks per second.
    const double rate = std::max (0.2, ((q * rpm / 33.333333333333336) * a - 0.05) * b * 10.0 + b);

    // Exponential interval; a draw of exactly 0 (ln 0 = -inf) waits the longest countable time.
    const double interval = std::floor (std::log (SurfaceRandom::unit (events.stepMasked())) * (-1.0 / rate) * fs);
    countdown = interval < (double) std::numeric_limits<int32_t>::max() ? (int32_t) interval
                                                                          : std::numeric_limits<int32_t>::max();

    // Scaled to the running rate, so a tick lasts equally long at any rate: 5 samples at 96 kHz
    // become 2.5 at 48 kHz.
    const double n = fs * tickLengthAt96k (events.step()) / 96000.0;
    const double h = (fs / n) / std::sqrt (3.0);
    const double cutoff = (SurfaceRandom::unit (events.stepMasked()) * 0.5 + 0.5) * h;
    tickFilter.setCoefficients (tickLowpass (cutoff, fs));
    // h / fs equals 1 / (n √3), so the scale comes to about 0.394 n: 1.97 for 5 samples, 19.7 for
    // 50. It follows h, not the cutoff drawn.
    amplitudeScale = 1.0 / (std::exp (-std::sqrt (3.0) * M_PI / 6.0) * (2.0 * M_PI * h / fs) * std::sqrt (3.0));

    // For model 2 at a = 0.1 the odds are about 0.714, 0.143 and, as the remainder, 0.143 for the
    // loudest class.
    const double p0 = a * classes.p0 + (1.0 - a) * classes.p0AtZero;
    const double p1 = a * classes.p1 + (1.0 - a) * classes.p1AtZero;
    const double t = SurfaceRandom::signedUnit (events.step());
    const int levelClass = t < p0 ? 0 : (t < p0 + p1 ? 1 : 2);

    const double g = normalDeviate();
    const double tick = std::pow (10.0, (classes.levels[levelClass] + classes.spreads[levelClass] * g) / 20.0) * amplitudeScale;
    return tickFilter.processSample (tick);
}

double DefectGenerator::normalDeviate() noexcept
{
    if (cachedDeviateValid)
    {
        cachedDeviateValid = false;
        return cachedDeviate;
    }

    double w1, w2, r2;
    do
    {
        w1 = 2.0 * SurfaceRandom::unit (levels.stepMasked()) - 1.0;
        w2 = 2.0 * SurfaceRandom::signedUnit (levels.step()) - 1.0;
        r2 = w1 * w1 + w2 * w2;
    } while (! (r2 > 0.0 && r2 <= 1.0));

    const double factor = std::sqrt (-2.0 * std::log (r2) / r2);
    cachedDeviate = w1 * factor;
    cachedDeviateValid = true;
    return w2 * factor;
}
