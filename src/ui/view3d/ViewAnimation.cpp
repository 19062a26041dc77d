/*
 * Moves the view's animated values frame by frame. Construction and reset supply constants and
 * targets, step advances every value by one shared elapsed time, and takeNeedsFrame then tells
 * whether the next frame is still needed. The clock start is shared too, and reset leaves it
 * running.
 */
#include "ui/view3d/ViewAnimation.h"

#include <algorithm>

namespace
{
// Rates in halvings of the remaining distance per second: 2^-rate is the share of it each frame
// covers once the clock runs (0.1516, 0.0776, 0.0972 and 0.1216).
constexpr double cameraRate = 2.7212309915205672;
constexpr double rotationRate = 3.688491422748549;
constexpr double tiltRate = 3.3624551761665384;
constexpr double lightRate = 3.040061868900999;
} // namespace

ViewAnimation::ViewAnimation()
{
    // The common constants go in first, because the tilt's own step and rate below replace them.
    for (auto& value : values)
    {
        value.maximumStep = 0.2;
        value.settleThreshold = 1e-5;
        value.rate = lightRate;
    }
    values[cameraTilt].maximumStep = 0.07;
    values[cameraTilt].rate = tiltRate;
    values[cameraDistance].target = 0.4;
    values[lensZoom].target = 32.0;
    values[lightAzimuth].target = 40.0;
    values[lightElevation].target = 0.46;
    values[lightElevation].auxiliary = 0.46;
}

void ViewAnimation::reset() noexcept
{
    const auto setConstants = [this] (Value v, double maximumStep, double settleThreshold, double rate) {
        values[v].maximumStep = maximumStep;
        values[v].settleThreshold = settleThreshold;
        values[v].rate = rate;
    };
    // The tilt is missing from this list, so a reset keeps its current constants and only snaps
    // it.
    setConstants (cameraOffset, 10000.0, 1e-8, cameraRate);
    setConstants (discRotation, 120.0, 1e-8, rotationRate);
    values[discRotation].wraps = true;
    setConstants (cameraDistance, 100000.0, 1e-8, cameraRate);
    setConstants (lensZoom, 1000000.0, 1e-8, cameraRate);
    values[lightAzimuth].maximumStep = 10.0;
    values[lightAzimuth].rate = lightRate;
    values[spareValue].rate = lightRate;
    values[spareValue].auxiliary = 0.0;
    values[lightElevation].rate = lightRate;

    for (auto& value : values)
        value.snapToTarget();
}

void ViewAnimation::step (double nowMs) noexcept
{
    if (startMs == 0.0)
        startMs = nowMs;
    // Time counts from the first step, not from the previous frame: 250 ms after it gives 0.25,
    // and from 1000 ms on it stays at 1.
    const double elapsed = std::min (nowMs - startMs, 1000.0) / 1000.0;

    for (auto& value : values)
        value.advance (elapsed);
}

bool ViewAnimation::takeNeedsFrame() noexcept
{
    bool moving = false;
    // The loop runs to the end even once movement is found, since every pending mark has to be
    // cleared.
    for (auto& value : values)
    {
        moving = moving || ! value.hasArrived() || value.pendingUpdate;
        value.pendingUpdate = false;
    }
    return moving;
}
