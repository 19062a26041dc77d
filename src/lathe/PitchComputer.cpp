#include "lathe/PitchComputer.h"

#include "lathe/GrooveModel.h"

#include <algorithm>
#include <cmath>

namespace
{
/** The longest ring or tree window: a revolution at the slowest disc speed (3.6 s) at 2.3 MHz,
    far beyond the highest oversampled rate, and well inside the trees' 32-bit windows. */
constexpr double longestRing = (double) (1u << 23);

/** Land trees span 1/13 s. */
constexpr double landWindowSeconds = 0.07692307692307693;

std::uint32_t ringLength (double samples) noexcept
{
    const double whole = std::ceil (samples);
    return whole > 0.0 ? (std::uint32_t) std::min (whole, longestRing) : 0u;
}

/** The slot of `position` at `perSlot` samples per slot (slot 0 when there are none). */
double slotAt (std::int64_t position, double perSlot) noexcept
{
    return perSlot > 0.0 ? std::floor ((double) position / perSlot) : 0.0;
}

/** Calls `run (begin, end, slot)` for each stretch [begin, end) of [from, to) that lies in one
    slot, the slots exactly as slotAt() gives them: what a per-sample loop would look up again
    for every sample is looked up once per slot (a slot spans about 5000 oversampled samples). */
template <typename Run>
void forEachSlotRun (std::int64_t from, std::int64_t to, double perSlot, Run&& run)
{
    for (std::int64_t p = from; p < to;)
    {
        const double slot = slotAt (p, perSlot);
        std::int64_t end = to;
        if (perSlot > 0.0)
        {
            // The division's rounding may put the boundary a sample either side of the estimate.
            const double estimate = std::ceil ((slot + 1.0) * perSlot);
            end = estimate < (double) to ? std::max ((std::int64_t) estimate, p + 1) : to;
            while (end > p + 1 && slotAt (end - 1, perSlot) != slot)
                --end;
            while (end < to && slotAt (end, perSlot) == slot)
                ++end;
        }
        run (p, end, slot);
        p = end;
    }
}

double slotOf (const GrooveModel& side, std::int64_t relativePosition) noexcept
{
    return slotAt (relativePosition, side.samplesPerSlot);
}

/** Stores `value` at the delay line's index and advances it (nothing for length 0). */
void writeAndAdvance (DelayLine& line, double value) noexcept
{
    if (line.getLength() > 0)
        line.process (value);
}

/** The value at the delay line's index (the one written a length ago), `fallback` for length 0. */
double oldest (const DelayLine& line, double fallback) noexcept
{
    return line.getLength() > 0 ? line.getSamples()[line.getWriteIndex()] : fallback;
}
} // namespace

void PitchComputer::configure (double sampleRate, double rpm, double previewFraction)
{
    const double revolution = 60.0 / rpm;
    const double preview = previewFraction * revolution;
    const std::uint32_t n = ringLength (preview * sampleRate);
    const std::uint32_t landWindow = ringLength (sampleRate * landWindowSeconds);
    const std::uint32_t revolutionLength = ringLength (sampleRate * revolution);

    widthTree.prepare (n);
    widthAverage.setLength (n);
    previewRing.resize (n, 0.0, 0.0, {});
    edgeRing.resize (n, 0.0, 0.0, {});
    spacingTree.prepare (n + 1);
    spacingAverage.setLength (n);
    innerHistory.resize (ringLength (sampleRate * (revolution - preview)), 0.0, 0.0, 0.0);
    radiusHistory.resize (revolutionLength, 0.0, 0.0, 0.0);
    landMaxTree.prepare (landWindow);
    landMinTree.prepare (landWindow);
    previewLength = n;

    // Seeding reads from a revolution, a preview and a land window before a position up to the
    // position, and a few records around.
    const double perSlot = sampleRate / GrooveModel::slotsPerSecond;
    const double span = (double) revolutionLength + (double) landWindow + (double) n + 2.0;
    const double records = perSlot > 0.0 ? std::ceil (span / perSlot) : 0.0;
    seedRecords.resize ((std::size_t) std::min (records, longestRing) + 8);
}

void PitchComputer::resetSmoother (double fixedPitch) noexcept
{
    const double denominator = 1.0 - smootherA1 - smootherA2;
    if (fixedPitch == 0.0 || denominator == 0.0)
    {
        smootherX1 = smootherX2 = smootherY1 = smootherY2 = 0.0;
        return;
    }
    smootherX1 = smootherX2 = fixedPitch;
    smootherY1 = smootherY2 = fixedPitch * (smootherB0 + smootherB1 + smootherB2) / denominator;
}

bool PitchComputer::isMarkAt (const GrooveModel& side, std::int64_t relativePosition) noexcept
{
    const double slot = slotOf (side, relativePosition);
    const auto index = (std::int32_t) std::clamp (slot, -1.0, 2147483647.0);
    if (index == markerSlot)
        return markerSlotIsMark;

    markerSlot = index;
    const juce::ScopedLock lock (side.sideMutex);
    markerSlotIsMark = side.live.isMark (index);
    return markerSlotIsMark;
}

void PitchComputer::computeHalfWidths (const StereoBlock& cut, double* halfWidths, const PitchContext& context) noexcept
{
    const GrooveModel& side = context.side;
    const double initialHalf = -side.initialWidth / 2.0;
    if (context.fixedMode)
    {
        std::fill (halfWidths, halfWidths + cut.count, initialHalf);
        return;
    }

    for (int i = 0; i < cut.count; ++i)
    {
        const double vertical = (cut[i][0] - cut[i][1]) / 2.0;
        widthTree.push (std::min (initialHalf, -vertical * context.trimVert - side.minimalWidth / 2.0));
        halfWidths[i] = widthAverage.process (widthTree.extremum());
    }
}

void PitchComputer::computeRadii (StereoBlock& cut, const double* halfWidths, double* radii, std::int64_t position,
                                  const PitchContext& context) noexcept
{
    const GrooveModel& side = context.side;
    const double perRevolution = side.samplesPerRevolution;
    const std::int64_t relativeStart = position - side.beginSample;

    if (context.fixedMode)
    {
        const double f = side.fixedPitch;
        for (int i = 0; i < cut.count; ++i)
        {
            double step = f;
            if (context.synchronised)
            {
                const double x = isMarkAt (side, relativeStart + i) ? side.markPitch.get() : f;
                step = smootherB0 * x + smootherB1 * smootherX1 + smootherB2 * smootherX2 + smootherA1 * smootherY1
                       + smootherA2 * smootherY2;
                smootherX2 = smootherX1;
                smootherX1 = x;
                smootherY2 = smootherY1;
                smootherY1 = step;
            }
            pitch = step;
            radii[i] = radius;
            if (perRevolution > 0.0)
                radius -= step / perRevolution;
        }
        if (! context.synchronised)
            pitch = f;
        previewFill = previewLength;
        return;
    }

    const double w0 = side.initialWidth;
    for (int i = 0; i < cut.count; ++i)
    {
        const StereoFrame frame = cut[i];
        const double lateral = (frame[0] + frame[1]) / 2.0 * context.trimLat;
        const double vertical = (frame[0] - frame[1]) / 2.0 * context.trimVert;
        const StereoFrame delayed = previewRing.process (frame);

        const double inner = lateral + vertical, outer = lateral - vertical;
        const double innerDelayed = edgeRing.process ({ inner, outer })[0];

        double spacing;
        if (context.synchronised && isMarkAt (side, relativeStart + i))
            spacing = side.markPitch - w0 / 2.0;
        else
        {
            // A history of length 0 passes the value being stored now.
            const double previousInner = oldest (innerHistory, innerDelayed + halfWidths[i]);
            double landTerm = side.land;
            if (side.dynamicLand != 0.0)
            {
                landMaxTree.push (outer);
                landMinTree.push (w0 / 2.0 + previousInner);
                landTerm = landSmoothstep (landMaxTree.extremum(), landMinTree.extremum(), side.land, side.dynamicLand);
            }
            spacing = outer - previousInner + landTerm;
        }

        spacingTree.push (spacing);
        const double need = spacingAverage.process (spacingTree.extremum()) - halfWidths[i];

        const double candidate = oldest (radiusHistory, radius) - need;
        if (candidate < radius)
            radius = candidate;
        radii[i] = radius;
        writeAndAdvance (radiusHistory, radius);

        pitch = need;
        writeAndAdvance (innerHistory, innerDelayed + halfWidths[i]);

        cut[i] = delayed;
        if (previewFill < previewLength)
            ++previewFill;
    }
}

void PitchComputer::seedFromPlacement (const GrooveModel& side, std::int64_t rel, double trimLat, double trimVert) noexcept
{
    // Before the first configuration there is nothing to seed.
    if (seedRecords.empty())
        return;

    const std::int64_t n = previewLength;
    const std::int64_t revolution = radiusHistory.getLength();
    const std::int64_t innerLength = innerHistory.getLength();
    const std::int64_t landWindow = landMaxTree.getWindow();

    const std::int64_t t0 = rel - (n + 1);
    const std::int64_t t1 = t0 - revolution;

    // One read of every record the seeding uses: from a slot before the earliest position to
    // two after the latest. Positions beyond the buffer read its nearest record.
    const double firstSlot = slotOf (side, std::min (t1, t0 - innerLength - landWindow)) - 1.0;
    const auto first = (std::int32_t) std::clamp (firstSlot, -2147483648.0, 2147483647.0);
    side.readRecords (first, seedRecords);
    const auto count = (std::int64_t) seedRecords.size();
    auto record = [&] (double slot) -> const GrooveRecord&
    {
        const double index = std::clamp (slot - (double) first, 0.0, (double) (count - 1));
        return seedRecords[(std::size_t) index];
    };
    auto at = [&] (std::int64_t p) -> const GrooveRecord& { return record (slotOf (side, p)); };

    const double r0 = at (t0).radius, h0 = at (t0).negHalfWidth;
    widthAverage.fill (h0);
    widthTree.fill (h0);

    const double r1 = at (t1).radius;
    const double spacing = h0 + (r1 - r0);
    spacingTree.fill (spacing);
    spacingAverage.fill (spacing);

    auto innerOf = [&] (const GrooveRecord& g) { return g.verticalMin * trimVert + g.negHalfWidth + g.lateralMin * trimLat; };
    auto innerEdgeOf = [&] (const GrooveRecord& g) { return g.verticalMin * trimVert + g.lateralMin * trimLat; };
    auto outerEdgeOf = [&] (const GrooveRecord& g) { return g.lateralMax * trimLat - g.verticalMin * trimVert; };

    // Seeding runs on the audio thread after every jump, so each ring is written slot by slot:
    // a slot's record is read once for its run of samples, and a ring written over its whole
    // length is not cleared first (its logical contents do not depend on where its index stood).
    // The values are those of a lookup per sample.
    const double slotSamples = side.samplesPerSlot;
    forEachSlotRun (t0 - innerLength, t0, slotSamples, [&] (std::int64_t begin, std::int64_t end, double slot)
    {
        const double inner = innerOf (record (slot));
        for (std::int64_t p = begin; p < end; ++p)
            writeAndAdvance (innerHistory, inner);
    });

    double lastRadius = r0;
    const double perSlot = slotSamples > 0.0 ? slotSamples : 1.0;
    if (revolution > 0)
        forEachSlotRun (t1, t0, perSlot, [&] (std::int64_t begin, std::int64_t end, double k)
        {
            // Catmull-Rom through the radii of the slots around p: the slot's coefficients once,
            // the fraction per sample.
            const double yBefore = record (k - 1.0).radius, y0 = record (k).radius;
            const double y1 = record (k + 1.0).radius, y2 = record (k + 2.0).radius;
            const double m0 = (y1 - yBefore) / 2.0, m1 = (y2 - y0) / 2.0;
            const double c2 = -3.0 * y0 + 3.0 * y1 - 2.0 * m0 - m1, c3 = 2.0 * y0 - 2.0 * y1 + m0 + m1;
            for (std::int64_t p = begin; p < end; ++p)
            {
                const double f = (double) p / perSlot - k;
                lastRadius = y0 + f * m0 + f * f * c2 + f * f * f * c3;
                writeAndAdvance (radiusHistory, lastRadius);
            }
        });

    // Only the last preview's worth of edges stays in the ring.
    const std::int64_t edgeLength = edgeRing.getLength();
    if (edgeLength > innerLength)
        edgeRing.clear();
    if (edgeLength > 0)
        forEachSlotRun (t0 - std::min (innerLength, edgeLength), t0, slotSamples,
                        [&] (std::int64_t begin, std::int64_t end, double slot)
                        {
                            const StereoFrame edges { innerEdgeOf (record (slot)), outerEdgeOf (record (slot)) };
                            for (std::int64_t p = begin; p < end; ++p)
                                edgeRing.process (edges);
                        });

    landMaxTree.fill (0.0);
    forEachSlotRun (rel - landWindow, rel, slotSamples, [&] (std::int64_t begin, std::int64_t end, double slot)
    {
        const double outer = outerEdgeOf (record (slot));
        for (std::int64_t p = begin; p < end; ++p)
            landMaxTree.push (outer);
    });
    landMinTree.fill (0.0);
    forEachSlotRun (t0 - innerLength - landWindow, t0 - innerLength, slotSamples,
                    [&] (std::int64_t begin, std::int64_t end, double slot)
                    {
                        const double inner = innerEdgeOf (record (slot));
                        for (std::int64_t p = begin; p < end; ++p)
                            landMinTree.push (inner);
                    });

    radius = lastRadius;
    pitch = r1 - r0;

    markerSlot = (std::int32_t) std::clamp (slotOf (side, rel), -1.0, 2147483647.0);
    const juce::ScopedLock lock (side.sideMutex);
    markerSlotIsMark = side.live.isMark (markerSlot);
}

void PitchComputer::seedSilent (const GrooveModel& side) noexcept
{
    const double w0 = side.initialWidth, land = side.land;
    const double d0 = -w0 / 2.0;

    previewFill = 0;
    previewRing.clear();
    edgeRing.clear();

    widthAverage.fill (d0);
    widthTree.fill (d0);
    spacingTree.fill (land + w0 / 2.0);
    spacingAverage.fill (land + w0 / 2.0);

    innerHistory.fill (d0);

    // The previous revolution imagined as running in from width + land to 0.
    radiusHistory.clear();
    const double turn = std::floor (side.samplesPerRevolution + 0.5);
    for (std::uint32_t j = 0; j < radiusHistory.getLength(); ++j)
        radiusHistory.process (turn > 0.0 ? (land + w0) * (turn - j) / turn : 0.0);

    pitch = w0 + land;
    landMaxTree.fill (0.0);
    landMinTree.fill (0.0);
    radius = 0.0;
}
