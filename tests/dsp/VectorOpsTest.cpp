/*
 * Checks the vector helpers on three-element arrays, where each step reuses values left by the one
 * before, so the order matters.
 */
#include "dsp/VectorOps.h"

#include <gtest/gtest.h>

TEST (VectorOps, OperandOrderAndInPlaceUse)
{
    double a[] = { 1.0, 2.0, 3.0 }, b[] = { 0.5, 4.0, -1.0 }, out[3];

    VectorOps::subtract (out, a, b, 3);
    EXPECT_EQ (out[0], 0.5);
    EXPECT_EQ (out[1], -2.0);
    EXPECT_EQ (out[2], 4.0);

    VectorOps::add (a, a, b, 3); // in place
    EXPECT_EQ (a[1], 6.0);
    VectorOps::multiply (a, 2.0, 3);
    EXPECT_EQ (a[2], 4.0);
    VectorOps::multiply (out, b, -2.0, 3);
    EXPECT_EQ (out[1], -8.0);
    // A count of 2 must leave out[2] at 2.0 from the multiplication above.
    VectorOps::copy (out, b, 2);
    EXPECT_EQ (out[1], 4.0);
    EXPECT_EQ (out[2], 2.0);
    VectorOps::clear (out, 3);
    EXPECT_EQ (out[0] + out[1] + out[2], 0.0);
}
