/*
 * Builds the view, disc and normal matrices from a camera pose using a small 4 x 4 matrix type.
 * Products act on column vectors, so the right-hand factor applies first. The normal matrix runs
 * through everything here: view times model, then the cofactor inverse, then the transpose.
 */
#include "ui/view3d/ViewMatrices.h"

#include <cmath>

Matrix4 Matrix4::identity()
{
    // A new matrix starts all zero, so only the diagonal needs writing.
    Matrix4 m;
    for (int i = 0; i < 4; ++i)
        m (i, i) = 1.0f;
    return m;
}

Matrix4 Matrix4::translation (float x, float y, float z)
{
    auto m = identity();
    m (0, 3) = x;
    m (1, 3) = y;
    m (2, 3) = z;
    return m;
}

Matrix4 Matrix4::rotationX (float angle)
{
    const float c = std::cos (angle), s = std::sin (angle);
    auto m = identity();
    m (1, 1) = c;
    m (1, 2) = -s;
    m (2, 1) = s;
    m (2, 2) = c;
    return m;
}

Matrix4 Matrix4::rotationZ (float angle)
{
    const float c = std::cos (angle), s = std::sin (angle);
    auto m = identity();
    m (0, 0) = c;
    m (0, 1) = -s;
    m (1, 0) = s;
    m (1, 1) = c;
    return m;
}

Matrix4 Matrix4::operator* (const Matrix4& other) const noexcept
{
    // The result is built in a separate matrix, so a matrix can be multiplied by itself.
    Matrix4 product;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += (*this) (row, k) * other (k, column);
            product (row, column) = sum;
        }
    return product;
}

Matrix4 Matrix4::transposed() const noexcept
{
    Matrix4 t;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            t (column, row) = (*this) (row, column);
    return t;
}

namespace
{
/** The determinant of the 3 x 3 matrix left when `skipRow` and `skipColumn` are struck out. */
float minor3 (const Matrix4& m, int skipRow, int skipColumn)
{
    float e[3][3];
    // r and c count only the kept rows and columns, packing them into indices 0 to 2 whatever is
    // struck out.
    for (int row = 0, r = 0; row < 4; ++row)
    {
        if (row == skipRow)
            continue;
        for (int column = 0, c = 0; column < 4; ++column)
            if (column != skipColumn)
                e[r][c++] = m (row, column);
        ++r;
    }
    return e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1])
         - e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0])
         + e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0]);
}
} // namespace

Matrix4 Matrix4::inverse() const noexcept
{
    Matrix4 cofactors;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            cofactors (row, column) = ((row + column) % 2 == 0 ? 1.0f : -1.0f) * minor3 (*this, row, column);

    // Expanding along row 0 reuses cofactors already computed.
    float determinant = 0.0f;
    for (int column = 0; column < 4; ++column)
        determinant += (*this) (0, column) * cofactors (0, column);
    // Only an exact zero is caught, which avoids the division by zero below; a tiny determinant is
    // still divided by.
    if (determinant == 0.0f)
        return identity();

    // The inverse is the adjugate (the transposed cofactors) over the determinant.
    Matrix4 inverse;
    // Swapping the indices does the transposing: for a translation by x = 2, cofactor (3, 0) is -2
    // and lands at (0, 3).
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            inverse (row, column) = cofactors (column, row) / determinant;
    return inverse;
}

Matrix4 makeViewMatrix (const ViewPose& pose)
{
    // The tilt acts first, then the shift. With tilt 0, offset 0.1 and distance 0.4, the disc
    // point (0.1, 0, 0) goes to (0, 0, -0.4), straight ahead of the camera.
    return Matrix4::translation ((float) -pose.cameraOffset, 0.0f, (float) -pose.cameraDistance)
         * Matrix4::rotationX ((float) pose.cameraTilt);
}

Matrix4 makeDiscRotation (const ViewPose& pose)
{
    return Matrix4::rotationZ ((float) pose.discRotation);
}

// The flag must match the model matrix the mesh is drawn with, or its normals will not turn with
// it.
Matrix4 computeNormalMatrix (const ViewPose& pose, bool withDiscRotation)
{
    const auto model = withDiscRotation ? makeDiscRotation (pose) : Matrix4::identity();
    return (makeViewMatrix (pose) * model).inverse().transposed();
}
