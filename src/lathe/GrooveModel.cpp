/*
 * Turns a stream of lateral and vertical samples into a groove's placement, a radius and width per
 * record. writeSample gathers samples into slots; completeSlot reduces a full one to its extremes
 * and steps, and writes it to the live store or, when that is busy, to a ring for later. Changes
 * set live.dirty, on which refresh copies the live slots and computes a placement into a free
 * buffer; publishPlacement makes it the shown one, which readRecords reads. The side mutex guards
 * the live slots, and their generation number tells whether a span built by prepareSpan may still
 * be swapped in by takeSpan.
 */
#include "lathe/GrooveModel.h"

#include "core/HeldLockWork.h"
#include "core/LargePages.h"
#include "core/LockWaits.h"
#include "dsp/EmphasisFilter.h"
#include "dsp/MovingAverage.h"
#include "dsp/SlidingTree.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

namespace
{
// Compared exactly in readSlots, which works because -1.0 has an exact float form and so survives
// the trip through saved bytes unchanged.
constexpr float unwrittenValue = -1.0f;

// The second-order low-pass (Q 0.5, 1/16 of the record rate) that smooths a fixed pitch. The
// literals are the design's exact values; recomputing them differs in the last digit.
constexpr double fixedSmootherB0 = 0.027526354083272923;
constexpr double fixedSmootherB1 = 0.055052708166545845;
constexpr double fixedSmootherB2 = 0.027526354083272923;
// The feedback factors are added in the recurrence, so their signs are already turned round
// compared with the usual subtracted form.
constexpr double fixedSmootherA1 = 1.3363572758385978;
constexpr double fixedSmootherA2 = -0.4464626921716896;
// Output over input once the filter has settled: the sum of the three feed-forward factors over
// one minus the two feedback factors. It is 1 except for the last digits, and starting the
// filter's memory at this level keeps the first records free of a transient.
constexpr double fixedSmootherSteadyGain = 0.11010541633309169 / 0.11010541633309184;

// Narrows a window length for the filters: a negative length becomes 0 and one beyond 2147483647
// is cut to it, where a plain cast would wrap to an unrelated length.
std::uint32_t boundedWindow (std::int64_t window) noexcept
{
    return (std::uint32_t) std::clamp<std::int64_t> (window, 0, std::numeric_limits<std::int32_t>::max());
}

/** The last generation given to any model's live slots. */
std::atomic<std::uint64_t> lastSlotsGeneration { 0 };

// The increment comes before the value is returned, so the first generation is 1 and 0 stays free
// to mean "no prepared span". The counter is shared by the models, so a span prepared from one
// model does not match the generation of another.
std::uint64_t newSlotsGeneration() noexcept
{
    return ++lastSlotsGeneration;
}

} // namespace

GrooveModel::GrooveModel()
{
    // The buffers exist from the start, so refresh fills one of them instead of making a new one
    // for each placement.
    for (auto& placement : placements)
        placement = new CoarsePlacementModel();

    // Room for a slot at the highest rate a host gives (768 kHz, not oversampled), so that a new
    // rate, which the audio thread's lock waits for, only sets the collector's length.
    collector.reserve ((std::size_t) std::ceil (768000.0 / slotsPerSecond) + 1);

    // The ring's counters run freely as 32-bit numbers and wrap at 2^32. A power of two divides
    // that evenly, so the masked index goes on without a jump when they wrap.
    static_assert ((keptSlotCapacity & (keptSlotCapacity - 1)) == 0, "the kept slots' ring wraps by mask");
    // Value-initialised, so that every page is in memory before the audio thread keeps a slot.
    keptSlots.resize (keptSlotCapacity);
    slotsGeneration = newSlotsGeneration();
}

// Takes the side mutex and brings the live slots up to date before the holder sees them. A holder
// that changes them also ends the current generation; a reader leaves the ring alone while a span
// is being prepared, since the slots must then stay as they were when the copy began. The mutex
// may be entered again by the thread that holds it, which nested calls such as configure,
// takeSlotsOfAnotherCount and markMarkerSlots depend on.
GrooveModel::SideLock::SideLock (GrooveModel& modelToLock, Use use) noexcept
    : model (modelToLock)
{
    model.sideMutex.enter();
    if (use == changes)
        model.slotsChanged();
    else if (! model.keepingForSpan)
        model.writeKeptSlots();
}

// Call with the side mutex held, before changing the slots. It ends the keeping for a span, so
// that later slots go straight to the live store, and the new generation makes prepareSpan stop
// its copy and takeSpan refuse a span prepared earlier.
void GrooveModel::slotsChanged() noexcept
{
    keepingForSpan = false;
    writeKeptSlots();
    slotsGeneration = newSlotsGeneration();
}

GrooveModel::SideLock::~SideLock()
{
    // Slots that the audio thread kept during this hold stay in the ring until the next holder, or
    // the next completed slot, writes them.
    model.sideMutex.exit();
}

GrooveModel::~GrooveModel() = default;

std::int64_t GrooveModel::recordsPerRevolution() const noexcept
{
    // Rounded to the nearest whole record. At 33 1/3 rpm a turn lasts 1.8 s, so this is 1.8 times
    // slotsPerSecond. A speed of 0 gives infinity, which passes the test below and is cut by the
    // cap; a negative or NaN speed fails the test and gives 1.
    const double records = std::floor (60.0 / rpm * slotsPerSecond + 0.5);
    // A side of no speed or an absurd one still gets a revolution that the buffers can hold.
    if (! (records >= 1.0))
        return 1;
    // The cap is a turn that lasts one hour.
    return (std::int64_t) std::min (records, 60.0 * 60.0 * slotsPerSecond);
}

// Gives 0 for an empty or reversed span and for a rate that is zero, negative or NaN, so callers
// need no checks of their own.
std::int32_t GrooveModel::slotCountFor (std::int64_t begin, std::int64_t end, double rate) const noexcept
{
    if (! (rate > 0.0) || end <= begin)
        return 0;
    // A last slot that is only partly covered counts as a whole one: a span of a single sample
    // still has one slot.
    const double slots = std::ceil ((double) (end - begin) / rate * slotsPerSecond);
    return (std::int32_t) std::clamp (slots, 0.0, longestSideSeconds * slotsPerSecond);
}

// Call with the side mutex held. It changes the vectors and the count but not the sums,
// writtenCount or hasCurrent; the caller brings those into line, before the call for slots that
// are cut off or after it when the data is dropped.
void GrooveModel::resizeSlots (std::int32_t count, bool keepData)
{
    HeldLockWork::note (HeldLockWork::Kind::resize, "side slots");
    const auto n = (std::size_t) count;
    if (! keepData)
    {
        live.slots.assign (n, {});
        live.writtenSlots.assign (n, false);
        live.currentSlots.assign (n, false);
        live.markerSlots.resize (n, false);
    }
    else
    {
        live.slots.resize (n);
        live.writtenSlots.resize (n, false);
        live.currentSlots.resize (n, false);
        live.markerSlots.resize (n, false);
    }
    live.slotCount = count;
}

// Sets the span, speed, rate and preview, and returns true only if the slots of `replacement` were
// taken, which then holds the old ones. When only the end moves, the recorded slots stay and those
// past a shorter end are removed; a new begin, speed or rate also restarts the collection of
// samples.
bool GrooveModel::configure (std::int64_t newBegin, std::int64_t newEnd, double newRpm, double newPreview, double newRate,
                             SlotStore* replacement)
{
    // A span beyond the longest side is cut to it, so that a corrupt time cannot ask for more.
    if (newRate > 0.0 && newEnd > newBegin && (double) (newEnd - newBegin) > longestSideSeconds * newRate)
        newEnd = newBegin + (std::int64_t) (longestSideSeconds * newRate);

    bool exchanged = false;
    const auto takeReplacement = [&] (std::int32_t n)
    {
        // The store is used only if it was made for exactly n slots and n differs from the live
        // count. Otherwise it is left untouched and the caller resizes as if none had been given.
        if (replacement == nullptr || replacement->slotCount != n || n == live.slotCount)
            return false;
        // The slots of the new count by exchange: nothing is resized while the side mutex is held.
        takeSlotsOfAnotherCount (*replacement);
        exchanged = true;
        return true;
    };

    if (newBegin == beginSample && newRpm == rpm && newRate == sampleRate)
    {
        if (newEnd != endSample)
        {
            const SideLock lock (*this);
            const std::int32_t n = slotCountFor (beginSample, newEnd, sampleRate);
            if (takeReplacement (n))
            {
                endSample = newEnd;
                return true;
            }
            // Slots past a shorter end leave the sums before they are cut, so that sums over
            // writtenCount stays the mean of what remains. With 1000 slots and n = 900, slots 900
            // to 999 are taken out; when the side grows, the loop does not run.
            for (std::int32_t k = n; k < live.slotCount; ++k)
            {
                if (! live.writtenSlots[(std::size_t) k])
                    continue;
                for (int v = 0; v < SlotSummary::numValues; ++v)
                    live.sums[(std::size_t) v] -= live.slots[(std::size_t) k][v];
                --live.writtenCount;
                live.slots[(std::size_t) k] = {};
                live.writtenSlots[(std::size_t) k] = false;
                live.currentSlots[(std::size_t) k] = false;
            }
            if (n != live.slotCount)
                resizeSlots (n, true);
            live.dirty = true;
            endSample = newEnd;
        }
    }
    else
    {
        // Designed before the side mutex is taken, so that the hold, which the audio thread may
        // have to wait for, does not include this work.
        if (newRate != sampleRate)
            EmphasisFilter::design (sideFilter, 2, newRate);

        const SideLock lock (*this);
        beginSample = newBegin;
        endSample = newEnd;
        rpm = newRpm;
        sampleRate = newRate;
        // Samples in one turn: at 33 1/3 rpm and 48000 Hz, 1.8 s give 86400.
        samplesPerRevolution = (1.0 / (rpm / 60.0)) * sampleRate;
        // Need not be whole, which is why slot boundaries are rounded from k * samplesPerSlot each
        // time and not added up.
        samplesPerSlot = sampleRate / slotsPerSecond;

        const std::int32_t n = slotCountFor (beginSample, endSample, sampleRate);
        // The recorded slots are dropped only if their count changes. The count does not depend on
        // the speed, so a new rpm keeps them, and takeSpan relies on this too: it swaps the slots
        // in first and then calls here with a count that already matches.
        if (n != live.slotCount && ! takeReplacement (n))
        {
            resizeSlots (n, false);
            live.hasCurrent = false;
            live.sums = {};
            live.writtenCount = 0;
        }

        // A slot of more than a million samples (a rate beyond 195 MHz) is never collected.
        const double perSlot = std::isfinite (samplesPerSlot) && samplesPerSlot > 0.0 ? std::ceil (samplesPerSlot) : 0.0;
        // One more than the rounded slot length, since a slot that starts at a rounded-down
        // boundary and ends at a rounded-up one can be that long. With 2.3 samples per slot, slot
        // 3 runs from floor (6.9) = 6 to ceil (9.2) = 10, which is 4 samples, not 3.
        const auto collectorSize = (std::size_t) std::min (perSlot, 1.0e6) + 1;
        if (collector.size() != collectorSize)
            collector.resize (collectorSize);
        restartCollection();
        live.dirty = true;
    }

    if (newPreview != configuredPreview)
    {
        configuredPreview = newPreview;
        live.dirty = true;
    }
    return exchanged;
}

// Forgets a partly collected slot and begins again at slot 0. Positions are relative to
// beginSample, so configure calls this after it has set the new begin and samplesPerSlot.
void GrooveModel::restartCollection() noexcept
{
    sideFilter.reset();
    slotStart = 0;
    slotEnd = (std::int64_t) std::ceil (std::max (samplesPerSlot.get(), 0.0));
    fill = 0;
}

// Takes the settings of the groove and the lathe. Repeating the same values costs nothing more
// than the comparison, as live.dirty stays unset and refresh then has no work.
void GrooveModel::configureWithMarkers (double newOuterRadius, double newInnerRadius, double newRpm, double newInitialWidth,
                                        double newMinimalWidth, double newLand, double newMarkPitch, double newMarkLength,
                                        double newFixedPitch, double newDynamicLand, double newPreview, double newLatheGain,
                                        double newLatheWidth, double newUnitDisplacement, double newLateralTrim,
                                        double newVerticalTrim)
{
    // The speed is not part of the comparison below, so it is handled first. Begin, end and rate
    // are passed on unchanged, which keeps the recorded slots.
    if (newRpm != rpm)
        configure (beginSample, endSample, newRpm, newPreview, sampleRate);

    if (newOuterRadius == outerRadius && newInnerRadius == innerRadius && newInitialWidth == initialWidth
        && newMinimalWidth == minimalWidth && newLand == land && newMarkPitch == markPitch && newMarkLength == markLength
        && newFixedPitch == fixedPitch && newDynamicLand == dynamicLand && newPreview == preview
        && newLatheGain == latheGain && newLatheWidth == latheWidth && newUnitDisplacement == unitDisplacement
        && newLateralTrim == lateralTrim && newVerticalTrim == verticalTrim)
        return;

    outerRadius = newOuterRadius;
    innerRadius = newInnerRadius;
    initialWidth = newInitialWidth;
    minimalWidth = newMinimalWidth;
    land = newLand;
    markPitch = newMarkPitch;
    fixedPitch = newFixedPitch;
    dynamicLand = newDynamicLand;
    preview = newPreview;
    latheGain = newLatheGain;
    latheWidth = newLatheWidth;
    unitDisplacement = newUnitDisplacement;
    lateralTrim = newLateralTrim;
    verticalTrim = newVerticalTrim;
    // Until this is set, computeDiscStatistics fills its output with default records and places
    // nothing.
    configured = true;

    // The length decides how many slots a mark covers. It must be stored before setMarkers, which
    // reads it, and the call is forced because the marks themselves are the same.
    if (newMarkLength != markLength)
    {
        markLength = newMarkLength;
        setMarkers (trackMarks, true);
    }
    live.dirty = true;
}

void GrooveModel::setMarkers (const std::set<double>& marks, bool force)
{
    if (marks == trackMarks && ! force)
        return;
    // configureWithMarkers passes trackMarks itself, in which case there is nothing to copy.
    if (&marks != &trackMarks)
        trackMarks = marks;
    markMarkerSlots();
}

// Rebuilds the marker flags from trackMarks, markLength and the live slot count, so it must run
// after those are set. Clearing the flags first removes marks that are gone, and overlapping marks
// simply set a flag twice.
void GrooveModel::markMarkerSlots()
{
    const SideLock lock (*this);
    std::fill (live.markerSlots.begin(), live.markerSlots.end(), false);
    const double count = (double) live.slotCount;
    for (double mark : trackMarks)
    {
        // Computed in doubles and clipped to the side, so that no mark can index outside it.
        const double first = std::max (std::floor (mark * slotsPerSecond), 0.0);
        const double last = std::min (std::floor ((mark + markLength) * slotsPerSecond), count - 1.0);
        // The last slot is included. If there were 200 slots a second, a mark at 2.0 s of 0.5 s
        // length would flag slots 400 to 500, which is 101 slots. A mark past the end has first >
        // last and flags none.
        for (double k = first; k <= last; k += 1.0)
            live.markerSlots[(std::size_t) k] = true;
    }
    live.dirty = true;
}

// The three limits below shape the placement only while the processor is active, so switching it
// calls for a new placement.
void GrooveModel::setProcessorActive (bool active)
{
    if (active == processorActive)
        return;
    processorActive = active;
    live.dirty = true;
}

// Bounds the lateral extremes of a record in computeDiscStatistics, on both sides of zero.
void GrooveModel::setExcursionLimit (double limit, bool on)
{
    storeLimit (excursionLimit, excursionLimitOn, limit, on);
}

// Bounds the vertical extremes of a record, and through them the groove width and the spacing of
// the turns.
void GrooveModel::setWidthHeadroom (double headroom, bool on)
{
    storeLimit (widthHeadroom, widthLimitOn, headroom, on);
}

// Bounds a record's velocity from above. This changes the velocity hotspots but not the radius or
// the width, which do not depend on it.
void GrooveModel::setVelocityLimit (double limit, bool on)
{
    storeLimit (velocityLimit, velocityLimitOn, limit, on);
}

// Marks the side dirty when either the value or the switch changes, so a new value for a limit
// that is off also leads to a new placement.
void GrooveModel::storeLimit (RelaxedAtomic<double>& value, RelaxedAtomic<bool>& on, double newValue, bool newOn)
{
    if (newValue == value && newOn == on)
        return;
    value = newValue;
    on = newOn;
    live.dirty = true;
}

// Collects consecutive samples of one slot and hands the slot over when its last sample arrives.
// The collection state has no lock of its own, so calls must not overlap. A position outside the
// span is ignored, and a jump to another slot abandons the one begun.
void GrooveModel::writeSample (std::int64_t position, double lateral, double vertical) noexcept
{
    if (position < beginSample || position >= endSample || ! (samplesPerSlot > 0.0))
        return;

    const std::int64_t r = position - beginSample;
    const double perSlot = samplesPerSlot;
    // A sample outside the slot being collected, or one that arrives late in a slot not yet
    // begun (a stream that starts or resumes there), joins at the next slot boundary: a slot is
    // summarised only from its first sample on.
    if (r < slotStart || r >= slotEnd || (fill == 0 && r != slotStart))
    {
        // Finds the slot that holds r and joins it only if r is its first sample. With 2.3 samples
        // per slot and r = 7, k is 3 and that slot starts at 6, so collection waits for slot 4,
        // which starts at floor (9.2) = 9.
        const double k = std::floor ((double) r / perSlot);
        slotStart = (std::int64_t) std::floor (k * perSlot);
        slotEnd = (std::int64_t) std::ceil ((k + 1.0) * perSlot);
        if (r != slotStart)
        {
            slotStart = (std::int64_t) std::floor ((k + 1.0) * perSlot);
            slotEnd = (std::int64_t) std::ceil ((k + 2.0) * perSlot);
        }
        fill = 0;
    }

    // Only the next expected sample is taken. After a gap or a repeat inside the slot the rest do
    // not match `fill`, so the slot is not summarised from incomplete data; a sample of another
    // slot then starts afresh. The size check keeps the write inside the collector.
    if (r - slotStart != fill || (std::size_t) fill >= collector.size())
        return;

    collector[(std::size_t) fill] = { lateral, vertical };
    ++fill;

    if (fill == slotEnd - slotStart)
    {
        completeSlot (r);
        // The following slot starts at the rounded-up boundary, so no sample is collected twice.
        // With 2.3 samples per slot and r = 9 just finished, next is floor (10 / 2.3) = 4, which
        // runs from ceil (9.2) = 10 to ceil (11.5) = 12.
        const double next = std::floor ((double) (r + 1) / perSlot);
        slotStart = (std::int64_t) std::ceil (next * perSlot);
        slotEnd = (std::int64_t) std::ceil ((next + 1.0) * perSlot);
        fill = 0;
    }
}

// Reduces the collected samples to a summary and stores it without waiting if it can. It first
// tries the side mutex, then the ring, and waits for the mutex only when the ring is full.
// `relative` is the position of the slot's last sample; at least one sample must have been
// collected.
void GrooveModel::completeSlot (std::int64_t relative) noexcept
{
    // The last sample gives the right slot where the first might not, as the start is rounded
    // down. With 2.3 samples per slot, slot 3 covers 6 to 9: 9 / 2.3 gives 3, but 6 / 2.3 would
    // give 2.
    const double slotIndex = std::floor ((double) relative / samplesPerSlot);

    StereoFrame low = collector[0], high = collector[0], step { 0.0, 0.0 };
    for (std::int32_t i = 1; i < fill; ++i)
    {
        const StereoFrame& x = collector[(std::size_t) i];
        const StereoFrame& previous = collector[(std::size_t) i - 1];
        for (std::size_t c = 0; c < 2; ++c)
        {
            low[c] = std::min (low[c], x[c]);
            high[c] = std::max (high[c], x[c]);
            // Keeps the largest rise between neighbours; step starts at 0, so falls do not count.
            // Samples 0.1, 0.4, 0.2 give 0.3.
            step[c] = std::max (step[c], x[c] - previous[c]);
        }
    }

    // The order must match the fields of SlotSummary, with the vertical maximum ahead of the
    // minimum. writeSlot compares the first four by index, and the saved form uses the same order.
    // Multiplying a step by the sample rate turns it into a change per second.
    const SlotSummary candidate { (float) low[0], (float) high[0], (float) high[1], (float) low[1],
                                  (float) (sampleRate * step[0]), (float) (sampleRate * step[1]) };

    // No side has more slots than an int holds; anything else (a negative or absurd index) is
    // no slot at all.
    if (! (slotIndex >= 0.0 && slotIndex < (double) std::numeric_limits<std::int32_t>::max()))
        return;
    const auto slot = (std::int64_t) slotIndex;

    if (LockWaits::tryEnter (sideMutex, LockWaits::Lock::side))
    {
        // While a span's preparation copies the slots, they are kept like those of a held mutex.
        if (! keepingForSpan)
        {
            // Kept slots go first, so that when the same slot was recorded twice the later
            // recording has the last word.
            writeKeptSlots();
            writeSlot (slot, candidate);
            sideMutex.exit();
            return;
        }
        // The mutex was free, but a span is being copied; the slot has to go to the ring instead
        // of the live store.
        sideMutex.exit();
    }

    if (keepSlot (slot, candidate))
        return;

    // More slots came than the store holds while another thread held the mutex (no holder
    // keeps it for seconds) or a span was prepared: waiting loses none of them, and a
    // preparation that kept them so long is made again.
    const double waitStart = LockWaits::now();
    sideMutex.enter();
    LockWaits::record (LockWaits::Lock::side, LockWaits::now() - waitStart);
    // This ends the span's keeping and its generation, so that prepareSpan or takeSpan reports
    // failure and the span is not swapped in without these slots.
    if (keepingForSpan)
        slotsChanged();
    writeKeptSlots();
    writeSlot (slot, candidate);
    sideMutex.exit();
}

// The writing end of the ring. Only one thread may call it, as it advances keptEnd without a
// compare. Returns false when the ring is full and leaves the kept slots as they are.
bool GrooveModel::keepSlot (std::int64_t slot, const SlotSummary& candidate) noexcept
{
    const std::uint32_t end = keptEnd.load (std::memory_order_relaxed);
    // The unsigned difference stays right when the counters wrap: end = 5 and begin = 4294967290
    // give 11 kept slots. The acquire pairs with the release in writeKeptSlots, so a place is
    // reused only after it has been read.
    if (end - keptBegin.load (std::memory_order_acquire) >= keptSlotCapacity)
        return false;

    keptSlots[end & (keptSlotCapacity - 1)] = { slot, candidate };
    // Released after the entry is filled in, so that a reader which sees the new end also sees the
    // whole entry.
    keptEnd.store (end + 1, std::memory_order_release);
    return true;
}

// The reading end of the ring; call with the side mutex held, which is what makes its callers take
// turns. Slots kept after keptEnd was read stay for the next call.
void GrooveModel::writeKeptSlots() noexcept
{
    const std::uint32_t end = keptEnd.load (std::memory_order_acquire);
    std::uint32_t begin = keptBegin.load (std::memory_order_relaxed);
    if (begin == end)
        return;

    for (; begin != end; ++begin)
    {
        const auto& kept = keptSlots[begin & (keptSlotCapacity - 1)];
        writeSlot (kept.slot, kept.summary);
    }
    // Stored once the entries have been read. Moving it earlier would let keepSlot overwrite an
    // entry that is still being copied.
    keptBegin.store (end, std::memory_order_release);
}

// Puts a summary into the live store and keeps the sums, the count and the flags in step with it;
// call with the side mutex held. A slot outside the side, such as one kept before the side was
// shortened, is dropped.
void GrooveModel::writeSlot (std::int64_t slot, const SlotSummary& candidate) noexcept
{
    if (slot < 0 || slot >= (std::int64_t) live.slotCount)
        return;
    const auto s = (std::size_t) slot;

    bool keep = false;
    // A slot recorded again with nearly the same extremes keeps its old values, so playing the
    // same programme twice does not force a new placement. The two step rates are not compared. A
    // stored 0.5 against a new 0.5005 differs by less than 1/1024 (about 0.00098) and stays; 0.502
    // replaces it.
    if (live.writtenSlots[s])
    {
        float difference = 0.0f;
        for (int v = 0; v < 4; ++v)
            difference = std::max (difference, std::abs (live.slots[s][v] - candidate[v]));
        keep = difference <= 1.0f / 1024.0f;
    }

    if (! keep)
    {
        // The old values must leave the sums before they are overwritten, or the average would
        // count this slot twice.
        if (live.writtenSlots[s])
        {
            for (int v = 0; v < SlotSummary::numValues; ++v)
                live.sums[(std::size_t) v] -= live.slots[s][v];
            --live.writtenCount;
        }
        live.slots[s] = candidate;
        live.writtenSlots[s] = true;
        for (int v = 0; v < SlotSummary::numValues; ++v)
            live.sums[(std::size_t) v] += candidate[v];
        ++live.writtenCount;
        live.dirty = true;
    }

    // Done for a slot that kept its old values too, because it has now been recorded with the
    // present settings, which the progress map shows.
    if (! live.currentSlots[s])
    {
        live.currentSlots[s] = true;
        live.hasCurrent = true;
        live.dirty = true;
    }
}

// Forgets the recorded programme but leaves the marks and the span. The old summaries remain in
// memory, unused, since readers check writtenSlots first.
void GrooveModel::clearRecordedAudio()
{
    const SideLock lock (*this);
    std::fill (live.writtenSlots.begin(), live.writtenSlots.end(), false);
    std::fill (live.currentSlots.begin(), live.currentSlots.end(), false);
    live.hasCurrent = false;
    live.sums = {};
    live.writtenCount = 0;
    live.dirty = true;
}

// Keeps the recorded levels but counts them as recorded earlier. The averages do not change, yet
// the side becomes dirty because the progress map does.
void GrooveModel::clearCurrentLevels()
{
    const SideLock lock (*this);
    if (! live.hasCurrent)
        return;
    std::fill (live.currentSlots.begin(), live.currentSlots.end(), false);
    live.hasCurrent = false;
    live.dirty = true;
}

namespace
{
/** Writes the saved form of slots [begin, end) of `store` from `bytes` on (24 bytes per slot,
    -1.0 six times for an unwritten one). */
void writeSavedSlots (char* bytes, const SlotStore& store, std::size_t begin, std::size_t end) noexcept
{
    SlotSummary unwritten;
    for (int v = 0; v < SlotSummary::numValues; ++v)
        unwritten[v] = unwrittenValue;
    for (std::size_t k = begin; k < end; ++k)
    {
        // A slot past the end of the store is written as unwritten, so a count read before the
        // store shrank still gives full output. `bytes` belongs to slot `begin`, not to slot 0.
        const bool written = k < store.slots.size() && store.writtenSlots[k];
        std::memcpy (bytes + (k - begin) * sizeof (SlotSummary), written ? &store.slots[k] : &unwritten, sizeof (SlotSummary));
    }
}
} // namespace

// Restores slots from their saved bytes. The new store is built without the side mutex and then
// swapped in, and the old slots are freed with `restored` after the mutex is released.
void GrooveModel::restoreSlots (const void* data, std::size_t numBytes)
{
    // The count changes under the processor mutex only, which the callers hold; the slots are
    // read outside the side mutex, which the audio thread waits for.
    std::int32_t count = 0;
    {
        const SideLock lock (*this, SideLock::reads);
        count = live.slotCount;
    }
    SlotStore restored;
    readSlots (restored, count, data, numBytes);
    takeSlots (restored);
}

// Restores from a store whose count may differ from the live one. Passing through the saved form
// fits it: with 80 slots read and 100 live, the last 20 become unwritten; with more slots read,
// the surplus is left out.
void GrooveModel::restoreSlots (const SlotStore& read)
{
    std::int32_t count = 0;
    {
        const SideLock lock (*this);
        count = live.slotCount;
    }
    SlotStore restored;
    readSlots (restored, count, [&read] (void* room, std::size_t numBytes)
               { writeSavedSlots (static_cast<char*> (room), read, 0, numBytes / sizeof (SlotSummary)); });
    takeSlots (restored);
}

// Reads saved bytes of any length. A broken last slot is ignored: 50 bytes hold 2 slots of 24
// bytes and the last 2 bytes are dropped. Null data gives a store of unwritten slots.
void GrooveModel::readSlots (SlotStore& out, std::int32_t slotCount, const void* data, std::size_t numBytes)
{
    // The whole slots stored; the rest unwritten.
    const auto storedBytes = data != nullptr ? numBytes / sizeof (SlotSummary) * sizeof (SlotSummary) : 0;
    readSlots (out, slotCount, [data, storedBytes] (void* room, std::size_t roomBytes)
               {
                   const auto copied = std::min (storedBytes, roomBytes);
                   if (copied > 0)
                       std::memcpy (room, data, copied);
                   // Whole slots were copied, so the filling starts at a slot's first float and
                   // the rest is recognised as unwritten below.
                   std::fill (static_cast<float*> (room) + copied / sizeof (float), static_cast<float*> (room) + roomBytes / sizeof (float),
                              unwrittenValue);
               });
}

// Lets the writer fill the slots in place and then derives the flags, the sums and the count from
// them, so no second buffer is needed.
void GrooveModel::readSlots (SlotStore& out, std::int32_t slotCount, const PayloadWriter& writePayload)
{
    HeldLockWork::note (HeldLockWork::Kind::copy, "side slots");
    const auto n = (std::size_t) std::max (slotCount, 0);
    LargePages::reserve (out.slots, n);
    out.slots.assign (n, {});
    out.writtenSlots.assign (n, false);
    out.slotCount = (std::int32_t) n;
    out.sums = {};
    out.writtenCount = 0;

    // The saved form of a slot is its six floats in place.
    static_assert (sizeof (SlotSummary) == SlotSummary::numValues * sizeof (float) && std::is_trivially_copyable_v<SlotSummary>);
    // The writer must fill the whole room. A slot that it leaves at zero would be counted as
    // written and silent, since only six times -1.0 means unwritten.
    if (n > 0)
        writePayload (out.slots.data(), n * sizeof (SlotSummary));

    for (std::size_t k = 0; k < n; ++k)
    {
        auto& summary = out.slots[k];
        bool unwritten = true;
        // One value of -1.0 is not enough, as a real extreme can be that. The step rates of a
        // recorded slot are not negative, so a recorded slot cannot match in all six.
        for (int v = 0; v < SlotSummary::numValues; ++v)
            unwritten = unwritten && summary[v] == unwrittenValue;
        if (unwritten)
        {
            // Set back to zero, so that the marker value is not taken for a level.
            summary = {};
            continue;
        }

        out.writtenSlots[k] = true;
        for (int v = 0; v < SlotSummary::numValues; ++v)
            out.sums[(std::size_t) v] += summary[v];
        ++out.writtenCount;
    }

    // Restored slots count as current, as if they had been recorded with the present settings.
    out.currentSlots = out.writtenSlots;
    // Marks are not part of the saved form. takeSlots leaves the live flags in place, and
    // takeSlotsOfAnotherCount computes them anew.
    out.markerSlots.assign (n, false);
}

// Swaps in a store of a different length. The count and the marker vector must be exchanged before
// markMarkerSlots, which clips the marks to the count and writes into the vector.
void GrooveModel::takeSlotsOfAnotherCount (SlotStore& restored) noexcept
{
    const SideLock lock (*this);
    exchangeSlots (restored);
    std::swap (live.slotCount, restored.slotCount);
    std::swap (live.markerSlots, restored.markerSlots);
    markMarkerSlots();
}

// Swaps in a store of the same length and leaves the marker flags, which still fit. Returns false
// and changes nothing if the live count is no longer the one the store was made for.
bool GrooveModel::takeSlots (SlotStore& restored) noexcept
{
    const SideLock lock (*this);
    if (restored.slotCount != live.slotCount)
        return false;

    exchangeSlots (restored);
    return true;
}

// Swapping moves no slots and frees nothing, so the hold stays short however long the side is. The
// old contents leave in `restored`; the count and the marker flags are left to the caller.
void GrooveModel::exchangeSlots (SlotStore& restored) noexcept
{
    std::swap (live.slots, restored.slots);
    std::swap (live.writtenSlots, restored.writtenSlots);
    std::swap (live.currentSlots, restored.currentSlots);
    std::swap (live.sums, restored.sums);
    std::swap (live.writtenCount, restored.writtenCount);
    live.hasCurrent = true;
    live.dirty = true;
}

namespace
{
/** The slots copied in one hold of the side mutex: about 100 kB, a few tens of microseconds. */
constexpr std::size_t slotsPerStretch = 4096;
} // namespace

// Runs copyStretch over [first, last) with a fresh hold of the side mutex for each stretch, so the
// audio thread can get in between. Slots 0 to 9999 go as 0 to 4095, 4096 to 8191 and 8192 to 9999.
// The live slots may change between two stretches, so the result need not show a single moment.
template <typename CopyStretch>
void GrooveModel::copyInStretches (std::size_t first, std::size_t last, CopyStretch&& copyStretch)
{
    for (std::size_t begin = first; begin < last; begin += slotsPerStretch)
    {
        const SideLock lock (*this, SideLock::reads);
        copyStretch (begin, std::min (last, begin + slotsPerStretch));
    }
}

// Takes no lock, so `store` must not be written meanwhile; for the live store use
// snapshotLiveSlots.
void GrooveModel::snapshotSlots (juce::MemoryBlock& out, const SlotStore& store)
{
    static_assert (sizeof (SlotSummary) == 24, "a saved slot is six floats");
    const auto n = (std::size_t) std::max (store.slotCount, 0);
    out.setSize (n * sizeof (SlotSummary));
    writeSavedSlots (static_cast<char*> (out.getData()), store, 0, n);
}

// The size is fixed by the count read first. The filling and the allocation happen outside the
// mutex, so only the copying itself can hold up the audio thread.
void GrooveModel::snapshotLiveSlots (juce::MemoryBlock& out)
{
    HeldLockWork::note (HeldLockWork::Kind::copy, "side slots, saved form");
    std::size_t n = 0;
    {
        const SideLock lock (*this, SideLock::reads);
        n = (std::size_t) std::max (live.slotCount, 0);
    }

    // Every page in memory before the first stretch is copied into it.
    out.setSize (n * sizeof (SlotSummary));
    LargePages::advise (out.getData(), out.getSize());
    out.fillWith (0);

    auto* bytes = static_cast<char*> (out.getData());
    copyInStretches (0, n, [&] (std::size_t begin, std::size_t end)
                     { writeSavedSlots (bytes + begin * sizeof (SlotSummary), live, begin, end); });
}

std::size_t GrooveModel::savedSlotBytes()
{
    const SideLock lock (*this, SideLock::reads);
    return (std::size_t) std::max (live.slotCount, 0) * sizeof (SlotSummary);
}

// Hands out the saved form piece by piece, without a buffer for the whole side. `take` runs with
// this function's hold released, so it may be slow. The same buffer serves the next stretch, so
// the data is good only until `take` returns.
void GrooveModel::handSavedSlots (const std::function<void (const void* data, std::size_t numBytes)>& take)
{
    HeldLockWork::note (HeldLockWork::Kind::copy, "side slots, saved form");
    const auto n = savedSlotBytes() / sizeof (SlotSummary);

    // Every page of the stretch in memory before the first copy into it.
    std::vector<char> stretch (std::min (n, slotsPerStretch) * sizeof (SlotSummary));
    for (std::size_t begin = 0; begin < n; begin += slotsPerStretch)
    {
        const auto end = std::min (n, begin + slotsPerStretch);
        {
            const SideLock lock (*this, SideLock::reads);
            writeSavedSlots (stretch.data(), live, begin, end);
        }
        take (stretch.data(), (end - begin) * sizeof (SlotSummary));
    }
}

// Copies the live store into one that is used again and again, so that its memory is reused from
// one refresh to the next.
void GrooveModel::copyLiveSlots (SlotStore& destination)
{
    HeldLockWork::note (HeldLockWork::Kind::copy, "side slots");
    std::size_t n = 0;
    {
        const SideLock lock (*this, SideLock::reads);
        // The smallest of the sizes, so that no vector is read past its end if they differ.
        n = std::min ({ (std::size_t) std::max (live.slotCount, 0), live.slots.size(), live.writtenSlots.size(),
                        live.currentSlots.size(), live.markerSlots.size() });
    }

    // Slots beyond those the destination holds are appended as they are copied, into room
    // reserved here: the megabytes of a long side are written once, not cleared first.
    LargePages::reserve (destination.slots, n);
    destination.slots.resize (std::min (destination.slots.size(), n));
    destination.writtenSlots.resize (n);
    destination.currentSlots.resize (n);
    destination.markerSlots.resize (n);
    destination.slotCount = (std::int32_t) n;

    copyInStretches (0, n, [&] (std::size_t begin, std::size_t end)
    {
        const auto first = (std::ptrdiff_t) begin, last = (std::ptrdiff_t) end;
        auto& slots = destination.slots;
        // Splits the stretch into slots the destination already has, which are overwritten, and
        // new ones, which are appended. With 5000 held and the stretch 4096 to 8191, slots up to
        // 4999 are overwritten and the rest appended. This needs the stretches to come in rising
        // order without gaps.
        const auto held = (std::ptrdiff_t) std::clamp (slots.size(), begin, end);
        std::copy (live.slots.begin() + first, live.slots.begin() + held, slots.begin() + first);
        slots.insert (slots.end(), live.slots.begin() + held, live.slots.begin() + last);
        std::copy (live.writtenSlots.begin() + first, live.writtenSlots.begin() + last, destination.writtenSlots.begin() + first);
        std::copy (live.currentSlots.begin() + first, live.currentSlots.begin() + last, destination.currentSlots.begin() + first);
        std::copy (live.markerSlots.begin() + first, live.markerSlots.begin() + last, destination.markerSlots.begin() + first);
    });

    // The totals are read together in a last hold. If a slot changed after its stretch was copied,
    // writeSlot has set live.dirty, and the next refresh evens out the difference.
    const SideLock lock (*this, SideLock::reads);
    destination.dirty.store (live.dirty.load());
    destination.hasCurrent.store (live.hasCurrent.load());
    destination.sums = live.sums;
    destination.writtenCount = live.writtenCount;
}

// Builds the slots of a new span beside the live ones, so that takeSpan only has to swap. Returns
// false if the live slots were changed by others during the copy, in which case `out` is void and
// must be prepared again. A span with an unchanged slot count is ready at once, with nothing to
// copy.
bool GrooveModel::prepareSpan (std::int64_t newBegin, std::int64_t newEnd, double newRpm, double newRate, PreparedSpan& out)
{
    // Cut as configure() cuts it.
    if (newRate > 0.0 && newEnd > newBegin && (double) (newEnd - newBegin) > longestSideSeconds * newRate)
        newEnd = newBegin + (std::int64_t) (longestSideSeconds * newRate);

    out.beginSample = newBegin;
    out.endSample = newEnd;
    out.rpm = newRpm;
    out.sampleRate = newRate;

    // The geometry changes only with the slots' generation, so both are read in one hold.
    bool keepsSlots = false;
    std::int32_t count = 0, n = 0;
    std::array<double, SlotSummary::numValues> sums {};
    std::int32_t writtenCount = 0;
    bool hasCurrent = false;
    {
        const SideLock lock (*this);
        // Only the end may differ if recorded slots are to stay, as a slot's place depends on the
        // begin and the rate.
        keepsSlots = newBegin == beginSample && newRpm == rpm && newRate == sampleRate;
        count = std::min ({ live.slotCount, (std::int32_t) live.slots.size(), (std::int32_t) live.writtenSlots.size(),
                            (std::int32_t) live.currentSlots.size(), (std::int32_t) live.markerSlots.size() });
        n = slotCountFor (newBegin, newEnd, newRate);
        out.generation = slotsGeneration;
        out.exchangesSlots = n != live.slotCount;
        if (! out.exchangesSlots)
            return true;

        HeldLockWork::note (HeldLockWork::Kind::copy, "side slots for a new span");
        // From here the audio thread's slots go to the ring, which keeps the sums read below true
        // to the slots copied later. It lasts until takeSpan, dropPreparedSpan or another change
        // ends it.
        keepingForSpan = keepsSlots;
        sums = live.sums;
        writtenCount = live.writtenCount;
        hasCurrent = live.hasCurrent;
    }

    auto& store = out.slots;
    const auto size = (std::size_t) n;
    LargePages::reserve (store.slots, size);
    store.slots.assign (size, {});
    store.writtenSlots.assign (size, false);
    store.currentSlots.assign (size, false);
    store.markerSlots.assign (size, false);
    store.slotCount = n;

    // The audio thread writes none of the slots meanwhile; another writer changes the generation.
    bool current = true;
    const auto kept = (std::size_t) std::min (n, count);
    copyInStretches (0, kept, [&] (std::size_t begin, std::size_t end)
    {
        // The test is made under the lock of each stretch. Once the generation has moved on, the
        // live vectors may have another length, so the remaining stretches touch nothing.
        if (! (current = current && slotsGeneration == out.generation))
            return;
        const auto first = (std::ptrdiff_t) begin, last = (std::ptrdiff_t) end;
        std::copy (live.markerSlots.begin() + first, live.markerSlots.begin() + last, store.markerSlots.begin() + first);
        // A span with another begin, speed or rate starts without recorded audio and takes over
        // just the marker flags.
        if (! keepsSlots)
            return;
        std::copy (live.slots.begin() + first, live.slots.begin() + last, store.slots.begin() + first);
        std::copy (live.writtenSlots.begin() + first, live.writtenSlots.begin() + last, store.writtenSlots.begin() + first);
        std::copy (live.currentSlots.begin() + first, live.currentSlots.begin() + last, store.currentSlots.begin() + first);
    });

    // The slots beyond a shorter end leave the sums, in configure()'s order.
    if (keepsSlots)
        copyInStretches (kept, (std::size_t) count, [&] (std::size_t begin, std::size_t end)
        {
            if (! (current = current && slotsGeneration == out.generation))
                return;
            for (std::size_t k = begin; k < end; ++k)
            {
                if (! live.writtenSlots[k])
                    continue;
                // Subtracting from the live sums, instead of adding up the kept slots, gives the
                // same rounding as configure.
                for (int v = 0; v < SlotSummary::numValues; ++v)
                    sums[(std::size_t) v] -= live.slots[k][v];
                --writtenCount;
            }
        });

    if (! current)
    {
        dropPreparedSpan (out);
        return false;
    }

    if (keepsSlots)
    {
        store.sums = sums;
        store.writtenCount = writtenCount;
        store.hasCurrent = hasCurrent;
    }
    return true;
}

// Swaps a prepared span in and sets its geometry. Returns false and leaves the live slots alone if
// the span was dropped, already taken or overtaken by another change; the caller can then prepare
// again or call configure.
bool GrooveModel::takeSpan (PreparedSpan& prepared, double newPreview)
{
    {
        // A plain lock and not a SideLock: one taken for changes would start a new generation
        // before the comparison, and the span would then be refused every time.
        const juce::ScopedLock lock (sideMutex);
        if (prepared.generation == 0 || prepared.generation != slotsGeneration)
            return false;

        if (prepared.exchangesSlots)
        {
            // Slots kept for a span that keeps none belong to the slots it replaces.
            if (! keepingForSpan)
                writeKeptSlots();

            auto& store = prepared.slots;
            // The replaced slots end up in `prepared`, so their memory is freed by whoever owns it
            // and not during this hold.
            std::swap (live.slots, store.slots);
            std::swap (live.writtenSlots, store.writtenSlots);
            std::swap (live.currentSlots, store.currentSlots);
            std::swap (live.markerSlots, store.markerSlots);
            std::swap (live.sums, store.sums);
            std::swap (live.writtenCount, store.writtenCount);
            std::swap (live.slotCount, store.slotCount);
            const bool hadCurrent = live.hasCurrent;
            live.hasCurrent = store.hasCurrent.load();
            store.hasCurrent = hadCurrent;
            live.dirty = true;
        }

        // What the audio thread kept while the slots were copied goes into the new ones.
        slotsChanged();
    }

    // Marks the span as used, so that a second call is refused and cannot swap the old slots back.
    prepared.generation = 0;
    // The slot count is the span's already: nothing is resized.
    configure (prepared.beginSample, prepared.endSample, prepared.rpm, newPreview, prepared.sampleRate);
    return true;
}

// Gives up a prepared span and puts the slots kept for it into the live store. If the generation
// has moved on, the keeping has already ended or belongs to a newer span, and only this span's own
// mark is cleared.
void GrooveModel::dropPreparedSpan (PreparedSpan& prepared) noexcept
{
    const juce::ScopedLock lock (sideMutex);
    if (prepared.generation != 0 && prepared.generation == slotsGeneration && keepingForSpan)
    {
        keepingForSpan = false;
        writeKeptSlots();
    }
    prepared.generation = 0;
}

// Copies the settings and the geometry, but not the slots, the marks or a partly collected slot.
// Each value is read on its own, so the copy is of one moment only if the source is not being
// changed. It does not set live.dirty.
void GrooveModel::copySettings (const GrooveModel& source) noexcept
{
    outerRadius = source.outerRadius.get();
    innerRadius = source.innerRadius.get();
    initialWidth = source.initialWidth.get();
    minimalWidth = source.minimalWidth.get();
    land = source.land.get();
    markPitch = source.markPitch.get();
    markLength = source.markLength.get();
    fixedPitch = source.fixedPitch.get();
    dynamicLand = source.dynamicLand.get();
    preview = source.preview.get();
    configured = source.configured.get();
    latheGain = source.latheGain.get();
    latheWidth = source.latheWidth.get();
    unitDisplacement = source.unitDisplacement.get();
    lateralTrim = source.lateralTrim.get();
    verticalTrim = source.verticalTrim.get();
    processorActive = source.processorActive.get();
    excursionLimit = source.excursionLimit.get();
    excursionLimitOn = source.excursionLimitOn.get();
    widthHeadroom = source.widthHeadroom.get();
    widthLimitOn = source.widthLimitOn.get();
    velocityLimit = source.velocityLimit.get();
    velocityLimitOn = source.velocityLimitOn.get();

    sampleRate = source.sampleRate.get();
    samplesPerRevolution = source.samplesPerRevolution.get();
    beginSample = source.beginSample.get();
    endSample = source.endSample.get();
    rpm = source.rpm.get();
    configuredPreview = source.configuredPreview.get();
    samplesPerSlot = source.samplesPerSlot.get();
}

// Computes a new placement if something changed since the last one. `working` and the chosen
// buffer have no lock of their own, so two calls must not run at once.
void GrooveModel::refresh()
{
    HeldLockWork::note (HeldLockWork::Kind::design, "placement model");
    if (refreshSuspended)
        return;
    // Cleared before the copy: a change that comes during the copy or the computation sets it
    // again and is picked up by the next call.
    if (! live.dirty.exchange (false))
        return;

    copyLiveSlots (working);
    if (working.slotCount == 0)
        return;

    std::int32_t freeIndex = -1;
    {
        const juce::ScopedLock lock (modelMutex);
        // The shown index before the read one: readRecords marks a buffer, then checks that it is
        // still the shown one, so a buffer it reads is seen either here or there.
        const std::int32_t shown = shownIndex.load(), read = readIndex.load(), finished = finishedIndex.load();
        for (std::int32_t index = 0; index < numBuffers && freeIndex < 0; ++index)
            if (index != finished && index != shown && index != read)
                freeIndex = index;
    }

    // Every buffer is finished, shown or being read (the editor published after the engine began
    // reading): the next round places the side.
    if (freeIndex < 0)
    {
        live.dirty = true;
        return;
    }

    // Runs without the model mutex, which publishPlacement only tries, so a long computation does
    // not keep a finished placement from being shown.
    computeDiscStatistics (*this, *placements[(std::size_t) freeIndex], working);

    const juce::ScopedLock lock (modelMutex);
    // Set after the records are complete, as publishPlacement may show this buffer from here on.
    finishedIndex = freeIndex;
}

// Makes the finished placement the shown one and returns it, or null if there is nothing new,
// nothing finished yet or the mutex is busy. On null the caller keeps what it has and asks again
// later.
CoarsePlacementModel::Ptr GrooveModel::publishPlacement (const CoarsePlacementModel* lastPublished)
{
    const juce::ScopedTryLock lock (modelMutex);
    if (! lock.isLocked())
    {
        LockWaits::countHeld (LockWaits::Lock::model);
        return nullptr;
    }

    const std::int32_t shown = finishedIndex.load();
    shownIndex = shown;
    if (shown < 0)
        return nullptr;
    auto& placement = placements[(std::size_t) shown];
    // Comparing pointers is enough: refresh leaves the shown and the finished buffer alone, so a
    // newer placement lies in another buffer.
    if (placement.get() == lastPublished)
        return nullptr;
    return placement;
}

// finishedIndex is below 0 until the first refresh has completed a placement.
bool GrooveModel::hasFinishedPlacement() const
{
    return finishedIndex.load() >= 0;
}

// Fills `out` with the records from `first` on, without a lock. Positions before the side, past
// its end or without a placement get made-up but plausible records, so the caller has no gaps to
// deal with.
void GrooveModel::readRecords (std::int32_t first, std::vector<GrooveRecord>& out) const
{
    // The shown buffer is marked as read before it is read, and read only when it is still the
    // shown one after the mark: a refresh that chose its buffer before the mark saw it shown.
    std::int32_t shown = shownIndex.load();
    for (;;)
    {
        readIndex.store (shown);
        const std::int32_t again = shownIndex.load();
        if (again == shown)
            break;
        shown = again;
    }
    // Clears the mark on each way out of the function. A mark left behind would keep refresh from
    // using that buffer.
    const struct ReadEnds
    {
        std::atomic<std::int32_t>& index;
        ~ReadEnds() { index.store (-1); }
    } readEnds { readIndex };

    // Half widths are kept as negative numbers throughout, so a wider groove has the smaller
    // value.
    const double halfWidth = -initialWidth / 2.0;

    if (shown >= 0 && shown < numBuffers && placements[(std::size_t) shown] != nullptr)
    {
        const CoarsePlacementModel& model = *placements[(std::size_t) shown];
        // Negative, so that a negative r gives a positive number of turns: one turn before the
        // start lies initialWidth + land outside the outer radius.
        const double recordsPerTurn = -60.0 / model.rpm * slotsPerSecond;
        for (std::size_t i = 0; i < out.size(); ++i)
        {
            const std::int64_t r = (std::int64_t) first + (std::int64_t) i;
            if (r >= 0 && r < model.recordCount)
            {
                out[i] = model.records[(std::size_t) r];
                continue;
            }

            GrooveRecord record;
            record.negHalfWidth = halfWidth;
            if (model.recordCount < 1)
                record.radius = model.outerRadius;
            else if (r < 0)
                record.radius = model.outerRadius + (initialWidth + land) * ((double) r / recordsPerTurn);
            else
            {
                // Past the end the groove stays at the last radius and width, without excursions.
                const GrooveRecord& last = model.records[(std::size_t) model.recordCount - 1];
                record.radius = last.radius;
                record.negHalfWidth = last.negHalfWidth;
            }
            out[i] = record;
        }
        return;
    }

    const double perTurn = (double) recordsPerRevolution();
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const double r = (double) first + (double) i;
        GrooveRecord record;
        record.negHalfWidth = halfWidth;
        // Without a placement the radius falls evenly from outer to inner over 1000 turns, so one
        // turn takes a thousandth of the way.
        record.radius = outerRadius - (outerRadius - innerRadius) * (r / perTurn) / 1000.0;
        out[i] = record;
    }
}

// Computes the placement in passes over the records: excursions and velocity, then width and
// radius, then hotspots and the progress map. Settings come from `side`, but slots are read from
// `store`, a copy that does not change meanwhile. `out` must not be in use by a reader.
void GrooveModel::computeDiscStatistics (const GrooveModel& side, CoarsePlacementModel& out, const SlotStore& store)
{
    const std::int64_t n = std::max (store.slotCount, 0);
    const std::int64_t perTurn = side.recordsPerRevolution();
    const double previewFraction = std::clamp (side.preview.get(), 1.0 / 16.0, 1.0);
    // How many records the placement looks ahead, between 1/16 of a turn and a full one. With 360
    // records per turn, a preview of 0.5 gives 180 and a preview of 0 gives floor (22.5 + 0.5) =
    // 23.
    const std::int64_t ahead = std::max<std::int64_t> (1, (std::int64_t) std::floor ((double) perTurn * previewFraction + 0.5));

    out.recordCount = (std::int32_t) n;
    // The extra records past the side are working room for the look-ahead; recordCount leaves them
    // out for readers.
    const auto recordsHeld = (std::size_t) (n + std::max (perTurn, ahead));
    LargePages::reserve (out.records, recordsHeld);
    out.outerRadius = side.outerRadius;
    out.innerRadius = side.innerRadius;
    out.rpm = side.rpm;
    if (n == 0 || ! side.configured)
    {
        out.records.assign (recordsHeld, GrooveRecord {});
        return;
    }

    // The records are appended as the first pass computes them and the working space after them
    // is empty: the tens of megabytes of a long side are written once, not cleared first.
    auto& records = out.records;
    records.clear();
    const double w0 = side.initialWidth;
    const double lt = side.lateralTrim, vt = side.verticalTrim;

    // Excursions and velocity; unwritten slots outside the marks take the average programme.
    SlotSummary average;
    if (store.writtenCount > 0)
        for (int v = 0; v < SlotSummary::numValues; ++v)
            average[v] = (float) (store.sums[(std::size_t) v] / store.writtenCount);

    const double g = side.latheGain, w = side.latheWidth, u = side.unitDisplacement;
    // Runs past the end, so that the look-ahead of the last records finds silence there. An
    // unwritten slot inside a mark is silent as well.
    for (std::int64_t i = 0; i < n + ahead; ++i)
    {
        SlotSummary s;
        if (i < n)
        {
            const auto k = (std::size_t) i;
            if (k < store.slots.size() && store.writtenSlots[k])
                s = store.slots[k];
            else if (! store.isMark (i))
                s = average;
        }

        GrooveRecord record;
        record.lateralMin = g * s.lateralMin * u;
        record.lateralMax = g * s.lateralMax * u;
        record.verticalMin = g * w * s.verticalMin * u;
        record.verticalMax = g * w * s.verticalMax * u;
        record.velocity = g * w * s.verticalStepRate * u + s.lateralStepRate * u * g;

        if (side.processorActive)
        {
            auto limit = [] (double& x, double bound)
            {
                // Cuts the size and keeps the sign: -80 with a bound of 50 becomes -50.
                if (std::abs (x) > bound)
                    x = std::copysign (bound, x);
            };
            if (side.excursionLimitOn)
            {
                limit (record.lateralMin, side.excursionLimit);
                limit (record.lateralMax, side.excursionLimit);
            }
            if (side.widthLimitOn)
            {
                limit (record.verticalMin, side.widthHeadroom);
                limit (record.verticalMax, side.widthHeadroom);
            }
            if (side.velocityLimitOn && record.velocity > side.velocityLimit)
                record.velocity = side.velocityLimit;
        }
        records.push_back (record);
    }
    records.resize (recordsHeld);

    const double recordsPerTurn = (double) perTurn;
    if (side.fixedPitch != 0.0)
    {
        const double f = side.fixedPitch;
        // The filter starts as if it had run on the fixed pitch for a long time, so the spiral has
        // its full pitch from the first record.
        double x1 = f, x2 = f, y1 = f * fixedSmootherSteadyGain, y2 = y1;
        double radius = side.outerRadius;
        for (std::int64_t i = 0; i < n; ++i)
        {
            GrooveRecord& record = records[(std::size_t) i];
            record.negHalfWidth = -w0 / 2.0;
            record.radius = radius;
            // At a mark the pitch jumps to markPitch; the filter turns the jump into a gradual
            // change.
            const double x = store.isMark (i) ? side.markPitch.get() : f;
            const double y = fixedSmootherB0 * x + fixedSmootherB1 * x1 + fixedSmootherB2 * x2 + fixedSmootherA1 * y1 + fixedSmootherA2 * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            // The pitch is the travel per turn, so one record moves by its share. Subtracted after
            // the radius is stored, which puts record 0 exactly at the outer radius.
            radius -= y / recordsPerTurn;
        }
    }
    else
    {
        // Groove width: the largest vertical need over the preview, smoothed over the preview.
        SlidingMaxTree window;
        // One longer than the average below. Record q takes the average over q + 1 to q + ahead,
        // and each of those windows still reaches back to q, so the smoothed width is not narrower
        // than q itself needs.
        window.prepare (boundedWindow (ahead + 1));
        window.fill (0.0);
        for (std::int64_t i = 0; i < n + ahead; ++i)
        {
            window.push (records[(std::size_t) i].verticalMax);
            // With negative half widths the smaller value is the wider groove, so min keeps at
            // least the initial width.
            records[(std::size_t) i].negHalfWidth = std::min (-w0 / 2.0, -side.minimalWidth / 2.0 - window.extremum() * vt);
        }

        MovingAverage widthAverage;
        widthAverage.setLength (boundedWindow (ahead));
        widthAverage.fill (-w0 / 2.0);
        for (std::int64_t i = 0; i < n + ahead; ++i)
        {
            const double smoothed = widthAverage.process (records[(std::size_t) i].negHalfWidth);
            // Stored `ahead` records back, which makes up for the delay of the average. That place
            // has been read already, so the pass can work in the same array.
            if (i >= ahead)
                records[(std::size_t) (i - ahead)].negHalfWidth = smoothed;
        }

        // Placement: each turn keeps the land from the turn cut one revolution earlier.
        struct Walls
        {
            double halfWidth, lateralMin, lateralMax, verticalMin;
        };
        auto wallsOf = [&] (std::int64_t m) -> Walls
        {
            if (m >= 0 && m < n)
            {
                const GrooveRecord& r = records[(std::size_t) m];
                return { r.negHalfWidth, r.lateralMin, r.lateralMax, r.verticalMin };
            }
            // Outside the side a neighbour is a groove without modulation: the initial width
            // before the start, the last record's width after the end.
            const double h = m < 0 || n < 1 ? -w0 / 2.0 : records[(std::size_t) n - 1].negHalfWidth;
            return { h, 0.0, 0.0, 0.0 };
        };
        // How far the groove reaches inwards from its centre line, as a negative number;
        // outerOffset below is the positive reach outwards.
        auto innerOffset = [&] (const Walls& x) { return x.verticalMin * vt + x.halfWidth + x.lateralMin * lt; };
        auto outerOffset = [&] (const Walls& x) { return x.lateralMax * lt - (x.halfWidth + x.verticalMin * vt); };

        const double start = side.land + w0 / 2.0;
        // The window is filled as if unmodulated turns with the set land had gone before, so the
        // first spacing has no jump.
        window.fill (start);
        MovingAverage spacingAverage;
        spacingAverage.setLength (boundedWindow (ahead));
        spacingAverage.fill (start);

        double previousRadius = side.outerRadius;
        // Negative, so that the negative q below becomes a positive number of turns outside the
        // start.
        const double turnsPerRecord = -60.0 / side.rpm * slotsPerSecond;
        for (std::int64_t i = 0; i < n; ++i)
        {
            // The need is worked out for j, `ahead` records early, against its neighbour k one
            // turn before it. The maximum and the average then let the spacing open before the
            // loud passage arrives.
            const std::int64_t j = i + ahead, k = j - perTurn;
            const Walls atJ = wallsOf (j), atK = wallsOf (k);

            double s;
            // At a mark the spacing is set by the mark pitch, whatever the modulation. Half the
            // initial width is taken off because the record's half width is added again further
            // down.
            if (j < n && store.isMark (j))
                s = side.markPitch - w0 / 2.0;
            else
            {
                double landTerm = side.land;
                if (side.dynamicLand != 0.0)
                {
                    double inner = innerOffset (atK);
                    // Looks back over dynamicLandReach records for the innermost point of the
                    // earlier turn, and below for the outermost of the new one, so the land
                    // follows the closest approach and not a single record.
                    for (std::int64_t m = std::max<std::int64_t> (k - dynamicLandReach, 0); m < k; ++m)
                        inner = std::min (inner, innerOffset (wallsOf (m)));
                    double outer = outerOffset (atJ);
                    for (std::int64_t m = std::max<std::int64_t> (j - dynamicLandReach, 0); m < j; ++m)
                        outer = std::max (outer, outerOffset (wallsOf (m)));
                    landTerm = landSmoothstep (outer, inner, side.land, side.dynamicLand);
                }
                // Land plus the outward reach of j's modulation plus the inward reach of k. With
                // trims of 1, land 20, j at lateral 30 and vertical -5, and k at half width -25,
                // vertical -5 and lateral -10, this is 20 + 35 + 40 = 95.
                s = landTerm + (atJ.lateralMax * lt - atJ.verticalMin * vt)
                    - (atK.halfWidth + atK.verticalMin * vt + atK.lateralMin * lt);
            }

            window.push (s);
            const double spacing = spacingAverage.process (window.extremum());

            const std::int64_t q = i - perTurn;
            // The first turn has no earlier one, so it is placed against an imagined spiral of
            // initial width and land outside the outer radius.
            const double turnEarlier = q >= 0 ? records[(std::size_t) q].radius
                                              : side.outerRadius + (w0 + side.land) * ((double) q / turnsPerRecord);
            GrooveRecord& record = records[(std::size_t) i];
            // Subtracting the negative half width adds it: a spacing of 95 and a half width of -25
            // put the centre 120 inside the earlier turn. The min keeps the groove from ever
            // moving outwards again when the spacing shrinks.
            record.radius = std::min (previousRadius, turnEarlier - (spacing - record.negHalfWidth));
            previousRadius = record.radius;
        }
    }

    out.endRadius = records[(std::size_t) n - 1].radius;

    // Hotspots, one revolution apart at least.
    for (ExtremeTracker* tracker : { &out.minLand, &out.maxExcursion, &out.minWidth, &out.maxWidth, &out.maxVelocity })
        tracker->clear();
    for (std::int64_t i = 0; i < n; ++i)
    {
        const GrooveRecord& record = records[(std::size_t) i];
        // The first turn has no neighbour outside it, so land is measured from the second turn on.
        if (i >= perTurn)
        {
            const double landLeft = records[(std::size_t) (i - perTurn)].innerWall() - record.outerWall();
            ExtremeTracker::update (out.minLand, i, perTurn, roundToStep (landLeft, ExtremeTracker::distanceStep));
        }
        ExtremeTracker::update (out.minWidth, i, perTurn, roundToStep (record.narrowestWidth(), ExtremeTracker::distanceStep));
        ExtremeTracker::update (out.maxWidth, i, perTurn, roundToStep (record.widestWidth(), ExtremeTracker::distanceStep));
        ExtremeTracker::update (out.maxExcursion, i, perTurn,
                                roundToStep (std::max (std::abs (record.lateralMin), std::abs (record.lateralMax)), ExtremeTracker::distanceStep));
        ExtremeTracker::update (out.maxVelocity, i, perTurn, roundToStep (record.velocity, ExtremeTracker::velocityStep));
    }

    // Progress map: which share of each bin was recorded, and with which settings.
    for (int b = 0; b < CoarsePlacementModel::placementBins; ++b)
    {
        // Integer bounds leave no gap and no overlap, as the end of one bin is the start of the
        // next: 10 slots in 4 bins would give 0 to 2, 2 to 5, 5 to 7 and 7 to 10, the ends
        // excluded.
        const std::int64_t from = n * b / CoarsePlacementModel::placementBins;
        const std::int64_t to = n * (b + 1) / CoarsePlacementModel::placementBins;
        std::int64_t unwritten = 0, earlier = 0, current = 0;
        for (std::int64_t k = from; k < to; ++k)
        {
            const auto s = (std::size_t) k;
            if (s >= store.writtenSlots.size() || ! store.writtenSlots[s])
                ++unwritten;
            else if (store.currentSlots[s])
                ++current;
            else
                ++earlier;
        }
        // The largest share decides: 2 for current, 1 for recorded earlier, 0 for unwritten. Ties
        // go to the higher number, so 5 current and 5 unwritten slots give 2.
        out.progressMap[(std::size_t) b] = current >= unwritten && current >= earlier ? 2 : earlier >= unwritten && earlier >= current ? 1 : 0;
    }
}
