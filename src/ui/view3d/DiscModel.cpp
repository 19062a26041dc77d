/*
 * Generates two triangle meshes: the spiral band of a disc side and the solid disc under it. The
 * band is laid down as pairs of vertices from the outside inwards, in the order lead-in, recorded
 * groove, lead-out, and one index pass at the end joins all three into a single strip. The disc
 * body is a triangle fan for the flat top plus separate quads for the rim. Both builders append to
 * the caller's arrays but count indices from vertex 0, so the arrays must be empty on entry.
 */
#include "ui/view3d/DiscModel.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace discmodel
{
namespace
{
// Rows run in the field order of DiscSize. In each row the lock circle is smaller than the minimum
// recorded diameter, which the lead-out relies on.
constexpr std::array<DiscSize, 3> discSizes { {
    { 97.4, 168.3, 91.0, 172.8, 97.4, 175.0 },
    { 106.4, 241.8, 100.0, 249.9, 106.4, 250.0 },
    { 106.4, 292.6, 100.0, 297.7, 106.4, 300.0 },
} };

constexpr double bandHalfWidth = 35.0e-6;    // lead-in and lead-out bands are 70 um wide
constexpr double leadInPitch = 0.0012;       // m per turn
constexpr double leadOutPitch = 0.0064;
constexpr int lockCirclePoints = 360;

/** (x, y) of radius r at angle theta, with the sine and cosine in single precision. */
CoarseVertex place (double r, double theta, float e, float d, float v, float l)
{
    // Angle 0 lies on the +y axis and angles grow counter-clockwise seen from +z: a quarter turn
    // gives (-r, 0).
    const auto angle = (float) theta;
    return { { (float) (-r * std::sin (angle)), (float) (r * std::cos (angle)), 0.0f }, { e, d, v, l } };
}

/** An angle of `turns` reduced into [0, 2 pi). */
double turnAngle (double turns)
{
    // Reducing in double before place narrows the angle keeps late turns precise: 1000 turns are
    // about 6283 rad, where a float only resolves about 0.0005 rad. fmod keeps the sign of its
    // input, so -0.25 turns give -pi/2, which becomes 3 pi/2.
    constexpr double twoPi = juce::MathConstants<double>::twoPi;
    const double angle = std::fmod (twoPi * turns, twoPi);
    return angle < 0.0 ? angle + twoPi : angle;
}
} // namespace

const DiscSize& discSize (int index) noexcept
{
    return discSizes[(std::size_t) std::clamp (index, 0, (int) discSizes.size() - 1)];
}

void buildCoarseMesh (const std::vector<CoarseRecord>& records, double p, int sizeIndex,
                      std::vector<CoarseVertex>& vertices, std::vector<std::uint32_t>& indices)
{
    // Written as a negation so that a NaN is refused too; p divides every angle and pitch below.
    if (records.empty() || ! (p > 0.0) || ! std::isfinite (p))
        return;

    const auto& size = discSize (sizeIndex);
    const double leadInStart = radiusOf (size.leadInStart);
    const double minimum = radiusOf (size.minimumRecorded);
    const double lockCircle = radiusOf (size.lockCircle);
    constexpr float um = 1.0e-6f;
    vertices.reserve (2 * records.size() + 2 * (std::size_t) lockCirclePoints + 16);

    // Lead-in: back in time the groove moves outwards by 1.2 mm per turn, up to the lead-in start.
    const double first = records.front().radius;
    // Skipped when the first record is within one lead-in step of the start radius. The finite
    // check also guarantees that the loop below ends.
    if (std::isfinite (first) && first < leadInStart && first + leadInPitch / p < leadInStart)
    {
        // Point 0 is the first record itself, so counting starts at -1. With p = 1000 a step is
        // 1.2 um; a first radius of 0.1476 m and a start radius of 0.14885 m take 1042 pairs, the
        // last one just past the start.
        for (long i = -1;; --i)
        {
            const double r = first + leadInPitch * (double) -i / p;
            const double theta = juce::MathConstants<double>::twoPi * (double) i / p;
            // The outer edge goes in first here, because the reversal below also swaps the two
            // vertices of each pair.
            vertices.push_back (place (r + bandHalfWidth, theta, 0.0f, 70 * um, 0.0f, 100 * um));
            vertices.push_back (place (r - bandHalfWidth, theta, 0.0f, 70 * um, 0.0f, 100 * um));
            if (r >= leadInStart)
                break;
        }
        // Built inwards from the first record; the band starts outside, inner vertex first.
        std::reverse (vertices.begin(), vertices.end());
    }

    // The recorded groove, up to the first record inside the recorded area (or not a number).
    std::size_t drawn = 0;
    for (; drawn < records.size(); ++drawn)
    {
        const auto& record = records[drawn];
        if (! (record.radius >= minimum))
            break;
        const double theta = turnAngle ((double) drawn / p);
        // Both vertices of a pair carry the same statistics, so the values do not vary across the
        // band. Excursions of -10 and +20 um give 20 um.
        const auto excursion = (float) std::max (std::abs (record.innerExcursion), std::abs (record.outerExcursion));
        const auto width = (float) record.grooveWidth, velocity = (float) record.velocity, land = (float) record.land;
        // With radius 100 mm, width 60 um and those excursions, the edges lie at 99.96 mm and
        // 100.05 mm.
        vertices.push_back (place (record.radius + record.innerExcursion - record.grooveWidth / 2, theta, excursion, width, velocity, land));
        vertices.push_back (place (record.radius + record.outerExcursion + record.grooveWidth / 2, theta, excursion, width, velocity, land));
    }

    // Lead-out at 6.4 mm per turn to the lock circle, along it for 360 points, then one pair
    // inside it.
    if (drawn > 0 && records[drawn - 1].radius >= lockCircle)
    {
        const double last = records[drawn - 1].radius;
        int held = 0;
        for (std::size_t q = 0;; ++q)
        {
            // The spiral goes on shrinking while the points are held on the lock circle. With p =
            // 1000 it moves 6.4 um per point, so the final pair lies about 2.3 mm inside the
            // circle.
            const double spiral = last - leadOutPitch * (double) q / p;
            const bool clamp = spiral < lockCircle && held < lockCirclePoints;
            const double r = clamp ? lockCircle : spiral;
            const double theta = juce::MathConstants<double>::twoPi * (double) (drawn + q) / p;
            vertices.push_back (place (r - bandHalfWidth, theta, 1 * um, 70 * um, 0.0f, 100 * um));
            vertices.push_back (place (r + bandHalfWidth, theta, 1 * um, 70 * um, 0.0f, 100 * um));
            if (clamp)
                ++held;
            // A held point equals the lock circle and does not stop the loop; only the first point
            // after the 360 held ones does.
            if (r < lockCircle)
                break;
        }
    }

    // A quad needs two pairs; this also keeps the unsigned count - 3 below from wrapping.
    if (vertices.size() < 4)
        return;
    const auto count = (std::uint32_t) vertices.size();
    indices.reserve (6 * (std::size_t) (count - 3));
    // Stepping by one vertex repeats triangles in the opposite winding: i = 0 gives (0, 1, 2) and
    // (1, 3, 2), i = 1 gives (1, 2, 3) and (2, 4, 3). Six vertices make 18 indices.
    for (std::uint32_t i = 0; i + 3 < count; ++i)
        indices.insert (indices.end(), { i, i + 1, i + 2, i + 1, i + 3, i + 2 });
}

void buildDiscBody (float radius, std::vector<StandardVertex>& vertices, std::vector<std::uint32_t>& indices)
{
    constexpr int segments = 179;
    constexpr float angleStep = 0.035101596f; // 2 pi / 179
    constexpr float mm = 0.001f;

    // The normal belongs to the ring, not the band, so two bands meeting at a ring agree there and
    // show no crease.
    enum class Facing { up, towardCentre, awayAt45, outwards };
    struct Ring
    {
        float radius, height;
        Facing facing;
    };
    const Ring centre { 0.0f, 0.0f, Facing::up };
    // The profile is level up to 2.3 mm from the edge, climbs to +0.1 mm at 0.5 mm from it and
    // drops to -0.6 mm at the edge. The radius must exceed 2.3 mm, or this ring turns negative.
    const Ring a { radius - 2.3f * mm, 0.0f, Facing::up };
    const Ring b { radius - 1.9f * mm, 0.0f, Facing::towardCentre };
    const Ring c { radius - 0.5f * mm, 0.1f * mm, Facing::towardCentre };
    const Ring d { radius - 0.2f * mm, -0.18f * mm, Facing::awayAt45 };
    const Ring e { radius, -0.4f * mm, Facing::awayAt45 };
    const Ring f { radius, -0.6f * mm, Facing::outwards };

    const auto vertexAt = [] (const Ring& ring, int k) {
        // The modulo maps k = 179 back to 0, so the last quad ends on exactly the vertices the
        // first began with.
        const float angle = angleStep * (float) (k % segments);
        const float sine = std::sin (angle), cosine = std::cos (angle);
        // Towards the centre from the ring point (sin, -cos).
        const float ux = -sine, uy = cosine;
        float n[3] = { 0.0f, 0.0f, 1.0f };
        if (ring.facing == Facing::towardCentre)
        {
            const float length = std::sqrt (1.0f + 18.0f * 18.0f);
            n[0] = ux / length, n[1] = uy / length, n[2] = 18.0f / length;
        }
        else if (ring.facing == Facing::awayAt45)
        {
            n[0] = -ux * (float) M_SQRT1_2, n[1] = -uy * (float) M_SQRT1_2, n[2] = (float) M_SQRT1_2;
        }
        else if (ring.facing == Facing::outwards)
        {
            n[0] = -ux, n[1] = -uy, n[2] = 0.0f;
        }
        return StandardVertex { { ring.radius * sine, -ring.radius * cosine, ring.height }, { n[0], n[1], n[2] } };
    };

    vertices.reserve (1 + segments + 5 * segments * 6);
    indices.reserve (segments * 3 + 5 * segments * 6);

    vertices.push_back (vertexAt (centre, 0));
    for (int k = 0; k < segments; ++k)
        vertices.push_back (vertexAt (a, k));
    // Ring vertices are numbered 1 to 179 around the centre 0. The loop makes 178 triangles and
    // the line after it closes the gap from 179 to 1.
    for (std::uint32_t k = 2; k <= (std::uint32_t) segments; ++k)
        indices.insert (indices.end(), { 0u, k - 1, k });
    indices.insert (indices.end(), { 0u, (std::uint32_t) segments, 1u });

    for (const auto& [inner, outer] : { std::pair { a, b }, std::pair { b, c }, std::pair { c, d }, std::pair { d, e }, std::pair { e, f } })
        for (int k = 0; k < segments; ++k)
        {
            const auto first = (std::uint32_t) vertices.size();
            vertices.insert (vertices.end(), { vertexAt (inner, k), vertexAt (outer, k), vertexAt (outer, k + 1),
                                               vertexAt (inner, k), vertexAt (outer, k + 1), vertexAt (inner, k + 1) });
            for (std::uint32_t v = 0; v < 6; ++v)
                indices.push_back (first + v);
        }
}
} // namespace discmodel
