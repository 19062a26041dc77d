#pragma once

#include "ui/view3d/MeshStaging.h"

#include <cstdint>
#include <vector>

/** The fixed objects around the data in the 3D view, in metres with the disc in the plane z = 0:
    the flat centre plate, the label, the spindle and the room box. Each appends its vertices and
    triangle indices; std::bad_alloc when the arrays cannot grow. */
namespace scenemeshes
{
/** The square inscribed in 0.9 x the disc radius, facing up. */
void centrePlate (float discRadius, std::vector<StandardVertex>& vertices, std::vector<std::uint32_t>& indices);

/** A fan of 100 segments of radius 44.5 mm, its texture spanning the 45 mm label radius. */
void labelDisc (std::vector<TexturedVertex>& vertices, std::vector<std::uint32_t>& indices);

/** The spindle: a cone cap, a shoulder and a cylinder of 15 sides, 14.3 mm high. */
void spindle (std::vector<StandardVertex>& vertices, std::vector<std::uint32_t>& indices);

/** The unit cube turned inside out: every face and normal points into the box. */
void roomBox (std::vector<StandardVertex>& vertices, std::vector<std::uint32_t>& indices);
} // namespace scenemeshes
