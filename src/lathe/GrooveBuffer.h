#pragma once

#include "lathe/ExtremeTracker.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <vector>

/** One oversampled frame of the cut groove: its two edges and its centre line (radii in
    metres) and where the frame lies in its revolution, 0 (inclusive) to 1 (exclusive). */
struct GroovePoint
{
    double innerEdge = 0.0;
    double outerEdge = 0.0;
    double turnFraction = 0.0;
    double centre = 0.0;
};

/** The most recently cut stretch of groove in full detail, one point per oversampled frame, for
    the groove view and the inspection page.

    The audio thread writes points into the ring under a spin lock; the thread that serves the
    editor unrolls the ring, oldest point first, into the snapshot and hands the snapshot out by
    reference count. Every holder of the lock does a bounded amount of work: one point, one copy
    in at most two pieces, or a resize.
*/
class GrooveBuffer
{
public:
    /** Points and their levels, with what the editor needs to read them. */
    class Buffer : public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<Buffer>;

        /** Lateral excursion (m) to level: 1.0 = 150 µm. */
        static constexpr double lateralScale = 20000.0 / 3.0;
        /** Vertical excursion (m) to level: 1.0 = 75 µm. */
        static constexpr double verticalScale = 40000.0 / 3.0;

        std::vector<GroovePoint> points;
        std::vector<float> lateralLevel;
        std::vector<float> verticalLevel;
        /** Ring: absolute position of the last point written (-1 when empty). Snapshot: the
            same while synchronised, the last index while free running. */
        std::int64_t lastPosition = -1;
        std::uint64_t fillCount = 0;
        double rate = 0.0;
        double rpm = 100.0 / 3.0;
        /** Hotspots, filled by the editor once per snapshot, positions in points. */
        ExtremeTracker minLand { false };
        ExtremeTracker maxExcursion { true };
        ExtremeTracker minWidth { false };
        ExtremeTracker maxWidth { true };
        ExtremeTracker maxVelocity { true };
        std::int32_t seed = 0;
        /** Set by the editor once it has filled the trackers. */
        bool statisticsDone = false;
    };

    /** The default length of the ring in seconds. */
    static constexpr double defaultLengthSeconds = 18.0;

    /** A ring of `seconds` (tests and processors that need no long history pass less; the
        capacity follows at the next rate change). */
    explicit GrooveBuffer (double seconds = defaultLengthSeconds);

    /** Recomputes the samples per revolution; at a new rate resizes both buffers to
        floor(length × rate + 0.5) points and empties them. [the thread that configures the
        lathe] May allocate. */
    void setLength (double newRate);

    /** Writes one point at absolute position `position` into the ring. `synchronised` says
        whether the lathe follows the host play head: a change of mode, or a position that does
        not follow the last one, restarts the ring. [audio thread] Never allocates. */
    void writePoint (std::int64_t position, bool synchronised, const GroovePoint& point, float lateralLevel,
                     float verticalLevel) noexcept;

    /** The fraction of the revolution at `position`, 0 (inclusive) to 1 (exclusive). */
    double turnFractionAt (std::int64_t position) const noexcept;

    /** Empties the ring (last position -1, fill 0, write index 0). [any thread] Never
        allocates. */
    void restart() noexcept;

    /** Unrolls the ring, oldest point first, into the snapshot and returns it with one more
        reference. While free running, the points are moved radially so that the first centre is
        `referenceRadius`. [the thread that serves the editor] Never allocates. */
    Buffer::Ptr takeSnapshot (std::int32_t seed);

    /** Seconds of groove held in the ring. */
    double secondsHeld() const noexcept;

    /** Points of a buffer of `seconds` at `pointsPerSecond`: floor(seconds × rate + 0.5). */
    static std::uint64_t capacityFor (double seconds, double pointsPerSecond) noexcept;

    /** Points the ring holds at most. */
    std::uint64_t getCapacity() const noexcept { return (std::uint64_t) ring->points.size(); }
    std::uint64_t getWriteIndex() const noexcept { return writeIndex; }
    const Buffer& getRing() const noexcept { return *ring; }

    double lengthSeconds = defaultLengthSeconds;
    double rate = 44100.0;
    /** Disc speed; the disc-speed update writes it before it calls setLength. */
    double rpm = 100.0 / 3.0;
    double samplesPerRevolution = 60.0 / (100.0 / 3.0) * 44100.0;
    /** The free-running start radius (m); free-running snapshots are moved onto it. */
    double referenceRadius = 0.0;

private:
    /** Compare-and-swap once, then 20 more times, then with a yield between attempts. */
    void lock() noexcept;
    void unlock() noexcept { lockWord.store (0, std::memory_order_release); }

    Buffer::Ptr ring;
    Buffer::Ptr snapshot;
    std::uint64_t writeIndex = 0;
    bool synced = false;
    std::atomic<std::int32_t> lockWord { 0 };

    JUCE_DECLARE_NON_COPYABLE (GrooveBuffer)
};
