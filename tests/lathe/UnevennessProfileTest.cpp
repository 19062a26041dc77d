#include "lathe/UnevennessProfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
UnevennessProfile preparedProfile (double sampleRate, double rpm)
{
    UnevennessProfile profile;
    profile.setRate (sampleRate);
    profile.setRpm (rpm);
    profile.reset();
    return profile;
}

/** The delay of the line in samples, frame by frame, read from a ramp of one unit per sample
    (the quantiser's step is far below it). */
std::vector<double> delays (UnevennessProfile& profile, int numFrames, bool wavering)
{
    std::vector<double> result;
    for (int n = 0; n < numFrames; ++n)
    {
        const auto out = profile.process ({ (double) n, -(double) n }, wavering);
        result.push_back ((double) n - out[0]);
    }
    return result;
}
} // namespace

TEST (UnevennessProfile, SizesFollowTheRateAndTheSpeed)
{
    auto profile = preparedProfile (88200.0, 100.0 / 3.0);
    EXPECT_EQ (profile.getCentreDelay(), 62);
    EXPECT_EQ (profile.getLineLength(), 125u);
    EXPECT_EQ (profile.getTableLength(), 159u);

    profile.setRpm (45.0);
    EXPECT_EQ (profile.getLineLength(), 125u);
    EXPECT_EQ (profile.getTableLength(), 118u);

    profile.setRate (176400.0);
    EXPECT_EQ (profile.getCentreDelay(), 123);
    EXPECT_EQ (profile.getTableLength(), 235u);
}

TEST (UnevennessProfile, DelayWaversOncePerRevolutionAroundTheFixedDelay)
{
    // At 88.2 kHz and 33 1/3 rpm the profile repeats every 159 entries of 1000 samples (1.8 s).
    // Without surface noise the line is a fixed delay of 62 samples; with it the delay wavers
    // by up to about 38 samples and averages the same 62 over a revolution.
    const int revolution = 159000;

    auto fixed = preparedProfile (88200.0, 100.0 / 3.0);
    const auto still = delays (fixed, 1000, false);
    for (size_t n = 200; n < still.size(); ++n)
        ASSERT_EQ (still[n], 62.0) << n;

    auto profile = preparedProfile (88200.0, 100.0 / 3.0);
    const auto wavering = delays (profile, 3 * revolution, true);

    double sum = 0.0, lowest = 1.0e9, highest = -1.0e9;
    for (int n = revolution; n < 2 * revolution; ++n)
    {
        sum += wavering[(size_t) n];
        lowest = std::min (lowest, wavering[(size_t) n]);
        highest = std::max (highest, wavering[(size_t) n]);
        ASSERT_NEAR (wavering[(size_t) (n + revolution)], wavering[(size_t) n], 1.0e-6) << n;
    }
    EXPECT_NEAR (sum / revolution, 62.0, 0.05);
    EXPECT_GT (highest - lowest, 20.0);
    EXPECT_GT (lowest, 62.0 - 38.0);
    EXPECT_LT (highest, 62.0 + 38.0);
}

TEST (UnevennessProfile, QuantiserRoundsTowardWhereTheSignalCameFrom)
{
    // Step 1e-10 m: a rising signal reads just below its value, a falling one just above.
    UnevennessProfile profile;
    const double step = 1.0000000000000002e-10;
    for (double x = 0.0; x < 2.0e-9; x += 3.7e-12)
    {
        const auto y = profile.quantise ({ x, x });
        ASSERT_LE (y[0], x);
        ASSERT_GT (y[0], x - step);
    }
    profile.quantise ({ 5.0e-9, 5.0e-9 });
    for (double x = 2.0e-9; x > -2.0e-9; x -= 3.7e-12)
    {
        const auto y = profile.quantise ({ x, x });
        ASSERT_GE (y[1], x);
        ASSERT_LT (y[1], x + step);
    }
}
