#include "ui/view3d/ViewScale.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace
{
/** An angle reduced into [0, 2 pi). */
float wrapAngle (float angle)
{
    constexpr float twoPi = juce::MathConstants<float>::twoPi;
    angle = std::fmod (angle, twoPi);
    if (angle < 0.0f)
        angle += twoPi;
    return angle >= twoPi ? 0.0f : angle;
}
} // namespace

int ViewScale::automaticStepFor (bool overview, float zoom, float maxZoom)
{
    if (overview || ! (zoom > 0.0f))
        return 1;
    // The detail rises smoothly with the zoom and is full from 60 % of the zoom range.
    const double t = std::clamp ((double) zoom / ((double) maxZoom * 0.6), 0.0, 1.0);
    const double smooth = t * t * t * (t * (6.0 * t - 15.0) + 10.0);
    const double step = (1.0 - smooth) * ((double) maxZoom / (double) zoom);
    return std::max (1, (int) step);
}

ViewScale computeViewScale (const ViewScaleInputs& in)
{
    ViewScale out;
    // At zoom 1 the width spans 4 m of disc, at zoom z 4/z m.
    out.viewPixelsPerMm = (float) in.width / (4.0f / in.zoom * 1000.0f);
    if (! std::isfinite (out.viewPixelsPerMm))
        out.viewPixelsPerMm = 0.0f;

    const bool sized = in.width > 0 && in.height > 0 && in.displayPixelsPerMm > 0.0f && out.viewPixelsPerMm > 0.0f;
    if (sized)
    {
        out.magnification = out.viewPixelsPerMm / in.displayPixelsPerMm;
        out.visibleWidth = (float) in.width / (1000.0f * out.viewPixelsPerMm) * 1.6f;
        out.visibleHeight = (float) in.height / (1000.0f * out.viewPixelsPerMm) * 3.9f;
    }

    out.overview = (float) in.width >= out.viewPixelsPerMm * in.discRadius * 2000.0f || in.discStatisticsMode;

    const float left = (float) (in.cameraOffset - out.visibleWidth / 2.0f);
    if (left >= 0.0f)
    {
        const float bottom = -out.visibleHeight / 2.0f;
        const float top = bottom + out.visibleHeight;
        const float centre = left + out.visibleWidth / 2.0f;
        out.visibleAngleStart = wrapAngle (std::atan2 (centre, -bottom));
        out.visibleAngleEnd = wrapAngle (std::atan2 (centre, -top));
    }
    else
    {
        // The visible area reaches across the disc centre: the centre line meets half a turn.
        out.visibleAngleStart = 0.0f;
        out.visibleAngleEnd = juce::MathConstants<float>::pi;
    }

    out.automaticStep = ViewScale::automaticStepFor (out.overview, in.zoom, in.maxZoom);
    return out;
}
