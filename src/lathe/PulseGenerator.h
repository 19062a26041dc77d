#pragma once

#include "dsp/BiquadStage.h"
#include "lathe/SurfaceRandom.h"

#include <cstdint>

/** Clicks of one channel: a scratch or a speck of dust that the stylus meets once per
    revolution for the length of a burst, then a random pause before the next burst.

    Each click is a single sample through the tick low-pass at a log-uniform cutoff of 500 to
    3000 Hz. An amount of 0 starts no new click; the ringing of the last one decays.
*/
class PulseGenerator
{
public:
    /** Takes one seed from the process-wide counter. */
    PulseGenerator() noexcept;

    /** One click sample. [audio thread] No allocation. */
    double process() noexcept;

    /** Clears the tick filter's state. [audio thread] */
    void reset() noexcept { tickFilter.reset(); }

    double fs = 0.0; ///< Hz, set by the lathe configuration
    double rpm = 100.0 / 3.0; ///< set by the disc-speed path
    int32_t model = 3; ///< set by the pickup design
    int32_t countdown = 0; ///< samples to the next click
    int32_t burstCount = 0; ///< clicks left in the current burst
    double spread = 1.0;
    SurfaceRandom random;
    BiquadStage tickFilter;
    double amount = 0.1; ///< clicks amount 0 to 1
};
