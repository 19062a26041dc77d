#include "lathe/TrackingGeometry.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <vector>

namespace
{
constexpr double rate = 176400.0;

TrackingGeometry preparedTracer (int side, double angleDegrees, int quality, TrackingGeometry::Stylus stylus = {})
{
    TrackingGeometry tracer (side);
    tracer.setup (rate);
    tracer.setStylus (stylus);
    tracer.setAngle (false, angleDegrees);
    tracer.setQuality (quality);
    tracer.reset();
    return tracer;
}

/** The stylus positions for `walls`, traced at `radius`. */
std::vector<double> trace (TrackingGeometry& tracer, const std::vector<double>& walls, double radius)
{
    std::vector<double> out;
    for (double wall : walls)
        out.push_back (tracer.trackingError (wall, radius));
    return out;
}

double automaticAngle (double radius)
{
    TrackingGeometry tracer;
    tracer.setup (rate);
    tracer.trackingError (0.0, radius);
    return tracer.getAngleDegrees();
}
} // namespace

TEST (TrackingGeometry, RingLengthContactFilterAndSlowestSpeed)
{
    struct Case
    {
        double sampleRate;
        std::uint32_t ringLength;
    };
    for (const auto& c : { Case { 352800.0, 145 }, Case { 44100.0, 19 } })
    {
        TrackingGeometry tracer;
        tracer.setup (c.sampleRate);
        EXPECT_EQ (tracer.getRingLength(), c.ringLength) << c.sampleRate;
    }

    // A Butterworth low-pass at 462 Hz: -3.01 dB there, about -40 dB a decade above.
    TrackingGeometry tracer;
    tracer.setup (48000.0);
    const auto filter = tracer.getContactFilter().getCoefficients();
    EXPECT_NEAR (20.0 * std::log10 (std::abs (filter.responseAt (462.0 / 48000.0))), -3.0103, 0.001);
    EXPECT_NEAR (20.0 * std::log10 (std::abs (filter.responseAt (4620.0 / 48000.0))), -40.0, 1.0);

    // At or below twice 462 Hz the contact passes unfiltered.
    tracer.setup (924.0);
    EXPECT_TRUE (tracer.getContactFilter().getCoefficients().isIdentity());
    tracer.setup (925.0);
    EXPECT_FALSE (tracer.getContactFilter().getCoefficients().isIdentity());

    tracer.setup (rate);
    tracer.setRpm (10.0);
    EXPECT_DOUBLE_EQ (tracer.getSamplesPerRevolution(), 60.0 / (50.0 / 3.0) * rate);
}

TEST (TrackingGeometry, TrackingErrorAngleFromTheArmStaysWithinSixDegrees)
{
    // Arm 0.22 m, overhang 0.01 m, offset 20 degrees.
    const auto expected = [] (double r)
    {
        const double l = 0.22, d = 0.21;
        return 90.0 - std::acos ((l * l + r * r - d * d) / (2.0 * r * l)) * 180.0 / M_PI - 20.0;
    };
    EXPECT_NEAR (automaticAngle (0.048), expected (0.048), 1.0e-9);
    EXPECT_NEAR (automaticAngle (0.12), expected (0.12), 1.0e-9);
    EXPECT_DOUBLE_EQ (automaticAngle (0.03), automaticAngle (0.048));
    for (double r = 0.03; r < 0.5; r += 0.01)
        EXPECT_LE (std::abs (automaticAngle (r)), 6.0) << r;
    EXPECT_DOUBLE_EQ (automaticAngle (0.3), 6.0);

    TrackingGeometry manual;
    manual.setup (rate);
    manual.setAngle (false, 10.0);
    EXPECT_DOUBLE_EQ (manual.getAngleDegrees(), 6.0);
    manual.setAngle (false, -10.0);
    EXPECT_DOUBLE_EQ (manual.getAngleDegrees(), -6.0);
}

TEST (TrackingGeometry, SlowWallIsTracedUnchangedAfterHalfTheRing)
{
    for (int quality : { 0, 1, 2 })
        for (int side : { 0, 1 })
        {
            auto tracer = preparedTracer (side, 0.0, quality);
            const int delay = (int) (tracer.getRingLength() - 1) / 2;

            std::vector<double> walls;
            for (int n = 0; n < 20000; ++n)
                walls.push_back (1.0e-5 * std::sin (2.0 * M_PI * 10.0 * n / rate));
            const auto out = trace (tracer, walls, 0.1);

            double worst = 0.0;
            for (size_t n = 1000; n < out.size(); ++n)
                worst = std::max (worst, std::abs (out[n] - walls[n - (size_t) delay]));
            EXPECT_LT (worst, 1.0e-10) << "quality " << quality << " side " << side;
            EXPECT_TRUE (tracer.isInContact());
        }
}

TEST (TrackingGeometry, SmallerRadiusActsAsTheSmallestRadius)
{
    auto inner = preparedTracer (0, 3.0, 1);
    auto smallest = preparedTracer (0, 3.0, 1);
    std::vector<double> walls;
    for (int n = 0; n < 3000; ++n)
        walls.push_back (2.0e-5 * std::sin (2.0 * M_PI * 3000.0 * n / rate) + 1.0e-5 * std::sin (0.7 * n));
    EXPECT_EQ (trace (inner, walls, 0.03), trace (smallest, walls, 0.048));
}

TEST (TrackingGeometry, TiltedTipRestsOnAFlatWallAtTheEllipsesHeight)
{
    // A tip turned by the angle θ touches a flat wall sqrt(b² + a² tan²θ) above it. Without
    // refinement the contact is the best of the sampled points along the groove, below that;
    // the parabolic refinement brings it much closer.
    const double wall = 3.0e-6, angle = 6.0;
    const double tangent = std::tan (angle * M_PI / 180.0);
    TrackingGeometry::Stylus stylus;
    stylus.tipLength = 2.5e-5;
    stylus.tipHeight = 1.0e-5;
    stylus.contactHalfLength = 1.6e-5;
    const double exact = wall + std::hypot (stylus.tipHeight, stylus.tipLength * tangent) - stylus.tipHeight;

    for (double radius : { 0.06, 0.1 })
    {
        double error[2];
        for (int quality : { 0, 1 })
        {
            auto tracer = preparedTracer (0, angle, quality, stylus);
            const auto out = trace (tracer, std::vector<double> (4000, wall), radius);
            error[quality] = out.back() - exact;
        }
        EXPECT_LT (error[0], -1.0e-10) << radius;
        EXPECT_GT (error[0], -5.0e-9) << radius;
        EXPECT_LT (std::abs (error[1]), 0.1 * std::abs (error[0])) << radius;
    }
}

TEST (TrackingGeometry, NarrowPeakIsTracedAsTheTipOutlineWithoutRefinement)
{
    // A one-sample peak passing under the tip lifts the stylus as the tip's outline:
    // peak - b·(1 - sqrt(1 - x²/a²)) at the distance x along the groove, or 0 where that is lower.
    const TrackingGeometry::Stylus stylus;
    const double peak = 3.0e-6, radius = 0.1;
    const double step = 2.0 * M_PI * radius / (1.8 * rate);

    auto eco = preparedTracer (0, 0.0, 0, stylus);
    auto precise = preparedTracer (0, 0.0, 1, stylus);
    const int delay = (int) (eco.getRingLength() - 1) / 2;
    std::vector<double> walls (200, 0.0);
    walls[100] = peak;
    const auto out = trace (eco, walls, radius);
    const auto refined = trace (precise, walls, radius);

    // Without flight limits (the wall never falls faster than 1000 m/s² here): the output is
    // the contact itself.
    int lifted = 0;
    for (int k = -delay; k <= delay; ++k)
    {
        const double x = k * step;
        if (std::abs (x) > stylus.contactHalfLength)
            continue;
        const double outline = peak - stylus.tipHeight * (1.0 - std::sqrt (1.0 - x * x / (stylus.tipLength * stylus.tipLength)));
        EXPECT_NEAR (out[(size_t) (100 + delay - k)], std::max (outline, 0.0), 1.0e-15) << k;
        lifted += outline > 0.0 ? 1 : 0;
    }
    EXPECT_GT (lifted, 3);
    EXPECT_NE (out, refined);
}

TEST (TrackingGeometry, WallFallingFasterThanTheTrackingAccelerationLeavesTheStylusOnAParabola)
{
    // The wall steps away by 10 µm; with a tracking acceleration of 0.01 m/s² the stylus needs
    // about 45 ms to follow. Once the contact smoothing has settled, the output's second
    // difference is exactly the acceleration.
    TrackingGeometry::Stylus stylus;
    stylus.trackingAcceleration = 0.01;
    const double dt = 1.0 / rate, drop = 1.0e-5;

    for (int side : { 0, 1 })
    {
        const double away = side == 0 ? -1.0 : 1.0;
        auto tracer = preparedTracer (side, 0.0, 1, stylus);
        std::vector<double> walls (20000, away * drop);
        std::fill (walls.begin(), walls.begin() + 1000, 0.0);
        const auto out = trace (tracer, walls, 0.1);

        for (size_t n = 3000; n < 6000; ++n)
        {
            EXPECT_NEAR (out[n + 1] - 2.0 * out[n] + out[n - 1], away * 0.01 * dt * dt, 1.0e-6 * 0.01 * dt * dt) << n;
            EXPECT_LT (away * (out[n] - walls[n]), 0.0); // above a falling first wall
        }
        EXPECT_NEAR (out.back(), away * drop, 1.0e-18);
        EXPECT_TRUE (tracer.isInContact());
    }
}

TEST (TrackingGeometry, EmptyContactWindowReturnsTheDelayedWall)
{
    TrackingGeometry::Stylus noContact;
    noContact.contactHalfLength = 0.0;
    TrackingGeometry::Stylus shortTip; // tip and contact shorter than one groove step (1.98 µm)
    shortTip.tipLength = 1.0e-6;
    shortTip.contactHalfLength = 1.0e-6;

    for (const auto& stylus : { noContact, shortTip })
    {
        auto tracer = preparedTracer (0, 4.0, 1, stylus);
        const int delay = (int) (tracer.getRingLength() - 1) / 2;
        std::vector<double> walls;
        for (int n = 0; n < 500; ++n)
            walls.push_back (1.0e-5 * std::sin (0.37 * n) * std::cos (0.011 * n));
        const auto out = trace (tracer, walls, 0.1);
        for (size_t n = (size_t) delay; n < out.size(); ++n)
            ASSERT_EQ (out[n], walls[n - (size_t) delay]) << n;
    }
}

TEST (TrackingGeometry, FinestQualityStaysFiniteWhereTheTiltedTipMissesTheWall)
{
    // At 6 degrees a wall 0.4 mm off the groove's zero line turns every candidate past the tip's
    // length: no candidate can touch, and the stylus follows the wall under its centre.
    auto tracer = preparedTracer (0, 6.0, 2);
    std::vector<double> walls;
    for (int n = 0; n < 8000; ++n)
        walls.push_back (4.0e-4 + (n < 4000 ? 2.0e-5 * std::sin (0.05 * n) : 0.0));
    const auto out = trace (tracer, walls, 0.06);
    for (double y : out)
        ASSERT_TRUE (std::isfinite (y));
    EXPECT_NEAR (out.back(), 4.0e-4, 1.0e-12);
}

TEST (TrackingGeometry, TiltedTipRestsOnTheFirstHighestCandidateOfTheWindowOnEitherWall)
{
    // The finest quality against trying every candidate of the window in turn: the tilted tip's
    // outline point, the first of the highest (first wall) or lowest (second wall), refined
    // between its neighbours. Flat stretches make exact ties, a wall far off the zero line
    // turns candidates past the tip's length. The stylus never flies here, so the output is
    // the contact.
    constexpr double fineRate = 705600.0, radius = 0.07;
    TrackingGeometry::Stylus stylus;
    stylus.trackingAcceleration = 1.0e12;
    const double a = stylus.tipLength, b = stylus.tipHeight;

    std::vector<double> walls;
    for (int n = 0; n < 3000; ++n)
        walls.push_back (n < 600 ? 0.0 : n < 1800 ? 2.0e-5 * std::sin (0.013 * n) + 3.0e-6 * std::sin (0.21 * n) : 2.5e-4);

    for (int side : { 0, 1 })
        for (double angle : { 0.0, -4.0, 6.0 })
        {
            TrackingGeometry tracer (side);
            tracer.setup (fineRate);
            tracer.setStylus (stylus);
            tracer.setAngle (false, angle);
            tracer.setQuality (TrackingGeometry::insane);
            tracer.reset();
            const auto out = trace (tracer, walls, radius);

            const double cosine = std::cos (angle * M_PI / 180.0), sine = std::sin (angle * M_PI / 180.0);
            const int delay = (int) (tracer.getRingLength() - 1) / 2;
            const double step = 2.0 * M_PI * radius / tracer.getSamplesPerRevolution();
            int n = (int) std::min (std::ceil (stylus.contactHalfLength / step), (double) delay);
            n -= n * step > a ? 1 : 0;
            ASSERT_GE (n, 3);

            const double upper = side == 0 ? 1.0 : -1.0;
            for (int t = 2 * delay; t < (int) walls.size(); ++t)
            {
                const int centre = t - delay;
                // v(k) of the candidate k samples after the centre, NaN where it cannot touch.
                const auto v = [&] (int k)
                {
                    const double s = walls[(size_t) (centre + k)];
                    const double x = k * step * cosine - s * sine;
                    if (std::abs (x) > a)
                        return std::numeric_limits<double>::quiet_NaN();
                    return s * cosine + k * step * sine + upper * b * std::sqrt (1.0 - x * x / (a * a));
                };
                int best = 0;
                bool found = false;
                for (int k = -n; k <= n; ++k)
                    if (! std::isnan (v (k)) && (! found || upper * v (k) > upper * v (best)))
                    {
                        best = k;
                        found = true;
                    }

                double expected = walls[(size_t) centre];
                if (found)
                {
                    expected = v (best) - upper * b;
                    const double before = best > -n ? v (best - 1) : 0.0, after = best < n ? v (best + 1) : 0.0;
                    const double curvature = before + after - 2.0 * v (best);
                    const double delta = -0.5 * (after - before) / curvature;
                    if (best > -n && best < n && std::isfinite (curvature) && curvature != 0.0 && std::abs (delta) <= 1.0)
                        expected += 0.25 * (after - before) * delta;
                }
                ASSERT_NEAR (out[(size_t) t], expected, 1.0e-19) << "side " << side << ", angle " << angle << ", sample " << t;
            }
        }
}

TEST (TrackingGeometry, BothWallsTracedTogetherComeOutAsEachAlone)
{
    // The two tracers of a groove at one radius, side by side and one after the other, in each
    // quality, with the automatic and a manual angle, and with tips that differ (each then
    // traces alone): the same stylus positions bit for bit.
    constexpr double fineRate = 705600.0;
    TrackingGeometry::Stylus narrow;
    narrow.tipLength = narrow.tipHeight = 3.8e-6;
    narrow.contactHalfLength = 2.687e-6;
    TrackingGeometry::Stylus wide;

    struct Case
    {
        int quality;
        bool automatic;
        TrackingGeometry::Stylus second;
    };
    for (const auto& c : { Case { TrackingGeometry::insane, true, narrow }, Case { TrackingGeometry::insane, false, narrow },
                           Case { TrackingGeometry::insane, true, wide }, Case { TrackingGeometry::precise, true, narrow } })
    {
        std::array<TrackingGeometry, 4> tracers { TrackingGeometry (0), TrackingGeometry (1), TrackingGeometry (0), TrackingGeometry (1) };
        for (size_t t = 0; t < tracers.size(); ++t)
        {
            tracers[t].setup (fineRate);
            tracers[t].setStylus (t % 2 == 0 ? narrow : c.second);
            tracers[t].setAngle (c.automatic, 4.0);
            tracers[t].setQuality (c.quality);
            tracers[t].reset();
        }

        for (int n = 0; n < 6000; ++n)
        {
            const double groove = 3.0e-6 * std::sin (0.011 * n) + 8.0e-7 * std::sin (0.37 * n);
            const double first = groove + 1.0e-5 + (n % 7 == 0 ? 2.0e-7 : 0.0), second = groove - 1.0e-5;
            const double radius = 0.12 - 2.0e-8 * n;
            const auto together = TrackingGeometry::trackingErrors (tracers[0], tracers[1], first, second, radius);
            const double firstAlone = tracers[2].trackingError (first, radius), secondAlone = tracers[3].trackingError (second, radius);
            ASSERT_EQ (together[0], firstAlone) << "quality " << c.quality << ", automatic " << c.automatic << ", sample " << n;
            ASSERT_EQ (together[1], secondAlone) << "quality " << c.quality << ", automatic " << c.automatic << ", sample " << n;
        }
    }
}
