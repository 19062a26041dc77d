#include "lathe/GeometryTracker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double rate = 176400.0;

struct Sample
{
    double first, second, radius;
};

std::vector<Sample> track (GeometryTracker& tracker, const std::vector<Sample>& in)
{
    std::vector<Sample> out;
    for (auto s : in)
    {
        tracker.process (s.first, s.second, s.radius);
        out.push_back (s);
    }
    return out;
}

GeometryTracker preparedTracker()
{
    GeometryTracker tracker;
    tracker.configure (rate);
    tracker.setRpm (100.0 / 3.0);
    tracker.requestReset();
    return tracker;
}
} // namespace

TEST (GeometryTracker, DelayIsHalfTheWidestGrooveAtTheSmallestRadiusAndSlowestSpeed)
{
    for (auto [sampleRate, delay] : { std::pair { 88200.0, 78u }, std::pair { 176400.0, 157u }, std::pair { 352800.0, 315u } })
    {
        GeometryTracker tracker;
        tracker.configure (sampleRate);
        EXPECT_EQ (tracker.getDelay(), delay);
    }

    // After a reset the rings start full of the first input; the radius is raised to 48 mm.
    auto tracker = preparedTracker();
    double a = -3.0e-5, b = 2.0e-5, r = 0.03;
    tracker.process (a, b, r);
    EXPECT_EQ (a, -3.0e-5);
    EXPECT_EQ (b, 2.0e-5);
    EXPECT_EQ (r, 0.048);
}

TEST (GeometryTracker, WideningCutRoundsThePastWallsOverHalfItsWidth)
{
    // The groove widens at once from 20 µm to `width`; the walls cut just before are drawn
    // toward the middle line by the footprint: k samples before it the first wall becomes
    // min(old, a + (middle - a)k/F) with F the samples that half the width spans
    // (widths over 150 µm act as 150 µm). A narrowing cut (second wall below the first)
    // leaves no footprint.
    const double radius = 0.1, samplesPerRevolution = 1.8 * rate;
    struct Case
    {
        double width, footprintWidth;
    };
    for (const auto& c : { Case { 1.0e-4, 1.0e-4 }, Case { 2.0e-4, 1.5e-4 }, Case { -4.0e-5, 0.0 } })
    {
        auto tracker = preparedTracker();
        const int delay = (int) tracker.getDelay();
        std::vector<Sample> in (1000, Sample { -1.0e-5, 1.0e-5, radius });
        std::fill (in.begin() + 500, in.end(), Sample { -c.width / 2, c.width / 2, radius });
        const auto out = track (tracker, in);

        const double span = c.footprintWidth * 0.5 * samplesPerRevolution / (2.0 * M_PI * radius);
        for (int k = 1; k < 100; ++k)
        {
            const auto& past = out[(size_t) (500 - k + delay)];
            const double t = k / span;
            const double expectedFirst = k <= (int) span ? std::min (-1.0e-5, -c.width / 2 * (1.0 - t)) : -1.0e-5;
            EXPECT_NEAR (past.first, expectedFirst, 1.0e-18) << c.width << " " << k;
            EXPECT_NEAR (past.second, -expectedFirst, 1.0e-18) << c.width << " " << k;
        }
        EXPECT_EQ (out[(size_t) (500 + delay)].first, -c.width / 2);
    }
}
