#pragma once

#include "core/RelaxedAtomic.h"
#include "dsp/FilterSection.h"
#include "dsp/StereoFrame.h"
#include "lathe/CoarsePlacementModel.h"
#include "lathe/ExtremeTracker.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

/** What the cut signal did in one slot of 1/195 s: extremes of the filtered lateral and vertical
    signals (full scale 1.0) and their steepest rise between two samples, in full-scale units per
    second (never below 0). The vertical pair is stored maximum first. */
struct SlotSummary
{
    float lateralMin = 0.0f;
    float lateralMax = 0.0f;
    float verticalMax = 0.0f;
    float verticalMin = 0.0f;
    float lateralStepRate = 0.0f;
    float verticalStepRate = 0.0f;

    static constexpr int numValues = 6;

    float& operator[] (int i) noexcept { return (&lateralMin)[i]; }
    float operator[] (int i) const noexcept { return (&lateralMin)[i]; }
};

/** The slots of a side: their summaries, which of them hold one, which were recorded with the
    current settings and which lie in a track mark, with running sums over the written slots. */
struct SlotStore
{
    SlotStore() = default;
    SlotStore (const SlotStore&) = delete;
    SlotStore& operator= (const SlotStore&) = delete;

    std::vector<SlotSummary> slots;
    std::vector<bool> writtenSlots;
    std::vector<bool> currentSlots;
    std::vector<bool> markerSlots;
    std::int32_t slotCount = 0;
    /** Something that the placement depends on changed; only GrooveModel::refresh clears it. */
    std::atomic<bool> dirty { false };
    /** A current-slot bit was set since the current bits were last cleared. */
    std::atomic<bool> hasCurrent { false };
    /** Per SlotSummary value, the sum over the written slots. */
    std::array<double, SlotSummary::numValues> sums {};
    std::int32_t writtenCount = 0;

    bool isMark (std::int64_t slot) const noexcept
    {
        return slot >= 0 && slot < (std::int64_t) markerSlots.size() && markerSlots[(std::size_t) slot];
    }
};

/** What has been cut on one disc side, reduced to one SlotSummary per 1/195 s, with the side's
    settings and its coarse placement.

    The audio thread writes filtered lateral and vertical samples (`writeSample`); a slot is
    summarised only from the contiguous samples of one complete slot. The refresh thread copies
    the slots and computes the placement into one of three CoarsePlacementModel buffers, so that
    the buffer the editor was handed last is never rewritten.

    Locks: the side mutex guards the slot store and the mark slots and is held only for a slot
    update or a copy; the model mutex guards the choice of the buffer a refresh writes and the
    publishing of the shown one. The audio thread never waits for either: it tries the side
    mutex, and a slot completed while another thread holds it is kept in storage sized at
    construction and written, in order, by the next thread that holds the mutex (the audio
    thread at its next slot, or a change or copy of the slots, which write what was kept before
    their own work). While a new span's slots are copied off the audio path (prepareSpan()),
    the slots completed are kept the same way, and only the exchange or a change writes them.
    It reads the shown placement without a lock, having marked the buffer it reads so that no
    refresh writes into it meanwhile. Settings and geometry are relaxed atomics, written on the
    audio thread, on the message thread or under the processor mutex while the refresh thread
    reads them; a placement that overlaps a change runs again, because the change sets dirty.
*/
class GrooveModel
{
public:
    static constexpr int slotsPerSecond = 195;
    /** Records on each side of a record that the dynamic land looks at. */
    static constexpr int dynamicLandReach = 15;
    /** The longest side: a span typed, restored or analysed beyond it is cut to it. */
    static constexpr double longestSideSeconds = 2.0 * 3600.0;

    GrooveModel();
    ~GrooveModel();

    /** Sets the side's span (absolute samples, end exclusive), rpm, preview fraction and rate.
        The summaries are kept while the slot count stays; a shorter side drops the slots beyond
        its end. When the count changes and `replacement` (read by readSlots()) holds the new
        count, the slots are taken from it by exchange instead of resized, and true is returned;
        `replacement` keeps the slots replaced, to be freed off the audio path.
        [audio thread or processor mutex] May allocate, not with a replacement taken. */
    bool configure (std::int64_t beginSample, std::int64_t endSample, double rpm, double preview, double sampleRate,
                    SlotStore* replacement = nullptr);

    /** Sets the side settings from the parameters; marks the model dirty only when one changed. */
    void configureWithMarkers (double outerRadius, double innerRadius, double rpm, double initialWidth, double minimalWidth,
                               double land, double markPitch, double markLength, double fixedPitch, double dynamicLand,
                               double preview, double latheGain, double latheWidth, double unitDisplacement,
                               double lateralTrim, double verticalTrim);

    /** Stores the track marks (seconds from the side's start) and marks their slots; an equal set
        does nothing unless `force`. */
    void setMarkers (const std::set<double>& marks, bool force);

    /** The limit settings; each marks the model dirty when its value or switch changes. */
    void setProcessorActive (bool active);
    void setExcursionLimit (double limit, bool on);
    void setWidthHeadroom (double headroom, bool on);
    void setVelocityLimit (double limit, bool on);

    /** Collects one filtered frame at an absolute position; summarises a slot once it is
        complete. Samples outside the side, repeated, out of order or in the middle of a slot are
        dropped. [audio thread only] Never allocates; tries the side mutex once per slot and
        never waits for it, unless more than `keptSlotCapacity` slots were completed while
        another thread held it. */
    void writeSample (std::int64_t position, double lateral, double vertical) noexcept;

    /** Starts collecting afresh at the side's first slot and clears the side filter's state.
        [audio thread, between blocks] */
    void restartCollection() noexcept;

    /** The slots completed while another thread held the side mutex that writeSample() keeps
        (about ten seconds of cutting) before it waits for the mutex rather than lose one. */
    static constexpr std::uint32_t keptSlotCapacity = 2048;

    /** Clears the recorded audio (written and current bits, sums). [any thread] */
    void clearRecordedAudio();
    /** Clears the current bits, when any is set. [any thread] */
    void clearCurrentLevels();

    /** Replaces the slots by a saved payload, read up to the slot count: six floats per slot,
        all -1.0 for an unwritten slot. Restored slots are written and current. */
    void restoreSlots (const void* data, std::size_t numBytes);

    /** Replaces the slots by those of `read` (read by readSlots() for any count), up to the slot
        count: what restoreSlots() of the payload they were read from leaves. */
    void restoreSlots (const SlotStore& read);

    /** Reads a saved payload (as restoreSlots() takes it) into `out` with `slotCount` slots:
        the slots, which of them are written (and current) and their sums; no marks.
        [any thread] Allocates. */
    static void readSlots (SlotStore& out, std::int32_t slotCount, const void* data, std::size_t numBytes);

    /** Writes a saved payload of `numBytes` bytes into `room`, which has room for them. */
    using PayloadWriter = std::function<void (void* room, std::size_t numBytes)>;
    /** readSlots() of `slotCount` slots whose saved form `writePayload` writes straight into the
        slots of `out`, so that no copy of a long side's payload is made first. [any thread]
        Allocates. */
    static void readSlots (SlotStore& out, std::int32_t slotCount, const PayloadWriter& writePayload);

    /** Replaces the slots by `restored`, read by readSlots() for this side's slot count, by
        exchange, with what restoreSlots() of the same payload leaves; `restored` keeps the
        slots replaced, to be freed off the audio path. The marks stay. False, with nothing
        changed, when the slot counts differ. [processor mutex] Never allocates. */
    bool takeSlots (SlotStore& restored) noexcept;

    /** The saved form of the slots: 24 bytes per slot, -1.0 six times for an unwritten one.
        The caller holds the side mutex. May allocate. */
    static void snapshotSlots (juce::MemoryBlock& out, const SlotStore& store);
    /** snapshotSlots() of the live slots, made outside the side mutex and filled a stretch of
        slots at a time under it, so that no hold of it grows with the side's length; the slots
        the audio thread kept meanwhile are in it. [the slot count kept still: processor mutex
        held] Allocates. */
    void snapshotLiveSlots (juce::MemoryBlock& out);

    /** The bytes of the saved form of the live slots. [processor mutex] */
    std::size_t savedSlotBytes();
    /** Hands the saved form of the live slots, as snapshotLiveSlots() makes it, to `take` a
        stretch of slots at a time: each stretch is copied under the side mutex into a buffer of
        its own and handed on outside it, so that no copy of the whole side is made and the audio
        thread never waits for more than one stretch. [the slot count kept still: processor mutex
        held] Allocates one stretch. */
    void handSavedSlots (const std::function<void (const void* data, std::size_t numBytes)>& take);

    /** Copies every member of the live slots into `destination`, sized outside the side mutex
        and filled a stretch of slots at a time under it, so that no hold of it grows with the
        side's length; a slot written meanwhile may show either value and marks the slots dirty
        again. [the slot count kept still: processor mutex held, or a model no audio
        thread writes] Allocates when the count changes. */
    void copyLiveSlots (SlotStore& destination);

    /** The live slots readied off the audio path for a new span (prepareSpan()), for takeSpan();
        after it, the slots it replaced, to be freed off the audio path. */
    struct PreparedSpan
    {
        SlotStore slots;
        /** The span, speed and rate it was readied for, the end cut as configure() cuts it. */
        std::int64_t beginSample = 0;
        std::int64_t endSample = 0;
        double rpm = 0.0;
        double sampleRate = 0.0;
        /** False when the slot count stays: configure() then exchanges nothing. */
        bool exchangesSlots = false;
        /** The state of the live slots it was readied from; 0 for none. */
        std::uint64_t generation = 0;
    };

    /** Readies `out` for configure() to [newBegin, newEnd) at `newRpm` and `newRate`: when the
        slot count changes, storage of the new count holding what configure() keeps (the first
        slots with their bits and sums while begin, speed and rate stay, else none; the mark
        bits of the first slots). While the slots are kept, those the audio thread completes from
        here on wait in its kept store until takeSpan() or dropPreparedSpan(), so that the copy
        misses none; a change of the live slots by any other thread (a resize, a clear, a
        restore, new marks) writes them and makes `out` stale. False when the live slots changed
        while they were read: `out` is stale, and a new call readies it again. [processor mutex
        held, no lock the audio thread takes] Allocates. */
    bool prepareSpan (std::int64_t newBegin, std::int64_t newEnd, double newRpm, double newRate, PreparedSpan& out);

    /** configure() to the span `prepared` was readied for, at preview `newPreview`, its slots
        taken by exchange and the slots the audio thread kept meanwhile written into them; `prepared`
        keeps the slots replaced. False, with nothing changed, when the live slots changed since
        prepareSpan(). [audio thread kept out] Never allocates at the model's rate. */
    bool takeSpan (PreparedSpan& prepared, double newPreview);

    /** Ends what prepareSpan() began for `prepared` when it is this model's and still current:
        the slots the audio thread kept meanwhile are written. [any thread] Never allocates. */
    void dropPreparedSpan (PreparedSpan& prepared) noexcept;

    /** Copies the side settings and the side geometry of `source`: with its track marks
        (copyMarks()), everything computeDiscStatistics reads besides the slots, so that a side
        can be placed from copies after its model is gone. Slots, filter, marks and placements
        stay. [a thread that keeps the source's writers out] Never allocates. */
    void copySettings (const GrooveModel& source) noexcept;
    /** Copies the track marks of `source`. [a thread that keeps the marks' writers out, which
        set them under the processor mutex] Allocates. */
    void copyMarks (const GrooveModel& source) { trackMarks = source.trackMarks; }
    /** Takes `marks` by exchange (leaving the marks before in it) and marks their slots.
        Never allocates. */
    void takeMarkers (std::set<double>& marks) noexcept
    {
        if (marks == trackMarks)
            return;
        trackMarks.swap (marks);
        markMarkerSlots();
    }

    /** Places the whole side from a private copy of its slots and the side's settings (read
        without a lock). May allocate. */
    static void computeDiscStatistics (const GrooveModel& side, CoarsePlacementModel& out, const SlotStore& store);

    /** Recomputes the placement when the model is dirty and refreshing is not suspended, into
        the buffer that is neither finished nor shown. [refresh thread, prepare, side
        configuration; never two at once] */
    void refresh();

    /** Makes the finished placement the shown one and returns it, unless it is `lastPublished`
        or there is none yet. Never waits: while another thread holds the model mutex it returns
        nullptr, and a later query publishes. [the thread that serves the editor's queries,
        also the audio thread] Never allocates. */
    CoarsePlacementModel::Ptr publishPlacement (const CoarsePlacementModel* lastPublished);
    /** True once a placement has been finished. [any thread] */
    bool hasFinishedPlacement() const;

    /** Fills every element of `out` with the records `first`, `first` + 1, ... of the shown
        placement, extrapolated outside it; before any placement, a straight groove that spans
        the disc in 1000 revolutions. `out` keeps its size. [the thread that runs the engine,
        one at a time] Never allocates; takes no lock. */
    void readRecords (std::int32_t first, std::vector<GrooveRecord>& out) const;

    /** Records per revolution, floor(60 / rpm × 195 + 0.5), at least 1. */
    std::int64_t recordsPerRevolution() const noexcept;

    // Side settings ------------------------------------------------------------------------
    RelaxedAtomic<double> outerRadius { 0.0 };
    RelaxedAtomic<double> innerRadius { 0.0 };
    RelaxedAtomic<double> initialWidth { 0.0 };
    RelaxedAtomic<double> minimalWidth { 0.0 };
    RelaxedAtomic<double> land { 0.0 };
    RelaxedAtomic<double> markPitch { 0.0 };
    RelaxedAtomic<double> markLength { 1.0 };
    RelaxedAtomic<double> fixedPitch { 0.0 };
    RelaxedAtomic<double> dynamicLand { 0.0 };
    RelaxedAtomic<double> preview { 0.5 };
    RelaxedAtomic<bool> configured { false };
    RelaxedAtomic<double> latheGain { 1.0 };
    RelaxedAtomic<double> latheWidth { 1.0 };
    RelaxedAtomic<double> unitDisplacement { 0.07 / 6283.185307179586 };
    RelaxedAtomic<double> lateralTrim { 1.0 };
    RelaxedAtomic<double> verticalTrim { 1.0 };
    RelaxedAtomic<bool> processorActive { true };
    RelaxedAtomic<double> excursionLimit { 0.0 };
    RelaxedAtomic<bool> excursionLimitOn { false };
    RelaxedAtomic<double> widthHeadroom { 0.0 };
    RelaxedAtomic<bool> widthLimitOn { false };
    RelaxedAtomic<double> velocityLimit { 0.0 };
    RelaxedAtomic<bool> velocityLimitOn { false };

    // Side geometry ------------------------------------------------------------------------
    RelaxedAtomic<double> sampleRate { 0.0 };
    RelaxedAtomic<double> samplesPerRevolution { 0.0 };
    RelaxedAtomic<std::int64_t> beginSample { 0 };
    RelaxedAtomic<std::int64_t> endSample { 0 };
    RelaxedAtomic<double> rpm { 100.0 / 3.0 };
    RelaxedAtomic<double> configuredPreview { 0.5 };
    RelaxedAtomic<double> samplesPerSlot { 0.0 };

    /** Filters the lateral and vertical signal before writeSample (run by the engine). */
    FilterSection sideFilter;

    SlotStore live;
    juce::CriticalSection sideMutex;
    /** Track marks, seconds from the side's first sample. */
    std::set<double> trackMarks;

    /** Set by the processor while the host renders offline: the placement is not recomputed. */
    std::atomic<bool> refreshSuspended { false };

private:
    static constexpr int numBuffers = 3;

    /** Holds the side mutex, for any thread but in writeSample(); the slots the audio thread kept
        meanwhile are written first, in the order it completed them. A holder that changes the
        live slots ends a span's preparation (prepareSpan()) and gives them a new generation; one
        that only reads them leaves what a preparation keeps in the kept store. */
    class SideLock
    {
    public:
        enum Use
        {
            changes,
            reads
        };

        explicit SideLock (GrooveModel& modelToLock, Use use = changes) noexcept;
        ~SideLock();
        SideLock (const SideLock&) = delete;
        SideLock& operator= (const SideLock&) = delete;

    private:
        GrooveModel& model;
    };

    /** A slot completed while another thread held the side mutex. */
    struct KeptSlot
    {
        std::int64_t slot = -1;
        SlotSummary summary;
    };

    std::int32_t slotCountFor (std::int64_t begin, std::int64_t end, double rate) const noexcept;
    void resizeSlots (std::int32_t count, bool keepData);
    void completeSlot (std::int64_t relative) noexcept;
    /** Stores a completed slot's summary in the live slots. [side mutex held] */
    void writeSlot (std::int64_t slot, const SlotSummary& candidate) noexcept;
    /** Keeps a slot for a later hold of the side mutex; false when the store is full.
        [audio thread] */
    bool keepSlot (std::int64_t slot, const SlotSummary& candidate) noexcept;
    /** Writes the kept slots, oldest first. [side mutex held] */
    void writeKeptSlots() noexcept;
    /** Runs `copyStretch (begin, end)` over [first, last) a stretch of slots at a time, each under
        the side mutex (read only), so that no hold of it grows with the side's length. */
    template <typename CopyStretch>
    void copyInStretches (std::size_t first, std::size_t last, CopyStretch&& copyStretch);
    /** The live slots changed: a span's preparation ends, the slots it kept are written and the
        slots take a new generation. [side mutex held] */
    void slotsChanged() noexcept;
    void markMarkerSlots();
    /** takeSlots() for `restored` of another count than the live slots: the count and the mark
        bits follow it, the marks are placed again. [processor mutex] Never allocates. */
    void takeSlotsOfAnotherCount (SlotStore& restored) noexcept;
    /** Exchanges the summaries, their bits and sums with `restored`. [side mutex held] */
    void exchangeSlots (SlotStore& restored) noexcept;
    void storeLimit (RelaxedAtomic<double>& value, RelaxedAtomic<bool>& on, double newValue, bool newOn);

    // Sample collector, positions relative to the begin sample.
    std::vector<StereoFrame> collector;
    std::int64_t slotStart = 0;
    std::int64_t slotEnd = 0;
    std::int32_t fill = 0;

    SlotStore working;
    /** Slots the audio thread completed while another thread held the side mutex: a ring of
        keptSlotCapacity entries, filled at construction. Writer of keptEnd: the audio thread;
        of keptBegin: the holder of the side mutex; each reads the other's. */
    std::vector<KeptSlot> keptSlots;
    std::atomic<std::uint32_t> keptBegin { 0 }, keptEnd { 0 };
    /** A span's preparation copies the live slots: the audio thread keeps the slots it completes
        rather than write them. [side mutex] */
    bool keepingForSpan = false;
    /** Unique among all models' live slots; a new one with each change but the audio thread's
        writes (see PreparedSpan::generation). [side mutex] */
    std::uint64_t slotsGeneration = 0;

    std::array<CoarsePlacementModel::Ptr, numBuffers> placements;
    /** Written by refresh under the model mutex; read by any thread. */
    std::atomic<std::int32_t> finishedIndex { -1 };
    /** Written by publishPlacement under the model mutex; read by refresh (under it) and by
        readRecords (without it). */
    std::atomic<std::int32_t> shownIndex { -1 };
    /** The buffer readRecords reads now, or -1. Writer: the engine's thread; reader: refresh,
        which never writes into it. */
    mutable std::atomic<std::int32_t> readIndex { -1 };
    juce::CriticalSection modelMutex;

    JUCE_DECLARE_NON_COPYABLE (GrooveModel)
};
