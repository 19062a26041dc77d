/*
 * Delays both walls and the radius in three equally long rings and reshapes wall samples still
 * waiting there, before they come out. One write index serves both walls, so the rings must
 * advance together. configure() has to size them first.
 */
#include "lathe/GeometryTracker.h"

#include <algorithm>
#include <cmath>

void GeometryTracker::configure (double newSampleRate)
{
    sampleRate = newSampleRate;
    // At 44.1 kHz, 158760 samples per turn over 0.3016 m, times 0.000075 m, gives 39.48, so 39
    // samples.
    const double delay = std::floor ((60.0 / minimumRpm * sampleRate) / (2.0 * M_PI * minimumRadius) * (maximumWidth * 0.5));
    for (auto* ring : { &firstWall, &secondWall, &radii })
        ring->resize (0, delay, 1.0, 0.0);
    setRpm (rpm);
}

void GeometryTracker::setRpm (double newRpm) noexcept
{
    rpm = std::max (newRpm, minimumRpm);
    samplesPerRevolution = 60.0 / rpm * sampleRate;
}

void GeometryTracker::process (double& first, double& second, double& radius) noexcept
{
    radius = std::max (radius, minimumRadius);

    if (resetRequested)
    {
        firstWall.fill (first);
        secondWall.fill (second);
        radii.fill (radius);
        resetRequested = false;
    }

    const double a = first, b = second, r = radius;
    first = firstWall.process (a);
    second = secondWall.process (b);
    radius = radii.process (r);

    const std::uint32_t length = firstWall.getLength();
    if (length == 0)
        return;

    // Samples along the groove that half the cut width spans at this radius.
    const double width = std::min (std::max (b - a, 0.0), maximumWidth);
    const double span = width * 0.5 * samplesPerRevolution / (2.0 * M_PI * r);
    // The cap stops the walk before it comes round to the newest sample: with length 39, n is at
    // most 38.
    const auto n = (std::uint32_t) std::min (std::floor (span), (double) length - 1.0);
    // Crossed walls give a zero span, which must not reach the division below.
    if (n < 1)
        return;

    const double middle = (a + b) * 0.5;
    double* firstRing = firstWall.getSamples();
    double* secondRing = secondWall.getSamples();
    // From the sample before `a` backwards, wrapping once below index 0.
    std::uint32_t index = (firstWall.getWriteIndex() + length - 1) % length;
    const double inverseSpan = 1.0 / span;
    for (std::uint32_t k = 2; k <= n + 1; ++k)
    {
        index = (index == 0 ? length : index) - 1;
        const double t = (k - 1) * inverseSpan;
        // The limit runs from `a` near the newest sample to the middle half a width back; walls
        // only move apart.
        firstRing[index] = std::min (firstRing[index], a + (middle - a) * t);
        secondRing[index] = std::max (secondRing[index], b + (middle - b) * t);
    }
}
