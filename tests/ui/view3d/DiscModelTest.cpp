// The disc body and the coarse disc mesh of the 3D view.
#include "ui/view3d/DiscModel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// One turn at 33 1/3 rpm lasts 1.8 s, so 351 records per turn means 195 records per second.
constexpr double turnsPer33 = 60.0 / 33.333333333333336 * coarseRecordsPerSecond; // 351

// Distance from the disc's axis; the height in position[2] plays no part.
float radiusOf (const CoarseVertex& v) { return std::hypot (v.position[0], v.position[1]); }
float radiusOf (const StandardVertex& v) { return std::hypot (v.position[0], v.position[1]); }

/** `count` records from `start` inwards at 0.1 mm per turn, 60 um wide. */
std::vector<CoarseRecord> side (std::size_t count, double start, double p = turnsPer33)
{
    std::vector<CoarseRecord> records;
    // The radius shrinks by 0.1 mm / p per record, about 0.28 um at 351 records per turn.
    for (std::size_t j = 0; j < count; ++j)
        records.push_back ({ start - 0.0001 * (double) j / p, 10e-6, -12e-6, 60e-6, 0.2, 40e-6 });
    return records;
}

struct CoarseMesh
{
    std::vector<CoarseVertex> vertices;
    std::vector<std::uint32_t> indices;
};

CoarseMesh build (const std::vector<CoarseRecord>& records, double p = turnsPer33, int size = 2)
{
    CoarseMesh mesh;
    discmodel::buildCoarseMesh (records, p, size, mesh.vertices, mesh.indices);
    return mesh;
}

/** The number of pairs whose centre lies on `radius`. */
int pairsOn (const CoarseMesh& mesh, double radius)
{
    int count = 0;
    // Vertices come in pairs, inner then outer, and the centre is the mean of their radii. Writing
    // the limit as v + 1 < size keeps an empty mesh from wrapping the unsigned size below zero.
    // The tolerance is 0.2 um.
    for (std::size_t v = 0; v + 1 < mesh.vertices.size(); v += 2)
        if (std::abs ((radiusOf (mesh.vertices[v]) + radiusOf (mesh.vertices[v + 1])) / 2.0 - radius) < 2e-7)
            ++count;
    return count;
}
} // namespace

TEST (DiscModel, TheDiscSizeTableClampsItsIndex)
{
    // An index below the table gives its first row and one above it the last, so no caller's index
    // reads outside.
    EXPECT_EQ (discmodel::discSize (-4).maximumRecorded, 168.3);
    EXPECT_EQ (discmodel::discSize (1).leadInStart, 249.9);
    EXPECT_EQ (discmodel::discSize (9).disc, 300.0);
}

TEST (DiscModel, TheDiscBodyHasItsTopAndFiveRimBandsWithTheirHeightsAndNormals)
{
    std::vector<StandardVertex> vertices;
    std::vector<std::uint32_t> indices;
    discmodel::buildDiscBody (0.15f, vertices, indices);
    // The top is a fan of 179 triangles (537 indices) and each of the five bands has 179 quads of
    // six: 537 + 5 * 1074 = 5907.
    ASSERT_EQ (indices.size(), 5907u);
    // The top shares its vertices, one centre and 179 on ring A. The bands share none: each quad
    // has six of its own.
    ASSERT_EQ (vertices.size(), 180u + 5u * 179u * 6u);

    EXPECT_NEAR (radiusOf (vertices[0]), 0.0, 1e-9);
    EXPECT_NEAR (radiusOf (vertices[1]), 0.1477, 1e-6) << "ring A";
    EXPECT_NEAR (vertices[1].position[1], -0.1477, 1e-6) << "vertex 0 of a ring lies at -y";

    // The first quad of each band: inner ring at vertex 0, outer ring at vertex 1.
    const struct { float inner, innerZ, outer, outerZ; } bands[] = {
        { 0.1477f, 0.0f, 0.1481f, 0.0f }, { 0.1481f, 0.0f, 0.1495f, 0.0001f }, { 0.1495f, 0.0001f, 0.1498f, -0.00018f },
        { 0.1498f, -0.00018f, 0.15f, -0.0004f }, { 0.15f, -0.0004f, 0.15f, -0.0006f } };
    for (std::size_t band = 0; band < 5; ++band)
    {
        // Skips the 180 vertices of the top and 1074 per band, so band 2 starts at vertex 2328.
        const auto* quad = vertices.data() + 180 + band * 179 * 6;
        EXPECT_NEAR (radiusOf (quad[0]), bands[band].inner, 1e-6) << band;
        EXPECT_NEAR (quad[0].position[2], bands[band].innerZ, 1e-7) << band;
        EXPECT_NEAR (radiusOf (quad[1]), bands[band].outer, 1e-6) << band;
        EXPECT_NEAR (quad[1].position[2], bands[band].outerZ, 1e-7) << band;
    }

    // Normals at vertex 0 of a ring (at -y, so "towards the centre" is +y).
    const auto normalOf = [&] (std::size_t band, int which) {
        // Within the first quad, 0 picks the inner ring's vertex and 1 the outer ring's.
        const auto& v = vertices[180 + band * 179 * 6 + (std::size_t) which];
        return std::array<float, 3> { v.normal[0], v.normal[1], v.normal[2] };
    };
    // The vector (1, 18) has length sqrt (1 + 324), so dividing by it gives a unit normal.
    const float tilt = 1.0f / std::sqrt (325.0f);
    EXPECT_EQ (normalOf (0, 0), (std::array<float, 3> { 0, 0, 1 })) << "A stays up";
    EXPECT_NEAR (normalOf (0, 1)[1], tilt, 1e-6) << "B tilts 1 : 18 towards the centre";
    EXPECT_NEAR (normalOf (0, 1)[2], 18.0f * tilt, 1e-6);
    EXPECT_NEAR (normalOf (2, 1)[1], -M_SQRT1_2, 1e-6) << "D faces away at 45 degrees";
    EXPECT_NEAR (normalOf (2, 1)[2], M_SQRT1_2, 1e-6);
    EXPECT_NEAR (normalOf (4, 1)[1], -1.0f, 1e-6) << "F faces straight out";
    EXPECT_NEAR (normalOf (4, 1)[2], 0.0f, 1e-6);
}

TEST (DiscModel, TheLeadInRunsOutToItsStartUnlessTheFirstRecordIsWithinOneStepOfIt)
{
    const double leadInStart = discmodel::radiusOf (297.7);
    const auto led = build (side (100, 0.14));
    // The 100 records make 200 vertices by themselves; anything beyond that is lead-in.
    ASSERT_GT (led.vertices.size(), 200u);
    const double outermost = (radiusOf (led.vertices[0]) + radiusOf (led.vertices[1])) / 2.0;
    EXPECT_GE (outermost, leadInStart - 1e-7);
    // The lead-in moves 1.2 mm per turn, about 3.4 um per pair, so its outer end overshoots the
    // start by less than one such step.
    EXPECT_LT (outermost, leadInStart + 0.0012 / turnsPer33);
    EXPECT_LT (radiusOf (led.vertices[0]), radiusOf (led.vertices[1])) << "inner vertex first";
    // statistics[1] holds the groove width. The lead-in's 70 um differs from the 60 um of the test
    // records, which lets other tests tell the two apart.
    EXPECT_EQ (led.vertices[0].statistics[1], 70e-6f);

    const auto near = build (side (100, leadInStart - 0.5 * 0.0012 / turnsPer33));
    // The first pair's inner vertex is the record's radius plus its 10 um excursion less half of
    // the 60 um width.
    EXPECT_NEAR (radiusOf (near.vertices[0]), leadInStart - 0.5 * 0.0012 / turnsPer33 + 10e-6 - 30e-6, 1e-7)
        << "no lead-in: the first record's inner edge comes first";
}

TEST (DiscModel, TheBandEndsAtTheFirstRecordInsideTheRecordedAreaAndLeadsOutToTheLockCircle)
{
    auto records = side (5, 0.06);
    // This record ends the band. The one after it lies back at a valid radius and must still be
    // ignored, so the count stays at five.
    records.push_back ({ 0.05, 0, 0, 60e-6, 0, 40e-6 });
    records.push_back ({ 0.06, 0, 0, 60e-6, 0, 40e-6 });
    const auto mesh = build (records);
    // The lead-in, the recorded pairs (60 um wide) and the lead-out (excursion 1 um) told apart
    // by their statistics.
    int recorded = 0, leadOut = 0;
    for (std::size_t v = 0; v < mesh.vertices.size(); v += 2)
    {
        recorded += mesh.vertices[v].statistics[1] == 60e-6f ? 1 : 0;
        leadOut += mesh.vertices[v].statistics[0] == 1e-6f ? 1 : 0;
    }
    EXPECT_EQ (recorded, 5);
    // The lock circle alone takes 360 pairs; the path leading to it adds the rest.
    EXPECT_GT (leadOut, 360);
    EXPECT_EQ (mesh.indices.size(), 6 * (mesh.vertices.size() - 3));
}

TEST (DiscModel, TheLockCircleHolds360PointsAtEverySpeed)
{
    const double lockCircle = discmodel::radiusOf (100.0);
    // The expected counts follow from 195 records per second: 60 / 45 * 195 = 260 and 60 / 78 *
    // 195 = 150.
    for (const auto& [rpm, p] : { std::pair { 33.333333333333336, 351.0 }, std::pair { 45.0, 260.0 }, std::pair { 78.0, 150.0 } })
    {
        const double recordsPerTurn = 60.0 / rpm * coarseRecordsPerSecond;
        EXPECT_NEAR (recordsPerTurn, p, 1e-9);
        // The same count goes to both the records' spacing and the builder; with different values
        // the two would describe different speeds.
        const auto mesh = build (side (50, 0.054, recordsPerTurn), recordsPerTurn);
        EXPECT_EQ (pairsOn (mesh, lockCircle), 360) << rpm << " rpm";
        const auto& last = mesh.vertices.back();
        EXPECT_LT (radiusOf (last), lockCircle) << "one last pair inside the lock circle";
    }
}

TEST (DiscModel, EmptyAndInnerDataGiveAnEmptyMeshOrTheLeadInAlone)
{
    const auto empty = build ({});
    EXPECT_TRUE (empty.vertices.empty() && empty.indices.empty());

    // Already the first record lies inside the recorded area, so the band ends before it has taken
    // any.
    const auto inner = build (side (10, 0.04));
    ASSERT_FALSE (inner.vertices.empty());
    for (const auto& v : inner.vertices)
        EXPECT_EQ (v.statistics[1], 70e-6f) << "lead-in only";

    // Every ordered comparison with a NaN radius is false. Unlike the inner records above, this
    // one does not even produce a lead-in.
    const auto notANumber = build ({ { std::nan (""), 0, 0, 60e-6, 0, -1 } });
    EXPECT_TRUE (notANumber.vertices.empty() && notANumber.indices.empty()) << "no lead-in, no record, no triangle";
}
