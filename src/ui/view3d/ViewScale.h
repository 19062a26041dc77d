#pragma once

/** The scale of the 3D view and its choice of what to show, re-derived after every change of
    size, zoom, data or camera: how many pixels a millimetre of disc takes, the magnification
    against the real size on the screen, how much of the disc is in sight, whether the whole
    disc is (the overview) or a close-up, the angles where the view's centre line meets the
    visible area's edges, and the groove mesh's automatic level of detail. Pure arithmetic.
*/
struct ViewScaleInputs
{
    int width = 0;                  ///< logical pixels
    int height = 0;
    float zoom = 32.0f;
    float maxZoom = 16384.0f;
    float discRadius = 0.0f;        ///< metres
    bool discStatisticsMode = false;
    double cameraOffset = 0.0;      ///< the camera's current radial offset, metres
    float displayPixelsPerMm = 0.0f;
};

struct ViewScale
{
    float viewPixelsPerMm = 0.0f;   ///< pixels per millimetre of disc: width / (4 / zoom x 1000)
    float magnification = 0.0f;     ///< view px/mm over display px/mm
    float visibleWidth = 0.0f;      ///< metres
    float visibleHeight = 0.0f;
    bool overview = false;          ///< the whole disc diameter fits across, or disc statistics
    float visibleAngleStart = 0.0f; ///< radians in [0, 2 pi)
    float visibleAngleEnd = 0.0f;
    int automaticStep = 1;          ///< groove points per mesh section, at least 1

    /** Groove points per section at `zoom`: 1 in the overview, fewer points per section the
        closer the view, 1 from 60 % of the zoom range on. */
    static int automaticStepFor (bool overview, float zoom, float maxZoom);
};

/** A width or height of 0, or a display without a size, gives magnification 0 and visible
    sizes 0 (never a NaN). */
ViewScale computeViewScale (const ViewScaleInputs& inputs);
