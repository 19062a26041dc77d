#include "lathe/TiltedOutline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

TEST (TiltedOutline, BothWidthsRoundEveryCandidateExactlyAsOneAloneAndMarkWhereTheTipCannotTouch)
{
    // Windows of 1 to 23 candidates (each group width ends in every lane), walls far enough off
    // the zero line at 6 degrees that some candidates turn past the tip's length.
    const TiltedOutline::Tip tip { 1.8e-5, 1.8e-5, std::cos (0.1047), std::sin (0.1047), 1.3e-6 };
    for (int n = 0; n <= 11; ++n)
    {
        const auto count = (size_t) (2 * n + 1);
        std::vector<double> walls (count + 3);
        for (size_t i = 0; i < walls.size(); ++i)
            walls[i] = 2.0e-4 * std::sin (0.7 * (double) (i + (size_t) n)) - 1.0e-4;

        std::vector<double> ys[2], hs[2];
        for (int width = 0; width < 2; ++width)
        {
            ys[width].assign (count + 3, 0.0);
            hs[width].assign (count + 3, 0.0);
            if (width == 0)
                TiltedOutline::twoAtATime (tip, n, walls.data(), ys[0].data(), hs[0].data());
            else if (TiltedOutline::fourAtATimeRuns())
                TiltedOutline::fourAtATime (tip, n, walls.data(), ys[1].data(), hs[1].data());
            else
                continue;

            int cannotTouch = 0;
            for (int k = -n; k <= n; ++k)
            {
                const auto i = (size_t) (n + k);
                const double x = k * tip.step * tip.cosine - walls[i] * tip.sine;
                const double y = walls[i] * tip.cosine + k * tip.step * tip.sine;
                EXPECT_EQ (ys[width][i], y) << "width " << width << ", n " << n << ", k " << k;
                if (std::abs (x) <= tip.a)
                    EXPECT_EQ (hs[width][i], tip.b * std::sqrt (1.0 - x * x / (tip.a * tip.a))) << "width " << width << ", n " << n << ", k " << k;
                else
                    EXPECT_TRUE (std::isnan (hs[width][i])) << "width " << width << ", n " << n << ", k " << k;
                cannotTouch += std::isnan (hs[width][i]) ? 1 : 0;
            }
            if (n == 11)
                EXPECT_GT (cannotTouch, 0);
        }
    }
}
