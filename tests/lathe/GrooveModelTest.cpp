#include "lathe/GrooveModel.h"

#include "core/LockWaits.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
constexpr double rpm33 = 100.0 / 3.0;

// A side of `seconds` at `rate`, configured with the default settings of a 30 cm disc.
void configureSide (GrooveModel& model, double seconds, double rate, double fixedPitch = 0.0)
{
    model.configure (0, (std::int64_t) std::llround (seconds * rate), rpm33, 0.5, rate);
    model.configureWithMarkers (0.1463, 0.0532, rpm33, 75e-6, 50e-6, 25e-6, 0.001, 1.0, fixedPitch, 0.0, 0.5, 1.0, 1.0,
                                0.07 / 6283.185307179586, 1.0, 1.0);
}

// Feeds relative samples from..to (inclusive) with lateral = position / 1000, vertical = -lateral.
void feedRamp (GrooveModel& model, std::int64_t from, std::int64_t to)
{
    for (std::int64_t p = from; p <= to; ++p)
        model.writeSample (p, (double) p / 1000.0, -(double) p / 1000.0);
}

bool isWritten (const GrooveModel& model, int slot) { return model.live.writtenSlots[(std::size_t) slot]; }
} // namespace

TEST (GrooveModel, SlotsAreSummarisedFromTheirFirstSampleOnly)
{
    // 48 kHz: L = 246.15..., slot 0 = 0..246, slot 1 = 247..492.
    GrooveModel fromStart;
    configureSide (fromStart, 1.0, 48000.0);
    feedRamp (fromStart, 0, 492);
    ASSERT_TRUE (isWritten (fromStart, 0));
    ASSERT_TRUE (isWritten (fromStart, 1));
    EXPECT_FLOAT_EQ (fromStart.live.slots[0].lateralMax, 0.246f);
    EXPECT_FLOAT_EQ (fromStart.live.slots[1].lateralMin, 0.247f);
    EXPECT_FLOAT_EQ (fromStart.live.slots[1].lateralMax, 0.492f);
    EXPECT_FLOAT_EQ (fromStart.live.slots[1].verticalMax, -0.247f);
    EXPECT_FLOAT_EQ (fromStart.live.slots[1].verticalMin, -0.492f);
    EXPECT_NEAR (fromStart.live.slots[1].lateralStepRate, 48.0f, 1e-3); // 0.001 per sample
    EXPECT_EQ (fromStart.live.slots[1].verticalStepRate, 0.0f); // a falling signal never rises

    // Joining at 246 takes floor(L) = 246 as the start of slot 1; joining at 100 waits for it.
    for (std::int64_t join : { 246, 100 })
    {
        GrooveModel model;
        configureSide (model, 1.0, 48000.0);
        feedRamp (model, join, 491);
        EXPECT_EQ (model.live.writtenCount, 0) << join;
        feedRamp (model, 492, 492);
        EXPECT_EQ (model.live.writtenCount, 1) << join;
        EXPECT_FALSE (isWritten (model, 0));
        EXPECT_FLOAT_EQ (model.live.slots[1].lateralMin, 0.246f) << join;
        EXPECT_FLOAT_EQ (model.live.slots[1].lateralMax, 0.492f) << join;
    }
}

TEST (GrooveModel, RepeatedPositionsAreIgnoredAndAJumpRestartsAtTheNextBoundary)
{
    GrooveModel model;
    configureSide (model, 1.0, 48000.0);
    feedRamp (model, 0, 300);
    model.writeSample (250, 9.0, 9.0); // the host loops back inside the slot
    model.writeSample (300, 9.0, 9.0);
    feedRamp (model, 301, 492);
    EXPECT_FLOAT_EQ (model.live.slots[1].lateralMax, 0.492f);

    // A jump to 1000 lands inside slot 4 (984..1230): collection restarts at slot 5 (1230..1476).
    feedRamp (model, 1000, 1475);
    EXPECT_FALSE (isWritten (model, 4));
    EXPECT_FALSE (isWritten (model, 5));
    feedRamp (model, 1476, 1476);
    EXPECT_TRUE (isWritten (model, 5));
    EXPECT_FLOAT_EQ (model.live.slots[5].lateralMin, 1.230f);
    EXPECT_EQ (model.live.writtenCount, 3);

    // Samples outside the side are dropped.
    model.writeSample (-1, 1.0, 1.0);
    model.writeSample (48000, 1.0, 1.0);
    EXPECT_EQ (model.live.writtenCount, 3);
}

TEST (GrooveModel, TheSameAudioTwiceKeepsTheSummariesAndOnlyMarksThemCurrent)
{
    GrooveModel model;
    configureSide (model, 1.0, 44100.0);
    auto feed = [&] (double wobble)
    {
        for (std::int64_t p = 0; p < 44100; ++p)
            model.writeSample (p, 0.5 * std::sin (0.01 * (double) p) + wobble, 0.25 * std::cos (0.02 * (double) p));
    };
    feed (0.0);
    ASSERT_EQ (model.live.writtenCount, 195);
    const auto sums = model.live.sums;
    const SlotSummary first = model.live.slots[7];

    model.clearCurrentLevels();
    EXPECT_FALSE (model.live.hasCurrent);
    model.live.dirty = false;
    feed (0.0009); // within 1/1024
    EXPECT_EQ (model.live.writtenCount, 195);
    EXPECT_EQ (model.live.sums, sums);
    EXPECT_EQ (model.live.slots[7].lateralMax, first.lateralMax);
    EXPECT_TRUE (model.live.hasCurrent);
    EXPECT_TRUE (model.live.currentSlots[7]);
    EXPECT_TRUE (model.live.dirty);

    feed (0.002); // beyond it: replaced, the sums follow
    EXPECT_EQ (model.live.writtenCount, 195);
    EXPECT_NEAR (model.live.slots[7].lateralMax, first.lateralMax + 0.002f, 1e-6);
    EXPECT_NEAR (model.live.sums[1], sums[1] + 195 * 0.002, 1e-4);
}

TEST (GrooveModel, SlotCountsAndWhatReconfigurationKeeps)
{
    struct Case
    {
        double seconds;
        std::int32_t slots;
    };
    for (const Case& c : { Case { 1.0, 195 }, Case { 1.001, 196 }, Case { 0.0, 0 } })
    {
        GrooveModel model;
        configureSide (model, c.seconds, 44100.0);
        EXPECT_EQ (model.live.slotCount, c.slots) << c.seconds;
    }

    GrooveModel model;
    configureSide (model, 2.0, 44100.0);
    for (std::int64_t p = 0; p < 88200; ++p)
        model.writeSample (p, 0.5, 0.1);
    ASSERT_EQ (model.live.writtenCount, 390);

    // A shorter end keeps the summaries that remain and takes the rest out of the sums.
    model.configure (0, 44100, rpm33, 0.5, 44100.0);
    EXPECT_EQ (model.live.slotCount, 195);
    EXPECT_EQ (model.live.writtenCount, 195);
    EXPECT_NEAR (model.live.sums[1], 195 * 0.5, 1e-9);
    // Another rpm with the slot count unchanged keeps everything, as does the 45 rpm side filter.
    model.configure (0, 44100, 45.0, 0.5, 44100.0);
    EXPECT_EQ (model.live.writtenCount, 195);
    EXPECT_EQ (model.samplesPerRevolution, 60.0 / 45.0 * 44100.0);
    // Another rate with the same count keeps them too; a changed count starts empty.
    model.configure (0, 88200, 45.0, 0.5, 88200.0);
    EXPECT_EQ (model.live.writtenCount, 195);
    model.configure (0, 88200, 45.0, 0.5, 44100.0);
    EXPECT_EQ (model.live.slotCount, 390);
    EXPECT_EQ (model.live.writtenCount, 0);
    EXPECT_EQ (model.live.sums[1], 0.0);

    // A span of days is cut to the longest side.
    model.configure (0, (std::int64_t) 1e12, 45.0, 0.5, 48000.0);
    EXPECT_EQ (model.live.slotCount, 2 * 3600 * 195);
}

TEST (GrooveModel, SnapshotMarksUnwrittenSlotsAndRestoresUpToTheSlotCount)
{
    GrooveModel model;
    const double rate = 19500.0; // 100 samples per slot
    model.configure (0, 400, rpm33, 0.5, rate);
    ASSERT_EQ (model.live.slotCount, 4);
    for (std::int64_t p = 0; p < 200; ++p)
        model.writeSample (p, 0.25, -0.5);

    juce::MemoryBlock block;
    GrooveModel::snapshotSlots (block, model.live);
    ASSERT_EQ (block.getSize(), 96u);
    const auto* values = static_cast<const float*> (block.getData());
    EXPECT_EQ (values[0], 0.25f);
    EXPECT_EQ (values[3], -0.5f);
    for (int k = 12; k < 24; ++k)
        EXPECT_EQ (values[k], -1.0f) << k;

    // Back into a side of three slots: the fourth saved slot is not read.
    GrooveModel restored;
    restored.configure (0, 300, rpm33, 0.5, rate);
    restored.restoreSlots (block.getData(), block.getSize());
    EXPECT_EQ (restored.live.writtenCount, 2);
    EXPECT_TRUE (restored.live.currentSlots[1]);
    EXPECT_FALSE (restored.live.writtenSlots[2]);
    EXPECT_EQ (restored.live.sums[0], 0.5);

    // A payload cut short or empty never reads beyond its end.
    restored.restoreSlots (block.getData(), 30);
    EXPECT_EQ (restored.live.writtenCount, 1);
    restored.restoreSlots (nullptr, 0);
    EXPECT_EQ (restored.live.writtenCount, 0);

    // Slots read for the saved count, restored into sides of fewer and more slots: what the
    // payload itself gives them.
    SlotStore read;
    GrooveModel::readSlots (read, 4, block.getData(), block.getSize());
    for (const std::int64_t end : { 300, 600 })
    {
        GrooveModel fromPayload, fromRead;
        for (auto* side : { &fromPayload, &fromRead })
            side->configure (0, end, rpm33, 0.5, rate);
        fromPayload.restoreSlots (block.getData(), block.getSize());
        fromRead.restoreSlots (read);

        juce::MemoryBlock payloadSaved, readSaved;
        GrooveModel::snapshotSlots (payloadSaved, fromPayload.live);
        GrooveModel::snapshotSlots (readSaved, fromRead.live);
        EXPECT_EQ (readSaved, payloadSaved) << end;
        EXPECT_EQ (fromRead.live.sums, fromPayload.live.sums) << end;
        EXPECT_EQ (fromRead.live.writtenCount, 2) << end;
        EXPECT_EQ (fromRead.live.currentSlots, fromPayload.live.currentSlots) << end;
    }

    GrooveModel empty;
    GrooveModel::snapshotSlots (block, empty.live);
    EXPECT_EQ (block.getSize(), 0u);
}

TEST (GrooveModel, MarksCoverTheirSlotsAndFollowTheMarkLength)
{
    GrooveModel model;
    configureSide (model, 4.0, 44100.0);
    model.live.dirty = false;
    model.setMarkers ({ 1.0, -5.0, 3.9 }, false);
    EXPECT_TRUE (model.live.dirty);
    // 1.0 s of 1.0 s covers 195..390; after a mark length of 2.0 s 195..585; the one at 3.9 s
    // is cut at the side's end and the negative one marks nothing.
    EXPECT_TRUE (model.live.markerSlots[390]);
    EXPECT_FALSE (model.live.markerSlots[391]);
    model.configureWithMarkers (0.1463, 0.0532, rpm33, 75e-6, 50e-6, 25e-6, 0.001, 2.0, 0.0, 0.0, 0.5, 1.0, 1.0,
                                0.07 / 6283.185307179586, 1.0, 1.0);
    int marked = 0;
    for (int k = 0; k < model.live.slotCount; ++k)
        marked += model.live.markerSlots[(std::size_t) k] ? 1 : 0;
    EXPECT_TRUE (model.live.markerSlots[195]);
    EXPECT_TRUE (model.live.markerSlots[585]);
    EXPECT_FALSE (model.live.markerSlots[194]);
    EXPECT_FALSE (model.live.markerSlots[586]);
    EXPECT_EQ (marked, 391 + (780 - 760));

    // Unchanged settings leave the model clean.
    model.live.dirty = false;
    model.configureWithMarkers (0.1463, 0.0532, rpm33, 75e-6, 50e-6, 25e-6, 0.001, 2.0, 0.0, 0.0, 0.5, 1.0, 1.0,
                                0.07 / 6283.185307179586, 1.0, 1.0);
    model.setWidthHeadroom (0.0, false);
    EXPECT_FALSE (model.live.dirty);
    model.setWidthHeadroom (1e-5, true);
    EXPECT_TRUE (model.live.dirty);
}

namespace
{
/** A stretch of cutting: relative samples [from, to) of a wobbling tone whose shape depends on
    `take`, so that a second take over the same slots differs from the first. */
struct CutStretch
{
    std::int64_t from, to;
    int take;
};

void cut (GrooveModel& model, const CutStretch& stretch)
{
    for (std::int64_t p = stretch.from; p < stretch.to; ++p)
        model.writeSample (p, 0.4 * std::sin (0.003 * (double) p * (1 + stretch.take)) + 0.001 * (double) (p % 97),
                           0.2 * std::cos (0.002 * (double) p + stretch.take));
}

/** Two sides of 2 s at `rate`, both cut with `stretch`. */
void configureAndCutBoth (GrooveModel& first, GrooveModel& second, double rate, const CutStretch& stretch)
{
    for (auto* model : { &first, &second })
    {
        configureSide (*model, 2.0, rate);
        cut (*model, stretch);
    }
}

/** Expects `actual` to hold the slots of `expected`: their saved form, the written count, and
    the sums within `sumTolerance`. */
void expectSameSlots (GrooveModel& expected, GrooveModel& actual, double sumTolerance)
{
    juce::MemoryBlock expectedSlots, actualSlots;
    expected.snapshotLiveSlots (expectedSlots);
    actual.snapshotLiveSlots (actualSlots);
    EXPECT_TRUE (actualSlots == expectedSlots);
    EXPECT_EQ (actual.live.writtenCount, expected.live.writtenCount);
    for (int v = 0; v < SlotSummary::numValues; ++v)
        EXPECT_NEAR (actual.live.sums[(std::size_t) v], expected.live.sums[(std::size_t) v], sumTolerance) << v;
}
} // namespace

TEST (GrooveModel, SlotsCutWhileAnotherThreadHoldsTheSideMutexLandInOrderWithoutAWait)
{
    constexpr double rate = 48000.0;
    constexpr auto half = (std::int64_t) (rate / 2);
    // Before the hold; while it lasts (on to a second, then back over the first 0.2 s, a second
    // take that replaces those slots, as a host's loop cuts them again); after it.
    const CutStretch before { 0, half, 0 };
    const CutStretch held[] { { half, 2 * half, 0 }, { 0, (std::int64_t) (0.2 * rate), 1 } };
    const CutStretch after { 2 * half, 3 * half, 0 };

    struct Case
    {
        const char* name;
        bool cutsAfterwards; // else a save reads the slots with no cut after the hold
    };
    for (const Case c : { Case { "cutting goes on", true }, Case { "cutting stopped", false } })
    {
        SCOPED_TRACE (c.name);
        GrooveModel free, contended;
        configureAndCutBoth (free, contended, rate, before);
        for (const auto& stretch : held)
            cut (free, stretch);

        // Another thread holds the side mutex for the whole stretch: were the cutting thread to
        // wait for it, it would never finish, and the holder gives up after ten seconds.
        std::atomic<bool> holding { false }, cutDone { false }, gaveUp { false }, keptUnwritten { false };
        std::thread holder ([&]
        {
            const juce::ScopedLock lock (contended.sideMutex);
            holding = true;
            const auto giveUpAt = juce::Time::getMillisecondCounterHiRes() + 10000.0;
            while (! cutDone && ! (gaveUp = juce::Time::getMillisecondCounterHiRes() > giveUpAt))
                std::this_thread::yield();
            // Slot 150 (0.77 s) was cut meanwhile: kept, not yet in the store.
            keptUnwritten = ! contended.live.writtenSlots[150];
        });
        while (! holding)
            std::this_thread::yield();

        LockWaits::take (LockWaits::Lock::side);
        for (const auto& stretch : held)
            cut (contended, stretch);
        cutDone = true;
        holder.join();

        const auto seen = LockWaits::take (LockWaits::Lock::side);
        EXPECT_FALSE (gaveUp);
        EXPECT_TRUE (keptUnwritten);
        EXPECT_GT (seen.heldCount, 0);
        EXPECT_EQ (seen.longestSeconds, 0.0);

        if (c.cutsAfterwards)
        {
            cut (free, after);
            cut (contended, after);
        }

        expectSameSlots (free, contended, 0.0);
    }
}

TEST (GrooveModel, ASpanReadiedBeforehandLeavesWhatConfigureLeavesWithTheSlotsCutMeanwhile)
{
    constexpr double rate = 48000.0;
    const auto at = [] (double seconds) { return (std::int64_t) (seconds * rate); };
    // Cut before the change and while it is readied (1.5 to 1.8 s).
    const CutStretch before { 0, at (1.5), 0 }, meanwhile { at (1.5), at (1.8), 0 };

    struct Case
    {
        const char* name;
        double begin, end;
        bool exchangesSlots;
        std::int32_t written; // as configure() leaves them
    };
    for (const Case c : { Case { "a later end", 0.0, 3.0, true, 351 }, Case { "an earlier end", 0.0, 1.0, true, 195 },
                          Case { "a later begin and end", 0.5, 3.0, true, 0 }, Case { "a later begin, as many slots", 0.5, 2.5, false, 351 } })
    {
        SCOPED_TRACE (c.name);
        GrooveModel inPlace, readied;
        configureAndCutBoth (inPlace, readied, rate, before);

        cut (inPlace, meanwhile);
        inPlace.configure (at (c.begin), at (c.end), rpm33, 0.5, rate);

        GrooveModel::PreparedSpan span;
        ASSERT_TRUE (readied.prepareSpan (at (c.begin), at (c.end), rpm33, rate, span));
        EXPECT_EQ (span.exchangesSlots, c.exchangesSlots);
        cut (readied, meanwhile);
        // While the slots are copied, the cutting thread keeps what it completes.
        if (c.exchangesSlots && c.begin == 0.0)
        {
            EXPECT_FALSE (isWritten (readied, 330));
        }
        ASSERT_TRUE (readied.takeSpan (span, 0.5));

        EXPECT_EQ (readied.live.slotCount, inPlace.live.slotCount);
        EXPECT_EQ (readied.beginSample, inPlace.beginSample);
        EXPECT_EQ (readied.endSample, inPlace.endSample);
        EXPECT_EQ (readied.live.writtenCount, c.written);
        EXPECT_EQ (readied.live.currentSlots, inPlace.live.currentSlots);
        EXPECT_EQ (readied.live.markerSlots, inPlace.live.markerSlots);
        // The sums of a shorter end drop the last slots in another order.
        expectSameSlots (inPlace, readied, 1.0e-9);

        // Cutting goes on into the new slots.
        cut (inPlace, { at (1.8), at (2.0), 0 });
        cut (readied, { at (1.8), at (2.0), 0 });
        EXPECT_EQ (readied.live.writtenCount, inPlace.live.writtenCount);
    }
}

TEST (GrooveModel, ASpanReadiedBeforeAnotherChangeOfTheSlotsIsNotTaken)
{
    constexpr double rate = 48000.0;
    GrooveModel model;
    configureSide (model, 2.0, rate);
    cut (model, { 0, 48000, 0 });

    GrooveModel::PreparedSpan span;
    ASSERT_TRUE (model.prepareSpan (0, 96000 + 48000, rpm33, rate, span));
    cut (model, { 48000, 72000, 0 });
    // A change of the slots by another thread (a clear of the current marks) writes what was kept first.
    model.clearCurrentLevels();
    EXPECT_TRUE (isWritten (model, 200));

    EXPECT_FALSE (model.takeSpan (span, 0.5));
    EXPECT_EQ (model.live.slotCount, 390);
    EXPECT_EQ (model.endSample, 96000);

    // Readied again, it is taken, and the slots cut before stay.
    GrooveModel::PreparedSpan again;
    ASSERT_TRUE (model.prepareSpan (0, 96000 + 48000, rpm33, rate, again));
    ASSERT_TRUE (model.takeSpan (again, 0.5));
    EXPECT_EQ (model.live.slotCount, 585);
    EXPECT_EQ (model.live.writtenCount, 292);
}
