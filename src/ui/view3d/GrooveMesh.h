#pragma once

#include "lathe/GrooveBuffer.h"
#include "ui/view3d/MeshStaging.h"

#include <cstdint>
#include <functional>
#include <vector>

/** The 3D view's close-up of the cut groove: one cross-section of four vertices per group of
    groove points (the outer edge at the surface, the two ends of the flat bottom, the inner
    edge), joined to the next section by the two walls and the bottom.

    Groups hold `step` points (the first, the second to last alone); a stretch whose edges move
    by the same amount from point to point (an unmodulated groove) is merged into one section of
    up to 221 points. The walls fall at 45 degrees to a bottom 5 um wide (narrower for grooves
    below 5 um, a point below 2.5 um). Normals are the mean of the wall faces on both sides of
    a section. Coordinates in metres, the disc in the plane z = 0. [any one thread at a time]
*/
namespace groovemesh
{
/** One section before it becomes vertices: the two edge radii and the angle as a fraction of
    a turn in [0, 1). */
struct Section
{
    float innerRadius = 0.0f;
    float outerRadius = 0.0f;
    float turnFraction = 0.0f;
};

/** The longest stretch merged into one section. */
constexpr int longestRun = 221;

/** Asked now and then during a long build (every few thousand sections): true ends the build
    early. Empty: the build runs to its end. */
using StopCheck = std::function<bool()>;

/** The sections of `count` points taken `step` (at least 1) at a time, with run merging; only
    the sections so far once `stopped` says so. */
std::vector<Section> groupSections (const GroovePoint* points, std::size_t count, int step, const StopCheck& stopped = {});

/** Appends the sections' vertices and triangle indices (a part of them once `stopped` says so).
    Throws std::bad_alloc when the arrays cannot grow. */
void appendMesh (const std::vector<Section>& sections, std::vector<StandardVertex>& vertices,
                 std::vector<std::uint32_t>& indices, const StopCheck& stopped = {});

/** The whole mesh of `count` points at `step`: room for count x 4 / step vertices and six times
    as many indices is reserved first (std::bad_alloc when there is none). False when `stopped`
    ended the build: the arrays then hold no usable mesh. */
bool build (const GroovePoint* points, std::size_t count, int step, std::vector<StandardVertex>& vertices,
            std::vector<std::uint32_t>& indices, const StopCheck& stopped = {});

/** Circular mean of fractions of a turn, in [0, 1): 0.99 and 0.01 average to 0. */
float meanTurnFraction (const GroovePoint* points, std::size_t count);
} // namespace groovemesh
