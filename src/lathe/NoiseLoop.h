#pragma once

#include "dsp/LoopedSample.h"

#include <cstdint>
#include <vector>

/** The surface noise of a played groove comes from two short recorded loops per pickup model,
    played at 2000 Hz at 33 1/3 rpm (about two revolutions each) and faster or slower with the
    disc. */

/** Loop `loop` (0 or 1) of pickup model `model` (2 Hifi, 3 Club, 4 Midfi) on a 16-bit scale
    (peaks within about ±4100); an empty table for any other model or loop. The tables are built
    once per process, on first use, always with the same values. [any thread] The first call
    allocates. */
const std::vector<double>& grooveNoiseTable (int32_t model, int32_t loop);

/** One output sample of `loop` at its sampleRate: a table value (scaled by sampleRate / rate)
    in the sample where the table index advances, 0 in the others, through the loop's
    anti-imaging low-pass. The counter restarts at 0 after 10 million samples. [audio thread]
    No allocation. */
double playNoiseLoop (LoopedSample& loop) noexcept;
