#pragma once

#include "ui/view3d/InspectionRecords.h"

#include <array>

/** The eight animated values of the 3D view: the camera and its two user lights never jump but
    glide towards their targets, one step per frame. The auxiliary value of each is the value
    last asked for by the user or the camera follow, which the view makes the target in its
    close-up. [guarded by the view's inputs lock]
*/
struct ViewAnimation
{
    enum Value
    {
        cameraOffset = 0,  ///< x of the camera's focus on the disc (the followed radius), m
        discRotation,      ///< rotation of the disc about z, radians (wraps)
        cameraTilt,        ///< rotation of the world about x, radians: 0 looks straight down
        cameraDistance,    ///< distance of the camera from its focus, m
        lensZoom,          ///< zoom of the projection: 4 / lensZoom m visible at 0.4 m
        lightAzimuth,      ///< azimuth of lights 0 and 1 (plus and minus), degrees
        spareValue,        ///< not drawn; keeps frames coming while it moves
        lightElevation,    ///< elevation factor of lights 0 and 1 (0.5: at the camera's tilt)
        numValues
    };

    /** Every value at rest at its construction target (camera distance 0.4, lens zoom 32,
        light azimuth 40, light elevation 0.46), with the common constants; the tilt moves
        slower. */
    ViewAnimation();

    AnimatedValue& operator[] (Value v) noexcept { return values[(std::size_t) v]; }
    const AnimatedValue& operator[] (Value v) const noexcept { return values[(std::size_t) v]; }

    /** Gives each value its constants, snaps it to its target and marks it pending, so that
        the next frame asks for one more. */
    void reset() noexcept;

    /** One frame's step at `nowMs` of a monotonic millisecond clock. The clock's origin is the
        first step; from one second after it every step moves a value by the same fraction
        2^-rate of its remaining distance (limited by its maximum step); a value within its
        settle threshold lands on its target. Pending marks stay for the repaint test. */
    void step (double nowMs) noexcept;

    /** Whether another frame is needed: a value is still away from its target or marked
        pending. Clears the pending marks. */
    bool takeNeedsFrame() noexcept;

    std::array<AnimatedValue, numValues> values;
    double startMs = 0.0;
};
