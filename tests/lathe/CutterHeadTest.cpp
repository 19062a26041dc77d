#include "lathe/CutterHead.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double rate = 88200.0;

// Drives the head with a constant velocity on both channels (a displacement ramp) for `seconds`,
// from where the previous drive stopped; returns the ramp's end.
double drive (CutterHead& head, double velocity, double seconds, double start = 0.0)
{
    const auto frames = (std::int64_t) std::llround (seconds * rate);
    double x = start;
    for (std::int64_t done = 0; done < frames; done += 32)
    {
        StereoBlock block;
        block.count = (int) std::min<std::int64_t> (32, frames - done);
        for (int i = 0; i < block.count; ++i)
        {
            x += velocity / rate;
            block[i] = { x, x };
        }
        head.process (block);
    }
    return x;
}

// The seconds of constant drive at `velocity` after which the breaker trips (-1 if within `limit` s not).
double secondsToTrip (CutterHead& head, double velocity, double limit)
{
    double x = 0.0;
    for (int step = 0; step < (int) (limit * 100.0); ++step)
    {
        x = drive (head, velocity, 0.01, x);
        if (head.breakerTripped)
            return (step + 1) * 0.01;
    }
    return -1.0;
}

CutterHead configured (std::int32_t mode)
{
    CutterHead head;
    head.configure (rate);
    head.setBreakerMode (mode);
    return head;
}

// The velocity at which heat() gives `h` (below the maximum).
double velocityForHeat (double h)
{
    const double a = 5.863e-05, b = 0.082, c = h / 1.5707963267948966;
    return (b - std::sqrt (b * b - 4.0 * a * c)) / (2.0 * a) / 100.0;
}
} // namespace

TEST (CutterHead, HeatingCurveAndConstants)
{
    EXPECT_NEAR (CutterHead::heat (0.5), 6.2101, 1e-4); // (4.1 - 0.146575) × π/2 = 6.21003
    EXPECT_GT (CutterHead::heat (6.993), CutterHead::heat (6.983));
    EXPECT_GT (CutterHead::heat (6.993), CutterHead::heat (7.003));
    EXPECT_NEAR (CutterHead::heat (0.082 / 5.863e-05 / 100.0), 0.0, 1e-12);
    EXPECT_NEAR (CutterHead::heat (0.11744), 1.5, 1e-4);

    CutterHead head = configured (CutterHead::breakerIndication);
    EXPECT_EQ (head.headTemperature, 25.0);
    EXPECT_DOUBLE_EQ (head.coolRate, 1.0 / (0.4 * rate));
    EXPECT_DOUBLE_EQ (head.heatRate, 1.0 / (2.0 * rate));
    EXPECT_EQ (head.heatGain, 125.0);
    EXPECT_EQ (head.heatingThreshold, 1.5);
    EXPECT_EQ (head.breakerTime, 3.0);
    EXPECT_EQ (head.temperatureLimit, 200.0);

    // The indicator filter brings a constant 1.0 to 0.99 in the breaker time.
    double x1 = 0.0, y = 0.0;
    for (int n = 0; n < (int) (2.99 * rate); ++n)
        y = head.indicator.step (1.0, x1, y);
    EXPECT_LT (y, 0.99);
    for (int n = 0; n < (int) (0.02 * rate); ++n)
        y = head.indicator.step (1.0, x1, y);
    EXPECT_GT (y, 0.99);
}

TEST (CutterHead, TemperatureSettlesWhereHeatingAndCoolingMeet)
{
    // Constant drive with heat h per channel: (62.5 + 62.5 h²)/3 °C with a time constant of 1/3 s.
    const double h = 2.0;
    CutterHead head = configured (CutterHead::breakerOff);
    const double settled = (62.5 + 62.5 * h * h) / 3.0;
    EXPECT_NEAR (settled, 104.2, 0.05);

    const double x = drive (head, velocityForHeat (h), 1.0 / 3.0);
    EXPECT_NEAR (head.headTemperature, settled + (25.0 - settled) * std::exp (-1.0), settled * 0.01);
    drive (head, velocityForHeat (h), 3.0, x);
    EXPECT_NEAR (head.headTemperature, settled, settled * 0.01);

    // The meters: the held RMS and the peak are the drive velocity; the coils heat by h.
    EXPECT_NEAR (head.heldVelocity[0], velocityForHeat (h), 1e-9);
    EXPECT_NEAR (head.peakVelocity[1], velocityForHeat (h), 1e-9);
    EXPECT_NEAR (head.coilHeating[0], h, 1e-4);
    EXPECT_FALSE (head.breakerTripped); // "Off" never trips
}

TEST (CutterHead, BreakerTripsAfterThreeSecondsOfHeldDriveAboveTheThreshold)
{
    // 15 cm/s heats by 1.93, above the threshold, and keeps the head near 98 °C.
    CutterHead head = configured (CutterHead::breakerIndication);
    const double tripped = secondsToTrip (head, 0.15, 4.0);
    EXPECT_NEAR (tripped, 3.0, 0.05);
    EXPECT_LT (head.headTemperature, 200.0);
    EXPECT_FALSE (head.silencesCutter()); // "Indication" only reports

    // Two seconds above it followed by silence do not trip it.
    CutterHead brief = configured (CutterHead::breakerIndication);
    const double x = drive (brief, 0.15, 2.0);
    drive (brief, 0.0, 5.0, x);
    EXPECT_FALSE (brief.breakerTripped);
    EXPECT_LT (brief.indicatorLevel, 0.98);
}

TEST (CutterHead, TemperatureLimitTripsAtOnceAndCapsHoldWithoutAction)
{
    // A drive far beyond the maximum of the heating curve: the cap of 100 makes it as hot as
    // possible without "Action".
    const double loud = 5.0;

    CutterHead off = configured (CutterHead::breakerOff);
    drive (off, loud, 0.5);
    EXPECT_EQ (off.headTemperature, 1000.0);
    EXPECT_FALSE (off.breakerTripped);

    CutterHead indication = configured (CutterHead::breakerIndication);
    drive (indication, loud, 0.01);
    EXPECT_TRUE (indication.breakerTripped);
    EXPECT_LT (indication.indicatorLevel, 0.99);

    // A full-scale square wave (±11.14 µm, 1 kHz) at 352.8 kHz keeps every meter finite.
    CutterHead square;
    square.configure (352800.0);
    for (int n = 0; n < 352800; n += 32)
    {
        StereoBlock block;
        block.count = 32;
        for (int i = 0; i < 32; ++i)
        {
            const double x = ((n + i) / 176) % 2 == 0 ? 1.114e-5 : -1.114e-5;
            block[i] = { x, -x };
        }
        square.process (block);
    }
    EXPECT_LE (square.headTemperature, 1000.0);
    for (double meter : { square.heldVelocity[0], square.peakVelocity[1], square.coilHeating[0], square.headTemperature })
        EXPECT_TRUE (std::isfinite (meter));
}

TEST (CutterHead, ActionSilencesTheCutterUntilTheBreakerIsCleared)
{
    CutterHead head = configured (CutterHead::breakerAction);
    ASSERT_GT (secondsToTrip (head, 3.0, 0.1), 0.0); // past 200 °C within milliseconds
    ASSERT_TRUE (head.silencesCutter());
    const double hot = head.headTemperature;
    EXPECT_GT (hot, 190.0); // a few ms of cooling since the trip
    const double x = 0.0; // silenced: the jump of the ramp does not count

    // Driven on, the head only cools toward 25 °C with the cool rate (time constant 0.4 s).
    drive (head, 3.0, 1.0, x);
    EXPECT_NEAR (head.headTemperature, 25.0 + (hot - 25.0) * std::exp (-2.5), (hot - 25.0) * 0.01);
    EXPECT_NEAR (head.coilHeating[0], 0.0, 0.05 * CutterHead::heat (3.0));

    head.clearBreaker();
    EXPECT_FALSE (head.silencesCutter());
    EXPECT_EQ (head.headTemperature, 25.0);
    EXPECT_EQ (head.indicatorLevel, 0.0);
    head.reset(); // the lathe reset that follows the clear
    drive (head, 0.15, 0.1); // the next block heats again
    EXPECT_GT (head.headTemperature, 25.0);
}
