#pragma once

#include "dsp/DelayLine.h"
#include "dsp/MovingAverage.h"
#include "dsp/SlidingTree.h"
#include "dsp/StereoBlock.h"
#include "lathe/CoarsePlacementModel.h"

#include <cstdint>
#include <vector>

class GrooveModel;

/** What the pitch computer reads besides the cut: the side being cut and the lathe's settings. */
struct PitchContext
{
    const GrooveModel& side;
    /** True while the lathe cuts a fixed pitch (the lathe's fixed pitch is not 0). */
    bool fixedMode = false;
    /** True while the lathe follows the host play head: marks count then. */
    bool synchronised = true;
    /** Preview-path gains of the lateral and the vertical excursion. */
    double trimLat = 1.0;
    double trimVert = 1.0;
};

/** Decides, sample by sample, how far the cutter moves inward: the groove radius, the pitch
    (radial advance per revolution) and the groove's half width.

    With a fixed pitch the radius falls by the side's pitch per revolution (the mark pitch in
    mark slots, smoothed, while synchronised). The dynamic pitch looks ahead through a preview
    ring and keeps the outer edge of the groove being cut a land's width inside the inner edge
    of the groove cut one revolution earlier, taking the largest need over the preview window,
    smoothed over it; the radius never moves outward. Lengths are metres, positions samples at
    the oversampled rate. The stages and the seeding run on the audio thread (or with it kept
    apart) and never allocate; configure() allocates.
*/
class PitchComputer
{
public:
    /** The smoother of the fixed pitch: unit gain at 0 Hz at every rate. */
    static constexpr double smootherB0 = 0.07262854827180575;
    static constexpr double smootherB1 = 0.1452570965436115;
    static constexpr double smootherB2 = 0.07262854827180575;
    static constexpr double smootherA1 = 0.9220126288546364;
    static constexpr double smootherA2 = -0.21252682194185937;

    /** Sizes every ring, tree and average for the rate, the disc speed and the preview (a
        fraction of a revolution), and the record buffer that seeding reads. Lengths are bounded
        before they reach the 32-bit trees; a ring resized keeps its newest values. [message
        thread, or audio thread between blocks] May allocate. */
    void configure (double sampleRate, double rpm, double previewFraction);

    /** Stage 4: the half-width offsets D (negative) of the block's frames. */
    void computeHalfWidths (const StereoBlock& cut, double* halfWidths, const PitchContext& context) noexcept;

    /** Stage 5: the radius of every frame into `radii`, `radius` and `pitch` updated; in the
        dynamic mode `cut` is replaced by its copy delayed to programme time. `position` is the
        absolute position of the block's first frame. */
    void computeRadii (StereoBlock& cut, const double* halfWidths, double* radii, std::int64_t position,
                       const PitchContext& context) noexcept;

    /** Rebuilds the state from the side's placement around `relativePosition` (samples from the
        side's start), so that the next samples continue the groove as placed. */
    void seedFromPlacement (const GrooveModel& side, std::int64_t relativePosition, double trimLat, double trimVert) noexcept;

    /** Sets up a fresh silent groove at radius 0, as if the previous revolution ran in from
        width + land to 0. */
    void seedSilent (const GrooveModel& side) noexcept;

    /** The preview ring emptied, index 0. */
    void clearPreview() noexcept { previewRing.clear(); }

    /** The fixed-pitch smoother at rest on `fixedPitch`, or at zero for 0. */
    void resetSmoother (double fixedPitch) noexcept;

    /** Current radius (m); moves only inward. */
    double radius = 0.0;
    /** Last pitch (m per revolution). */
    double pitch = 0.0;
    /** Frames of preview collected since seeding, at most previewLength. */
    std::uint32_t previewFill = 0;
    /** Preview length N in samples. */
    std::uint32_t previewLength = 0;
    /** Cache of the last mark-slot lookup; unknownMarkerSlot before one. */
    static constexpr std::int32_t unknownMarkerSlot = -2;
    std::int32_t markerSlot = -1;
    bool markerSlotIsMark = false;

    SlidingMinTree widthTree;
    MovingAverage widthAverage;
    /** Delays the cut to programme time. */
    StereoDelayLine previewRing;
    /** Delays the inner edge offset of the preview (first value of each pair). */
    StereoDelayLine edgeRing;
    SlidingMaxTree spacingTree;
    MovingAverage spacingAverage;
    /** Inner edge offsets of the previous revolution, less the preview. */
    DelayLine innerHistory;
    /** Radii of the previous revolution. */
    DelayLine radiusHistory;
    /** Outer extents of the groove being cut and inner extents of the previous turn, 1/13 s. */
    SlidingMaxTree landMaxTree;
    SlidingMinTree landMinTree;

    /** Fixed-pitch smoother states: previous inputs and outputs. */
    double smootherX1 = 0.0, smootherX2 = 0.0, smootherY1 = 0.0, smootherY2 = 0.0;

    /** Writes what seeding left of the two histories and the edge ring at once. Called by
        configure(); tests call it to compare with a seed written whole. Never allocates. */
    void finishSeeding() noexcept;

private:
    bool isMarkAt (const GrooveModel& side, std::int64_t relativePosition) noexcept;

    /** Seeding after a jump writes the revolution history (a revolution), the inner history
        and the edge ring (about a preview each) lazily: the dynamic stage reads each of them
        only at its write index, oldest entry first, so the entries are written in that order
        a few times faster than the stage consumes them, from the records read at the seed.
        The stage then sees exactly what a seed written whole would have left, while no
        block pays for a whole revolution. */
    struct PendingHistories
    {
        bool active = false;
        /** The seed's positions (relative samples), slot widths and first record. */
        std::int64_t t0 = 0;
        double slotSamples = 0.0, radiusPerSlot = 1.0;
        std::int32_t firstRecord = 0;
        double trimLat = 1.0, trimVert = 1.0;
        /** Write indices at the seed; the entry k of a ring lies k slots after its own. */
        std::uint32_t radiusBase = 0, innerBase = 0, edgeBase = 0;
        /** Entries written so far, and entries the stage has consumed since the seed. */
        std::uint32_t written = 0;
        std::uint32_t consumed = 0;
    } pending;

    /** Writes the pending entries up to `upTo` (of the longest ring) for every ring. */
    void writePendingHistories (std::uint32_t upTo) noexcept;
    const GrooveRecord& seedRecord (double slot) const noexcept;

    /** Placement records that seeding reads, sized by configure(). */
    std::vector<GrooveRecord> seedRecords;
};
