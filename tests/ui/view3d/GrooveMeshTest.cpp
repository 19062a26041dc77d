// The groove mesh of the 3D view from small hand-computed fixtures.
#include "ui/view3d/GrooveMesh.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double edgeStep = 1.0e-6;    // the edges move inwards by 1 um per point
constexpr double grooveWidth = 60.0e-6;

/** `count` points of an unmodulated groove, the edges moving by one step per point, except that
    the points from `jumpFrom` on lie `jump` metres further in. */
std::vector<GroovePoint> groove (std::size_t count, std::size_t jumpFrom = 1000000, double jump = 0.0)
{
    std::vector<GroovePoint> points;
    for (std::size_t j = 0; j < count; ++j)
    {
        const double inner = 0.1 - (double) j * edgeStep - (j >= jumpFrom ? jump : 0.0);
        points.push_back ({ inner, inner + grooveWidth, 0.25 + (double) j * 0.001, inner + grooveWidth / 2 });
    }
    return points;
}

groovemesh::Section single (const GroovePoint& p)
{
    return { (float) p.innerEdge, (float) p.outerEdge, (float) p.turnFraction };
}

groovemesh::Section mean (const std::vector<GroovePoint>& points, std::size_t first, std::size_t n)
{
    float inner = 0, outer = 0;
    for (std::size_t k = first; k < first + n; ++k)
    {
        inner += (float) points[k].innerEdge;
        outer += (float) points[k].outerEdge;
    }
    return { inner / (float) n, outer / (float) n, groovemesh::meanTurnFraction (points.data() + first, n) };
}

void expectSections (const std::vector<groovemesh::Section>& actual, const std::vector<groovemesh::Section>& expected)
{
    ASSERT_EQ (actual.size(), expected.size());
    for (std::size_t s = 0; s < actual.size(); ++s)
    {
        EXPECT_FLOAT_EQ (actual[s].innerRadius, expected[s].innerRadius) << "section " << s;
        EXPECT_FLOAT_EQ (actual[s].outerRadius, expected[s].outerRadius) << "section " << s;
        EXPECT_NEAR (actual[s].turnFraction, expected[s].turnFraction, 1e-6) << "section " << s;
    }
}

using Vec = std::array<float, 3>;
Vec normal (const StandardVertex& v) { return { v.normal[0], v.normal[1], v.normal[2] }; }
} // namespace

TEST (GrooveMesh, UnmodulatedStretchesMergeIntoOneSectionPerRun)
{
    // Step 2: point 0 alone, then runs from 1 (6 points long, 3 taken) and 4 (3 long), then the
    // points 7 and 8 alone at the end; point 9 is never used.
    const auto points = groove (10);
    expectSections (groovemesh::groupSections (points.data(), points.size(), 2),
                    { single (points[0]), single (points[3]), single (points[6]), single (points[7]), single (points[8]) });
}

TEST (GrooveMesh, TheRunCountPassesOverOneStepAndCountsItsFirstMismatch)
{
    // The step from 3 to 4 is not looked at: the run from 1 is 6 long and the three points from 1
    // make one section; from 4 the run is 3 long, no longer than a group of 3, so it is averaged.
    const auto skipped = groove (10, 4, 3.0e-6);
    expectSections (groovemesh::groupSections (skipped.data(), skipped.size(), 3),
                    { single (skipped[0]), single (skipped[3]), mean (skipped, 4, 3), single (skipped[7]), single (skipped[8]) });

    // A mismatch at the second comparison still counts: k = 3 beats a group of 2.
    const auto broken = groove (10, 5, 3.0e-6);
    expectSections (groovemesh::groupSections (broken.data(), broken.size(), 2),
                    { single (broken[0]), single (broken[3]), mean (broken, 4, 2), mean (broken, 6, 2), single (broken[8]) });
}

TEST (GrooveMesh, ARunIsCappedAt221Points)
{
    const auto points = groove (1000);
    const auto sections = groovemesh::groupSections (points.data(), points.size(), 5);
    ASSERT_GE (sections.size(), 3u);
    EXPECT_FLOAT_EQ (sections[1].innerRadius, (float) points[221].innerEdge);
    EXPECT_FLOAT_EQ (sections[2].innerRadius, (float) points[442].innerEdge);
}

TEST (GrooveMesh, TheAngleOfAGroupIsTheCircularMeanOfItsPoints)
{
    const std::vector<GroovePoint> acrossTheWrap { { 0, 0, 3.99, 0 }, { 0, 0, -2.99, 0 } };
    const float fraction = groovemesh::meanTurnFraction (acrossTheWrap.data(), 2);
    EXPECT_LT (std::min (fraction, 1.0f - fraction), 1e-6f);
    EXPECT_GE (fraction, 0.0f);
    EXPECT_LT (fraction, 1.0f);

    const std::vector<GroovePoint> quarter { { 0, 0, 0.2, 0 }, { 0, 0, 0.3, 0 } };
    EXPECT_NEAR (groovemesh::meanTurnFraction (quarter.data(), 2), 0.25f, 1e-6f);
}

TEST (GrooveMesh, TheBottomIsFiveMicrometresWideAndMeetsInAPointBelowTwoAndAHalf)
{
    const struct { float width, halfBottom; } cases[] = { { 2.0e-6f, 0.0f }, { 4.0e-6f, 1.5e-6f }, { 5.0e-6f, 2.5e-6f }, { 40.0e-6f, 2.5e-6f } };
    for (const auto& c : cases)
    {
        std::vector<StandardVertex> vertices;
        std::vector<std::uint32_t> indices;
        groovemesh::appendMesh ({ { 0.1f, 0.1f + c.width, 0.0f } }, vertices, indices);
        ASSERT_EQ (vertices.size(), 4u);
        // At angle 0 the groove runs across y: A, A', B', B.
        const float middle = 0.1f + c.width / 2.0f;
        EXPECT_NEAR (vertices[1].position[1], middle - c.halfBottom, 2e-8) << c.width;
        EXPECT_NEAR (vertices[2].position[1], middle + c.halfBottom, 2e-8) << c.width;
        EXPECT_NEAR (vertices[1].position[2], c.halfBottom - c.width / 2.0f, 2e-8) << "walls at 45 degrees, " << c.width;
        EXPECT_EQ (vertices[0].position[2], 0.0f);
        EXPECT_EQ (vertices[3].position[2], 0.0f);
        EXPECT_TRUE (indices.empty());
    }
}

TEST (GrooveMesh, TwoPointsGiveOneSectionAndNoTriangles)
{
    const auto points = groove (2);
    std::vector<StandardVertex> vertices;
    std::vector<std::uint32_t> indices;
    groovemesh::build (points.data(), points.size(), 1, vertices, indices);
    EXPECT_EQ (vertices.size(), 4u);
    EXPECT_TRUE (indices.empty());

    groovemesh::build (points.data(), 1, 1, vertices, indices);
    EXPECT_EQ (vertices.size(), 4u) << "one point adds nothing";
}

TEST (GrooveMesh, SectionsAreJoinedByTheirWallsAndBottomAndTheWallNormalsStandAt45Degrees)
{
    // A straight groove: the same radii, the angle growing by 1e-5 turn per section.
    std::vector<groovemesh::Section> sections;
    for (int s = 0; s < 5; ++s)
        sections.push_back ({ 0.1f, 0.1f + 60e-6f, 0.2f + 1e-5f * (float) s });
    std::vector<StandardVertex> vertices;
    std::vector<std::uint32_t> indices;
    groovemesh::appendMesh (sections, vertices, indices);

    ASSERT_EQ (vertices.size(), 20u);
    ASSERT_EQ (indices.size(), 4u * 18u);
    const std::vector<std::uint32_t> firstQuads { 0, 1, 4, 1, 5, 4, 1, 2, 5, 2, 6, 5, 2, 3, 6, 3, 7, 6 };
    EXPECT_EQ (std::vector<std::uint32_t> (indices.begin(), indices.begin() + 18), firstQuads);

    for (std::size_t v : { 0u, 3u, 16u, 19u })
        EXPECT_EQ (normal (vertices[v]), (Vec { 0, 0, 1 })) << "the first and the last section keep the up normal";

    for (std::size_t s : { 2u, 3u })
    {
        const double angle = juce::MathConstants<double>::twoPi * sections[s].turnFraction;
        const std::array<double, 2> outwards { -std::sin (angle), std::cos (angle) };
        for (std::size_t k = 0; k < 4; ++k)
        {
            const auto n = normal (vertices[4 * s + k]);
            const double radial = n[0] * outwards[0] + n[1] * outwards[1];
            // The inner wall faces outwards and up, the outer wall inwards and up.
            EXPECT_NEAR (radial, k < 2 ? M_SQRT1_2 : -M_SQRT1_2, 1e-3) << "section " << s << " vertex " << k;
            EXPECT_NEAR (n[2], M_SQRT1_2, 1e-3) << "section " << s << " vertex " << k;
        }
    }
}
