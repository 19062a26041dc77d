#pragma once

#include "ui/view3d/ViewAnimation.h"
#include "ui/view3d/ViewMatrices.h"

#include <array>

/** Where a frame of the 3D view puts its camera, its projection and its four point lights, from
    the current values of the animated camera and lights. Metres. */
struct FrameGeometry
{
    ViewPose pose;
    Matrix4 projection, view, discRotation;
    std::array<float, 3> cameraPosition {};
    std::array<std::array<float, 3>, 4> lightPositions {};
};

/** A perspective frustum from 0.1 mm to 4 m whose half width at the near plane is
    (1 / lensZoom) / 2000, the height following the view's aspect. */
Matrix4 makeProjection (float lensZoom, int width, int height);

/** Lights 0 and 1 sit 0.5 m from the camera's focus at the light azimuth (plus and minus) and
    an elevation from the camera's tilt and the light elevation factor, limited to
    [-0.45 pi, 0.9 pi]; light 2 is a fill light placed by the mode, light 3 a fixed one. */
FrameGeometry computeFrameGeometry (const ViewAnimation& animation, int width, int height, bool grooveMicroscopeMode);
