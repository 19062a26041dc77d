#pragma once

#include "processor/ParameterTable.h"

#include <array>
#include <set>

/** One side of the disc session: its span on the project's time line, its track marks, and
    the parameter values it keeps for itself (normalised; only the indices of
    perSideParameterIndices are used, the others stay 0). */
struct DiscSideEntry
{
    /** Seconds from the project start. */
    double begin = 0.0;
    double end = 0.0;
    /** Track-mark times in seconds, ascending. */
    std::set<double> trackMarks;
    std::array<float, ParamIndex::count> values {};
};
