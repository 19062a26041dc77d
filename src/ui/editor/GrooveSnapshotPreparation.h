#pragma once

#include "lathe/GrooveBuffer.h"

#include <cstddef>
#include <vector>

// What the main editor does once to a groove snapshot before the groove microscope shows it:
// the lacquer's unevenness, the hotspot statistics and the soft ends. Plain data in, plain data
// out, so that each step is checked without a window. [message thread] Never allocates.
namespace groovesnapshot
{
/** Whether the snapshot can be shown: a positive, finite rate and rpm and a count of points
    that its point and level vectors hold. Anything else shows empty. */
bool isShowable (const GrooveBuffer::Buffer& snapshot) noexcept;

/** Moves the walls of the first `count` points apart by a periodic Catmull-Rom curve through
    four random radii (at most 5 µm, from `seed`) at the quarter turns, less their mean, scaled
    with the radius relative to 0.15 m; `unevenness` 0 leaves them as they are. */
void applyLacquerUnevenness (std::vector<GroovePoint>& points, std::size_t count, double unevenness, int seed) noexcept;

/** Empties the snapshot's five trackers and fills them from its first `count` points: 10 ms at
    either end left out, hotspots at least one revolution apart. */
void gatherStatistics (GrooveBuffer::Buffer& snapshot, std::size_t count) noexcept;

/** Narrows the first and last 10 ms of the first `count` points towards their centre line,
    from zero width, along a smoothstep. */
void softenEnds (std::vector<GroovePoint>& points, std::size_t count, double pointsPerSecond) noexcept;

/** The points at either end that softenEnds narrows, at `pointsPerSecond`. */
std::size_t softenedPointCount (double pointsPerSecond) noexcept;

/** The three steps above in their order, once: a snapshot already prepared, or one that is
    not showable, is left alone. */
void prepare (GrooveBuffer::Buffer& snapshot, double unevenness) noexcept;
} // namespace groovesnapshot
