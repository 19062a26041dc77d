#pragma once

#include "dsp/AnalogSection.h"
#include "dsp/BiquadCoefficients.h"
#include "engine/InputStageParts.h"

#include <cstdint>
#include <vector>

// The designs of the input stage and the limiters that the parameter handler runs between
// blocks: the excursion high-pass with the band of its dynamic lift, the velocity low-pass
// kernel and the width limiter's allowance. Frequencies are given over the host rate (cycles
// per sample).

/** The slopes of the excursion high-pass, in the order of its slope choices. */
enum class ExcursionHighPassSlope : std::int32_t
{
    db12 = 0,
    db18 = 1,
    db24 = 2,
    db48 = 3,
    db72 = 4
};

/** The damping of the 12 dB per octave high-pass, and that of the second-order section of the
    18 dB per octave one. */
constexpr double excursionHighPassDamping12 = 1.3679890560875514;
constexpr double excursionHighPassDamping18 = 0.9794319294809012;

/** Designs the excursion high-pass at `f` with slope choice `slope` into `stage`: 12 dB a
    damped second-order section, 18 dB a first-order section followed by a damped second-order
    one, 24, 48 and 72 dB the high-pass of the prototype of 2, 4 or 6 sections through the
    bilinear cascade design at the stage's rate. The analog records (s in rad/s) replace the
    stage's. A choice outside 0 .. 4 is held to the nearest. [audio thread between blocks]
    Allocates only when the stage's lists lack room (a new stage has room for six sections). */
void designExcursionHighPass (HostSectionStage& stage, double f, std::int32_t slope) noexcept;

/** The band that the dynamic excursion lift acts on, for a high-pass at `f`: the bilinear image
    of H(s) - 1 with H(s) = (s² + (10√2/3)s + 2) / (s² + (10/3)s + 1) at the cutoff.
    [any thread] */
BiquadCoefficients designExcursionBand (double f) noexcept;

/** The analog records of a Butterworth low-pass at `omega` rad/s for slope choice `slope`
    (0 .. 5: orders 1, 2, 3, 4, 8, 12): a first-order record (0, 0, 1, 0, 1/ω, 1) for the odd
    order, then (0, 0, 1, 1/ω², a/ω, 1) per pole pair with its damping a. A choice outside the
    list is held to the nearest; an `omega` that is not positive gives no record.
    [any thread] No allocation while `records` has room for six. */
void designButterworthLowPass (std::vector<AnalogSection>& records, std::int32_t slope, double omega) noexcept;

/** Designs the velocity low-pass at `f` with slope choice `slope`: the Butterworth records at
    the stage's rate (they replace the stage's), their magnitude on the stage's grid as a
    zero-phase spectrum with the 0 Hz value forced to 1, its inverse transform centred in the
    FFT length and Hann-windowed, loaded into the stage's convolver. Nothing happens before the
    stage is prepared. [audio thread between blocks] Allocates only when the stage's record
    list lacks room. */
void designVelocityLowPass (VelocityLowPass& stage, double f, std::int32_t slope) noexcept;

/** The width limiter's allowance: how far, in metres of half width, the groove may widen
    beyond its initial width before the limiter acts. With the half widths a of the width limit,
    b of the initial width and m of the minimal width (µm × 0.5e-6): d = max(a - b, 1 µm); with
    a fixed pitch at most b (the groove may not outgrow its own pitch); otherwise, when the
    dynamic pitch leaves less than d between the initial and the minimal width, (a - m) / 2.
    [any thread] */
double widthAllowance (double limitUm, double initialUm, double minimalUm, bool fixedPitch) noexcept;
