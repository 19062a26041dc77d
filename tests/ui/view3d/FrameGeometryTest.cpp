// Where a frame of the 3D view puts its projection, camera and lights, and the fixed objects of
// its scene.
#include "ui/view3d/FrameGeometry.h"
#include "ui/view3d/SceneMeshes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using A = ViewAnimation;

// Sets only the current values, with the distance fixed at 0.4 m and the zoom at 32. The tilt is
// in radians, the azimuth in degrees.
ViewAnimation restingAt (double offset, double tilt, double azimuth, double elevation)
{
    ViewAnimation animation;
    animation[A::cameraOffset].current = offset;
    animation[A::cameraTilt].current = tilt;
    animation[A::cameraDistance].current = 0.4;
    animation[A::lensZoom].current = 32.0;
    animation[A::lightAzimuth].current = azimuth;
    animation[A::lightElevation].current = elevation;
    return animation;
}
} // namespace

TEST (FrameGeometry, TheProjectionIsAFrustumFromATenthOfAMillimetreToFourMetres)
{
    const auto p = makeProjection (32.0f, 400, 300);
    // Half the width and height of the near plane: r = 1 / 32 / 2000 = 1.5625e-5, and t is three
    // quarters of it for a 400 by 300 view.
    const float r = (1.0f / 32.0f) / 2000.0f, t = r * 300.0f / 400.0f;
    // Element (row, column); the shaders receive them column-major.
    EXPECT_FLOAT_EQ (p (0, 0), 0.0002f / (2.0f * r));
    EXPECT_FLOAT_EQ (p (1, 1), 0.0002f / (2.0f * t));
    // With near n = 0.0001 and far f = 4 this is -(f + n) / (f - n), and the next element is -2 f
    // n / (f - n).
    EXPECT_EQ (p (2, 2), -1.0000500679016113f);
    EXPECT_EQ (p (2, 3), -0.00020000498625449836f);
    EXPECT_EQ (p (3, 2), -1.0f);
    // Zero because the frustum is symmetric about the view axis.
    EXPECT_EQ (p (0, 2), 0.0f);
    EXPECT_EQ (p (3, 3), 0.0f);
}

TEST (FrameGeometry, LightsFollowTheCameraWithinTheirElevationLimits)
{
    const auto g = computeFrameGeometry (restingAt (0.1, 0.0, 40.0, 0.5), 400, 300, true);
    // The factor is a rounded pi / 180. The exact one would give a slightly different angle,
    // enough to fail the float comparisons below.
    const float a = 40.0f * 0.01745f;
    // The first two lights stand 0.5 to either side of the camera's offset, mirrored in x: about
    // -0.221 and 0.421 here. A tilt of 0 with elevation 0.5 leaves them at y = 0.
    EXPECT_FLOAT_EQ (g.lightPositions[0][0], 0.1f - 0.5f * std::sin (a));
    EXPECT_FLOAT_EQ (g.lightPositions[0][1], 0.0f);
    EXPECT_FLOAT_EQ (g.lightPositions[0][2], 0.5f * std::cos (a));
    EXPECT_FLOAT_EQ (g.lightPositions[1][0], 0.1f + 0.5f * std::sin (a));
    EXPECT_EQ (g.lightPositions[2], (std::array<float, 3> { -0.9f, -1.2f, 0.3f }));
    EXPECT_EQ (g.lightPositions[3], (std::array<float, 3> { 1.5f, -1.5f, 1.5f }));
    EXPECT_EQ (computeFrameGeometry (restingAt (0, 0, 0, 0), 4, 3, false).lightPositions[2], (std::array<float, 3> { -1.5f, 1.5f, 1.5f }));

    // Elevations beyond [-0.45 pi, 0.9 pi] stop there.
    for (const auto& [tilt, elevation, limit] : { std::tuple { -1.6, 0.0, -1.4137167f }, std::tuple { 0.3, 6.0, 2.8274333f } })
    {
        // Azimuth 0 removes the sideways part, so y and z show the limited angle alone. At the
        // upper limit the cosine is negative and z falls below zero.
        const auto limited = computeFrameGeometry (restingAt (0.0, tilt, 0.0, elevation), 400, 300, true);
        EXPECT_FLOAT_EQ (limited.lightPositions[0][1], -0.5f * std::sin (limit));
        EXPECT_FLOAT_EQ (limited.lightPositions[0][2], 0.5f * std::cos (limit));
    }

    const auto tilted = computeFrameGeometry (restingAt (0.05, -0.5, 40.0, 0.46), 400, 300, true);
    EXPECT_FLOAT_EQ (tilted.cameraPosition[0], 0.05f);
    // The camera circles the x axis at its distance of 0.4: a tilt of -0.5 puts it at y = -0.192
    // and z = 0.351, while the offset only shifts x.
    EXPECT_FLOAT_EQ (tilted.cameraPosition[1], (float) (0.4 * std::sin (-0.5)));
    EXPECT_FLOAT_EQ (tilted.cameraPosition[2], (float) (0.4 * std::cos (-0.5)));
}

TEST (SceneMeshes, ThePlateIsInscribedInTheDiscAndVanishesWithIt)
{
    std::vector<StandardVertex> vertices;
    std::vector<std::uint32_t> indices;
    scenemeshes::centrePlate (0.15f, vertices, indices);
    ASSERT_EQ (vertices.size(), 4u);
    // The corners lie at nine tenths of the disc's radius, 0.135 m for a disc of 0.15 m.
    EXPECT_FLOAT_EQ (std::hypot (vertices[0].position[0], vertices[0].position[1]), 0.9f * 0.15f);
    EXPECT_EQ (indices, (std::vector<std::uint32_t> { 2, 1, 0, 0, 3, 2 }));

    vertices.clear();
    scenemeshes::centrePlate (0.0f, vertices, indices);
    for (const auto& v : vertices)
        EXPECT_EQ (std::hypot (v.position[0], v.position[1]), 0.0f);
}

TEST (SceneMeshes, TheRoomFacesInwardsAndTheLabelAndSpindleKeepTheirSizes)
{
    std::vector<StandardVertex> room;
    std::vector<std::uint32_t> indices;
    scenemeshes::roomBox (room, indices);
    // Six faces with four corners each: corners are not shared, since each face needs its own
    // normal. Two triangles per face give the 36 indices.
    ASSERT_EQ (room.size(), 24u);
    ASSERT_EQ (indices.size(), 36u);
    for (const auto& v : room)
    {
        // The normal points from the face towards the centre.
        const float towardsCentre = -(v.position[0] * v.normal[0] + v.position[1] * v.normal[1] + v.position[2] * v.normal[2]);
        // A positive value proves the direction, and 0.5 is the distance of each face from the
        // centre, so the box has edges of length 1.
        EXPECT_FLOAT_EQ (towardsCentre, 0.5f);
    }
    for (std::size_t t = 0; t < indices.size(); t += 3)
    {
        // Counter-clockwise seen from inside: the winding's normal agrees with the vertex normal.
        const auto& p0 = room[indices[t]].position;
        const auto& p1 = room[indices[t + 1]].position;
        const auto& p2 = room[indices[t + 2]].position;
        const float e1[3] = { p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2] }, e2[3] = { p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2] };
        // The cross product of the two edges; its direction follows the order of the triangle's
        // indices.
        const float n[3] = { e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0] };
        const auto& normal = room[indices[t]].normal;
        // Only the sign matters, because n is not normalised: its length is twice the triangle's
        // area.
        EXPECT_GT (n[0] * normal[0] + n[1] * normal[1] + n[2] * normal[2], 0.0f);
    }

    std::vector<TexturedVertex> label;
    // Emptied before each mesh, so the count below cannot include the room's 36 indices.
    indices.clear();
    scenemeshes::labelDisc (label, indices);
    // One centre and 100 rim points, closed into a fan of 100 triangles.
    ASSERT_EQ (label.size(), 101u);
    EXPECT_EQ (indices.size(), 300u);
    EXPECT_FLOAT_EQ (label[1].position[1], -0.0445f);
    // The texture spans 0.09 m with the centre at 0.5, so the rim at 0.0445 m lands at about
    // 0.0056, just inside the edge.
    EXPECT_FLOAT_EQ (label[1].uv[1], 0.5f - 0.0445f / 0.09f);

    std::vector<StandardVertex> spindle;
    indices.clear();
    scenemeshes::spindle (spindle, indices);
    // Five triangles for each of 15 segments, 225 indices in all.
    EXPECT_EQ (indices.size(), 15u * (3u + 12u));
    float top = 0.0f;
    for (const auto& v : spindle)
        top = std::max (top, v.position[2]);
    EXPECT_FLOAT_EQ (top, 0.0143f);
}
