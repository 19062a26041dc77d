/*
 * Drives GrooveModel the way a caller does: configure a side, write samples if the test needs
 * them, refresh to compute a placement, then publish to obtain it, and compares radii, widths and
 * levels with values worked out by hand. Samples go in by sample position, while results come back
 * in records, 195 per second of programme. ExtremeTracker and landSmoothstep are checked on their
 * own first. The last two tests cover buffer sharing: a placement that a caller still holds must
 * keep its contents while refreshes go on, first step by step and then with three threads at once.
 */
#include "lathe/GrooveModel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>

namespace
{
constexpr double rpm33 = 100.0 / 3.0;
// Radii in metres, written as halved diameters: 146.3 mm down to 53.2 mm.
constexpr double outer = 0.2926 / 2.0, inner = 0.1064 / 2.0;
constexpr double w0 = 75e-6, wMin = 50e-6, land = 25e-6;

// A fixedPitch of 0 selects the variable pitch, where widths and land decide the spacing;
// otherwise it is the fall in metres per revolution.
void configureSide (GrooveModel& model, double seconds, double fixedPitch, double rpm = rpm33, double initialWidth = w0,
                    double minimalWidth = wMin)
{
    const double rate = 44100.0;
    model.configure (0, (std::int64_t) std::llround (seconds * rate), rpm, 0.5, rate);
    model.configureWithMarkers (outer, inner, rpm, initialWidth, minimalWidth, land, 0.001, 1.0, fixedPitch, 0.0, 0.5, 1.0,
                                1.0, 0.07 / 6283.185307179586, 1.0, 1.0);
}

// Refresh has to come first, as it computes what publishPlacement hands out. Passing nullptr says
// that the caller holds no earlier placement.
CoarsePlacementModel::Ptr place (GrooveModel& model)
{
    model.refresh();
    return model.publishPlacement (nullptr);
}
} // namespace

TEST (ExtremeTracker, KeepsTheThreeBestValuesARevolutionApart)
{
    ExtremeTracker maximum (true);
    ExtremeTracker::update (maximum, 0, 10, 5.0);
    ExtremeTracker::update (maximum, 5, 10, 6.0); // the nearer, smaller one is dropped
    EXPECT_EQ (maximum.entries[0].value, 6.0);
    EXPECT_EQ (maximum.entries[0].position, 5);
    EXPECT_FALSE (maximum.entries[1].isFilled());

    // Position 30 is 25 away from the best entry, beyond the distance of 10, so the smaller value
    // gets a slot of its own.
    ExtremeTracker::update (maximum, 30, 10, 4.0);
    EXPECT_EQ (maximum.entries[1].value, 4.0);
    EXPECT_EQ (maximum.entries[1].position, 30);
    ExtremeTracker::update (maximum, 35, 10, 4.5); // replaces its near neighbour, which does not move down
    EXPECT_EQ (maximum.entries[1].value, 4.5);
    EXPECT_EQ (maximum.entries[1].position, 35);
    EXPECT_FALSE (maximum.entries[2].isFilled());

    // Equal values are ignored, also at distant positions.
    ExtremeTracker::update (maximum, 100, 10, 6.0);
    ExtremeTracker::update (maximum, 200, 10, 4.5);
    EXPECT_EQ (maximum.entries[0].position, 5);
    EXPECT_EQ (maximum.entries[1].position, 35);
    EXPECT_FALSE (maximum.entries[2].isFilled());

    // Lower than both entries and still accepted, so the two updates before it were dropped for
    // being equal and not for being too small.
    ExtremeTracker::update (maximum, 300, 10, 1.0);
    EXPECT_EQ (maximum.entries[2].position, 300);

    // A minimum tracker keeps the smallest.
    ExtremeTracker minimum (false);
    // Four distant values compete for three slots: -2.0 arrives last, goes to the front and pushes
    // 3.0 out.
    for (auto [position, value] : { std::pair<std::int64_t, double> { 0, 3.0 }, { 50, -1.0 }, { 100, 2.0 }, { 150, -2.0 } })
        ExtremeTracker::update (minimum, position, 10, value);
    EXPECT_EQ (minimum.entries[0].value, -2.0);
    EXPECT_EQ (minimum.entries[1].value, -1.0);
    EXPECT_EQ (minimum.entries[2].value, 2.0);
    // Clearing empties the entries but keeps the search direction.
    minimum.clear();
    EXPECT_FALSE (minimum.entries[0].isFilled());
    EXPECT_FALSE (minimum.findMaximum);
}

TEST (LandSmoothstep, NarrowsTheLandWhereBothWallsSwing)
{
    struct Case
    {
        double extent, amount, factor;
    };
    // The extent is the smaller of the outer extent and minus the inner offset.
    const double midpoint = (4e-6 * 0.9 + 4e-6 / 0.9) / 2.0; // 4.0222 µm
    // The factor is 1 - amount * s, where s rises from 0 at 3.6 µm to 1 at 4.44 µm. Halfway s is
    // 0.5, so an amount of 0.5 gives 0.75. A negative amount widens the land: -1 at full swing
    // doubles it.
    for (const Case& c : { Case { 3.5e-6, 0.5, 1.0 }, Case { 5e-6, 0.5, 0.5 }, Case { midpoint, 0.5, 0.75 },
                           Case { 5e-6, 0.0, 1.0 }, Case { 5e-6, -1.0, 2.0 }, Case { 5e-6, 1.0, 0.0 } })
        EXPECT_NEAR (landSmoothstep (c.extent, -c.extent - 1e-6, 25e-6, c.amount), 25e-6 * c.factor, 1e-15) << c.extent;
    // Only one wall swinging keeps the land.
    EXPECT_EQ (landSmoothstep (5e-6, -1e-6, 25e-6, 1.0), 25e-6);
}

TEST (CoarsePlacement, RecordsPerRevolutionFollowTheSpeed)
{
    // Records per revolution are 195 times the seconds per turn: 1.8 s at 33 1/3 rpm gives 351,
    // 1.333 s at 45 rpm gives 260.
    for (auto [rpm, records] : { std::pair { rpm33, 351 }, { 45.0, 260 }, { 78.0, 150 } })
    {
        GrooveModel model;
        configureSide (model, 1.0, 0.0, rpm);
        EXPECT_EQ (model.recordsPerRevolution(), records) << rpm;
    }
}

TEST (CoarsePlacement, FixedPitchFallsExactlyOnePitchPerRevolution)
{
    const double pitch = 0.001 / 7.0;
    GrooveModel model;
    configureSide (model, 20.0, pitch);
    auto placement = place (model);
    ASSERT_NE (placement, nullptr);
    ASSERT_EQ (placement->recordCount, 20 * 195);
    EXPECT_EQ (placement->records[0].radius, outer);
    EXPECT_EQ (placement->records[0].negHalfWidth, -w0 / 2.0);
    for (int i : { 0, 100, 2000, 3000 })
        EXPECT_NEAR (placement->records[(std::size_t) i].radius - placement->records[(std::size_t) i + 351].radius, pitch, 1e-13) << i; // radius rounding only
}

TEST (CoarsePlacement, AFixedPitchSideLastsAsLongAsTheRadiusSpanAllows)
{
    // 7 lines per mm at 33 1/3 rpm from 146.3 to 53.2 mm: (146.3 - 53.2) × 7 / 33.333 = 19.55 min.
    const double fullSideMinutes = (146.3 - 53.2) * 7.0 / rpm33;
    GrooveModel model;
    configureSide (model, 600.0, 0.001 / 7.0);
    auto placement = place (model);
    ASSERT_NE (placement, nullptr);
    // The share of the radius span used up after 10 minutes, about 0.51; dividing 10 by it gives
    // the length of a full side.
    const double used = (placement->outerRadius - placement->endRadius) / (placement->outerRadius - placement->innerRadius);
    EXPECT_NEAR (used, 10.0 / fullSideMinutes, 0.005 * 10.0 / fullSideMinutes);
    EXPECT_NEAR (10.0 / used - 10.0, 9.55, 0.05); // the minutes left on the side

    // The default unit displacement is the peak excursion of a 7 cm/s tone at 1 kHz.
    EXPECT_NEAR (model.unitDisplacement * 2.0 * juce::MathConstants<double>::pi * 1000.0, 0.07, 1e-15);
    EXPECT_NEAR (model.unitDisplacement, 11.14e-6, 0.005e-6);
}

TEST (CoarsePlacement, AnUnwrittenVariableSideFallsByWidthAndLandPerRevolution)
{
    // The second pair has a minimal width above the initial one, so that the minimum has to win:
    // the groove is 90 µm wide and falls 115 µm per revolution, against 100 µm for the first pair.
    for (auto [initial, minimal] : { std::pair { w0, wMin }, { 50e-6, 90e-6 } })
    {
        GrooveModel model;
        configureSide (model, 10.0, 0.0, rpm33, initial, minimal);
        auto placement = place (model);
        ASSERT_NE (placement, nullptr);
        const auto& r = placement->records;
        EXPECT_EQ (r[500].lateralMax, 0.0);
        EXPECT_EQ (r[500].velocity, 0.0);
        // Half widths are negative here, so std::min picks the wider groove.
        EXPECT_NEAR (r[500].negHalfWidth, std::min (-initial / 2.0, -minimal / 2.0), 1e-15);
        EXPECT_NEAR (r[1500].radius - r[1500 + 351].radius, land + std::max (initial, minimal), 1e-12) << minimal;
        // The radius never moves outward.
        for (std::size_t i = 1; i < (std::size_t) placement->recordCount; ++i)
            ASSERT_LE (r[i].radius, r[i - 1].radius) << i;
    }
}

TEST (CoarsePlacement, AverageProgrammeFillsTheGapsAndMarksStaySilent)
{
    GrooveModel model;
    configureSide (model, 2.0, 0.0);
    // The mark at 1.5 s begins near record 292, which puts record 250 in the plain gap and record
    // 300 inside the mark.
    model.setMarkers ({ 1.5 }, false);
    // Only the first second is recorded: a steady tone of ±0.5.
    for (std::int64_t p = 0; p < 44100; ++p)
        model.writeSample (p, 0.5 * (p % 2 == 0 ? 1.0 : -1.0), 0.0);
    auto placement = place (model);
    ASSERT_NE (placement, nullptr);
    const double u = model.unitDisplacement;
    EXPECT_NEAR (placement->records[10].lateralMax, 0.5 * u, 1e-12);
    EXPECT_NEAR (placement->records[250].lateralMax, 0.5 * u, 1e-12); // unwritten: the average
    EXPECT_EQ (placement->records[300].lateralMax, 0.0); // an unwritten mark slot is silent

    // The progress map: the first half current, the second half not recorded.
    EXPECT_EQ (placement->progressMap[0], 2);
    // 390 records over 120 bins make 3.25 per bin, so the recorded first second, 195 records, ends
    // exactly with bin 59.
    EXPECT_EQ (placement->progressMap[59], 2);
    EXPECT_EQ (placement->progressMap[61], 0);
    // Recorded slots then read 1 instead of 2: still known, but no longer current.
    model.clearCurrentLevels();
    placement = place (model);
    EXPECT_EQ (placement->progressMap[0], 1);

    // A side of under 120 slots has empty bins, which count as current.
    GrooveModel shortSide;
    configureSide (shortSide, 0.5, 0.0);
    placement = place (shortSide);
    ASSERT_NE (placement, nullptr);
    // Half a second is 97.5 slots, which come out as 98.
    ASSERT_EQ (placement->recordCount, 98);
    EXPECT_EQ (placement->progressMap[0], 2); // empty: 0 slots
    EXPECT_EQ (placement->progressMap[1], 0); // one unwritten slot
}

TEST (CoarsePlacement, HotspotsFindTheLoudestPassage)
{
    GrooveModel model;
    configureSide (model, 10.0, 0.0);
    // Quiet, with one loud second from 4 to 5 s.
    for (std::int64_t p = 0; p < 441000; ++p)
    {
        // The sine turns by about 11 radians within one record, so each record of the loud second
        // meets a peak very close to 0.9.
        const double level = p >= 4 * 44100 && p < 5 * 44100 ? 0.9 : 0.1;
        model.writeSample (p, level * std::sin (0.05 * (double) p), 0.0);
    }
    auto placement = place (model);
    ASSERT_NE (placement, nullptr);
    const auto& top = placement->maxExcursion.entries[0];
    EXPECT_GE (top.position, 4 * 195);
    EXPECT_LT (top.position, 5 * 195);
    EXPECT_NEAR (top.value, 0.9 * model.unitDisplacement, 1e-7);
    EXPECT_TRUE (placement->minLand.entries[0].isFilled());
    // Land lies between a groove and its neighbour one turn earlier, so the first 351 records have
    // none to report.
    EXPECT_GE (placement->minLand.entries[0].position, 351);
}

TEST (CoarsePlacement, ReadRecordsStraightBeforeAPlacementAndExtrapolatedAroundIt)
{
    GrooveModel model;
    configureSide (model, 10.0, 0.0);
    std::vector<GrooveRecord> records (3);
    model.readRecords (351, records);
    // With no placement yet, the radius follows a straight line that falls by a thousandth of the
    // span per revolution.
    EXPECT_NEAR (records[0].radius, outer - (outer - inner) / 1000.0, 1e-15);
    EXPECT_EQ (records[1].negHalfWidth, -w0 / 2.0);

    auto placement = place (model);
    ASSERT_NE (placement, nullptr);
    model.readRecords (-351, records);
    EXPECT_NEAR (records[0].radius, outer + (w0 + land), 1e-15); // one revolution outward
    // Starts on the last record, so the other two lie past the end: they keep its radius and width
    // but carry no modulation.
    model.readRecords (placement->recordCount - 1, records);
    EXPECT_EQ (records[0].radius, placement->endRadius);
    EXPECT_EQ (records[2].radius, placement->endRadius);
    EXPECT_EQ (records[2].negHalfWidth, placement->records[(std::size_t) placement->recordCount - 1].negHalfWidth);
    EXPECT_EQ (records[2].lateralMax, 0.0);
}

TEST (CoarsePlacement, RefreshNeverRewritesThePublishedBuffer)
{
    GrooveModel model;
    configureSide (model, 1.0, 0.0);
    // The fixed seed repeats the same mix of refreshes and publications on each run.
    std::mt19937 random (3);
    CoarsePlacementModel::Ptr published;
    double sentinelRadius = 0.0;
    int publications = 0;

    for (int step = 0; step < 400; ++step)
    {
        if (random() % 2 == 0)
        {
            // Marked dirty so that the refresh has something to recompute; otherwise it could
            // leave the buffers alone and prove nothing.
            model.live.dirty = true;
            model.refresh();
        }
        else if (auto next = model.publishPlacement (published.get()))
        {
            published = next;
            ++publications;
            // Negative, so no computed radius can equal it, and different for each step.
            sentinelRadius = -1.0 - step; // a mark that only a rewrite would remove
            published->endRadius = sentinelRadius;
        }
        if (published != nullptr)
        {
            ASSERT_EQ (published->endRadius, sentinelRadius) << step;
        }
    }
    // Guards against an empty pass. About half of the 400 steps publish, and roughly half of those
    // follow a new refresh, so around 100 are expected.
    EXPECT_GT (publications, 50);
}

TEST (CoarsePlacement, WritingRefreshingAndPublishingRunTogether)
{
    GrooveModel model;
    configureSide (model, 3.0, 0.0);
    std::atomic<bool> done { false };
    std::atomic<int> checks { 0 };

    // The writer goes on until the reader has checked a publication, so that a reader scheduled
    // late on a loaded machine still meets the other two at work.
    std::thread writer ([&]
    {
        // The pass number shifts the phase, so the levels keep changing under the other two
        // threads.
        for (int pass = 0; pass < 6 || checks.load() == 0; ++pass)
            for (std::int64_t p = 0; p < 3 * 44100; ++p)
                model.writeSample (p, 0.3 * std::sin (0.001 * (double) (p + pass)), 0.1);
        done = true;
    });
    std::thread refresher ([&]
    {
        while (! done)
        {
            model.live.dirty = true;
            model.refresh();
        }
    });

    // Holding the pointer keeps the buffer in use while it is read; passing it back to
    // publishPlacement tells the model which one is taken.
    CoarsePlacementModel::Ptr shown;
    std::vector<GrooveRecord> records (400);
    while (! done)
    {
        if (auto next = model.publishPlacement (shown.get()))
        {
            shown = next;
            // The handed-out buffer is complete and stays as it is while we read it.
            const double end = shown->endRadius;
            // The end radius repeats that of the last record, so a half-written buffer would show
            // up as a mismatch.
            ASSERT_EQ (shown->records[(std::size_t) shown->recordCount - 1].radius, end);
            ASSERT_LE (end, outer);
            ++checks;
        }
        model.readRecords (100, records);
        // Holds both before the first publication, on the straight line, and after it, since the
        // radius never grows along the side.
        ASSERT_LE (records[399].radius, records[0].radius);
    }
    // Both threads use locals by reference, so they must end before the function returns.
    writer.join();
    refresher.join();
    EXPECT_GT (checks.load(), 0);
}
