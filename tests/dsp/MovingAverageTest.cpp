#include "dsp/MovingAverage.h"
#include "dsp/StereoRingAverage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <vector>

TEST (MovingAverage, IsTheMeanOfTheLastNInputsOverLongRunsAndAfterLengthChanges)
{
    std::mt19937 random (5);
    std::uniform_real_distribution<double> value (-1.0, 1.0);

    MovingAverage average;
    average.setLength (7);
    average.fill (-2.5);
    std::deque<double> last (7, -2.5);

    auto step = [&] (double x)
    {
        last.pop_front();
        last.push_back (x);
        double sum = 0.0;
        for (double v : last)
            sum += v;
        return std::pair { average.process (x), sum / (double) last.size() };
    };

    for (int n = 0; n < 50000; ++n)
    {
        const double x = value (random) + 1.0e4; // a large offset makes lost rounding show
        const auto [y, expected] = step (x);
        ASSERT_NEAR (y, expected, 1e-9) << n;
    }

    // A shorter ring in the middle of a restart period: exact again after two periods.
    for (int n = 0; n < 3; ++n)
        step (value (random));
    average.setLength (4);
    last.resize (0);
    for (int n = 0; n < 4; ++n)
        last.push_back (0.0);
    for (int n = 0; n < 200; ++n)
    {
        const auto [y, expected] = step (value (random));
        if (n >= 8)
        {
            ASSERT_NEAR (y, expected, 1e-12) << n;
        }
    }

    MovingAverage empty;
    EXPECT_EQ (empty.process (0.75), 0.75);
}

TEST (MovingAverage, FillHoldsTheValueWhateverTheLength)
{
    for (std::uint32_t length : { 1u, 2u, 13u, 4096u })
    {
        MovingAverage average;
        average.setLength (length);
        average.fill (-3.75e-5);
        for (std::uint32_t n = 0; n < 3 * length + 2; ++n)
            ASSERT_NEAR (average.process (-3.75e-5), -3.75e-5, 1e-17) << length;
    }
}

TEST (RingAverage, MonoStagesFormTheTriangularWindowOfTheStereoOne)
{
    // Stages 3 and 4: a unit impulse spreads over 3 + 4 - 1 = 6 outputs, summing to 1.
    RingAverage mono;
    mono.setStageLengths (3, 4);
    StereoRingAverage stereo;
    stereo.setStageLengths (3, 4);
    const double expected[] = { 1, 2, 3, 3, 2, 1, 0, 0 };
    for (int n = 0; n < 8; ++n)
    {
        const double x = n == 0 ? 1.0 : 0.0;
        const double y = mono.process (x);
        EXPECT_NEAR (y, expected[n] / 12.0, 1e-15) << n;
        EXPECT_EQ (stereo.process ({ x, -x })[0], y) << n;
    }
}

TEST (MovingAverage, AFillAtAnyPointAveragesAsARingFilledWhole)
{
    // The ring takes a fill only as the steps reach its entries: fills at random points of a
    // run, and a new length while a fill is still being taken, must give the averages of a
    // ring written whole at the fill (entries kept by position when the length changes).
    std::mt19937 random (17);
    std::uniform_real_distribution<double> value (-1.0, 1.0);
    std::uniform_int_distribution<int> eventEvery (1, 700);

    MovingAverage average;
    std::vector<double> ring (300, 0.0);
    std::size_t index = 0;
    average.setLength ((std::uint32_t) ring.size());

    int nextEvent = eventEvery (random);
    for (int n = 0; n < 20000; ++n)
    {
        if (--nextEvent == 0)
        {
            nextEvent = eventEvery (random);
            if (n % 3 == 0)
            {
                const auto length = (std::uint32_t) (1 + eventEvery (random) / 2);
                average.setLength (length);
                ring.resize (length, 0.0);
                if (index >= length)
                    index = 0;
                // The running sums are put right at the next restart: compare from then on.
                for (std::uint32_t k = 0; k < 2 * length; ++k)
                {
                    const double x = value (random);
                    average.process (x);
                    ring[index] = x;
                    index = (index + 1) % ring.size();
                }
            }
            else
            {
                const double filled = 2.0 * value (random);
                average.fill (filled);
                std::fill (ring.begin(), ring.end(), filled);
                index = 0;
            }
        }

        const double x = value (random);
        ring[index] = x;
        index = (index + 1) % ring.size();
        double sum = 0.0;
        for (const double v : ring)
            sum += v;
        ASSERT_NEAR (average.process (x), sum / (double) ring.size(), 1e-12) << n;
    }
}
