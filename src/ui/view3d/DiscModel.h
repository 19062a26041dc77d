#pragma once

#include "ui/view3d/InspectionRecords.h"
#include "ui/view3d/MeshStaging.h"

#include <array>
#include <cstdint>
#include <vector>

/** The disc as a whole in the 3D view: its sizes, the spiral band of a whole disc side coloured
    by its statistics, and the lacquer disc itself with its raised, rounded rim. Metres; the disc
    lies in the plane z = 0 with its centre at the origin. */
namespace discmodel
{
/** Diameters in millimetres of one disc size (7", 10", 12"). */
struct DiscSize
{
    double minimumRecorded, maximumRecorded; ///< the recorded area
    double lockCircle, leadInStart;
    double innerReference, disc;             ///< kept with the table (the view does not use the
                                             ///< first); the disc itself
};

/** The disc sizes by index (0, 1, 2); an index outside is clamped to the table. */
const DiscSize& discSize (int index) noexcept;

/** Diameter in millimetres to radius in metres. */
constexpr double radiusOf (double diameterMm) noexcept { return diameterMm * 0.0005; }

/** The spiral band of a disc side: `records` at `recordsPerTurn`, led in from the lead-in start
    radius at 1.2 mm per turn, the recorded groove up to the first record inside the minimum
    recorded diameter, then led out at 6.4 mm per turn to the lock circle, 360 points along it
    and one pair inside it. Two vertices (inner, outer) per point with the four statistics
    (excursion, width, velocity, land); triangles over every three consecutive vertices, so each
    quad is covered in both windings. Throws std::bad_alloc when the arrays cannot grow. */
void buildCoarseMesh (const std::vector<CoarseRecord>& records, double recordsPerTurn, int sizeIndex,
                      std::vector<CoarseVertex>& vertices, std::vector<std::uint32_t>& indices);

/** The lacquer disc of `radius`: a flat top of 179 segments and five bands of its rim profile
    (5,907 indices). */
void buildDiscBody (float radius, std::vector<StandardVertex>& vertices, std::vector<std::uint32_t>& indices);
} // namespace discmodel
