/*
 * Appends the vertices and triangle indices of the fixed scene objects to the caller's arrays.
 * Indices are offset by the vertex count found before the new vertices go in, so several meshes
 * can share one pair of arrays. Triangles run counter-clockwise seen from the side their normals
 * face; the room box is first built facing outwards and then flipped as a whole. Nothing is kept
 * between calls.
 */
#include "ui/view3d/SceneMeshes.h"

#include <array>
#include <cmath>

namespace scenemeshes
{
namespace
{
using Vec3 = std::array<float, 3>;

// The negated test also catches a NaN length, which a plain comparison with zero would let
// through; both cases give +z instead of a division.
Vec3 normalised (Vec3 v)
{
    const float length = std::sqrt (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (! (length > 0.0f))
        return { 0.0f, 0.0f, 1.0f };
    return { v[0] / length, v[1] / length, v[2] / length };
}

StandardVertex vertex (Vec3 p, Vec3 n) { return { { p[0], p[1], p[2] }, { n[0], n[1], n[2] } }; }

/** Appends the triangles (first + a, first + b, first + c) for each given triple. */
void appendTriangle (std::vector<std::uint32_t>& indices, std::uint32_t first, std::uint32_t a, std::uint32_t b, std::uint32_t c)
{
    indices.insert (indices.end(), { first + a, first + b, first + c });
}

/** A quad between two rings at angles k and k + 1, as two triangles with their own vertices:
    (upper k, lower k, lower k+1) and (upper k, lower k+1, upper k+1), facing outwards and up. */
void appendQuad (std::vector<StandardVertex>& vertices, std::vector<std::uint32_t>& indices,
                 const StandardVertex& upperK, const StandardVertex& lowerK, const StandardVertex& lowerNext, const StandardVertex& upperNext)
{
    // Taken before the insertion, so that the six indices start at the quad's first vertex: with
    // 15 vertices already held they are 15 to 20.
    const auto first = (std::uint32_t) vertices.size();
    vertices.insert (vertices.end(), { upperK, lowerK, lowerNext, upperK, lowerNext, upperNext });
    for (std::uint32_t v = 0; v < 6; ++v)
        indices.push_back (first + v);
}
} // namespace

void centrePlate (float discRadius, std::vector<StandardVertex>& vertices, std::vector<std::uint32_t>& indices)
{
    // Half the square's side, from a half diagonal of 0.9 x discRadius. A radius of 0.15 gives a
    // half diagonal of 0.135 and an h of about 0.0955.
    const float h = 0.9f * discRadius * 1.4142135f * 0.5f;
    const auto first = (std::uint32_t) vertices.size();
    for (const auto& [x, y] : { std::pair { h, -h }, std::pair { -h, -h }, std::pair { -h, h }, std::pair { h, h } })
        vertices.push_back (vertex ({ x, y, 0.0f }, { 0.0f, 0.0f, 1.0f }));
    // The corners were added clockwise seen from above, so both triples name them backwards to
    // face up.
    appendTriangle (indices, first, 2, 1, 0);
    appendTriangle (indices, first, 0, 3, 2);
}

void labelDisc (std::vector<TexturedVertex>& vertices, std::vector<std::uint32_t>& indices)
{
    constexpr float radius = 0.0445f;  // the label's 45 mm less half a millimetre
    constexpr float textureSpan = 0.09f; // the label's diameter spans the texture
    const auto first = (std::uint32_t) vertices.size();
    vertices.push_back ({ { 0.0f, 0.0f, 0.0f }, { 0.0f, 0.0f, 1.0f }, { 0.5f, 0.5f } });
    for (int i = 0; i < 100; ++i)
    {
        // The step is 2 pi / 100. Angle 0 points to -y and grows towards +x, counter-clockwise
        // seen from above. The first rim vertex is (0, -0.0445) with texture coordinates (0.5,
        // about 0.0056), just inside the texture's edge.
        const float angle = (float) i * 0.06283186f;
        const float x = radius * std::sin (angle), y = -radius * std::cos (angle);
        vertices.push_back ({ { x, y, 0.0f }, { 0.0f, 0.0f, 1.0f }, { 0.5f + x / textureSpan, 0.5f + y / textureSpan } });
    }
    // Vertex 0 is the centre and 1 to 100 are the rim. The loop joins 99 segments; the triangle
    // after it closes the fan from vertex 100 back to vertex 1.
    for (std::uint32_t i = 2; i <= 100; ++i)
        appendTriangle (indices, first, 0, i - 1, i);
    appendTriangle (indices, first, 0, 100, 1);
}

void spindle (std::vector<StandardVertex>& vertices, std::vector<std::uint32_t>& indices)
{
    constexpr int sides = 15;
    constexpr float angleStep = 0.41887903f; // 2 pi / 15
    constexpr float apexHeight = 0.0143f, capRadius = 0.00142875f, capHeight = 0.0136f;
    constexpr float shaftRadius = 0.003571875f, shoulderHeight = 0.01f;

    // k = 15 wraps to 0, so the last side ends on exactly the coordinates where the first begins
    // and rounding opens no gap at the seam.
    const auto direction = [] (int k) {
        const float angle = angleStep * (float) (k % sides);
        return std::array<float, 2> { std::sin (angle), -std::cos (angle) };
    };
    const auto onRing = [] (std::array<float, 2> d, float radius, float z, Vec3 normal) {
        return vertex ({ d[0] * radius, d[1] * radius, z }, normal);
    };

    for (int k = 0; k < sides; ++k)
    {
        const auto d0 = direction (k), d1 = direction (k + 1);
        const Vec3 out0 { d0[0], d0[1], 0.0f }, out1 { d1[0], d1[1], 0.0f };

        // Cone cap from the apex.
        const auto first = (std::uint32_t) vertices.size();
        vertices.push_back (vertex ({ 0.0f, 0.0f, apexHeight }, { 0.0f, 0.0f, 1.0f }));
        // The normal rises 2 for each 1 outwards, close to the cone's true slope: the cap drops
        // 0.0007 over a radius of 0.00142875, a ratio of about 1 to 2.04.
        vertices.push_back (onRing (d0, capRadius, capHeight, normalised ({ d0[0], d0[1], 2.0f })));
        vertices.push_back (onRing (d1, capRadius, capHeight, normalised ({ d1[0], d1[1], 2.0f })));
        appendTriangle (indices, first, 0, 1, 2);

        // Shoulder out to the shaft, then the shaft down to the disc.
        appendQuad (vertices, indices, onRing (d0, capRadius, capHeight, out0), onRing (d0, shaftRadius, shoulderHeight, out0),
                    onRing (d1, shaftRadius, shoulderHeight, out1), onRing (d1, capRadius, capHeight, out1));
        appendQuad (vertices, indices, onRing (d0, shaftRadius, shoulderHeight, out0), onRing (d0, shaftRadius, 0.0f, out0),
                    onRing (d1, shaftRadius, 0.0f, out1), onRing (d1, shaftRadius, shoulderHeight, out1));
    }
}

void roomBox (std::vector<StandardVertex>& vertices, std::vector<std::uint32_t>& indices)
{
    // Each face: its outward normal and two edge directions whose cross product is that normal,
    // so that its corners run counter-clockwise seen from outside.
    const struct { Vec3 normal, u, v; } faces[] = {
        { { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } },  { { -1, 0, 0 }, { 0, 0, 1 }, { 0, 1, 0 } },
        { { 0, 1, 0 }, { 0, 0, 1 }, { 1, 0, 0 } },  { { 0, -1, 0 }, { 1, 0, 0 }, { 0, 0, 1 } },
        { { 0, 0, 1 }, { 1, 0, 0 }, { 0, 1, 0 } },  { { 0, 0, -1 }, { 0, 1, 0 }, { 1, 0, 0 } },
    };
    const auto first = (std::uint32_t) vertices.size();
    for (const auto& face : faces)
    {
        // Relative to first, because appendTriangle adds first itself; the faces start at 0, 4, 8
        // and so on to 20.
        const auto base = (std::uint32_t) vertices.size() - first;
        for (const auto& [a, b] : { std::pair { -0.5f, -0.5f }, std::pair { 0.5f, -0.5f }, std::pair { 0.5f, 0.5f }, std::pair { -0.5f, 0.5f } })
        {
            Vec3 p;
            for (std::size_t c = 0; c < 3; ++c)
                p[c] = 0.5f * face.normal[c] + a * face.u[c] + b * face.v[c];
            vertices.push_back (vertex (p, face.normal));
        }
        appendTriangle (indices, first, base, base + 1, base + 2);
        appendTriangle (indices, first, base, base + 2, base + 3);
    }

    // Turned inside out: each triangle reversed, its vertices taking the reversed face's normal.
    for (std::size_t t = indices.size() - 36; t < indices.size(); t += 3)
    {
        // Swapping the outer two indices reverses the winding. The loop covers the 36 indices just
        // added (6 faces x 2 triangles x 3), so that number must change with the face table.
        std::swap (indices[t], indices[t + 2]);
        const auto& p0 = vertices[indices[t]].position;
        const auto& p1 = vertices[indices[t + 1]].position;
        const auto& p2 = vertices[indices[t + 2]].position;
        const Vec3 e1 { p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2] };
        const Vec3 e2 { p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2] };
        // The cross product of the edges in their new order. The first triangle of the +x face has
        // edges (0, 0, -1) and (0, -1, -1), which give (-1, 0, 0), pointing into the box.
        const auto n = normalised ({ e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0] });
        // The two triangles of a face share two vertices. Those are written twice with the same
        // normal, as the face is flat.
        for (std::size_t k = 0; k < 3; ++k)
            std::copy (n.begin(), n.end(), vertices[indices[t + k]].normal);
    }
}
} // namespace scenemeshes
