/*
 * Compares StereoRingAverage, two moving averages in series, with hand-computed ramps and with a
 * brute-force model that sums its whole window at every step. The model cannot drift, so a
 * difference over a long run points to rounding kept in the tested sums. The last test also
 * changes the lengths while samples are still in the rings and compares again only after a
 * settling time.
 */
#include "dsp/StereoRingAverage.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>

namespace
{
// Two moving averages in series, summed in full at every step.
struct BruteForceAverage
{
    // Starting full of zeros makes the first outputs a ramp, as if silence had come before,
    // because mean divides by the full length from the first sample.
    BruteForceAverage (std::uint32_t firstLength, std::uint32_t secondLength)
        : first (firstLength, 0.0)
        , second (secondLength, 0.0)
    {
    }

    static double mean (std::deque<double>& ring, double x)
    {
        // Dropping the oldest value before adding the new one keeps the ring at its length, which
        // is also the divisor.
        ring.pop_front();
        ring.push_back (x);
        double sum = 0.0;
        for (double v : ring)
            sum += v;
        return sum / (double) ring.size();
    }

    double process (double x) { return mean (second, mean (first, x)); }

    std::deque<double> first, second;
};
} // namespace

TEST (StereoRingAverage, LengthOnePassesAndLengthFourRampsUpAConstant)
{
    StereoRingAverage unit;
    unit.setStageLengths (1, 1);
    EXPECT_EQ (unit.process ({ 0.3, -7.0 }), (StereoFrame { 0.3, -7.0 }));
    EXPECT_EQ (unit.process ({ 2.0, 0.125 }), (StereoFrame { 2.0, 0.125 }));

    StereoRingAverage average;
    average.setStageLengths (4, 4);
    const double c = 3.0;
    // Two means of four weight the last seven samples 1, 2, 3, 4, 3, 2, 1 over 16. The running
    // totals 1, 3, 6, 10, 13, 15 and 16 sixteenths are the expected steps, and the gain then stays
    // at 1.
    for (double expected : { 0.0625, 0.1875, 0.375, 0.625, 0.8125, 0.9375, 1.0, 1.0, 1.0 })
    {
        const StereoFrame y = average.process ({ c, -c });
        EXPECT_DOUBLE_EQ (y[0], expected * c);
        EXPECT_DOUBLE_EQ (y[1], -expected * c);
    }

    // Empty stages pass samples through.
    StereoRingAverage empty;
    EXPECT_EQ (empty.process ({ 1.5, 2.5 }), (StereoFrame { 1.5, 2.5 }));
}

TEST (StereoRingAverage, SetLengthCopiesTheSourceLengthsAndFillHoldsTheValue)
{
    StereoRingAverage source;
    source.setStageLengths (5, 6);
    StereoRingAverage average;
    average.setLength (source);
    EXPECT_EQ (average.getStageLength (0), 5u);
    EXPECT_EQ (average.getStageLength (1), 6u);

    // Both stages must be filled, or the first outputs would still be ramping up.
    average.fill ({ 1.0, 0.5 });
    for (int n = 0; n < 20; ++n)
        EXPECT_EQ (average.process ({ 1.0, 0.5 }), (StereoFrame { 1.0, 0.5 })) << n;
}

TEST (StereoRingAverage, StaysTheTrueMeanOverLongRunsAndAfterLengthChanges)
{
    std::mt19937 random (11);
    std::uniform_real_distribution<double> value (-1.0, 1.0);

    StereoRingAverage average;
    average.setStageLengths (8, 9);
    BruteForceAverage left (8, 9);
    for (int n = 0; n < 20000; ++n)
    {
        const double x = value (random) + 1000.0; // a large offset makes lost rounding show
        const StereoFrame y = average.process ({ x, 0.0 });
        ASSERT_NEAR (y[0], left.process (x), 1e-10) << n;
    }

    // Shorter rings in the middle of a restart period (the counters are beyond the new lengths)
    // and then longer ones: after at most two periods of each stage the sums are exact again.
    for (auto [firstLength, secondLength] : { std::pair<std::uint32_t, std::uint32_t> { 3, 2 }, { 12, 13 } })
    {
        // By now 20006 samples have passed in the first round, so a counter wrapping at 8 stands
        // at 6 and one wrapping at 9 stands at 8, both past the new lengths 3 and 2.
        for (int n = 0; n < 6; ++n)
            average.process ({ value (random), 0.0 });
        average.setStageLengths (firstLength, secondLength);

        BruteForceAverage reference (firstLength, secondLength);
        // The reference starts from zeros while the average may still hold older samples, so early
        // outputs can differ. Lengths 3 and 2 settle for 10 steps, 12 and 13 for 50.
        const int settle = 2 * (int) (firstLength + secondLength);
        for (int n = 0; n < settle + 500; ++n)
        {
            const double x = value (random);
            // The reference runs during settling too, since it needs the same history once
            // comparison starts.
            const double expected = reference.process (x);
            const double y = average.process ({ x, 0.0 })[0];
            if (n >= settle)
            {
                ASSERT_NEAR (y, expected, 1e-12) << firstLength << " step " << n;
            }
        }
    }
}
