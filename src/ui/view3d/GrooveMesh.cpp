#include "ui/view3d/GrooveMesh.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace groovemesh
{
namespace
{
/** Two steps of an edge count as equal within this, in metres. */
constexpr double runTolerance = 4.0e-8;
/** Half the width of the flat bottom of a groove at least twice as wide. */
constexpr float bottomHalfWidth = 2.5e-6f;
/** Sections made between two looks at a build's stop check: a millisecond or two. */
constexpr std::size_t stopCheckInterval = 16384;

/** The fractional part of a turn count, in [0, 1). */
double turnFractionOf (double turns)
{
    const double fraction = turns - std::floor (turns);
    return fraction >= 1.0 || ! std::isfinite (fraction) ? 0.0 : fraction;
}

float toFraction (double fraction)
{
    const auto f = (float) turnFractionOf (fraction);
    return f >= 1.0f ? 0.0f : f;
}

/** How many points from `i` on continue the step from point i to i + 1: the step from i + 1
    to i + 2 is compared first; after a match the comparison goes on from i + 3 (the step from
    i + 2 to i + 3 is passed over), one more per comparison, the first mismatch counted too.
    Ends before a step would reach the last point, and at longestRun. */
std::size_t runLength (const GroovePoint* p, std::size_t count, std::size_t i)
{
    const double innerStep = p[i + 1].innerEdge - p[i].innerEdge;
    const double outerStep = p[i + 1].outerEdge - p[i].outerEdge;
    const auto continues = [&] (std::size_t j) {
        return std::abs ((p[j + 1].innerEdge - p[j].innerEdge) - innerStep) <= runTolerance
            && std::abs ((p[j + 1].outerEdge - p[j].outerEdge) - outerStep) <= runTolerance;
    };

    if (i + 2 >= count - 1)
        return 0;
    if (! continues (i + 1))
        return 1;

    std::size_t k = 2;
    for (std::size_t j = i + 3; j + 1 < count - 1 && k < (std::size_t) longestRun; ++j)
    {
        ++k;
        if (! continues (j))
            break;
    }
    return k;
}

Section single (const GroovePoint& point)
{
    return { (float) point.innerEdge, (float) point.outerEdge, toFraction (point.turnFraction) };
}

Section average (const GroovePoint* points, std::size_t n)
{
    float inner = 0.0f, outer = 0.0f;
    for (std::size_t k = 0; k < n; ++k)
    {
        inner += (float) points[k].innerEdge;
        outer += (float) points[k].outerEdge;
    }
    return { inner / (float) n, outer / (float) n, meanTurnFraction (points, n) };
}

using Vec3 = std::array<double, 3>;

Vec3 positionOf (const StandardVertex& v) { return { v.position[0], v.position[1], v.position[2] }; }
Vec3 minus (const Vec3& a, const Vec3& b) { return { a[0] - b[0], a[1] - b[1], a[2] - b[2] }; }
Vec3 plus (const Vec3& a, const Vec3& b) { return { a[0] + b[0], a[1] + b[1], a[2] + b[2] }; }
Vec3 cross (const Vec3& a, const Vec3& b)
{
    return { a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0] };
}
constexpr Vec3 up { 0.0, 0.0, 1.0 };

/** The face normal of the triangle (a, b, c) as (b - a) x (c - a), unnormalised; up when two
    of the points coincide. */
Vec3 faceNormal (const StandardVertex& a, const StandardVertex& b, const StandardVertex& c)
{
    const auto pa = positionOf (a), pb = positionOf (b), pc = positionOf (c);
    if (pa == pb || pb == pc || pa == pc)
        return up;
    return cross (minus (pb, pa), minus (pc, pa));
}

void setNormal (StandardVertex& vertex, const Vec3& n)
{
    const double length = std::sqrt (n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    const Vec3 unit = length > 0.0 && std::isfinite (length) ? Vec3 { n[0] / length, n[1] / length, n[2] / length } : up;
    for (int c = 0; c < 3; ++c)
        vertex.normal[c] = (float) unit[(std::size_t) c];
}
} // namespace

float meanTurnFraction (const GroovePoint* points, std::size_t count)
{
    double sumCos = 0.0, sumSin = 0.0;
    for (std::size_t k = 0; k < count; ++k)
    {
        const double angle = juce::MathConstants<double>::twoPi * turnFractionOf (points[k].turnFraction);
        sumCos += std::cos (angle);
        sumSin += std::sin (angle);
    }
    const double mean = std::atan2 (sumSin / (double) count, sumCos / (double) count) / juce::MathConstants<double>::twoPi;
    return toFraction (mean);
}

std::vector<Section> groupSections (const GroovePoint* points, std::size_t count, int step, const StopCheck& stopped)
{
    std::vector<Section> sections;
    const auto groupSize = (std::size_t) std::max (1, step);
    std::size_t i = 0;
    while (i + 1 < count)
    {
        if (stopped != nullptr && sections.size() % stopCheckInterval == 0 && stopped())
            return sections;

        // The first and the second to last point are sections of their own; the last point is
        // never used.
        std::size_t n = (i == 0 || i == count - 2) ? 1 : groupSize;
        n = std::min (n, count - 1 - i);
        if (n > 1 && i + n == count - 1)
            --n;

        if (i > 0 && i + 2 < count)
        {
            const auto k = runLength (points, count, i);
            if (k > n)
            {
                const auto skip = std::max<std::size_t> (1, std::min (k, count - i > k ? count - i - k : 0));
                sections.push_back (single (points[i + skip - 1]));
                i += skip;
                continue;
            }
        }

        sections.push_back (average (points + i, n));
        i += n;
    }
    return sections;
}

void appendMesh (const std::vector<Section>& sections, std::vector<StandardVertex>& vertices,
                 std::vector<std::uint32_t>& indices, const StopCheck& stopped)
{
    const auto isStopped = [&stopped] (std::size_t done) {
        return stopped != nullptr && done % stopCheckInterval == 0 && stopped();
    };
    const auto first = (std::uint32_t) vertices.size();
    for (const auto& section : sections)
    {
        if (isStopped ((std::size_t) (vertices.size() - first) / 4))
            return;
        constexpr float twoPi = juce::MathConstants<float>::twoPi;
        float theta = std::fmod (twoPi * section.turnFraction, twoPi);
        if (theta < 0.0f)
            theta += twoPi;
        const float sine = std::sin (theta), cosine = std::cos (theta);

        const float ax = -section.innerRadius * sine, ay = section.innerRadius * cosine;
        const float bx = -section.outerRadius * sine, by = section.outerRadius * cosine;
        const float mx = (ax + bx) / 2.0f, my = (ay + by) / 2.0f;
        const float width = std::hypot (ax - bx, ay - by);
        const float halfBottom = width >= 2.0f * bottomHalfWidth ? bottomHalfWidth : std::max (width - bottomHalfWidth, 0.0f);
        // The walls fall at 45 degrees from the edges to the bottom.
        const float depth = halfBottom - width / 2.0f;

        const auto towards = [&] (float x, float y) {
            const float distance = std::hypot (x - mx, y - my);
            if (distance == 0.0f)
                return std::array<float, 2> { mx, my };
            return std::array<float, 2> { mx + halfBottom * (x - mx) / distance, my + halfBottom * (y - my) / distance };
        };
        const auto innerBottom = towards (ax, ay);
        const auto outerBottom = towards (bx, by);

        vertices.push_back ({ { ax, ay, 0.0f }, { 0.0f, 0.0f, 1.0f } });
        vertices.push_back ({ { innerBottom[0], innerBottom[1], depth }, { 0.0f, 0.0f, 1.0f } });
        vertices.push_back ({ { outerBottom[0], outerBottom[1], depth }, { 0.0f, 0.0f, 1.0f } });
        vertices.push_back ({ { bx, by, 0.0f }, { 0.0f, 0.0f, 1.0f } });
    }

    const auto count = (std::uint32_t) vertices.size();
    for (std::uint32_t b = first; b + 4 < count; b += 4)
        for (std::uint32_t k = 0; k < 3; ++k) // the inner wall, the bottom, the outer wall
            indices.insert (indices.end(), { b + k, b + k + 1, b + k + 4, b + k + 1, b + k + 5, b + k + 4 });

    // Each inner section takes the mean of the wall faces before and after it; the first and
    // the last keep the up normal.
    const std::size_t numSections = sections.size();
    Vec3 previousInner = up, previousOuter = up;
    for (std::size_t s = 1; s + 1 < numSections; ++s)
    {
        if (isStopped (s))
            return;
        auto* v = vertices.data() + first + 4 * s;
        const auto inner = faceNormal (v[0], v[1], v[4]);
        const auto outer = faceNormal (v[2], v[3], v[6]);
        setNormal (v[0], plus (previousInner, inner));
        setNormal (v[1], plus (previousInner, inner));
        setNormal (v[2], plus (previousOuter, outer));
        setNormal (v[3], plus (previousOuter, outer));
        previousInner = inner;
        previousOuter = outer;
    }
}

bool build (const GroovePoint* points, std::size_t count, int step, std::vector<StandardVertex>& vertices,
            std::vector<std::uint32_t>& indices, const StopCheck& stopped)
{
    const auto sections = groupSections (points, count, step, stopped);
    if (stopped != nullptr && stopped())
        return false;
    const auto reserved = count * 4 / (std::size_t) std::max (1, step);
    vertices.reserve (reserved);
    indices.reserve (reserved * 6);
    appendMesh (sections, vertices, indices, stopped);
    return stopped == nullptr || ! stopped();
}
} // namespace groovemesh
