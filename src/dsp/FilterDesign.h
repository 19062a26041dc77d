#pragma once

#include "dsp/AnalogSection.h"
#include "dsp/FilterCascade.h"

#include <cstdint>
#include <vector>

class ResponseFirFilter;

// Filter designs from analog prototypes.
//
// Design frequencies are given as a fraction of the sample rate (cycles per sample). A design
// replaces coefficients only: sections that stay keep their running state, so filters can be
// retuned while audio runs. The prototype builders allocate their lists (preparation); the
// designs into a filter allocate only when its lists lack room, and belong on the parameter or
// preparation path, never per sample.

/** The inverse-Chebyshev low-pass prototype of order 2n (`n` sections) with its stopband 60 dB
    down: unity gain at DC, half power at ω = 1 and |H| <= -60 dB from ω = k on (k = 3.4185,
    1.4863, 1.2074 for n = 2, 4, 6). A count below 1 gives an empty list. [any thread]
    Allocates. */
std::vector<AnalogSection> designAnalogPrototype (int32_t n);

/** The low-pass to high-pass transformation s -> 1/s of every section (both coefficient
    triples reversed); applying it twice gives the input back. [any thread] Allocates. */
std::vector<AnalogSection> buildAnalogSections (const std::vector<AnalogSection>& prototype);

/** The same sections with s in rad/s instead of normalised to ωc: s² terms divided by ωc²,
    s terms by ωc. [any thread] Allocates. */
std::vector<AnalogSection> scaleToPhysical (const std::vector<AnalogSection>& sections, double omegaC);

/** Maps `prototype` by the bilinear transform prewarped to `f` (design frequency over the
    sample rate) into `target`, which gets one section per prototype section; sections that
    already existed keep their state. `analogOut` receives the prototype in physical s for a
    design frequency of f·sampleRate Hz. [message thread, or audio thread between blocks]
    Allocates only when `target` or `analogOut` lacks room for the sections. */
void designBiquadCascade (const std::vector<AnalogSection>& prototype, FilterCascade& target,
                          std::vector<AnalogSection>& analogOut, double f, double sampleRate);

/** Designs the high-pass slope `type` of `filter`'s cascade at `f` (design frequency over the
    filter's sampleRate): 0 = 3, 1 = 6, 2 = 12, 3 = 18, 4 = 24 dB per octave; a type above 4
    leaves the filter unchanged. Writes the analog description in physical s beside it.
    Stages that stay keep their state. [message thread, or audio thread between blocks] No
    allocation once the filter has room for two stages and two analog sections (a new
    ResponseFirFilter has). */
void designFilterByType (ResponseFirFilter& filter, uint32_t type, double f);
