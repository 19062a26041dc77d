#include "lathe/LatheSimulation.h"

#include "core/HeldLockWork.h"
#include "dsp/CookbookSections.h"
#include "dsp/EmphasisFilter.h"
#include "lathe/WeightingFilter.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double subsonicHz = 10.0;
constexpr double widthFallingHz = 318.30988618379064;
constexpr double grooveWarmupSeconds = 0.3;
constexpr double crossfadeSeconds = 0.05;

/** The displacement curve: velocity as cut to displacement, unit gain at 1 kHz. */
constexpr std::uint32_t cuttingCurve = 2;
/** Its exact inverse, displacement back to velocity. */
constexpr std::uint32_t inverseCuttingCurve = 3;

/** A side's sample position carried from `oldRate` to `newRate`; kept as it is at the same
    rate and while the side has no rate yet. */
std::int64_t rescale (std::int64_t position, double oldRate, double newRate) noexcept
{
    if (! (oldRate > 0.0) || oldRate == newRate)
        return position;
    return (std::int64_t) std::floor ((double) position / oldRate * newRate);
}
} // namespace

void LatheSimulation::configureSimulation (double newSampleRate, std::int32_t newSeed)
{
    const double fs = newSampleRate;

    sampleRate = fs;
    seed = newSeed;

    rescaleSides (fs);

    EmphasisFilter::design (cuttingFilter, cuttingCurve, fs);
    subsonicFilter.setCoefficients (cookbook::highPass (subsonicHz / fs, M_SQRT1_2));

    // The pitch computer's rings, trees and averages, and the lathe input's copy for the
    // dynamic pitch, all as long as the preview.
    pitchComputer.configure (fs, rpm, previewFraction);
    const std::uint32_t previewLength = pitchComputer.previewLength;
    previewInputDelay.resize (previewLength, 0.0, 0.0, {});

    analyser.configure (fs);
    cutterHead.configure (fs);

    // The follower drops at once with a deeper groove and rises as slowly as a moving average
    // over twice the preview.
    widthFalling = designOnePoleLowpass (widthFallingHz, fs);
    widthRising = designMovingAverageOnePole (2.0 * (double) previewLength);

    configureOutputs();

    geometryTracker.configure (fs);
    const std::uint32_t trackerDelay = geometryTracker.getDelay();
    for (auto& ring : trackerHoldRings)
        ring.resize (trackerDelay, 0.0, 0.0, 0.0);

    grooveBuffer.setLength (fs);
    grooveBuffer.setSeed (newSeed);

    crossfadeLength = (std::uint32_t) std::floor (crossfadeSeconds * fs + 0.5);
    crossfadeCount = latheOutputSelected ? 0 : crossfadeLength;

    inputDelay.resize (trackerDelay, 0.0, 0.0, {});
    cuttingDelay.resize (trackerDelay, 0.0, 0.0, {});
    halfWidthDelay.resize (trackerDelay, 0.0, 0.0, 0.0);

    grooveWarmupLength = (std::uint32_t) std::ceil (fs * grooveWarmupSeconds);

    const auto smoother = designSecondOrderLowpass (meterPowerSmootherHz, fs, 0.5);
    errorSmoother.setCoefficients (smoother);
    powerSmoother.setCoefficients (smoother);
    ratioSmoother = designOnePoleLowpass (meterRatioSmootherHz, fs);
    EmphasisFilter::design (referenceCurve, inverseCuttingCurve, fs);
    EmphasisFilter::design (cutCurve, inverseCuttingCurve, fs);
    designFixedPoles (fs, referenceWeighting);
    designFixedPoles (fs, cutWeighting);
}

LatheSimulation::SeedDesigns LatheSimulation::designForSeed (double sampleRate, std::int32_t newSeed)
{
    SeedDesigns designs;
    designs.sampleRate = sampleRate;
    designs.seed = newSeed;
    designs.cutterFeedback.configure (sampleRate, newSeed);
    return designs;
}

bool LatheSimulation::takeSeed (const SeedDesigns& designs) noexcept
{
    if (designs.sampleRate != sampleRate)
        return false;

    seed = designs.seed;
    cutterFeedback.takeDesigns (designs.cutterFeedback);
    grooveBuffer.setSeed (seed);
    return true;
}

void LatheSimulation::rescaleSides (double fs)
{
    for (auto& side : sides)
        if (side != nullptr)
            side->configure (rescale (side->beginSample, side->sampleRate, fs), rescale (side->endSample, side->sampleRate, fs),
                             side->rpm, side->configuredPreview, fs);
}

void LatheSimulation::exchangePrepared (LatheSimulation& prepared) noexcept
{
    using std::swap;

    // Settings the parameters gave both lathes, and what a preparation sizes and designs.
    swap (rpm, prepared.rpm);
    swap (previewFraction, prepared.previewFraction);
    swap (playheadMode, prepared.playheadMode);
    swap (pickupType, prepared.pickupType);
    swap (freeRadius, prepared.freeRadius);
    swap (fixedPitch, prepared.fixedPitch);
    swap (sampleRate, prepared.sampleRate);
    swap (seed, prepared.seed);
    swap (trimLat, prepared.trimLat);
    swap (trimVert, prepared.trimVert);
    swap (inverseReference, prepared.inverseReference);
    swap (displacementPerUnit, prepared.displacementPerUnit);
    swap (upstreamLatency, prepared.upstreamLatency);
    swap (grooveWriteDelay, prepared.grooveWriteDelay);
    swap (grooveWarmupLength, prepared.grooveWarmupLength);
    swap (outputMode, prepared.outputMode);
    swap (latheOutputSelected, prepared.latheOutputSelected);
    swap (crossfadeLength, prepared.crossfadeLength);

    // States at rest, and the meters with them.
    swap (warmupCount, prepared.warmupCount);
    swap (grooveWriteCount, prepared.grooveWriteCount);
    swap (crossfadeCount, prepared.crossfadeCount);
    swap (widthFollower, prepared.widthFollower);
    swap (cutDistortion, prepared.cutDistortion);
    swap (playbackDistortion, prepared.playbackDistortion);
    swap (playbackNoise, prepared.playbackNoise);
    swap (pitchComputer, prepared.pitchComputer);
    swap (subsonicFilter, prepared.subsonicFilter);
    swap (cuttingFilter, prepared.cuttingFilter);
    swap (widthFollowerInput, prepared.widthFollowerInput);
    swap (widthRising, prepared.widthRising);
    swap (widthFalling, prepared.widthFalling);
    swap (inputDelay, prepared.inputDelay);
    swap (cuttingDelay, prepared.cuttingDelay);
    swap (halfWidthDelay, prepared.halfWidthDelay);
    swap (previewInputDelay, prepared.previewInputDelay);
    swap (referenceWeighting, prepared.referenceWeighting);
    swap (cutWeighting, prepared.cutWeighting);
    swap (referenceCurve, prepared.referenceCurve);
    swap (cutCurve, prepared.cutCurve);
    swap (errorSmoother, prepared.errorSmoother);
    swap (powerSmoother, prepared.powerSmoother);
    swap (ratioSmoother, prepared.ratioSmoother);
    swap (ratioX1, prepared.ratioX1);
    swap (geometryTracker, prepared.geometryTracker);
    swap (trackerHoldRings, prepared.trackerHoldRings);
    swap (analyser, prepared.analyser);
    swap (latheOutputDelay, prepared.latheOutputDelay);
    swap (playback, prepared.playback);
    swap (cutterFeedback, prepared.cutterFeedback);

    // A fresh head at the ambient temperature, as a configuration leaves it, that remembers its
    // peak and its breaker.
    swap (cutterHead, prepared.cutterHead);
    cutterHead.peakVelocity = prepared.cutterHead.peakVelocity;
    cutterHead.breakerTripped = prepared.cutterHead.breakerTripped;
    cutterHead.indicatorInput = prepared.cutterHead.indicatorInput;
    cutterHead.indicatorLevel = prepared.cutterHead.indicatorLevel;

    // Free running starts its statistics again, as a reset does; synchronised they run on.
    if (! isSynchronised())
    {
        swap (freePosition, prepared.freePosition);
        swap (radiusAtFillRevolution, prepared.radiusAtFillRevolution);
        swap (sideUsage, prepared.sideUsage);
        swap (spanSeconds, prepared.spanSeconds);
    }

    // The prepared lathe seeded from its stand-in side: the cut seeds again from the real one.
    extremesSide = -1;
    grooveBuffer.setSeed (seed);
}

void LatheSimulation::resetSimulation() noexcept
{
    HeldLockWork::note (HeldLockWork::Kind::reset, "lathe");
    GrooveModel* side = selectedModel();
    const double initialHalfWidth = side != nullptr ? -side->initialWidth / 2.0 : 0.0;

    crossfadeCount = latheOutputSelected ? 0 : crossfadeLength;

    inputDelay.clear();
    cuttingDelay.clear();
    halfWidthDelay.fill (initialHalfWidth);

    for (auto& each : sides)
        if (each != nullptr)
            each->restartCollection();

    cuttingFilter.reset();
    subsonicFilter.reset();

    // The lathe-output ring, the feedback, the whole playback chain (the output sections with
    // it) and the playback meters.
    resetOutputs();

    if (isSynchronised())
    {
        pitchComputer.clearPreview();
        previewInputDelay.clear();
        geometryTracker.requestReset();
        updateExtremes (syncedPosition);
    }
    else
    {
        grooveBuffer.restart();
        geometryTracker.requestReset();
        clearExtremes();
    }

    cutterHead.reset();
    analyser.reset();

    // The width follower at rest on the side's initial width.
    widthFollowerInput = initialHalfWidth;
    widthFollower = widthFalling.a1 != 1.0 ? (widthFalling.b0 + widthFalling.b1) * initialHalfWidth / (1.0 - widthFalling.a1)
                                           : initialHalfWidth;

    pitchComputer.resetSmoother (side != nullptr ? side->fixedPitch.get() : 0.0);

    warmupCount = 0;
    grooveWriteCount = 0;

    referenceWeighting.reset();
    cutWeighting.reset();
    referenceCurve.reset();
    cutCurve.reset();
    errorSmoother.reset();
    powerSmoother.reset();
    ratioX1 = 0.0;
    cutDistortion = 0.0;
}
