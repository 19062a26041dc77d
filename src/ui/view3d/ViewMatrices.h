#pragma once

#include <array>
#include <cstddef>

/** The 3D view's transforms as the shaders receive them: 4 x 4 matrices of 32-bit floats in
    column-major order, uploaded without transposition. Coordinates are metres; the disc lies in
    the plane z = 0 with its centre at the origin and its top surface facing +z.
*/
struct Matrix4
{
    /** Element (row, column) is at index column * 4 + row. */
    std::array<float, 16> elements {};

    static Matrix4 identity();
    static Matrix4 translation (float x, float y, float z);
    /** Rotation of the world about the x axis: y' = y cos a - z sin a, z' = y sin a + z cos a. */
    static Matrix4 rotationX (float angle);
    /** Rotation about the z axis: x' = x cos a - y sin a, y' = x sin a + y cos a. */
    static Matrix4 rotationZ (float angle);

    float operator() (int row, int column) const noexcept { return elements[(std::size_t) (column * 4 + row)]; }
    float& operator() (int row, int column) noexcept { return elements[(std::size_t) (column * 4 + row)]; }

    Matrix4 operator* (const Matrix4& other) const noexcept;
    Matrix4 transposed() const noexcept;

    /** The inverse by cofactors: the determinant from the cofactor expansion, each element the
        cofactor over the determinant. A matrix whose determinant is 0 has none: the identity
        is returned instead. */
    Matrix4 inverse() const noexcept;

    const float* data() const noexcept { return elements.data(); }
};

/** The camera and the disc as a frame sees them (the current values of the animated camera). */
struct ViewPose
{
    double cameraOffset = 0.0;   ///< distance of the camera from the disc centre along x, metres
    double cameraTilt = 0.0;     ///< rotation of the world about the x axis, radians
    double cameraDistance = 0.0; ///< distance of the camera along its viewing axis, metres
    double discRotation = 0.0;   ///< rotation of the disc about the z axis, radians
};

/** V = T(-offset, 0, -distance) x Rx(tilt); the angle is taken in single precision. */
Matrix4 makeViewMatrix (const ViewPose& pose);

/** The groove mesh's model transform: the disc rotation about z. Other objects use the identity. */
Matrix4 makeDiscRotation (const ViewPose& pose);

/** transpose(inverse(V x M)), with M the disc rotation when `withDiscRotation` is set and the
    identity otherwise. The shaders use its upper-left 3 x 3 part. */
Matrix4 computeNormalMatrix (const ViewPose& pose, bool withDiscRotation);
