/*
 * Checks rationalTanh against std::tanh: within two ulp up to magnitude 0.625, and exactly equal
 * at sampled points beyond it.
 */
#include "dsp/RationalTanh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST (RationalTanh, StaysWithinTwoUlpOfTheLibraryAcrossTheRationalRange)
{
    // A dense sweep over the rational range, both signs, with the ends of the range included.
    double worstUlps = 0.0;
    for (int i = -100000; i <= 100000; ++i)
    {
        // Multiplying first makes the ends exact: 62500 / 100000 = 0.625.
        const double x = 0.625 * i / 100000.0;
        const double expected = std::tanh (x);
        const double ulp = std::nextafter (std::abs (expected), std::numeric_limits<double>::infinity()) - std::abs (expected);
        // At x = 0 the error stays absolute, since the ulp there is the smallest subnormal.
        worstUlps = std::max (worstUlps, std::abs (rationalTanh (x) - expected) / (expected != 0.0 ? ulp : 1.0));
    }
    EXPECT_LE (worstUlps, 2.0);
    EXPECT_EQ (rationalTanh (0.0), 0.0);
    EXPECT_EQ (rationalTanh (1e-300), 1e-300);
}

TEST (RationalTanh, LeavesLargeAndNonFiniteArgumentsToTheLibrary)
{
    // The first value is the next double above 0.625.
    for (const double x : { 0.6250000000000001, -0.7, 3.0, -25.0, 1e300 })
        EXPECT_EQ (rationalTanh (x), std::tanh (x)) << x;
    EXPECT_EQ (rationalTanh (std::numeric_limits<double>::infinity()), 1.0);
    // NaN equals nothing, itself included, so EXPECT_EQ would fail.
    EXPECT_TRUE (std::isnan (rationalTanh (std::numeric_limits<double>::quiet_NaN())));
}
