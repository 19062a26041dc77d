/*
 * Checks the view and normal matrices made from a ViewPose, partly against exact values and partly
 * against a reference worked out in double precision. The reference builds its matrices from the
 * pose's angles, inverts them by elimination and transposes the result, so it shares no arithmetic
 * with Matrix4. Comparisons run element by element over all sixteen elements; a tolerance of zero
 * demands identical values.
 */
#include "ui/view3d/ViewMatrices.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
/** A double-precision 4 x 4 matrix, element [row][column]. */
struct Matrix
{
    double m[4][4] {};
    double* operator[] (int row) { return m[row]; }
    const double* operator[] (int row) const { return m[row]; }
};

Matrix multiply (const Matrix& a, const Matrix& b)
{
    Matrix p {};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k)
                p[r][c] += a[r][k] * b[k][c];
    return p;
}

/** The inverse by Gauss-Jordan elimination with pivoting, in double precision. */
Matrix invert (Matrix m)
{
    Matrix inverse {};
    // Every row operation on m below is repeated on this identity, so it has become the inverse by
    // the time m is reduced to the identity.
    for (int i = 0; i < 4; ++i)
        inverse[i][i] = 1.0;
    for (int column = 0; column < 4; ++column)
    {
        // The largest element at or below the diagonal becomes the pivot, which avoids dividing by
        // a zero diagonal when the matrix is invertible. The matrices passed in are rotations and
        // translations with determinant 1, so a nonzero pivot exists in each column.
        int pivot = column;
        for (int r = column + 1; r < 4; ++r)
            if (std::abs (m[r][column]) > std::abs (m[pivot][column]))
                pivot = r;
        for (int c = 0; c < 4; ++c)
        {
            std::swap (m[column][c], m[pivot][c]);
            std::swap (inverse[column][c], inverse[pivot][c]);
        }
        // Copied before the loop, which overwrites the pivot with 1 when c reaches column; the
        // remaining columns still need the old value.
        const double scale = m[column][column];
        for (int c = 0; c < 4; ++c)
        {
            m[column][c] /= scale;
            inverse[column][c] /= scale;
        }
        for (int r = 0; r < 4; ++r)
            if (r != column)
            {
                // Copied for the same reason: the loop turns m[r][column] into zero while later
                // columns still need the factor.
                const double factor = m[r][column];
                for (int c = 0; c < 4; ++c)
                {
                    m[r][c] -= factor * m[column][c];
                    inverse[r][c] -= factor * inverse[column][c];
                }
            }
    }
    return inverse;
}

/** The reference normal matrix: the view and model built from the angles in double precision. */
Matrix referenceNormalMatrix (const ViewPose& pose, bool withDiscRotation)
{
    const double ct = std::cos (pose.cameraTilt), st = std::sin (pose.cameraTilt);
    const double cr = std::cos (pose.discRotation), sr = std::sin (pose.discRotation);
    const Matrix view { { { 1, 0, 0, -pose.cameraOffset }, { 0, ct, -st, 0 }, { 0, st, ct, -pose.cameraDistance }, { 0, 0, 0, 1 } } };
    const Matrix rotation { { { cr, -sr, 0, 0 }, { sr, cr, 0, 0 }, { 0, 0, 1, 0 }, { 0, 0, 0, 1 } } };
    const Matrix identity { { { 1, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 1, 0 }, { 0, 0, 0, 1 } } };
    // With column vectors the right-hand factor acts first: the disc turns about its own z axis,
    // then the view tilts and shifts it.
    const auto inverse = invert (multiply (view, withDiscRotation ? rotation : identity));
    Matrix transposed {};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            transposed[r][c] = inverse[c][r];
    // The inverse's translation column ends up as the bottom row here, so the comparison covers it
    // along with the rotation part.
    return transposed;
}

testing::AssertionResult near (const Matrix4& actual, const Matrix& expected, double tolerance)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (std::abs (actual (r, c) - expected[r][c]) > tolerance)
                return testing::AssertionFailure() << "element (" << r << ", " << c << ") is " << actual (r, c) << ", expected " << expected[r][c];
    return testing::AssertionSuccess();
}

Matrix toMatrix (const Matrix4& m)
{
    Matrix result {};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            result[r][c] = m (r, c);
    return result;
}
} // namespace

TEST (ViewMatrices, ElementsAreColumnMajor)
{
    const auto t = Matrix4::translation (1, 2, 3);
    // Element (r, c) lies at index c * 4 + r, so the fourth column, which holds the translation,
    // starts at 12.
    EXPECT_EQ (t.elements[12], 1.0f);
    EXPECT_EQ (t.elements[13], 2.0f);
    EXPECT_EQ (t.elements[14], 3.0f);
}

TEST (ViewMatrices, NoTiltAndNoOffsetGiveAPureTranslationAndAnIdentityNormalMatrix)
{
    ViewPose pose;
    pose.cameraDistance = 0.4;
    // A turn that must leave no trace: neither the view matrix nor a normal matrix asked for
    // without disc rotation may contain it.
    pose.discRotation = 0.7;
    EXPECT_TRUE (near (makeViewMatrix (pose), toMatrix (Matrix4::translation (0, 0, -0.4f)), 0.0));

    const auto normal = computeNormalMatrix (pose, false);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ (normal (r, c), r == c ? 1.0f : 0.0f) << r << ", " << c;
}

TEST (ViewMatrices, WithoutDiscRotationTheNormalMatrixIsTheTransposedInverseView)
{
    ViewPose pose;
    pose.cameraOffset = 0.12;
    pose.cameraTilt = 0.6;
    pose.cameraDistance = 0.4;
    pose.discRotation = 1.3;
    EXPECT_TRUE (near (computeNormalMatrix (pose, false), toMatrix (makeViewMatrix (pose).inverse().transposed()), 0.0));

    // A turn of zero must give exactly the elements obtained by leaving the turn out.
    pose.discRotation = 0.0;
    EXPECT_EQ (computeNormalMatrix (pose, true).elements, computeNormalMatrix (pose, false).elements);
}

TEST (ViewMatrices, NormalMatricesAgreeWithADoublePrecisionReference)
{
    struct Case
    {
        double offset, tilt, distance, rotation;
    };
    // The tilts have both signs, the distances run from 0.4 down to 0.0125, and the last rotation
    // is just short of a full turn.
    const Case cases[] = {
        { 0.0, 0.0, 0.4, 0.0 },   { 0.15, 0.3, 0.4, 0.5 },  { -0.1, -0.8, 6.4 / 32, 2.0 },
        { 0.14, 1.2, 0.0125, -3.0 }, { 0.0, 0.9, 0.4, 6.2 },
    };
    for (const auto& c : cases)
        for (const bool withRotation : { false, true })
        {
            SCOPED_TRACE (testing::Message() << "offset " << c.offset << ", tilt " << c.tilt << ", distance " << c.distance
                                             << ", rotation " << c.rotation << (withRotation ? ", with rotation" : ""));
            ViewPose pose;
            pose.cameraOffset = c.offset;
            pose.cameraTilt = c.tilt;
            pose.cameraDistance = c.distance;
            pose.discRotation = c.rotation;
            // Single precision has steps of about 1.2e-7 near 1, so this tolerance allows some
            // seventeen of them for rounding.
            EXPECT_TRUE (near (computeNormalMatrix (pose, withRotation), referenceNormalMatrix (pose, withRotation), 2e-6));
        }
}

TEST (ViewMatrices, ASingularMatrixInvertsToTheIdentity)
{
    Matrix4 flat = Matrix4::identity();
    // A zero on the diagonal makes the determinant zero, so there is no inverse to return.
    flat (2, 2) = 0.0f;
    EXPECT_EQ (flat.inverse().elements, Matrix4::identity().elements);
    EXPECT_EQ (Matrix4().inverse().elements, Matrix4::identity().elements);
}
