/*
 * Cuts a block of programme into a simulated groove and plays that groove back. simulateBlock
 * passes the transport gate, turns the input into cutter displacement, has the pitch computer
 * place it and traces the walls; metering, recording, playback and the crossfade follow. The
 * stages overwrite the cut and the radii in place, so their order matters. Between blocks the
 * state lives in the position counters, the warm-up count, the side last seeded and the fade
 * count.
 */
#include "lathe/LatheSimulation.h"

#include "dsp/VectorOps.h"

#include <algorithm>
#include <cmath>

LatheSimulation::LatheSimulation (double grooveBufferSeconds)
    : grooveBuffer (grooveBufferSeconds)
{
}

LatheSimulation::~LatheSimulation() = default;

// Null for an index outside the list and also for an entry that holds no model, so callers test
// the pointer.
GrooveModel* LatheSimulation::selectedModel() noexcept
{
    if (selectedSide < 0 || (std::size_t) selectedSide >= sides.size())
        return nullptr;
    return sides[(std::size_t) selectedSide].get();
}

// Without a side nothing changes, extremesSide included, so a selection that differs from it makes
// simulateBlock try again at the next block.
void LatheSimulation::updateExtremes (std::int64_t position) noexcept
{
    GrooveModel* side = selectedModel();
    if (side == nullptr)
        return;

    extremesSide = selectedSide;
    // Counts the tracker's delay as already waited: with a delay of 100, an upstream latency of 50
    // and a preview of 1000, recordGroove skips 1050 more frames instead of 1150. resetSimulation
    // puts the count back to 0 after this call.
    warmupCount = geometryTracker.getDelay();
    grooveWriteCount = 0;
    pitchComputer.seedFromPlacement (*side, position - side->beginSample, trimLat, trimVert);
}

void LatheSimulation::clearExtremes() noexcept
{
    // A count already under way is set so that only the preview is left to wait; a count of 0
    // keeps the whole wait.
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
    // The half widths come first because the radii are computed from them.
    pitchComputer.computeHalfWidths (cut, halfWidths, context);
    pitchComputer.computeRadii (cut, halfWidths, radii, position, context);
}

//==============================================================================
namespace
{
/** A host position this far from the expected one still counts as the same run. */
constexpr std::int64_t jumpTolerance = 4095;
/** The edge offsets and the depth term are limited to this excursion, m. */
constexpr double excursionLimit = 0.0005;
} // namespace

void LatheSimulation::simulateBlock (StereoBlock& block, std::int64_t position, bool playing) noexcept
{
    const int count = std::clamp (block.count, 0, StereoBlock::capacity);

    // Transport gate: while synchronised the lathe cuts only while the host plays; every start
    // of playback is a fresh cut, a jump or another side re-seeds the placement.
    if (isSynchronised())
    {
        if (! playing)
        {
            // While stopped the block goes out silent, and the input meters are still fed, with
            // that silence.
            std::fill_n (block.frames.begin(), count, StereoFrame {});
            analyser.process (block, inverseReference);
            lastPlaying = false;
            return;
        }
        if (! lastPlaying)
        {
            // Set before the reset, which seeds the pitch computer from syncedPosition.
            syncedPosition = position;
            resetSimulation();
        }
        else if (std::abs (position - syncedPosition) > jumpTolerance || selectedSide != extremesSide)
        {
            // A difference of 4095 samples passes as the same run, 4096 re-seeds. Only the
            // placement is rebuilt here; the filters and delay lines run on.
            updateExtremes (position);
        }
    }
    lastPlaying = playing;

    // The input, its subsonic-filtered copy (metered) and the cut: the cutter's displacement in
    // metres at preview time.
    const StereoBlock input = block;
    StereoBlock cut = block;
    subsonicFilter.processInterleaved (cut.interleaved(), count);
    analyser.process (cut, inverseReference);
    cuttingFilter.processInterleaved (cut.interleaved(), count);
    VectorOps::multiply (cut.interleaved(), displacementPerUnit, (std::size_t) (2 * count));

    // Placement (the cut moves to programme time), the cutter head and the groove's edges.
    FrameValues halfWidths {}, radii {}, inner {}, outer {};
    // These radii stand if computeGeometry returns early for want of a side.
    radii.fill (pitchComputer.radius);
    computeGeometry (cut, halfWidths.data(), radii.data(), position);
    // The head takes the block before traceEdges, recordGroove and playGroove ask it whether the
    // cutter is silenced.
    cutterHead.process (cut);
    traceEdges (cut, halfWidths, inner, outer, radii, count);

    // Everything else waits for the tracker.
    StereoBlock delayedInput, previewedInput;
    // The count travels with the copies made from this block, and makeLatheSignal takes its loop
    // length from it.
    delayedInput.count = count;
    for (int i = 0; i < count; ++i)
        delayedInput[i] = inputDelay.process (input[i]);
    previewedInput = delayedInput;
    if (fixedPitch == 0.0)
        for (int i = 0; i < count; ++i)
            previewedInput[i] = previewInputDelay.process (previewedInput[i]);
    for (int i = 0; i < count; ++i)
    {
        cut[i] = cuttingDelay.process (cut[i]);
        halfWidths[(std::size_t) i] = halfWidthDelay.process (halfWidths[(std::size_t) i]);
    }

    measureCutDistortion (cut, inner, outer, halfWidths, count);
    recordGroove (cut, inner, outer, radii, count, position);

    // The radius the pickup plays at.
    if (! isSynchronised())
        radii.fill (freeRadius);
    else if (const GrooveModel* side = selectedModel())
        for (int i = 0; i < count; ++i)
            radii[(std::size_t) i] = std::max (radii[(std::size_t) i], side->innerRadius.get());

    playGroove (block, GrooveFrames { inner.data(), outer.data(), radii.data(), halfWidths.data(), count }, playing);

    StereoBlock latheSignal;
    // Skipped just when crossfadeOutputs leaves the playback untouched, so an unfilled latheSignal
    // is never mixed in.
    if (latheOutputSelected || crossfadeCount != crossfadeLength)
        makeLatheSignal (delayedInput, previewedInput, latheSignal);
    crossfadeOutputs (block, latheSignal, count);

    // Comes last because recordGroove still needs freePosition to be the start of this block.
    advancePositions (position, count);
}

void LatheSimulation::traceEdges (const StereoBlock& cut, const FrameValues& halfWidths, FrameValues& inner, FrameValues& outer,
                                  FrameValues& radii, int count) noexcept
{
    const bool heldBack = cutterHead.silencesCutter();
    for (int i = 0; i < count; ++i)
    {
        const auto k = (std::size_t) i;
        const double left = cut[i][0], right = cut[i][1];

        // Drops at once with a deeper groove, rises slowly.
        const double x = (left - right) / 2.0 + halfWidths[k];
        // Deeper is more negative: with the follower at -30 µm, an x of -40 µm takes widthFalling
        // and an x of -20 µm takes widthRising.
        const auto& set = widthFollower <= x ? widthRising : widthFalling;
        widthFollower = set.step (x, widthFollowerInput, widthFollower);

        const double lateral = std::clamp ((left + right) / 2.0, -excursionLimit, excursionLimit);
        const double depth = std::clamp (x, -excursionLimit, excursionLimit);
        // With left 30, right 10 and a half-width offset of -40 µm, lateral is 20 and depth is
        // -30, so the edges lie at -10 and 50 µm from the groove's radius.
        double first = lateral + depth, second = lateral - depth;
        double radius = isSynchronised() ? radii[k] : freeRadius;

        if (! heldBack)
        {
            geometryTracker.process (first, second, radius);
        }
        else
        {
            // The walls keep their timing without being shaped by the cutter's footprint.
            if (geometryTracker.takeResetRequest())
            {
                // The pending reset is taken here in the tracker's place: the rings start full of
                // this frame's values, so no earlier groove comes out of them during the delay.
                trackerHoldRings[0].fill (first);
                trackerHoldRings[1].fill (second);
                trackerHoldRings[2].fill (radius);
            }
            first = trackerHoldRings[0].process (first);
            second = trackerHoldRings[1].process (second);
            radius = trackerHoldRings[2].process (radius);
        }

        inner[k] = first;
        outer[k] = second;
        radii[k] = radius;
    }
}

void LatheSimulation::measureCutDistortion (const StereoBlock& cut, const FrameValues& inner, const FrameValues& outer,
                                            const FrameValues& halfWidths, int count) noexcept
{
    // The cut as intended against the displacements the edges carry after their limit and
    // the tracker, both A-weighted and back at the velocity of the programme. Each filter runs
    // over the whole block with its state in registers.
    const double perUnit = displacementPerUnit != 0.0 ? 1.0 / displacementPerUnit : 0.0;
    StereoBlock reference = cut, played;
    for (int i = 0; i < count; ++i)
    {
        const auto k = (std::size_t) i;
        // The half width cancels and left and right return: edges of -10 and 50 µm with an offset
        // of -40 give 30 and 10 again.
        played[i] = { inner[k] - halfWidths[k], outer[k] + halfWidths[k] };
    }
    referenceWeighting.processInterleaved (reference.interleaved(), count);
    cutWeighting.processInterleaved (played.interleaved(), count);
    referenceCurve.processInterleaved (reference.interleaved(), count);
    cutCurve.processInterleaved (played.interleaved(), count);

    StereoBlock errors, powers;
    for (int i = 0; i < count; ++i)
        for (std::size_t c = 0; c < 2; ++c)
        {
            // Both squares carry the same scale, which drops out of their ratio and matters only
            // against meterPowerFloor. A displacementPerUnit of 0 makes both 0.
            const double difference = (played[i][c] - reference[i][c]) * perUnit, level = played[i][c] * perUnit;
            errors[i][c] = difference * difference;
            powers[i][c] = level * level;
        }
    // Error and power are smoothed before they are divided, so a momentary zero crossing of the
    // signal does not blow up the ratio.
    errorSmoother.processInterleaved (errors.interleaved(), count);
    powerSmoother.processInterleaved (powers.interleaved(), count);

    for (int i = 0; i < count; ++i)
        cutDistortion = ratioSmoother.step (meanPowerRatio (errors[i], powers[i]), ratioX1, cutDistortion);
}

void LatheSimulation::recordGroove (const StereoBlock& cut, const FrameValues& inner, const FrameValues& outer,
                                    const FrameValues& radii, int count, std::int64_t position) noexcept
{
    const bool synchronised = isSynchronised();
    const bool dynamicPitch = fixedPitch == 0.0;
    const std::uint32_t preview = dynamicPitch ? pitchComputer.previewLength : 0u;

    // Nothing is recorded before the cleared filters of the whole pipeline have filled.
    const std::uint32_t warmup = (std::uint32_t) std::max (upstreamLatency, 0) + geometryTracker.getDelay() + preview;
    // With the dynamic pitch, points are filed one preview earlier: position 48000 and a preview
    // of 1000 give 47000 for the first frame.
    const std::int64_t first = synchronised ? position - (std::int64_t) preview : freePosition;
    const bool writes = grooveRecording && ! cutterHead.silencesCutter();
    const GrooveModel* side = selectedModel();
    const double innerRadius = side != nullptr ? side->innerRadius.get() : 0.0;

    for (int i = 0; i < count; ++i)
    {
        const auto k = (std::size_t) i;
        if (warmupCount < warmup)
        {
            ++warmupCount;
            continue;
        }
        // Ends the recording for the rest of the block once the cut is inside the inner radius;
        // without a side that limit is 0.
        if (synchronised && radii[k] < innerRadius)
            break;
        // The warm-up above counts even while nothing is written, so recording switched on later
        // need not wait again.
        if (! writes)
            continue;

        const std::int64_t p = first + i;
        const double r = radii[k];
        const GroovePoint point { r + inner[k], r + outer[k], grooveBuffer.turnFractionAt (p), r };
        const double lateral = (cut[i][0] + cut[i][1]) / 2.0, vertical = (cut[i][0] - cut[i][1]) / 2.0;
        grooveBuffer.writePoint (p, synchronised, point, (float) (lateral * GrooveBuffer::Buffer::lateralScale),
                                 (float) (vertical * GrooveBuffer::Buffer::verticalScale));
    }
}

void LatheSimulation::crossfadeOutputs (StereoBlock& block, const StereoBlock& latheSignal, int count) noexcept
{
    if (crossfadeCount == 0 && latheOutputSelected)
    {
        std::copy_n (latheSignal.frames.begin(), count, block.frames.begin());
        return;
    }
    if (crossfadeCount == crossfadeLength && ! latheOutputSelected)
        return;

    for (int i = 0; i < count; ++i)
    {
        // The playback's share: a count of 400 in a length of 1600 gives 0.25. A length of 0 does
        // not get here, since its count is 0 too and one of the returns above applies.
        const double w = (double) crossfadeCount / (double) crossfadeLength;
        for (std::size_t c = 0; c < 2; ++c)
            block[i][c] = w * block[i][c] + (1.0 - w) * latheSignal[i][c];

        // A selection changed in mid-fade turns the count round from where it stands, so the mix
        // does not jump.
        if (latheOutputSelected)
        {
            if (crossfadeCount > 0)
                --crossfadeCount;
        }
        else if (crossfadeCount < crossfadeLength)
        {
            ++crossfadeCount;
        }
    }
}

void LatheSimulation::advancePositions (std::int64_t position, int count) noexcept
{
    if (isSynchronised())
    {
        syncedPosition = position + count;
        return;
    }

    // A side never configured has no revolution yet: the position runs on, no statistics.
    const GrooveModel* side = selectedModel();
    const double perRevolution = side != nullptr ? std::floor (side->samplesPerRevolution) : 0.0;
    // NaN fails this test too; the lower bound keeps n from being a zero divisor, the upper one
    // keeps the cast in range.
    if (! (perRevolution >= 1.0 && perRevolution < 1.0e15))
    {
        freePosition += count;
        return;
    }

    const auto n = (std::int64_t) perRevolution;
    const std::int64_t before = freePosition / n;
    freePosition += count;
    const std::int64_t after = freePosition / n;

    // The comparison holds even if one block crosses several revolutions.
    if (before < fillRevolution && fillRevolution <= after)
        radiusAtFillRevolution = pitchComputer.radius;

    // The figures are renewed once per completed revolution, not per block.
    if (before != after && after > fillRevolution)
    {
        const double drop = std::abs (pitchComputer.radius - radiusAtFillRevolution);
        // Samples since fillRevolution began: with n = 1000, fillRevolution 1 and freePosition
        // 3010 this is 2010.
        const double samples = (double) (freePosition - fillRevolution * n);
        const double span = side->outerRadius - side->innerRadius;
        if (span > 0.0)
            sideUsage = ((double) (side->endSample - side->beginSample) * drop / samples) / span;
        // A radius that has not moved gives 0 instead of a division by zero.
        spanSeconds = drop != 0.0 ? span * (samples / sampleRate) / drop : 0.0;
    }
}
