#pragma once

#include "dsp/BiquadStage.h"
#include "lathe/SurfaceRandom.h"

#include <cstdint>

/** Crackle of one channel: ticks at exponentially distributed intervals, each a short burst
    from a table of tick lengths and three level classes, shaped by the tick low-pass.

    The rate follows the crackle amount, the groove radius and the disc speed, and falls in a
    deep (loud) groove; the level classes and their odds depend on the pickup model
    (2 Hifi, 3 Club, 4 Midfi; any other model gives plain ticks at 0 dB and a base rate of 1/s).
*/
class DefectGenerator
{
public:
    /** Takes two seeds (events, then levels) from the process-wide counter. */
    DefectGenerator() noexcept;

    /** One crackle sample for a groove sample of depth term `depth` (m, its magnitude counts)
        at `radius` (m). Silent until the sample rate is set. [audio thread] No allocation. */
    double process (double depth, double radius) noexcept;

    /** Clears the tick filter's state. [audio thread] */
    void reset() noexcept { tickFilter.reset(); }

    double fs = 0.0; ///< Hz, set by the lathe configuration
    double rpm = 100.0 / 3.0; ///< set by the disc-speed path
    int32_t model = 2; ///< set by the pickup design
    int32_t countdown = 0; ///< samples to the next tick

    SurfaceRandom events; ///< intervals, tick lengths, cutoffs and level classes
    double cachedDeviate = 0.0; ///< the second normal deviate of the last polar-method pair
    bool cachedDeviateValid = false;
    SurfaceRandom levels; ///< normal deviates of the tick levels

    BiquadStage tickFilter;
    double amplitudeScale = 1.0;
    double amount = 0.1; ///< crackle amount 0 to 1

private:
    double normalDeviate() noexcept;
};
