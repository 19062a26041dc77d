#include "lathe/PitchComputer.h"

#include "core/HeldLockWork.h"
#include "core/LockWaits.h"
#include "lathe/GrooveModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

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

/** Catmull-Rom through the radii of the slots around slot `k`, which `record` looks up: the
    slot's coefficients once, the fraction per sample. */
struct RadiusSegment
{
    template <typename Records>
    RadiusSegment (double slot, double samplesPerSlot, Records&& record) noexcept
        : k (slot)
        , perSlot (samplesPerSlot)
    {
        const double yBefore = record (k - 1.0).radius;
        y0 = record (k).radius;
        const double y1 = record (k + 1.0).radius, y2 = record (k + 2.0).radius;
        m0 = (y1 - yBefore) / 2.0;
        const double m1 = (y2 - y0) / 2.0;
        c2 = -3.0 * y0 + 3.0 * y1 - 2.0 * m0 - m1;
        c3 = 2.0 * y0 - 2.0 * y1 + m0 + m1;
    }

    /** The radius at position `p` of the slot. */
    double at (std::int64_t p) const noexcept
    {
        const double f = (double) p / perSlot - k;
        return y0 + f * m0 + f * f * c2 + f * f * f * c3;
    }

    double k, perSlot, y0 = 0.0, m0 = 0.0, c2 = 0.0, c3 = 0.0;
};

/** A placement record's inner edge offset with the half width, its inner edge and its outer
    edge, through the preview-path gains. */
double innerOf (const GrooveRecord& g, double trimLat, double trimVert) noexcept
{
    return g.verticalMin * trimVert + g.negHalfWidth + g.lateralMin * trimLat;
}
double innerEdgeOf (const GrooveRecord& g, double trimLat, double trimVert) noexcept
{
    return g.verticalMin * trimVert + g.lateralMin * trimLat;
}
double outerEdgeOf (const GrooveRecord& g, double trimLat, double trimVert) noexcept
{
    return g.lateralMax * trimLat - g.verticalMin * trimVert;
}

/** Entries the lazy seed writes per frame the dynamic stage consumes. */
constexpr std::uint32_t seedEntriesPerFrame = 4;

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
    // A resized ring keeps its newest entries: they must be the seed's.
    finishSeeding();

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

    // While another thread holds the side mutex the slot keeps the answer of the one before,
    // and the next sample asks again.
    if (! LockWaits::tryEnter (side.sideMutex, LockWaits::Lock::side))
        return markerSlotIsMark;

    markerSlot = index;
    markerSlotIsMark = side.live.isMark (index);
    side.sideMutex.exit();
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

    // The seed's entries that this block reads, and some more.
    if (pending.active)
    {
        const auto frames = (std::uint32_t) std::max (cut.count, 0);
        writePendingHistories (std::max (pending.consumed + frames, pending.written + seedEntriesPerFrame * frames));
        pending.consumed += frames;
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
    HeldLockWork::note (HeldLockWork::Kind::seed, "pitch computer from the placement");
    // Before the first configuration there is nothing to seed.
    if (seedRecords.empty())
        return;

    const std::int64_t n = previewLength;
    const std::int64_t revolution = radiusHistory.getLength();
    const std::int64_t innerLength = innerHistory.getLength();
    const std::int64_t landWindow = landMaxTree.getWindow();

    const std::int64_t t0 = rel - (n + 1);
    const std::int64_t t1 = t0 - revolution;
    pending.active = false;

    // One read of every record the seeding uses: from a slot before the earliest position to
    // two after the latest. Positions beyond the buffer read its nearest record.
    const double firstSlot = slotOf (side, std::min (t1, t0 - innerLength - landWindow)) - 1.0;
    const auto first = (std::int32_t) std::clamp (firstSlot, -2147483648.0, 2147483647.0);
    side.readRecords (first, seedRecords);
    pending.firstRecord = first;
    const auto record = [this] (double slot) -> const GrooveRecord& { return seedRecord (slot); };
    auto at = [&] (std::int64_t p) -> const GrooveRecord& { return record (slotOf (side, p)); };

    const double r0 = at (t0).radius, h0 = at (t0).negHalfWidth;
    widthAverage.fill (h0);
    widthTree.fill (h0);

    const double r1 = at (t1).radius;
    const double spacing = h0 + (r1 - r0);
    spacingTree.fill (spacing);
    spacingAverage.fill (spacing);

    // The two histories and the edge ring are written lazily, ahead of the stage (see
    // PendingHistories); the radius the seed ends on is the last one of the revolution.
    const double slotSamples = side.samplesPerSlot;
    const double perSlot = slotSamples > 0.0 ? slotSamples : 1.0;
    pending = { true, t0, slotSamples, perSlot, first, trimLat, trimVert, radiusHistory.getWriteIndex(),
                innerHistory.getWriteIndex(), edgeRing.getWriteIndex(), 0, 0 };
    double lastRadius = r0;
    if (revolution > 0)
        lastRadius = RadiusSegment (slotAt (t0 - 1, perSlot), perSlot, record).at (t0 - 1);

    landMaxTree.fill (0.0);
    forEachSlotRun (rel - landWindow, rel, slotSamples, [&] (std::int64_t begin, std::int64_t end, double slot)
    {
        const double outer = outerEdgeOf (record (slot), trimLat, trimVert);
        for (std::int64_t p = begin; p < end; ++p)
            landMaxTree.push (outer);
    });
    landMinTree.fill (0.0);
    forEachSlotRun (t0 - innerLength - landWindow, t0 - innerLength, slotSamples,
                    [&] (std::int64_t begin, std::int64_t end, double slot)
                    {
                        const double inner = innerEdgeOf (record (slot), trimLat, trimVert);
                        for (std::int64_t p = begin; p < end; ++p)
                            landMinTree.push (inner);
                    });

    radius = lastRadius;
    pitch = r1 - r0;

    // While another thread holds the side mutex no slot is known yet: the first sample asks.
    markerSlot = unknownMarkerSlot;
    markerSlotIsMark = false;
    if (! LockWaits::tryEnter (side.sideMutex, LockWaits::Lock::side))
        return;

    markerSlot = (std::int32_t) std::clamp (slotOf (side, rel), -1.0, 2147483647.0);
    markerSlotIsMark = side.live.isMark (markerSlot);
    side.sideMutex.exit();
}

const GrooveRecord& PitchComputer::seedRecord (double slot) const noexcept
{
    const auto count = (double) seedRecords.size();
    const double index = std::clamp (slot - (double) pending.firstRecord, 0.0, count - 1.0);
    return seedRecords[(std::size_t) index];
}

void PitchComputer::writePendingHistories (std::uint32_t upTo) noexcept
{
    const std::uint32_t from = pending.written;
    const std::int64_t t0 = pending.t0;
    const auto record = [this] (double slot) -> const GrooveRecord& { return seedRecord (slot); };

    // Entry k of each ring lies k slots after the ring's write index at the seed, and holds
    // what a per-sample seed would have written k-th.
    const auto writeRing = [&] (auto& ring, std::uint32_t base, std::int64_t firstPosition, std::uint32_t skipped, double perSlot,
                                auto&& valueOf)
    {
        const std::uint32_t length = ring.getLength();
        const std::uint32_t end = std::min (upTo, length);
        auto* samples = ring.getSamples();
        const auto slotOfEntry = [&] (std::uint32_t k) { return base + k < length ? base + k : base + k - length; };

        for (std::uint32_t k = from; k < std::min (end, skipped); ++k)
            samples[slotOfEntry (k)] = {};

        const std::uint32_t begin = std::max (from, skipped);
        if (begin >= end)
            return;
        forEachSlotRun (firstPosition + (begin - skipped), firstPosition + (end - skipped), perSlot,
                        [&] (std::int64_t runBegin, std::int64_t runEnd, double slot)
                        {
                            valueOf (slot, runBegin, runEnd, [&] (std::int64_t p, auto value)
                                     { samples[slotOfEntry ((std::uint32_t) (p - firstPosition) + skipped)] = value; });
                        });
    };

    const std::int64_t revolution = radiusHistory.getLength();
    writeRing (radiusHistory, pending.radiusBase, t0 - revolution, 0, pending.radiusPerSlot,
               [&] (double slot, std::int64_t begin, std::int64_t end, auto&& store)
               {
                   const RadiusSegment segment (slot, pending.radiusPerSlot, record);
                   for (std::int64_t p = begin; p < end; ++p)
                       store (p, segment.at (p));
               });

    const double trimLat = pending.trimLat, trimVert = pending.trimVert;
    const std::int64_t innerLength = innerHistory.getLength();
    writeRing (innerHistory, pending.innerBase, t0 - innerLength, 0, pending.slotSamples,
               [&] (double slot, std::int64_t begin, std::int64_t end, auto&& store)
               {
                   const double inner = innerOf (record (slot), trimLat, trimVert);
                   for (std::int64_t p = begin; p < end; ++p)
                       store (p, inner);
               });

    // Only the last preview's worth of edges stays in the ring, after silence.
    const std::int64_t edgeLength = edgeRing.getLength();
    const std::int64_t edges = std::min (innerLength, edgeLength);
    writeRing (edgeRing, pending.edgeBase, t0 - edges, (std::uint32_t) (edgeLength - edges), pending.slotSamples,
               [&] (double slot, std::int64_t begin, std::int64_t end, auto&& store)
               {
                   const StereoFrame frame { innerEdgeOf (record (slot), trimLat, trimVert),
                                             outerEdgeOf (record (slot), trimLat, trimVert) };
                   for (std::int64_t p = begin; p < end; ++p)
                       store (p, frame);
               });

    pending.written = std::max (from, upTo);
    const auto longest = std::max ({ radiusHistory.getLength(), innerHistory.getLength(), edgeRing.getLength() });
    if (pending.written >= longest)
        pending.active = false;
}

void PitchComputer::finishSeeding() noexcept
{
    if (pending.active)
        writePendingHistories (std::numeric_limits<std::uint32_t>::max());
}

void PitchComputer::seedSilent (const GrooveModel& side) noexcept
{
    HeldLockWork::note (HeldLockWork::Kind::seed, "pitch computer, silent");
    pending.active = false;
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
