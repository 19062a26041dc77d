// The groove snapshot's one-time preparation and the disc statistics' coarse data, as plain
// data without a window.
#include "ui/editor/GrooveSnapshotPreparation.h"
#include "ui/inspection/InspectionHandOver.h"

#include <gtest/gtest.h>

namespace
{
using namespace groovesnapshot;

constexpr double rate = 1000.0;  // 10 points of soft end and skipped statistics
constexpr double rpm = 600.0;    // 100 points per revolution
constexpr double width = 50e-6;
constexpr double pitch = 1e-6;   // inward travel per point

/** A groove spiralling inwards at `pitch` per point, `width` wide, a quarter turn per 25 points. */
GrooveBuffer::Buffer::Ptr spiral (std::size_t n)
{
    GrooveBuffer::Buffer::Ptr snapshot = new GrooveBuffer::Buffer();
    snapshot->rate = rate;
    snapshot->rpm = rpm;
    snapshot->seed = 1234;
    snapshot->fillCount = n;
    snapshot->lastPosition = 5000;
    snapshot->lateralLevel.assign (n, 0.0f);
    snapshot->verticalLevel.assign (n, 0.0f);
    for (std::size_t i = 0; i < n; ++i)
    {
        const double centre = 0.1 - pitch * (double) i;
        // The fields are inner wall, outer wall, phase in turns and centre. Point 0 lies at 0.1 m;
        // point 125 is 125 µm further in, at phase 0.25.
        snapshot->points.push_back ({ centre - width / 2.0, centre + width / 2.0, std::fmod ((double) i / 100.0, 1.0), centre });
    }
    return snapshot;
}

double widthOf (const GroovePoint& p) { return p.outerEdge - p.innerEdge; }

TEST (GrooveSnapshotPreparation, ValuesRoundHalfAwayFromZeroToTheirStep)
{
    // 0.125 is half a step of 0.25 and goes up to 0.25, its negative down to -0.25; 0.124 is 0.496
    // steps and goes to zero. -0.0126 is -12.6 steps of 0.001, hence -0.013.
    struct Case { double value, step, expected; };
    for (const auto& c : { Case { 0.125, 0.25, 0.25 }, Case { -0.125, 0.25, -0.25 }, Case { 0.124, 0.25, 0.0 },
                           Case { 1.23456e-6, 1e-7, 1.2e-6 }, Case { -0.0126, 0.001, -0.013 } })
        EXPECT_NEAR (roundToStep (c.value, c.step), c.expected, 1e-15) << c.value << " by " << c.step;
}

TEST (GrooveSnapshotPreparation, WithoutUnevennessOnlyTheSoftEndsChangeTheWalls)
{
    auto snapshot = spiral (300);
    auto expected = snapshot->points;
    // The copy is softened by hand and the snapshot by prepare. The walls are compared exactly, so
    // an unevenness of zero must add nothing at all, not even a rounding error.
    softenEnds (expected, 300, rate);
    prepare (*snapshot, 0.0);
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (snapshot->points[i].innerEdge, expected[i].innerEdge) << i;
        EXPECT_EQ (snapshot->points[i].outerEdge, expected[i].outerEdge) << i;
    }
}

TEST (GrooveSnapshotPreparation, UnevennessFollowsACurveThroughTheRandomRadiiAtTheQuarterTurns)
{
    // Seeded like the call below and drawn in the same order, this generator gives the four radii
    // that applyLacquerUnevenness draws. nextDouble lies in [0, 1), so each is within 5 µm either
    // way.
    juce::Random random (77);
    double r[4];
    for (auto& value : r)
        value = (2.0 * random.nextDouble() - 1.0) * 5e-6;

    // Walls at 0.15 m: the displacement is v + m, and v is r_k - m at phase k / 4.
    for (const double u : { 1.0, -0.5 })
    {
        std::vector<GroovePoint> points;
        for (int k = 0; k < 4; ++k)
            points.push_back ({ 0.15, 0.15, k / 4.0 + 1.0, 0.15 });  // phases beyond one turn wrap
        points.push_back ({ 0.15, 0.15, 0.125, 0.15 });
        applyLacquerUnevenness (points, points.size(), u, 77);
        for (int k = 0; k < 4; ++k)
        {
            // The walls move opposite ways by u * r: with both positive the inner one goes in and
            // the outer one out, so the groove widens by twice that. A negative u turns it round.
            EXPECT_NEAR (points[(std::size_t) k].innerEdge, 0.15 - u * r[k], 1e-15) << "u " << u << " quarter " << k;
            EXPECT_NEAR (points[(std::size_t) k].outerEdge, 0.15 + u * r[k], 1e-15) << "u " << u << " quarter " << k;
        }
        // Between the quarters the curve runs between its neighbours' values, not through them.
        EXPECT_GT (std::abs (points[4].innerEdge - 0.15 + u * r[0]), 0.0);
    }
}

TEST (GrooveSnapshotPreparation, StatisticsSkipTheEndsAndFindTheHotspotsARevolutionApart)
{
    auto snapshot = spiral (400);
    auto& p = snapshot->points;
    p[5].outerEdge += 90e-6;         // inside the skipped first 10 ms
    p[200].innerEdge -= 15e-6;       // 80 µm wide at point 200
    p[200].outerEdge += 15e-6;
    p[250].centre += 3e-6;           // 3 µm off centre
    snapshot->maxWidth.entries[2] = { 1.0, 7 };  // an earlier snapshot's entry goes
    gatherStatistics (*snapshot, 400);

    EXPECT_NEAR (snapshot->maxWidth.entries[0].value, 80e-6, 1e-12);
    EXPECT_EQ (snapshot->maxWidth.entries[0].position, 200);
    EXPECT_NEAR (snapshot->minWidth.entries[0].value, width, 1e-12);
    EXPECT_EQ (snapshot->minWidth.entries[0].position, 10);
    EXPECT_NEAR (snapshot->maxExcursion.entries[0].value, 3e-6, 1e-12);
    EXPECT_EQ (snapshot->maxExcursion.entries[0].position, 250);
    // The wall steps 15 µm in one point: 15 µm x 1000 points per second.
    EXPECT_NEAR (snapshot->maxVelocity.entries[0].value, 0.016, 1e-12);
    // From point 199 to 200 the inner wall moves 15 µm plus the 1 µm of pitch; 16 µm at 1000
    // points per second is 0.016 m/s.
    EXPECT_EQ (snapshot->maxVelocity.entries[0].position, 200);
    // Land against the turn before: 100 µm of travel less the two half widths.
    EXPECT_NEAR (snapshot->minLand.entries[0].value, 35e-6, 1e-12);
    // Half the plain width is 25 µm and half the widened one 40, so 100 - 65 leaves 35 µm. Point
    // 300 finds the same land against point 200; the earlier position is kept.
    EXPECT_EQ (snapshot->minLand.entries[0].position, 200);
    for (auto* tracker : { &snapshot->maxWidth, &snapshot->minLand, &snapshot->maxVelocity })
        for (const auto& entry : tracker->entries)
            if (entry.isFilled())
            {
                EXPECT_TRUE (entry.position >= 10 && entry.position < 390) << entry.position;
            }
    // If the old entries weren't dropped first, this width of 1 m would outrank all that is found
    // here.
    EXPECT_NE (snapshot->maxWidth.entries[2].position, 7);
}

TEST (GrooveSnapshotPreparation, ASnapshotOfAtMostBothSkippedEndsGivesNoStatistics)
{
    for (const std::size_t n : { 0u, 1u, 20u })
    {
        auto snapshot = spiral (n);
        snapshot->maxWidth.entries[0] = { 1.0, 3 };
        gatherStatistics (*snapshot, n);
        for (auto* tracker : { &snapshot->minLand, &snapshot->maxExcursion, &snapshot->minWidth, &snapshot->maxWidth, &snapshot->maxVelocity })
            for (const auto& entry : tracker->entries)
                EXPECT_FALSE (entry.isFilled()) << n;
    }
    // Ten points go at each end, so 20 leave none and 21 leave just point 10.
    auto snapshot = spiral (21);
    gatherStatistics (*snapshot, 21);
    EXPECT_EQ (snapshot->maxWidth.entries[0].position, 10);
}

TEST (GrooveSnapshotPreparation, SoftEndsOpenTheGrooveFromZeroWidthAlongASmoothstep)
{
    auto snapshot = spiral (300);
    softenEnds (snapshot->points, 300, rate);
    const auto& p = snapshot->points;
    struct Case { std::size_t index; double share; };
    // The share of the width is 3t² - 2t³, with t the distance from the nearer end over the ten
    // points of the ramp: point 2 has t = 0.2, so 0.12 - 0.016 = 0.104, and points 5 and 294 have
    // t = 0.5. From ten points on the groove has its full width.
    for (const auto& c : { Case { 0, 0.0 }, Case { 299, 0.0 }, Case { 5, 0.5 }, Case { 294, 0.5 }, Case { 2, 0.104 },
                           Case { 10, 1.0 }, Case { 289, 1.0 } })
        EXPECT_NEAR (widthOf (p[c.index]), width * c.share, 1e-15) << c.index;
    EXPECT_NEAR ((p[5].innerEdge + p[5].outerEdge) / 2.0, p[5].centre, 1e-15);

    // A snapshot shorter than the ramp is narrowed over all its points from both ends.
    auto shortOne = spiral (4);
    softenEnds (shortOne->points, 4, rate);
    for (const auto& point : shortOne->points)
        EXPECT_LT (widthOf (point), width);
    EXPECT_NEAR (widthOf (shortOne->points[0]), 0.0, 1e-15);
}

TEST (GrooveSnapshotPreparation, ASnapshotIsPreparedOnceAndAnUnshowableOneNever)
{
    auto snapshot = spiral (300);
    prepare (*snapshot, 1.0);
    ASSERT_TRUE (snapshot->statisticsDone);
    const auto once = snapshot->points;
    prepare (*snapshot, 1.0);
    // A second run would add the unevenness again at point 150 and narrow the already softened
    // point 5 once more.
    EXPECT_EQ (snapshot->points[150].innerEdge, once[150].innerEdge);
    EXPECT_EQ (snapshot->points[5].outerEdge, once[5].outerEdge);

    // Each function spoils one thing in an otherwise good snapshot. The last sets the largest
    // count there is, where adding even one would wrap round to zero.
    const auto breakers = std::vector<std::function<void (GrooveBuffer::Buffer&)>> {
        [] (GrooveBuffer::Buffer& b) { b.rate = 0.0; },
        [] (GrooveBuffer::Buffer& b) { b.rpm = -33.0; },
        [] (GrooveBuffer::Buffer& b) { b.rate = std::numeric_limits<double>::infinity(); },
        [] (GrooveBuffer::Buffer& b) { b.fillCount = b.points.size() + 1; },
        [] (GrooveBuffer::Buffer& b) { b.verticalLevel.pop_back(); },
        [] (GrooveBuffer::Buffer& b) { b.fillCount = std::numeric_limits<std::uint64_t>::max(); },
    };
    for (std::size_t i = 0; i < breakers.size(); ++i)
    {
        auto broken = spiral (300);
        breakers[i] (*broken);
        const auto untouched = broken->points[0];
        EXPECT_FALSE (isShowable (*broken)) << i;
        prepare (*broken, 1.0);
        EXPECT_FALSE (broken->statisticsDone) << i;
        EXPECT_EQ (broken->points[0].outerEdge, untouched.outerEdge) << i;
    }
}

//==============================================================================
GrooveRecord record (double radius, double halfWidth, double velocity = 0.0)
{
    GrooveRecord g;
    g.radius = radius;
    // The half width is held with a negative sign; makeCoarseRecords gives back twice its
    // magnitude, 40 µm for 20.
    g.negHalfWidth = -halfWidth;
    g.velocity = velocity;
    return g;
}

TEST (CoarseInspectionData, LandReachesTheTurnBeforeElseTheTurnAfterElseNone)
{
    // 45 rpm: 260 records per revolution.
    CoarsePlacementModel model;
    for (int i = 0; i < 600; ++i)
        model.records.push_back (record (0.14 - 3e-7 * i, 20e-6));
    model.recordCount = 600;
    const auto records = makeCoarseRecords (model, 45.0);
    ASSERT_EQ (records.size(), 600u);
    const double land = 260 * 3e-7 - 40e-6;  // travel of a turn less the width
    // 260 records of 0.3 µm make 78 µm, less 40 µm leaves 38. Record 0 has no turn before it and
    // looks to record 260; record 599 has none after it and looks back to 339.
    EXPECT_NEAR (records[0].land, land, 1e-12);
    EXPECT_NEAR (records[339].land, land, 1e-12);
    EXPECT_NEAR (records[599].land, land, 1e-12);
    EXPECT_NEAR (records[10].grooveWidth, 40e-6, 1e-15);

    // No neighbour a turn away: neither before nor after.
    model.recordCount = 259;
    // With 259 records no two lie 260 apart, and -1 stands for no land.
    for (const auto& r : makeCoarseRecords (model, 45.0))
        ASSERT_EQ (r.land, -1.0);
    // A count beyond the records held reads only those held.
    model.recordCount = 1000;
    EXPECT_EQ (makeCoarseRecords (model, 45.0).size(), 600u);
}

TEST (CoarseInspectionData, EachSeriesIsScaledToAPeakOfOneAndAZeroSeriesKeepsScaleOne)
{
    std::vector<CoarseRecord> records (3);
    // The second, fourth, fifth and sixth values feed the four series; the third is in none of
    // them.
    records[0] = { 0.1, -2e-6, 1e-6, 40e-6, 0.0, 10e-6 };
    records[1] = { 0.1, 4e-6, 0.0, 50e-6, 0.0, -20e-6 };
    records[2] = { 0.1, 0.0, -1e-6, 30e-6, 0.0, 5e-6 };
    std::array<float, numStatisticCategories> scales {};
    const auto series = makeStatisticsWaveform (records, scales);
    ASSERT_EQ (series.getNumChannels(), 4);
    ASSERT_EQ (series.getNumSamples(), 3);
    EXPECT_FLOAT_EQ (scales[0], 4e-6f);
    EXPECT_FLOAT_EQ (scales[1], 50e-6f);
    // A peak of zero would mean dividing by zero, so the scale is left at one and the series stays
    // at zero.
    EXPECT_FLOAT_EQ (scales[2], 1.0f);   // velocity zero everywhere
    EXPECT_FLOAT_EQ (scales[3], 20e-6f);
    // The first series comes out without the sign: -2 of 4 gives 0.5. The last keeps its sign, so
    // its peak of -20 µm gives -1.
    EXPECT_FLOAT_EQ (series.getSample (0, 0), 0.5f);
    EXPECT_FLOAT_EQ (series.getSample (1, 2), 0.6f);
    EXPECT_FLOAT_EQ (series.getSample (2, 1), 0.0f);
    EXPECT_FLOAT_EQ (series.getSample (3, 1), -1.0f);
}
} // namespace
