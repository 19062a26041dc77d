/*
 * Checks the vectorised outline of a tilted tip against plain arithmetic, then the choice of the
 * resting candidate against a simple scan. The first test recomputes Y and H of each candidate
 * with scalar formulas and demands equal results from both group widths. The second relies on
 * that: it takes the two-at-a-time outline as its reference, scans it for the first highest w, and
 * compares the index and outline from the four-at-a-time code, for one window and then for two
 * together.
 */
#include "lathe/TiltedOutline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

TEST (TiltedOutline, BothWidthsRoundEveryCandidateExactlyAsOneAloneAndMarkWhereTheTipCannotTouch)
{
    // Windows of 1 to 23 candidates (each group width ends in every lane), walls far enough off
    // the zero line at 6 degrees that some candidates turn past the tip's length.
    const TiltedOutline::Tip tip { 1.8e-5, 1.8e-5, std::cos (0.1047), std::sin (0.1047), 1.3e-6 };
    for (int n = 0; n <= 11; ++n)
    {
        // Candidates run from k = -n to n and sit at index n + k, so the count is odd. The three
        // extra entries leave room for a whole group of four starting at the last candidate: with
        // n = 0 that group covers entries 0 to 3.
        const auto count = (size_t) (2 * n + 1);
        std::vector<double> walls (count + 3);
        // Walls lie between -3e-4 and 1e-4. At sine 0.1045 a wall of -3e-4 shifts x by about
        // 3.1e-5, past the tip's 1.8e-5.
        for (size_t i = 0; i < walls.size(); ++i)
            walls[i] = 2.0e-4 * std::sin (0.7 * (double) (i + (size_t) n)) - 1.0e-4;

        std::vector<double> ys[2], hs[2];
        // The index picks the routine, not a lane count: 0 is two at a time, 1 is four at a time.
        // Where the processor cannot run four, the second pass is skipped and only the first is
        // checked.
        for (int width = 0; width < 2; ++width)
        {
            ys[width].assign (count + 3, 0.0);
            hs[width].assign (count + 3, 0.0);
            if (width == 0)
                TiltedOutline::twoAtATime (tip, n, walls.data(), ys[0].data(), hs[0].data());
            else if (TiltedOutline::fourAtATimeRuns())
                TiltedOutline::restingCandidate (tip, n, { walls.data(), ys[1].data(), hs[1].data(), 1.0 });
            else
                continue;

            int cannotTouch = 0;
            for (int k = -n; k <= n; ++k)
            {
                const auto i = (size_t) (n + k);
                // The comparisons below are exact, so the order of operations matters here:
                // regrouping the products could change the last bit and fail the test.
                const double x = k * tip.step * tip.cosine - walls[i] * tip.sine;
                const double y = walls[i] * tip.cosine + k * tip.step * tip.sine;
                EXPECT_EQ (ys[width][i], y) << "width " << width << ", n " << n << ", k " << k;
                // The limit is inclusive: at x = ±a the root is 0 and H is 0, still a touch. NaN
                // marks a miss and needs its own branch because it compares unequal even to
                // itself.
                if (std::abs (x) <= tip.a)
                    EXPECT_EQ (hs[width][i], tip.b * std::sqrt (1.0 - x * x / (tip.a * tip.a))) << "width " << width << ", n " << n << ", k " << k;
                else
                    EXPECT_TRUE (std::isnan (hs[width][i])) << "width " << width << ", n " << n << ", k " << k;
                cannotTouch += std::isnan (hs[width][i]) ? 1 : 0;
            }
            // Only the widest window must contain misses. At n = 0 the single wall of -1e-4 gives
            // x of about 1.05e-5, which still touches.
            if (n == 11)
            {
                EXPECT_GT (cannotTouch, 0);
            }
        }
    }
}

TEST (TiltedOutline, TheRestingCandidateIsTheFirstHighestOfTheOutlineOnEitherWall)
{
    // Against walking the outline of every candidate two at a time: the first of the highest
    // w = sign·Y + H among those that can touch, alone and beside a second window. The untilted
    // tip on walls symmetric about the centre ties pairs of candidates, walls far off the zero
    // line turn some or all of the tilted tip's candidates past its length, and a wall that is
    // no number or infinite cannot touch.
    if (! TiltedOutline::fourAtATimeRuns())
        GTEST_SKIP() << "the processor runs two candidates at a time only";

    // Without tilt x is k·step whatever finite height the wall has, so misses come from the
    // window's width alone: k = 6 gives 3.6e-6 and touches, k = 7 gives 4.2e-6 and does not.
    const TiltedOutline::Tip tips[] { { 3.8e-6, 3.8e-6, 1.0, 0.0, 0.6e-6 }, { 3.8e-6, 3.8e-6, std::cos (0.1047), std::sin (0.1047), 0.6e-6 } };
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* name;
        double offset, amplitude, detail;
    };
    const Case cases[] { { "flat", 0.0, 0.0, 0.0 },        { "smooth", 0.0, 2.0e-6, 0.0 },        { "detailed", 1.0e-6, 2.0e-6, 5.0e-7 },
                         { "symmetric", 0.0, 0.0, 1.0e-6 }, { "partly past", 2.0e-5, 1.5e-5, 0.0 }, { "all past", 4.0e-4, 0.0, 0.0 } };

    int ties = 0;
    for (const auto& tip : tips)
        for (const auto& c : cases)
            for (double sign : { 1.0, -1.0 })
                for (int n = 1; n <= 9; ++n)
                    for (int shift = 0; shift < 8; ++shift)
                        for (double spoilt : { 0.0, std::numeric_limits<double>::quiet_NaN(), infinity, -infinity })
                    {
                        const auto count = (size_t) (2 * n + 1);
                        std::vector<double> walls (count + 3);
                        for (size_t i = 0; i < walls.size(); ++i)
                        {
                            const double t = (double) (i + (size_t) shift), fromCentre = (double) i - (double) n;
                            // The detail term depends on the distance from the centre through a
                            // cosine, so it is equal at k and -k; the sine term breaks that
                            // symmetry.
                            walls[i] = c.offset + c.amplitude * std::sin (0.4 * t) + c.detail * std::cos (0.9 * fromCentre * (1.0 + shift));
                        }
                        // A spoilt value of 0 means leave the walls alone; NaN passes this test
                        // because it is unequal to 0. The remainder keeps the spoilt entry inside
                        // the window, out of the padding.
                        if (spoilt != 0.0)
                            walls[(size_t) shift % count] = spoilt;

                        std::vector<double> ys (count + 3), hs (count + 3), outlineYs (count + 3), outlineHs (count + 3);
                        const int best = TiltedOutline::restingCandidate (tip, n, { walls.data(), ys.data(), hs.data(), sign });
                        TiltedOutline::twoAtATime (tip, n, walls.data(), outlineYs.data(), outlineHs.data());

                        int expected = -1;
                        for (size_t i = 0; i < count; ++i)
                        {
                            const double w = sign * outlineYs[i] + outlineHs[i];
                            // Ties are counted before the best is updated, otherwise each new best
                            // would count as a tie with itself.
                            if (expected >= 0 && w == sign * outlineYs[(size_t) expected] + outlineHs[(size_t) expected])
                                ++ties;
                            // The strict comparison keeps the first of equals: w of 1, 2, 2 gives
                            // index 1. The NaN test is needed because the first candidate is
                            // accepted without comparing w.
                            if (! std::isnan (outlineHs[i]) && (expected < 0 || w > sign * outlineYs[(size_t) expected] + outlineHs[(size_t) expected]))
                                expected = (int) i;
                        }

                        const auto where = ::testing::Message() << c.name << ", sine " << tip.sine << ", sign " << sign << ", n " << n << ", shift " << shift
                                                                << ", spoilt " << spoilt;
                        ASSERT_EQ (best, expected) << where;
                        const auto same = [] (double a, double b) { return a == b || (std::isnan (a) && std::isnan (b)); };
                        for (size_t i = 0; i < count; ++i)
                            ASSERT_TRUE (same (ys[i], outlineYs[i]) && same (hs[i], outlineHs[i])) << where << ", candidate " << i;
                        // A wall at 4e-4 shifts x by about 4.2e-5, far past 3.8e-6, so the result
                        // must be -1. The untilted tip still touches it, hence the condition on
                        // the sine.
                        if (std::string (c.name) == "all past" && tip.sine != 0.0)
                        {
                            ASSERT_EQ (best, -1) << where;
                        }

                        // Beside the mirrored window on the other wall, each window as alone.
                        std::vector<double> mirrored (walls.rbegin() + 3, walls.rend());
                        // The reversed copy left out the padding, so it is added back here as
                        // zeros behind the window.
                        mirrored.resize (count + 3);
                        std::vector<double> mirroredYs (count + 3), mirroredHs (count + 3), pairYs (count + 3), pairHs (count + 3), otherYs (count + 3),
                            otherHs (count + 3);
                        const int alone = TiltedOutline::restingCandidate (tip, n, { mirrored.data(), mirroredYs.data(), mirroredHs.data(), -sign });
                        // The two windows differ in walls, sign and output arrays, so a mix-up
                        // between them would show in an index or an outline.
                        const auto pair = TiltedOutline::restingCandidates (
                            tip, n, { TiltedOutline::Window { walls.data(), pairYs.data(), pairHs.data(), sign }, { mirrored.data(), otherYs.data(), otherHs.data(), -sign } });
                        ASSERT_EQ (pair[0], best) << where;
                        ASSERT_EQ (pair[1], alone) << where;
                        for (size_t i = 0; i < count; ++i)
                            ASSERT_TRUE (same (pairYs[i], ys[i]) && same (pairHs[i], hs[i]) && same (otherYs[i], mirroredYs[i]) && same (otherHs[i], mirroredHs[i]))
                                << where << ", candidate " << i;
                    }
    // Guards the test itself: without a tie among the cases, the rule that the first of equals
    // wins would go untested.
    EXPECT_GT (ties, 0);
}
