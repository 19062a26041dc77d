#pragma once

#include "dsp/BiquadStage.h"
#include "dsp/FilterSection.h"

#include <array>
#include <complex>
#include <cstdint>

/** The record-industry equalisation curves and their relatives as single second-order sections,
    and the complex response of a section.

    Curve types (time constants 3180, 318 and 75 µs):
    0 recording curve with an added pole at 0.49·fs; 1 its exact inverse;
    2 recording curve followed by an integrator with its corner at 3 Hz (velocity to excursion);
    3 its exact inverse; 4 the plain recording curve; 5 the plain playback curve;
    6 and 7 as 2 and 3 (with tolerances in designVariant()); 8 differentiator from 3 Hz to
    0.49·fs (excursion to velocity); above 8 the identity.
    Every curve is scaled to exactly 0 dB at 1 kHz. Designs replace coefficients only, the
    running state continues; they cost one tan and one response evaluation and allocate nothing.
*/
class EmphasisFilter
{
public:
    /** Writes curve `type` for `sampleRate` Hz into a two-channel section (nominal time
        constants for every type). [any thread] No allocation. */
    static void design (FilterSection& section, uint32_t type, double sampleRate);

    /** Writes curve `type` into a mono stage; types 4 to 7 get random tolerances of the three
        time constants, drawn from `seed` and scaled by `amount` (0 gives the nominal curve,
        the lathe uses 0.01). [any thread] No allocation. */
    static void designVariant (BiquadStage& stage, uint32_t type, int32_t seed, double sampleRate, double amount);

    /** The complex response of a two-channel section at `f` cycles per sample. [any thread] */
    static std::complex<double> evaluateResponse (const FilterSection& section, double f);

    /** The complex response of a mono stage at `f` cycles per sample. [any thread] */
    static std::complex<double> evaluateVariantResponse (const BiquadStage& stage, double f);

    /** The three relative deviations r (0.1 <= |r| <= 1) that designVariant() draws for `type`
        (4 to 7) and `seed`, in draw order: types 4 and 6 draw for 75, 318, 3180 µs, types 5
        and 7 for 318, 75, 3180 µs. Other types draw nothing and give zeros. [any thread] */
    static std::array<double, 3> drawTolerances (uint32_t type, int32_t seed);
};
