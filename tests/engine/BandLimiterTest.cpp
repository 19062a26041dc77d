#include "engine/BandLimiter.h"
#include "engine/ExcursionDetector.h"

#include "dsp/EmphasisFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr double rate = 176400.0; // 44.1 kHz, four times oversampled
constexpr std::uint32_t lookahead = 177; // ceil(1 ms)
constexpr std::uint32_t window = 1059; // ceil(6 ms)

using Components = std::array<std::vector<double>, 3>;

struct Run
{
    std::vector<BandGains> gains;
    std::vector<double> output;
};

// Both limiter steps over the components in blocks of up to 32 samples.
Run runLimiter (BandLimiter& limiter, const Components& c, int blockSize = 32)
{
    const std::size_t length = c[0].size();
    Run run;
    run.gains.resize (length);
    run.output.resize (length);

    for (std::size_t start = 0; start < length; start += (std::size_t) blockSize)
    {
        const int n = (int) std::min ((std::size_t) blockSize, length - start);
        std::array<MonoBlock, 3> blocks;
        for (std::size_t k = 0; k < 3; ++k)
        {
            blocks[k].count = n;
            std::copy_n (c[k].begin() + (std::ptrdiff_t) start, n, blocks[k].data());
        }
        limiter.computeGains (blocks[0], blocks[1], blocks[2], run.gains.data() + start);
        MonoBlock out;
        out.count = n;
        limiter.applyGains (blocks[0], blocks[1], blocks[2], run.gains.data() + start, out);
        std::copy_n (out.data(), n, run.output.data() + start);
    }
    return run;
}

// The magnitude sum of the components as they leave the delays, times the gains applied.
double limitedSum (const Components& c, const Run& run, std::size_t i)
{
    double sum = 0.0;
    for (int k = 0; k < 3; ++k)
        sum += run.gains[i].applied (k) * std::abs (c[(std::size_t) k][i - lookahead]);
    return sum;
}

double peakLimitedSum (const Components& c, const Run& run, std::size_t from, std::size_t to)
{
    double peak = 0.0;
    for (std::size_t i = from; i < to; ++i)
        peak = std::max (peak, limitedSum (c, run, i));
    return peak;
}

Components tone (std::size_t length, int band, double peak, double hz, std::size_t onset = 0)
{
    Components c;
    for (auto& component : c)
        component.assign (length, 0.0);
    for (std::size_t i = onset; i < length; ++i)
        c[(std::size_t) band][i] = peak * std::sin (2.0 * M_PI * hz * (double) (i - onset) / rate);
    return c;
}

/** The excursion detector's three bands of a mono programme, fed to a fresh detector in blocks of
    32 with both walls alike (so each band holds one wall, which is also the mid); a last partial
    block is left out. */
Components detectorBands (const std::vector<double>& programme)
{
    ExcursionDetector detector;
    detector.prepare (rate);
    detector.reset();
    Components c;
    for (std::size_t start = 0; start + 32 <= programme.size(); start += 32)
    {
        StereoBlock block;
        block.count = 32;
        for (int i = 0; i < 32; ++i)
            block[i] = { programme[start + (std::size_t) i], programme[start + (std::size_t) i] };
        std::array<StereoBlock, 3> bands;
        detector.splitIntoBands (block, bands);
        for (std::size_t k = 0; k < 3; ++k)
            for (int i = 0; i < 32; ++i)
                c[k].push_back (bands[k][i][0]);
    }
    return c;
}

BandLimiter& prepared (BandLimiter& limiter, double limit, double attackMs = 0.0, double releaseMs = 50.0)
{
    limiter.prepare (rate);
    limiter.setTimes (attackMs, releaseMs, rate);
    limiter.reset();
    limiter.limit = limit;
    return limiter;
}
} // namespace

TEST (BandLimiterDesign, RingLengthsFormATriangleOfTheLookaheadPlusOne)
{
    struct Case
    {
        std::uint32_t n, first, second;
    };
    for (const Case& c : { Case { 177, 89, 90 }, Case { 176, 89, 89 }, Case { 1, 1, 2 }, Case { 2, 2, 2 }, Case { 0, 1, 1 } })
    {
        EXPECT_EQ (LimiterTiming::firstRingLength (c.n), c.first) << c.n;
        EXPECT_EQ (LimiterTiming::secondRingLength (c.n), c.second) << c.n;
    }
    EXPECT_EQ (LimiterTiming::samplesFor (1.0, rate), lookahead);
    EXPECT_EQ (LimiterTiming::samplesFor (6.0, rate), window);
    EXPECT_EQ (LimiterTiming::samplesFor (6.0, 1e300), 1u << 24) << "held to a size a tree can have";
    EXPECT_EQ (LimiterTiming::samplesFor (1.0, -5.0), 0u);
}

TEST (BandLimiterDesign, BandsAddUpToTheInputAndTheMidEnvelopeReadsItsCentreAsUnity)
{
    // The scale of the mid band makes the analog bands complementary; after the bilinear
    // transform their sum stays within -100 dB of the input.
    const auto split = bandSplitFilters (rate);
    for (double hz : { 10.0, 60.0, 173.28945307098363, 500.0, 3000.0, 40000.0 })
    {
        std::complex<double> sum;
        for (const auto& band : split)
            sum += band.responseAt (hz / rate);
        EXPECT_NEAR (std::abs (sum - 1.0), 0.0, 1e-5) << hz;
    }

    // The band-pass peaks near 0.786 (0.88 × 0.945 × 0.945) at the geometric mean of its corners.
    const double centre = std::abs (split[1].responseAt (173.28945307098363 / rate));
    EXPECT_NEAR (centre, 0.8801168243390135 * 0.9449 * 0.9449, 2e-3);
    const auto midEnvelope = BandGainComputer::envelopeFilter (1, rate);
    EXPECT_NEAR (std::abs (midEnvelope.responseAt (0.0)) * centre, 1.0, 1e-9);
    EXPECT_NEAR (std::abs (BandGainComputer::envelopeFilter (0, rate).responseAt (0.0)), 1.0, 1e-9);
}

TEST (BandLimiterSharing, LargestShareTakesTheReductionAndTheMagnitudesMeetTheTarget)
{
    // One component carries everything: it takes the whole gain, the others keep 1/(1 + 0.01q).
    auto g = BandGainComputer::shareReduction (0.5, { 1.0, 0.0, 0.0 }, { 1.0, 0.0, 0.0 });
    EXPECT_NEAR (g[0], 0.5, 1e-9);
    EXPECT_NEAR (g[1], 1.0 / 1.01, 1e-9);
    EXPECT_NEAR (g[2], 1.0 / 1.01, 1e-9);

    EXPECT_EQ (BandGainComputer::shareReduction (1.0, { 1.0, 2.0, 3.0 }, { 1.0, 1.0, 1.0 }), (std::array<double, 3> { 1.0, 1.0, 1.0 }));
    EXPECT_EQ (BandGainComputer::shareReduction (0.3, { 1.0, 2.0, 3.0 }, { 0.0, 0.0, 0.0 }), (std::array<double, 3> { 1.0, 1.0, 1.0 }));

    std::mt19937 random (4);
    std::uniform_real_distribution<double> uniform (0.0, 1.0);
    for (int trial = 0; trial < 200; ++trial)
    {
        const std::array<double, 3> a { uniform (random), uniform (random), uniform (random) };
        const std::array<double, 3> level { uniform (random), uniform (random) * 0.1, uniform (random) };
        const double target = 0.02 + 0.97 * uniform (random);
        const auto shares = BandGainComputer::shareReduction (target, a, level);
        EXPECT_NEAR (a[0] * shares[0] + a[1] * shares[1] + a[2] * shares[2], target * (a[0] + a[1] + a[2]), 1e-9);

        // The band with the largest level share is reduced most.
        const auto loudest = (std::size_t) (std::max_element (level.begin(), level.end()) - level.begin());
        EXPECT_EQ (*std::min_element (shares.begin(), shares.end()), shares[loudest]);
    }
}

TEST (BandLimiterSharing, DeepReductionsAndSkewedLevelsLandOnTheRootOfTheSharing)
{
    // The root q of Σ ak/(1 + wk·q) = g·Σ ak by bisection in long double, as the reference.
    const auto reference = [] (double g, const std::array<double, 3>& a, const std::array<double, 3>& level)
    {
        const long double total = (long double) level[0] + level[1] + level[2];
        std::array<long double, 3> w;
        for (std::size_t k = 0; k < 3; ++k)
            w[k] = std::max ((long double) level[k] / total, 0.01L);
        const long double target = g * ((long double) a[0] + a[1] + a[2]);
        long double low = 0.0L, high = 1.0L;
        const auto excess = [&] (long double q) { return a[0] / (1 + w[0] * q) + a[1] / (1 + w[1] * q) + a[2] / (1 + w[2] * q) - target; };
        while (excess (high) > 0.0L)
            high *= 2.0L;
        for (int i = 0; i < 200; ++i)
            (excess ((low + high) / 2) > 0.0L ? low : high) = (low + high) / 2;
        return std::array<double, 3> { (double) (1 / (1 + w[0] * low)), (double) (1 / (1 + w[1] * low)), (double) (1 / (1 + w[2] * low)) };
    };

    struct Case
    {
        double g;
        std::array<double, 3> a, level;
    };
    const Case cases[] = {
        { 0.999, { 1.0, 2.0, 3.0 }, { 1.0, 1.0, 1.0 } },
        { 0.5, { 1.0, 1e-6, 0.3 }, { 1.0, 1e-9, 0.2 } },
        { 0.1, { 0.2, 0.7, 0.1 }, { 1e-4, 1.0, 1e-4 } }, // two bands at the 0.01 floor
        { 0.01, { 0.3, 0.3, 0.4 }, { 0.9, 0.05, 0.05 } },
        { 1e-3, { 1.0, 1.0, 1.0 }, { 0.0, 0.0, 1.0 } },
        { 0.3, { 0.0, 0.0, 2.0 }, { 0.5, 0.5, 0.0 } }, // all the level where nothing is left to take
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.g);
        const auto shares = BandGainComputer::shareReduction (c.g, c.a, c.level);
        const auto expected = reference (c.g, c.a, c.level);
        for (std::size_t k = 0; k < 3; ++k)
            EXPECT_NEAR (shares[k], expected[k], 1e-12 * expected[k] + 1e-15);
    }

    // A gain of 0 takes everything: the root lies at infinity.
    EXPECT_EQ (BandGainComputer::shareReduction (0.0, { 1.0, 2.0, 3.0 }, { 1.0, 1.0, 1.0 }), (std::array<double, 3> { 0.0, 0.0, 0.0 }));
}

TEST (BandLimiter, QuietSignalKeepsEveryGainAtOne)
{
    BandLimiter limiter;
    prepared (limiter, 100e-6);
    EXPECT_EQ (limiter.getLookahead(), lookahead);
    EXPECT_NEAR (limiter.gainReductionMeter(), 1.0, 1e-12);
    EXPECT_EQ (limiter.inputLevel(), 0.0);

    // Two components whose magnitudes add up to just below the knee. The gain filters' rest
    // value for 1 is 1 within the rounding of their designs.
    auto c = tone (8000, 0, 35e-6, 40.0);
    for (std::size_t i = 0; i < c[2].size(); ++i)
        c[2][i] = 35.7e-6 * std::sin (2.0 * M_PI * 2000.0 * (double) i / rate);
    const auto run = runLimiter (limiter, c);
    for (const auto& g : run.gains)
        for (int k = 0; k < 3; ++k)
        {
            ASSERT_DOUBLE_EQ (g.smoothed[(std::size_t) k], 1.0);
            ASSERT_NEAR (g.released[(std::size_t) k], 1.0, 1e-9);
        }
    EXPECT_NEAR (limiter.gainReductionMeter(), 1.0, 1e-9);
    EXPECT_GT (limiter.inputLevel(), 30e-6);
}

TEST (BandLimiter, SteadyToneAtTwiceTheLimitSettlesAtTheLimit)
{
    for (int band = 0; band < 3; ++band)
    {
        SCOPED_TRACE (band);
        BandLimiter limiter;
        prepared (limiter, 100e-6);
        const auto c = tone (20000, band, 200e-6, 250.0);
        const auto run = runLimiter (limiter, c);

        const double peak = peakLimitedSum (c, run, window + lookahead, c[0].size());
        EXPECT_LE (peak, 100e-6 * (1.0 + 1e-9));
        EXPECT_GT (peak, 95e-6) << "the limit is reached, not undercut by much";
        EXPECT_LT (limiter.gainReductionMeter(), 0.9);
    }
}

TEST (BandLimiter, AttackSlowsTheLimitCurveButNeverTheAbsoluteCeiling)
{
    const std::size_t onset = 2000;
    const auto c = tone (onset + 20000, 1, 300e-6, 250.0, onset);

    BandLimiter brickwall;
    const auto hard = runLimiter (prepared (brickwall, 100e-6, 0.0), c);
    EXPECT_LE (peakLimitedSum (c, hard, lookahead, c[0].size()), 100e-6 * (1.0 + 1e-9));

    BandLimiter slow;
    const auto soft = runLimiter (prepared (slow, 100e-6, 10.0), c);
    const double early = peakLimitedSum (c, soft, onset + lookahead, onset + lookahead + 500);
    const double late = peakLimitedSum (c, soft, c[0].size() - 2000, c[0].size());
    EXPECT_LE (early, 150e-6 * (1.0 + 1e-9)) << "the ceiling holds at once";
    EXPECT_GT (early, 120e-6) << "the limit curve sets in gradually";
    EXPECT_LT (late, early);

    // A limit above the ceiling: 300 µm is held at 150 µm even with the slow attack.
    BandLimiter wide;
    const auto capped = runLimiter (prepared (wide, 1.0, 10.0), c);
    const double peak = peakLimitedSum (c, capped, lookahead, c[0].size());
    EXPECT_LE (peak, 150e-6 * (1.0 + 1e-9));
    EXPECT_GT (peak, 140e-6);
}

TEST (BandLimiter, TransientPullsTheGainDownOneLookaheadEarlyAndHoldsFiveMilliseconds)
{
    const std::size_t at = 3000;
    auto c = tone (at + 8000, 2, 0.0, 1.0);
    c[2][at] = 400e-6; // a click in the high band
    BandLimiter limiter;
    const auto run = runLimiter (prepared (limiter, 100e-6), c);

    // The click leaves the delays at `at + lookahead`.
    const auto smoothed = [&run] (std::size_t i) { return run.gains[i].smoothed[2]; };
    EXPECT_DOUBLE_EQ (smoothed (at - 1), 1.0);
    EXPECT_LT (smoothed (at), 1.0) << "falls one look-ahead before the click comes out";
    const double held = smoothed (at + lookahead);
    EXPECT_LT (held, 0.26);
    EXPECT_DOUBLE_EQ (smoothed (at + window - 1), held) << "held 5 ms after the click";
    EXPECT_GT (smoothed (at + window), held);
    EXPECT_DOUBLE_EQ (smoothed (at + window + lookahead), 1.0);
    EXPECT_LE (limitedSum (c, run, at + lookahead), 100e-6 * (1.0 + 1e-9));

    // The released gain recovers gradually, not at once.
    EXPECT_LT (run.gains[at + window + lookahead].released[2], 0.9);
}

TEST (BandLimiter, LowBandReleasesSlowestAndHighBandFastest)
{
    const std::size_t burst = 4000;
    Components c;
    for (std::size_t k = 0; k < 3; ++k)
    {
        c[k].assign (burst + 100000, 0.0);
        for (std::size_t i = 0; i < burst; ++i)
            c[k][i] = 100e-6 * std::sin (2.0 * M_PI * 150.0 * (double) i / rate);
    }
    BandLimiter limiter;
    const auto run = runLimiter (prepared (limiter, 50e-6, 0.0, 50.0), c);

    std::array<double, 3> recovery {};
    for (std::size_t k = 0; k < 3; ++k)
    {
        std::size_t i = burst + window + lookahead;
        while (i < run.gains.size() && run.gains[i].applied ((int) k) < 0.95)
            ++i;
        ASSERT_LT (i, run.gains.size()) << k;
        recovery[k] = (double) (i - burst);
    }
    EXPECT_GT (recovery[0], 1.5 * recovery[1]);
    EXPECT_GT (recovery[1], 2.5 * recovery[2]);
}

TEST (BandLimiter, AfterResetTheOutputIsTheDelayedProgramme)
{
    BandLimiter limiter;
    prepared (limiter, 1.0);

    // A programme through the detector's bands and the limiter's mid path comes out as it went
    // in, one look-ahead later: the output curve undoes the detector's. (The digital bands add
    // up to the input within -110 dB.)
    std::mt19937 random (9);
    std::normal_distribution<double> noise (0.0, 0.2);
    std::vector<double> programme (188 * 32);
    for (double& x : programme)
        x = noise (random);

    const auto run = runLimiter (limiter, detectorBands (programme));
    for (const auto& g : run.gains)
        for (int k = 0; k < 3; ++k)
            ASSERT_NEAR (g.applied (k), 1.0, 1e-9);
    for (std::size_t i = 0; i < programme.size(); ++i)
        ASSERT_NEAR (run.output[i], i < lookahead ? 0.0 : programme[i - lookahead], 1e-6) << i;
    EXPECT_NEAR (limiter.gainReductionMeter(), 1.0, 1e-9);
}

TEST (BandLimiter, ProgrammeTwelveDecibelsOverNeverExceedsTheLimit)
{
    // Tones, a sweep and noise bursts at four times the excursion limit, limited through the
    // mid path with a hard attack; the output's excursion is measured again as the detector
    // sees it.
    const double limit = 60e-6;
    const std::size_t length = 60000;
    std::mt19937 random (12);
    std::normal_distribution<double> noise (0.0, 1.0);
    std::vector<double> programme (length);
    for (std::size_t i = 0; i < length; ++i)
    {
        const double t = (double) i / rate;
        programme[i] = std::sin (2.0 * M_PI * 80.0 * t) + 0.6 * std::sin (2.0 * M_PI * (200.0 + 20000.0 * t) * t)
                       + ((i / 7000) % 2 == 1 ? 0.5 * noise (random) : 0.0);
    }

    // Scale so that the peak excursion is four times the limit.
    const auto excursion = [] (const std::vector<double>& signal)
    {
        const auto bands = detectorBands (signal);
        std::vector<double> displacement (bands[0].size());
        for (std::size_t i = 0; i < displacement.size(); ++i)
            displacement[i] = bands[0][i] + bands[1][i] + bands[2][i];
        return displacement;
    };
    const auto before = excursion (programme);
    double peakBefore = 0.0;
    for (double d : before)
        peakBefore = std::max (peakBefore, std::abs (d));
    for (double& x : programme)
        x *= 4.0 * limit / peakBefore;

    const auto c = detectorBands (programme);
    BandLimiter limiter;
    const auto run = runLimiter (prepared (limiter, limit, 0.0, 50.0), c);
    const auto after = excursion (run.output);

    double peakAfter = 0.0;
    for (double d : after)
        peakAfter = std::max (peakAfter, std::abs (d));
    EXPECT_LE (peakAfter, limit * (1.0 + 1e-6));
    EXPECT_GT (peakAfter, 0.9 * limit);
}

TEST (ExcursionDetector, LouderWallDecides)
{
    // A loud left wall and a quiet right one give the left wall's gains, and so do the mirrored
    // channels.
    const std::size_t length = 6400;
    const auto loud = tone (length, 1, 200e-6, 250.0);
    const auto quiet = tone (length, 2, 20e-6, 3000.0);

    const auto wallGains = [&] (bool loudLeft)
    {
        ExcursionDetector detector;
        detector.prepare (rate);
        detector.setTimes (0.0, 50.0, rate);
        detector.reset();
        detector.limit = 100e-6;
        std::vector<BandGains> gains (length);
        for (std::size_t start = 0; start < length; start += 32)
        {
            std::array<StereoBlock, 3> bands;
            for (std::size_t k = 0; k < 3; ++k)
            {
                bands[k].count = 32;
                for (int i = 0; i < 32; ++i)
                {
                    const double l = loud[k][start + (std::size_t) i], q = quiet[k][start + (std::size_t) i];
                    bands[k][i] = loudLeft ? StereoFrame { l, q } : StereoFrame { q, l };
                }
            }
            detector.computeWallGains (bands, gains.data() + start);
        }
        return gains;
    };

    BandLimiter alone;
    const auto single = runLimiter (prepared (alone, 100e-6), loud);
    for (bool loudLeft : { true, false })
    {
        const auto gains = wallGains (loudLeft);
        for (std::size_t i = 0; i < length; ++i)
            for (std::size_t k = 0; k < 3; ++k)
            {
                ASSERT_EQ (gains[i].smoothed[k], single.gains[i].smoothed[k]) << i;
                ASSERT_EQ (gains[i].released[k], single.gains[i].released[k]) << i;
            }
    }
}
