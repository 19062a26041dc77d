#include "lathe/DefectGenerator.h"
#include "lathe/PulseGenerator.h"
#include "lathe/SurfaceNoiseGenerator.h"

#include "support/SineResponse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <thread>
#include <vector>

namespace
{
// Crackle ticks per second over `seconds` of groove at `depth` and `radius`.
double crackleRate (int model, double amount, double depth, double radius, double seconds,
                    double rpm = 100.0 / 3.0)
{
    DefectGenerator crackle;
    crackle.fs = 96000.0;
    crackle.rpm = rpm;
    crackle.model = model;
    crackle.amount = amount;

    const auto samples = (int64_t) (seconds * crackle.fs);
    int64_t ticks = 0;
    for (int64_t n = 0; n < samples; ++n)
    {
        ticks += crackle.countdown <= 0 ? 1 : 0;
        crackle.process (depth, radius);
    }
    return (double) ticks / seconds;
}

// Runs `gen` over a wall that moves with the constant acceleration `acceleration` (in the wear
// model's scaled units per second squared) for `samples` samples; returns the wear terms.
std::vector<double> wearOfParabola (SurfaceNoiseGenerator& gen, double acceleration, int samples)
{
    const double scale = 5.890486225480861;
    const double perSample = acceleration / (gen.fs * gen.fs) / scale;
    std::vector<double> out;
    for (int n = 0; n < samples; ++n)
        out.push_back (LevelModel::evaluate (0.5 * perSample * (double) n * n, gen));
    return out;
}

SurfaceNoiseGenerator designedWear (double amount, uint32_t seed)
{
    SurfaceNoiseGenerator gen;
    NoiseShaper::design (44100.0, gen);
    gen.wearAmount = amount;
    gen.random.state = seed;
    return gen;
}
} // namespace

TEST (TickLowpass, UnitGainAtDcAndIdentityFromHalfTheRate)
{
    for (double f : { 20.0, 500.0, 4000.0, 15000.0, 40000.0 })
    {
        const auto c = tickLowpass (f, 96000.0);
        EXPECT_NEAR ((c.b0 + c.b1 + c.b2) / (1.0 - c.a1 - c.a2), 1.0, 1.0e-9) << f;
        EXPECT_NEAR (decibels (c.responseAt (0.0)), 0.0, 1.0e-9) << f;
        // A low-pass: well down an octave and a half above its frequency when there is room.
        if (f * 3.0 < 48000.0)
        {
            EXPECT_LT (decibels (c.responseAt (3.0 * f / 96000.0)), -3.0) << f;
        }
    }
    EXPECT_TRUE (tickLowpass (48000.0, 96000.0).isIdentity());
    EXPECT_TRUE (tickLowpass (60000.0, 96000.0).isIdentity());
}

TEST (DefectGenerator, CrackleRateFollowsAmountModelAndDepth)
{
    struct Case
    {
        int model;
        double amount, depth, expected;
    };
    // Half the base rate at amount 0, 10.5 times at amount 1 (radius 0.134 m, 33 1/3 rpm); a
    // groove 60 µm deep or deeper lowers the amount factor to 0.55: (0.55 - 0.05)·10 + 1 = 6.
    const Case cases[] = {
        { 2, 0.0, 0.0, 25.8 },   { 3, 0.0, 0.0, 64.7 },    { 4, 0.0, 0.0, 45.25 },
        { 2, 1.0, 0.0, 541.8 },  { 3, 1.0, 0.0, 1358.7 },  { 4, 1.0, 0.0, 950.25 },
        { 2, 1.0, 6.0e-05, 309.6 }, { 2, 1.0, -1.0e-03, 309.6 },
        { 0, 1.0, 0.0, 10.5 },
    };

    for (const auto& c : cases)
    {
        const double seconds = 12000.0 / c.expected; // about 12000 ticks: 0.9 % spread
        EXPECT_NEAR (crackleRate (c.model, c.amount, c.depth, 0.134, seconds) / c.expected, 1.0, 0.03)
            << "model " << c.model << " amount " << c.amount << " depth " << c.depth;
    }
}

TEST (DefectGenerator, RadiusAndSpeedScaleTheRateAndADrawOfZeroWaitsTheLongestCount)
{
    // Radius 0.067 m at 66 2/3 rpm passes as much groove per second as 0.134 m at 33 1/3;
    // below 5 cm the radius counts as 5 cm: ((0.05/0.134 - 0.05)·10 + 1)·51.6 = 218.3 per second.
    EXPECT_NEAR (crackleRate (2, 1.0, 0.0, 0.067, 25.0, 200.0 / 3.0) / 541.8, 1.0, 0.03);
    EXPECT_NEAR (crackleRate (2, 1.0, 0.0, 0.01, 60.0) / 218.3, 1.0, 0.03);

    DefectGenerator crackle;
    crackle.fs = 96000.0;
    crackle.events.state = 2088216195u; // the next masked step gives exactly 0
    crackle.process (0.0, 0.134);
    EXPECT_EQ (crackle.countdown, std::numeric_limits<int32_t>::max());
}

TEST (DefectGenerator, TicksAreShortAndWithinTheirLevelClasses)
{
    // Hifi at amount 0: classes at -69, -59 and -47 dB with 5 dB spread. The largest peak over
    // many ticks stays within a few spreads of the loudest class.
    DefectGenerator crackle;
    crackle.fs = 96000.0;
    crackle.amount = 0.0;
    double peak = 0.0, energy = 0.0;
    for (int n = 0; n < 96000 * 20; ++n)
    {
        const double y = crackle.process (0.0, 0.134);
        ASSERT_TRUE (std::isfinite (y));
        peak = std::max (peak, std::abs (y));
        energy += y * y;
    }
    EXPECT_GT (20.0 * std::log10 (peak), -47.0);
    EXPECT_LT (20.0 * std::log10 (peak), -47.0 + 5.0 * 5.0);
    EXPECT_GT (energy, 0.0);
}

TEST (PulseGenerator, ClicksRepeatOncePerRevolutionWithinABurstAndStopAtAmountZero)
{
    PulseGenerator clicks;
    clicks.fs = 48000.0;
    clicks.amount = 1.0;
    const int revolution = (int) std::floor (60.0 / clicks.rpm * clicks.fs + 0.5); // 86400

    std::vector<int64_t> clickTimes;
    for (int64_t n = 0; n < 48000 * 120; ++n)
    {
        if (clicks.countdown <= 0)
            clickTimes.push_back (n);
        clicks.process();
    }

    ASSERT_GT (clickTimes.size(), 10u);
    int inBurst = 0;
    for (size_t i = 1; i < clickTimes.size(); ++i)
    {
        const auto gap = clickTimes[i] - clickTimes[i - 1];
        EXPECT_GE (gap, revolution + 1); // a pause is never shorter than a revolution
        inBurst += gap == revolution + 1 ? 1 : 0;
    }
    EXPECT_GT (inBurst, 0);

    // Amount 0: no new click; the ringing of the last one dies away.
    clicks.amount = 0.0;
    const auto countdown = clicks.countdown;
    double tail = 0.0;
    for (int n = 0; n < 48000 * 5; ++n)
        tail = std::max (std::abs (clicks.process()), n >= 48000 ? tail : 0.0);
    EXPECT_LT (tail, 1.0e-12);
    EXPECT_EQ (clicks.countdown, countdown); // the countdown waits while the amount is 0
}

TEST (SurfaceNoiseGenerator, StressLevelIsContinuousAndCapped)
{
    EXPECT_NEAR (LevelModel::stressLevel (628.0), 800.0, 1.0e-9);
    EXPECT_NEAR (LevelModel::stressLevel (628.0 + 1.0e-9), 800.0, 1.0e-6);
    EXPECT_NEAR (LevelModel::stressLevel (-150.0 - 1.0e-9), 0.0, 1.0e-6);
    EXPECT_EQ (LevelModel::stressLevel (-150.0), 0.0);
    EXPECT_EQ (LevelModel::stressLevel (-2175.0), 1200.0);
    EXPECT_EQ (LevelModel::stressLevel (-1.0e9), 1200.0);
    EXPECT_NEAR (LevelModel::stressLevel (314.0), 200.0, 1.0e-9);
}

TEST (SurfaceNoiseGenerator, DesignSizesTheWindowAndTheShapingForTheRate)
{
    SurfaceNoiseGenerator gen;
    EXPECT_EQ (gen.tickShaper.numStages, 1);
    NoiseShaper::design (176400.0, gen);
    EXPECT_EQ (gen.window.size(), 24u);
    EXPECT_DOUBLE_EQ (gen.inverseLength, 1.0 / 24.0);
    ASSERT_EQ (gen.tickShaper.numStages, 2);

    // The dulling low-pass is down 3 dB where a 24-point moving average is.
    const BiquadCoefficients lowpass { gen.lowpass.b0, gen.lowpass.b1, 0.0, gen.lowpass.a1, 0.0 };
    EXPECT_NEAR (decibels (lowpass.responseAt (0.442947 / std::sqrt (24.0 * 24.0 - 1.0))), -3.0103, 0.01);
    EXPECT_NEAR (decibels (lowpass.responseAt (0.0)), 0.0, 1.0e-9);

    // Tick shaping: 5.14e-10 (-185.78 dB) at DC, the shelf 16 dB lower at the top.
    std::complex<double> dc (1.0), top (1.0);
    for (const auto& stage : gen.tickShaper.stages)
    {
        dc *= stage.getCoefficients().responseAt (0.0);
        top *= stage.getCoefficients().responseAt (0.1);
    }
    EXPECT_NEAR (decibels (dc), 20.0 * std::log10 (5.141890467449263e-10), 1.0e-6);
    EXPECT_LT (decibels (top), decibels (dc) - 16.0);

    // Below 30 kHz the 15 kHz low-pass reaches half the rate and becomes the bare gain.
    SurfaceNoiseGenerator low;
    NoiseShaper::design (22050.0, low);
    EXPECT_EQ (low.tickShaper.stages[0].b0, 5.141890467449263e-10);
    EXPECT_EQ (low.tickShaper.stages[0].a1, 0.0);
}

TEST (SurfaceNoiseGenerator, WearAmountZeroAddsNothingAndANegativeAmountInvertsTheTicksWithoutDulling)
{
    // Amount 0 (signed either way): not a single bit of wear, however hard the wall moves.
    for (double amount : { 0.0, -0.0 })
    {
        auto gen = designedWear (amount, 7);
        for (double w : wearOfParabola (gen, 5000.0, 4410))
            ASSERT_EQ (w, 0.0);
    }

    // Beyond the dulling range (a = 300, once the window has filled) only ticks remain: the
    // two signs mirror each other.
    auto positive = designedWear (0.5, 11);
    auto negative = designedWear (-0.5, 11);
    const auto up = wearOfParabola (positive, 300.0, 4410);
    const auto down = wearOfParabola (negative, 300.0, 4410);
    double energy = 0.0;
    for (size_t n = 16; n < up.size(); ++n)
    {
        ASSERT_EQ (down[n], -up[n]) << n;
        energy += up[n] * up[n];
    }
    EXPECT_GT (energy, 0.0);

    // Gentle deceleration (-150 <= a < 0): no stress, so no ticks; the dulling blend acts for
    // the positive amount only.
    auto dulled = designedWear (0.5, 13);
    auto inverted = designedWear (-0.5, 13);
    const auto blend = wearOfParabola (dulled, -50.0, 4410);
    const auto none = wearOfParabola (inverted, -50.0, 4410);
    double blendEnergy = 0.0;
    for (size_t n = 0; n < blend.size(); ++n)
    {
        ASSERT_EQ (none[n], 0.0);
        blendEnergy += blend[n] * blend[n];
    }
    EXPECT_GT (blendEnergy, 0.0);
}

TEST (SurfaceSeeds, EveryGeneratorTakesFreshSeedsInConstructionOrderAcrossThreads)
{
    restartSurfaceSeedsForTests();
    DefectGenerator crackle;
    PulseGenerator clicks;
    SurfaceNoiseGenerator wear;
    EXPECT_EQ (crackle.events.state, 1u);
    EXPECT_EQ (crackle.levels.state, 2u);
    EXPECT_EQ (clicks.random.state, 3u);
    EXPECT_EQ (wear.random.state, 4u);

    constexpr int perThread = 2000;
    std::vector<uint32_t> first, second;
    const auto build = [] (std::vector<uint32_t>& seeds)
    {
        for (int i = 0; i < perThread; ++i)
        {
            DefectGenerator d;
            PulseGenerator p;
            seeds.push_back (d.events.state);
            seeds.push_back (d.levels.state);
            seeds.push_back (p.random.state);
        }
    };
    std::thread a (build, std::ref (first)), b (build, std::ref (second));
    a.join();
    b.join();

    std::set<uint32_t> all (first.begin(), first.end());
    all.insert (second.begin(), second.end());
    EXPECT_EQ (all.size(), (size_t) 6 * perThread);
    EXPECT_EQ (*all.begin(), 5u);
    EXPECT_EQ (*all.rbegin(), 4u + 6 * perThread);
}
