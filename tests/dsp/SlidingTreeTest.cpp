#include "dsp/SlidingTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <deque>
#include <random>

namespace
{
/** Pushes `x` into both trees and into the brute-force window `last`. */
void pushBoth (SlidingMaxTree& maximum, SlidingMinTree& minimum, std::deque<double>& last, double x)
{
    maximum.push (x);
    minimum.push (x);
    last.pop_front();
    last.push_back (x);
}

/** Both trees against the extrema of the brute-force window. */
void expectWindowExtrema (const SlidingMaxTree& maximum, const SlidingMinTree& minimum, const std::deque<double>& last)
{
    ASSERT_EQ (maximum.extremum(), *std::max_element (last.begin(), last.end()));
    ASSERT_EQ (minimum.extremum(), *std::min_element (last.begin(), last.end()));
}
} // namespace

TEST (SlidingTree, LevelLayoutFollowsTheWindow)
{
    struct Case
    {
        std::uint32_t window, rootIndex;
    };
    // 100: levels of 104, 16 and 8 entries; 8: one level of 8; 9: 16 and 8; below 2: one entry.
    for (const Case& c : { Case { 100, 128 }, Case { 8, 8 }, Case { 9, 24 }, Case { 2, 8 }, Case { 16, 24 }, Case { 128, 152 }, Case { 1, 0 }, Case { 0, 0 } })
    {
        SlidingMaxTree tree;
        tree.prepare (c.window);
        EXPECT_EQ (tree.getRootIndex(), c.rootIndex) << c.window;
        EXPECT_EQ (reinterpret_cast<std::uintptr_t> (tree.getEntries()) % 16, 0u);
    }

    // Real entries start at 0, filler entries hold the neutral value.
    SlidingMaxTree tree;
    tree.prepare (100);
    const double* e = tree.getEntries();
    EXPECT_EQ (e[99], 0.0);
    EXPECT_EQ (e[100], -DBL_MAX);
    EXPECT_EQ (e[104 + 12], 0.0);
    EXPECT_EQ (e[104 + 13], -DBL_MAX);
    EXPECT_EQ (e[120 + 1], 0.0);
    EXPECT_EQ (e[120 + 2], -DBL_MAX);
    EXPECT_EQ (e[128], 0.0);
}

TEST (SlidingTree, MaximumMatchesABruteForceWindowOverRandomSignals)
{
    std::mt19937 random (2024);
    std::uniform_real_distribution<double> value (-1.0, 1.0);
    std::uniform_int_distribution<std::uint32_t> randomWindow (2, 700);

    std::vector<std::uint32_t> windows { 0, 1, 2, 7, 8, 9, 15, 16, 17, 63, 64, 65, 512, 513 };
    for (int i = 0; i < 6; ++i)
        windows.push_back (randomWindow (random));

    for (std::uint32_t window : windows)
    {
        SlidingMaxTree tree;
        tree.prepare (window);
        std::deque<double> last (std::max (window, 1u), 0.0); // the zeros of prepare are in the window

        for (int n = 0; n < 3000; ++n)
        {
            // A slow drift as well as noise, so the maximum sometimes sits at the old end.
            const double x = value (random) + (n % 500 < 250 ? 0.002 : -0.002) * (n % 250);
            tree.push (x);
            last.pop_front();
            last.push_back (x);
            ASSERT_EQ (tree.extremum(), *std::max_element (last.begin(), last.end())) << "window " << window << " step " << n;
        }
    }
}

TEST (SlidingTree, PrepareWithTheSameWindowKeepsTheContentsAndFillResetsThem)
{
    SlidingMaxTree tree;
    tree.prepare (20);
    tree.push (5.0);
    tree.prepare (20);
    EXPECT_EQ (tree.extremum(), 5.0);
    EXPECT_EQ (tree.getPosition(), 1u);

    // Filled with the lowest double, only the values pushed since count.
    tree.fill (-DBL_MAX);
    EXPECT_EQ (tree.getPosition(), 0u);
    tree.push (-3.0);
    EXPECT_EQ (tree.extremum(), -3.0);
    tree.push (-4.0);
    EXPECT_EQ (tree.extremum(), -3.0);

    tree.prepare (21);
    EXPECT_EQ (tree.extremum(), 0.0);
}

TEST (LookaheadTree, InitialZerosCountUntilTheWindowHasBeenPushed)
{
    const std::uint32_t window = 30;
    LookaheadTree tree;
    tree.prepare (window);

    for (std::uint32_t n = 1; n <= window; ++n)
    {
        tree.push ({ 0.5 + n, 2.0 });
        const StereoFrame m = tree.extremum();
        if (n < window)
            EXPECT_EQ (m, (StereoFrame { 0.0, 0.0 })) << n;
        else
            EXPECT_EQ (m, (StereoFrame { 1.5, 2.0 }));
    }
}

TEST (LookaheadTree, MinimumPerChannelReturnsToTheFillWindowPushesAfterTheLastDip)
{
    const std::uint32_t window = 10;
    LookaheadTree tree;
    tree.prepare (window);
    tree.fill ({ 1.0, 1.0 });
    EXPECT_EQ (tree.extremum(), (StereoFrame { 1.0, 1.0 }));

    tree.push ({ 1.0, 1.0 });
    tree.push ({ 0.25, 1.0 }); // a dip on the left
    tree.push ({ 1.0, 0.5 }); // one step later on the right

    for (std::uint32_t n = 1; n <= window; ++n)
    {
        tree.push ({ 1.0, 1.0 });
        const StereoFrame m = tree.extremum();
        EXPECT_EQ (m[0], n < window - 1 ? 0.25 : 1.0) << n;
        EXPECT_EQ (m[1], n < window ? 0.5 : 1.0) << n;
    }
}

TEST (SlidingMinTree, MinimumMatchesABruteForceWindowAndFillersNeverWin)
{
    std::mt19937 random (7);
    std::uniform_real_distribution<double> value (0.5, 2.0); // above the zeros of prepare

    for (std::uint32_t window : { 1u, 2u, 9u, 100u, 513u })
    {
        SlidingMinTree tree;
        tree.prepare (window);
        EXPECT_EQ (tree.extremum(), 0.0);
        tree.fill (3.0);
        if (window == 100)
        {
            EXPECT_EQ (tree.getEntries()[100], DBL_MAX);
            EXPECT_EQ (tree.getEntries()[128], 3.0);
        }

        std::deque<double> last (window, 3.0);
        for (int n = 0; n < 2000; ++n)
        {
            const double x = value (random);
            tree.push (x);
            last.pop_front();
            last.push_back (x);
            ASSERT_EQ (tree.extremum(), *std::min_element (last.begin(), last.end())) << "window " << window << " step " << n;
        }
    }
}

TEST (SlidingTree, WindowsFullOfEqualValuesKeepTheExtremumWhereAPushLeavesAGroupUnchanged)
{
    // Few distinct values: most pushes leave their group's extremum as it was, so the update
    // stops early; the extremum must still follow the window exactly, both ways.
    std::mt19937 random (99);
    std::uniform_int_distribution<int> level (0, 3);
    for (std::uint32_t window : { 9u, 64u, 65u, 600u })
    {
        SlidingMaxTree maximum;
        SlidingMinTree minimum;
        maximum.prepare (window);
        minimum.prepare (window);
        maximum.fill (0.5);
        minimum.fill (0.5);
        std::deque<double> last (window, 0.5);
        for (int n = 0; n < 4000; ++n)
        {
            // Long runs of one value, now and then another.
            const double x = n % 97 < 90 ? 0.25 * (n / 97 % 4) : 0.25 * level (random);
            pushBoth (maximum, minimum, last, x);
            ASSERT_NO_FATAL_FAILURE (expectWindowExtrema (maximum, minimum, last)) << "window " << window << " step " << n;
        }
    }
}

TEST (SlidingTree, AFillAtAnyPointGivesTheExtremaOfATreeFilledWhole)
{
    // The lower levels take a fill only as the pushes reach them; fills come at random points
    // of a run, also before the last one has been pushed through, with values inside and
    // outside the signal's range.
    std::mt19937 random (31);
    std::uniform_real_distribution<double> value (-1.0, 1.0);
    std::uniform_int_distribution<int> fillEvery (1, 1500);

    for (std::uint32_t window : { 2u, 8u, 9u, 16u, 17u, 64u, 65u, 512u, 513u, 4100u, 40000u })
    {
        SlidingMaxTree maximum;
        SlidingMinTree minimum;
        maximum.prepare (window);
        minimum.prepare (window);
        std::deque<double> last (window, 0.0);

        int nextFill = fillEvery (random);
        for (int n = 0; n < 3 * (int) window + 5000; ++n)
        {
            if (--nextFill == 0)
            {
                const double filled = 1.5 * value (random);
                maximum.fill (filled);
                minimum.fill (filled);
                std::fill (last.begin(), last.end(), filled);
                nextFill = fillEvery (random);
            }
            const double x = n % 300 < 200 ? value (random) : 0.125;
            pushBoth (maximum, minimum, last, x);
            ASSERT_NO_FATAL_FAILURE (expectWindowExtrema (maximum, minimum, last)) << "window " << window << " step " << n;
        }
    }
}
