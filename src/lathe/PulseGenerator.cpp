/*
 * Counts samples down between clicks and, when the count runs out, sends one impulse through the
 * tick filter; other samples feed it zero, so the last click rings on. A finished count either
 * spends one repeat of the current burst, a revolution later, or draws a new pause and burst
 * length. The draws share one random state, so their order fixes the sequence.
 */
#include "lathe/PulseGenerator.h"

#include <cmath>
#include <limits>

namespace
{
// A count of samples from a time in samples, kept countable however long the pause.
int32_t countdownFor (double samples) noexcept
{
    const double rounded = std::floor (samples + 0.5);
    // An infinite or NaN value fails the comparison and gets the largest count instead of an
    // undefined conversion.
    return rounded < (double) std::numeric_limits<int32_t>::max() ? (int32_t) rounded
                                                                  : std::numeric_limits<int32_t>::max();
}
} // namespace

PulseGenerator::PulseGenerator() noexcept
{
    random.state = takeSurfaceSeed();
}

double PulseGenerator::process() noexcept
{
    // An amount of 0 ends the test before the decrement, so the pause stands still meanwhile.
    if (amount == 0.0 || fs <= 0.0 || countdown-- > 0)
        return tickFilter.processSample (0.0);

    const double revolution = 60.0 / rpm;

    if (burstCount > 0)
    {
        --burstCount;
        countdown = countdownFor (revolution * fs);
    }
    else
    {
        const double a = amount * (model == 2 ? 0.5 : (model == 4 ? 0.75 : 1.0));
        const double e1 = SurfaceRandom::bipolar (random.stepMasked()) * spread;
        const double e2 = SurfaceRandom::skewedBipolar (random.step()) * spread;
        // With a = 0.1 and a mean draw of 0.5, this is one revolution plus 21.5 s.
        countdown = countdownFor ((revolution + (4.3 / a) * std::abs ((e1 + e2) * 0.5)) * fs);

        const double t1 = SurfaceRandom::signedUnit (random.step());
        const double t2 = SurfaceRandom::signedUnit (random.step());
        const double t3 = SurfaceRandom::signedUnit (random.step());
        const double t4 = SurfaceRandom::unit (random.stepMasked());
        const double t5 = SurfaceRandom::signedUnit (random.step());
        const double e3 = SurfaceRandom::skewedBipolar (random.step()) * spread;
        const double e4 = SurfaceRandom::bipolar (random.stepMasked()) * spread;
        // The signed product can make this negative; a count of 0 or less means no repeats.
        burstCount = countdownFor (((1.0 - a) * t1 * t2 * t3 * t4 * t5 + std::abs ((e3 + e4) * 0.5)) * 6.0);
    }

    // ln 500 and ln 3000: a cutoff drawn log-uniformly between them.
    const double cutoff = std::exp (SurfaceRandom::unit (random.stepMasked()) * (8.006367567650246 - 6.214608098422191) + 6.214608098422191);
    tickFilter.setCoefficients (tickLowpass (cutoff, fs));
    // Spans -19 to +7 dB around -6 dB.
    const double levelDb = SurfaceRandom::signedUnit (random.step()) * 13.0 - 48.0 + 42.0;
    return tickFilter.processSample (std::pow (10.0, levelDb / 20.0));
}
