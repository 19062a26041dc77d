#pragma once

#include "lathe/ExtremeTracker.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <memory>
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

    The audio thread writes points into the ring under a spin lock that it only ever tries: when
    another thread holds it, the points wait in a stash of the writer's own until the next write.
    The ring lives on pages the system hands out zeroed. The writer writes from the ring's first
    point on and never skips one, and the pages a second ahead of it are in memory before it
    comes (makeResidentAhead(), which the refresh thread runs every round), so the audio thread
    never takes a page fault there, while the ring takes memory as it fills, as by the writes
    alone. A new rate builds a new ring beside the old one with its first second in memory and
    exchanges the two under the lock; the old ring is given back by releaseRetired() once the
    caller has left its locks. So a change holds the two rings together only for that second.

    The thread that serves the editor unrolls the ring, oldest point first, into the snapshot in
    chunks of a bounded size, each under the lock, and hands the snapshot out by reference count.
    Every holder of the lock therefore does a bounded amount of work: one point, one chunk, or a
    pointer exchange; the audio thread never waits for a whole copy.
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

    /** Where the audio thread writes: the points and their two levels in one mapping of zeroed
        pages, with the fill state. */
    class Ring
    {
    public:
        /** Maps the arrays for `capacity` points without touching them. [configuring thread] May
            allocate; throws std::bad_alloc when the system has no room. */
        explicit Ring (std::size_t capacity);
        ~Ring();

        /** Brings the pages of points up to `end` - 1 (of all three arrays) into memory without
            changing what they hold, so that the writer meets no page fault there; what is in
            memory already stays as it is. Where the system offers no way to do so, nothing
            happens. [any thread but the audio thread; the writer may write meanwhile] */
        void makeResidentUpTo (std::size_t end) noexcept;

        const std::size_t capacity;
        /** Points from the first on that makeResidentUpTo() brought into memory. Writer and
            reader: the threads that keep the ring in memory. */
        std::atomic<std::size_t> residentPoints { 0 };
        GroovePoint* const points;
        float* const lateralLevel;
        float* const verticalLevel;
        /** Absolute position of the last point written (-1 when empty). */
        std::int64_t lastPosition = -1;
        std::uint64_t fillCount = 0;

    private:
        void* mapping = nullptr;
        std::size_t mappedBytes = 0;

        JUCE_DECLARE_NON_COPYABLE (Ring)
    };

    /** The default length of the ring in seconds. */
    static constexpr double defaultLengthSeconds = 18.0;

    /** Points one lock of the snapshot copies at most (about 0.3 MB with the levels). */
    static constexpr std::size_t snapshotChunkPoints = 8192;
    /** Points the audio thread keeps aside while another thread holds the ring's lock: about
        40 ms at the highest oversampled rate, longer than a thread that holds it is ever held
        off the processor by the scheduler in practice. */
    static constexpr std::size_t stashPoints = 16384;

    /** A ring of `seconds` (tests and processors that need no long history pass less; the
        capacity follows at the first rate). Holds no points until setLength(). */
    explicit GrooveBuffer (double seconds = defaultLengthSeconds);
    ~GrooveBuffer();

    /** Seconds of points ahead of the writer kept in memory, and at the start of a new ring
        before it is exchanged in. */
    static constexpr double residentAheadSeconds = 1.0;

    /** An empty ring and its reserved snapshot for one length and rate, built ahead by a
        thread that is about to configure the lathe under a lock the audio thread needs. */
    struct PreparedRing
    {
        /** Builds them for `seconds` at `newRate` (nothing for no seconds), the ring's first
            residentAheadSeconds in memory. [any thread but the audio thread] Allocates. */
        void build (double seconds, double newRate);

        double rate = 0.0;
        std::shared_ptr<Ring> ring;
        Buffer::Ptr snapshot;
    };

    /** Recomputes the samples per revolution; at a new rate builds an empty ring (and snapshot)
        of floor(length × rate + 0.5) points on untouched pages and exchanges it for the old
        one under the lock, taking them from `prepared` instead when it was built for this
        length and rate. The old ring waits for releaseRetired(). [the thread that configures
        the lathe] May allocate; never touches the new pages and never frees a written ring. */
    void setLength (double newRate, PreparedRing* prepared = nullptr);

    /** Gives back to the system what the last setLength() replaced, then keeps the ring in use
        in memory ahead of the writer (makeResidentAhead()); takes no lock when nothing was
        replaced since the last call. [the thread that configures the lathe, outside the locks
        the audio thread needs] Frees. */
    void releaseRetired() noexcept;

    /** Brings the ring's pages from the writer's point to residentAheadSeconds beyond it into
        memory (the pages it passed are in memory already). [any thread but the audio thread,
        at least every few hundred milliseconds while audio runs] Touches pages. */
    void makeResidentAhead() noexcept;

    /** Writes one point at absolute position `position` into the ring. `synchronised` says
        whether the lathe follows the host play head: a change of mode, or a position that does
        not follow the last one, restarts the ring. [audio thread] Never allocates, never waits:
        while another thread holds the ring, the point is kept aside and written next time. */
    void writePoint (std::int64_t position, bool synchronised, const GroovePoint& point, float lateralLevel,
                     float verticalLevel) noexcept;

    /** The fraction of the revolution at `position`, 0 (inclusive) to 1 (exclusive). */
    double turnFractionAt (std::int64_t position) const noexcept;

    /** Empties the ring (last position -1, fill 0, write index 0). [any thread] Never
        allocates. */
    void restart() noexcept;

    /** Unrolls the ring, oldest point first, into the snapshot and returns it with one more
        reference: the ring as it was when the copy began, copied in chunks while the audio
        thread writes on. While free running, the points are moved radially so that the first
        centre is the reference radius. A copy that the writer overtakes, or a ring that restarts
        meanwhile, is taken again. [any thread but the audio thread; callers are served one at a
        time] Allocates only when the snapshot outgrows what setLength() reserved. */
    Buffer::Ptr takeSnapshot (std::int32_t seed);

    /** Seconds of groove held in the ring. */
    double secondsHeld() const noexcept;

    /** Points of a buffer of `seconds` at `pointsPerSecond`: floor(seconds × rate + 0.5). */
    static std::uint64_t capacityFor (double seconds, double pointsPerSecond) noexcept;

    /** Points the ring holds at most. */
    std::uint64_t getCapacity() const noexcept { return (std::uint64_t) ring->capacity; }
    std::uint64_t getWriteIndex() const noexcept { return writeIndex; }
    const Ring& getRing() const noexcept { return *ring; }

    /** The free-running start radius (m); free-running snapshots are moved onto it. [any thread] */
    void setReferenceRadius (double radiusMetres) noexcept { referenceRadius.store (radiusMetres, std::memory_order_relaxed); }
    double getReferenceRadius() const noexcept { return referenceRadius.load (std::memory_order_relaxed); }
    /** The lathe's seed, which the editor's snapshot carries. [any thread] */
    void setSeed (std::int32_t newSeed) noexcept { latheSeed.store (newSeed, std::memory_order_relaxed); }
    std::int32_t getSeed() const noexcept { return latheSeed.load (std::memory_order_relaxed); }

    double lengthSeconds = defaultLengthSeconds;
    /** The rate of the ring (0 before the first setLength). [configuring thread] */
    double rate = 0.0;
    /** Disc speed; the disc-speed update writes it before it calls setLength. */
    double rpm = 100.0 / 3.0;
    double samplesPerRevolution = 60.0 / (100.0 / 3.0) * 44100.0;

private:
    /** Compare-and-swap once, then 20 more times, then with a yield between attempts. */
    void lock() noexcept;
    /** Compare-and-swap once: true when the lock is now held. */
    bool tryLock() noexcept;
    /** writePoint's work on the ring; the lock is held. */
    void writeLocked (std::int64_t position, bool synchronised, const GroovePoint& point, float lateralLevel,
                      float verticalLevel) noexcept;
    void unlock() noexcept { lockWord.store (0, std::memory_order_release); }

    /** The ring's state at the start of a snapshot. */
    struct CopyStart;
    /** Copies the ring as `start` saw it into `s`, chunk by chunk; false when the writer
        restarted the ring or overtook the copy. */
    bool copyRing (Buffer& s, const CopyStart& start) noexcept;

    // Guarded by the spin lock: -------------------------------------------------------------
    /** Shared with a thread that brings its pages into memory outside the lock, so that it
        outlives an exchange meanwhile; the writer only reads through it. */
    std::shared_ptr<Ring> ring;
    std::uint64_t writeIndex = 0;
    bool synced = false;
    /** Counts restarts and ring exchanges: a snapshot that sees it move begins again. */
    std::uint64_t generation = 0;
    /** Points written since construction: how far the writer moved during a snapshot. */
    std::uint64_t pointsWritten = 0;
    /** The rate and disc speed the snapshot reports, as setLength() last published them. */
    double publishedRate = 0.0;
    double publishedRpm = 100.0 / 3.0;
    /** A snapshot reserved for a new ring, taken over by the next takeSnapshot(). */
    Buffer::Ptr nextSnapshot;
    /** What setLength() replaced, until releaseRetired(). */
    std::shared_ptr<Ring> retiredRing;
    Buffer::Ptr retiredSnapshot;
    // ----------------------------------------------------------------------------------------

    /** Points the audio thread wrote while another thread held the lock, oldest first; only
        writePoint() touches them. */
    struct StashedPoint
    {
        std::int64_t position = 0;
        bool synchronised = false;
        GroovePoint point;
        float lateralLevel = 0.0f, verticalLevel = 0.0f;
    };
    std::unique_ptr<StashedPoint[]> stash { new StashedPoint[stashPoints] };
    std::size_t stashed = 0;

    /** The snapshot handed out; only takeSnapshot() touches it, under `snapshotMutex`. */
    Buffer::Ptr snapshot;
    juce::CriticalSection snapshotMutex;
    /** Writer: the lathe's configuration (any thread); reader: takeSnapshot(). */
    std::atomic<double> referenceRadius { 0.0 };
    /** Writer: the lathe's configuration; reader: whoever serves the editor's snapshot. */
    std::atomic<std::int32_t> latheSeed { 0 };
    std::atomic<std::int32_t> lockWord { 0 };
    /** Set by setLength() when it retired a ring, cleared by releaseRetired(). */
    std::atomic<bool> retiredWaiting { false };

    JUCE_DECLARE_NON_COPYABLE (GrooveBuffer)
};
