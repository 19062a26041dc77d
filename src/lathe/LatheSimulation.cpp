#include "lathe/LatheSimulation.h"

LatheSimulation::LatheSimulation (double grooveBufferSeconds)
    : grooveBuffer (grooveBufferSeconds)
{
}

LatheSimulation::~LatheSimulation() = default;

GrooveModel* LatheSimulation::selectedModel() noexcept
{
    if (selectedSide < 0 || (std::size_t) selectedSide >= sides.size())
        return nullptr;
    return sides[(std::size_t) selectedSide].get();
}

void LatheSimulation::updateExtremes (std::int64_t position) noexcept
{
    GrooveModel* side = selectedModel();
    if (side == nullptr)
        return;

    extremesSide = selectedSide;
    warmupCount = geometryTracker.getDelay();
    grooveWriteCount = 0;
    pitchComputer.seedFromPlacement (*side, position - side->beginSample, trimLat, trimVert);
}

void LatheSimulation::clearExtremes() noexcept
{
    if (warmupCount != 0)
        warmupCount = geometryTracker.getDelay() + (std::uint32_t) std::max (upstreamLatency, 0);
    previewInputDelay.clear();

    if (GrooveModel* side = selectedModel())
        pitchComputer.seedSilent (*side);

    freePosition = 0;
    radiusAtFillRevolution = 0.0;
    sideUsage = 0.0;
    spanSeconds = 0.0;
}

void LatheSimulation::computeGeometry (StereoBlock& cut, double* halfWidths, double* radii, std::int64_t position) noexcept
{
    GrooveModel* side = selectedModel();
    if (side == nullptr)
        return;

    const PitchContext context { *side, fixedPitch != 0.0, isSynchronised(), trimLat, trimVert };
    pitchComputer.computeHalfWidths (cut, halfWidths, context);
    pitchComputer.computeRadii (cut, halfWidths, radii, position, context);
}
