/*
 * Turns the animated view values into the matrices, camera position and light positions of one
 * frame. It reads only the current values and keeps no state between calls. Width, height and lens
 * zoom must not be zero, since the projection divides by each of them or by what they scale.
 */
#include "ui/view3d/FrameGeometry.h"

#include <algorithm>
#include <cmath>

Matrix4 makeProjection (float lensZoom, int width, int height)
{
    constexpr float nearPlane = 0.0001f, farPlane = 4.0f;
    // Lens zoom 10 gives a half width of 0.00005 m and a horizontal factor of 2; a view of 800 x
    // 400 then has a vertical factor of 4.
    const float right = (1.0f / lensZoom) / 2000.0f;
    const float top = right * (float) height / (float) width;
    Matrix4 p;
    p (0, 0) = 2.0f * nearPlane / (2.0f * right);
    p (1, 1) = 2.0f * nearPlane / (2.0f * top);
    p (2, 2) = -(farPlane + nearPlane) / (farPlane - nearPlane);
    p (2, 3) = -2.0f * farPlane * nearPlane / (farPlane - nearPlane);
    p (3, 2) = -1.0f;
    return p;
}

FrameGeometry computeFrameGeometry (const ViewAnimation& animation, int width, int height, bool grooveMicroscopeMode)
{
    using A = ViewAnimation;
    FrameGeometry g;
    // The pose is filled first because the view and disc matrices are built from it.
    g.pose.cameraOffset = animation[A::cameraOffset].current;
    g.pose.cameraTilt = animation[A::cameraTilt].current;
    g.pose.cameraDistance = animation[A::cameraDistance].current;
    g.pose.discRotation = animation[A::discRotation].current;

    g.projection = makeProjection ((float) animation[A::lensZoom].current, width, height);
    g.view = makeViewMatrix (g.pose);
    g.discRotation = makeDiscRotation (g.pose);

    const auto distance = g.pose.cameraDistance;
    g.cameraPosition = { (float) g.pose.cameraOffset, (float) (distance * std::sin (g.pose.cameraTilt)),
                         (float) (distance * std::cos (g.pose.cameraTilt)) };

    constexpr float pi = 3.1415927f;
    // A light elevation of 0.5 follows the camera's tilt exactly; 0 and 1 shift it by about -0.377
    // and +0.377 rad.
    const float elevation = std::clamp ((float) animation[A::cameraTilt].current
                                            + ((float) animation[A::lightElevation].current - 0.5f) * 2.0f * pi * 0.12f,
                                        -1.4137167f, 2.8274333f);
    // Degrees to radians: 30 becomes about 0.52.
    const float azimuth = (float) animation[A::lightAzimuth].current * 0.01745f;
    const float offset = (float) g.pose.cameraOffset;
    // The two lights mirror each other about the plane x = offset and coincide at azimuth 0.
    for (const auto& [light, a] : { std::pair { 0, azimuth }, std::pair { 1, -azimuth } })
        g.lightPositions[(std::size_t) light] = { offset - 0.5f * std::cos (elevation) * std::sin (a), -0.5f * std::sin (elevation),
                                                  0.5f * std::cos (elevation) * std::cos (a) };
    g.lightPositions[2] = grooveMicroscopeMode ? std::array<float, 3> { -0.9f, -1.2f, 0.3f } : std::array<float, 3> { -1.5f, 1.5f, 1.5f };
    g.lightPositions[3] = { 1.5f, -1.5f, 1.5f };
    return g;
}
