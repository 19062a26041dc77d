#pragma once

#include "dsp/BiquadCascade.h"
#include "dsp/LoopedSample.h"

#include <cstdint>

/** Designs a Chebyshev type-I low-pass with 0.05 dB passband ripple into the cascade's existing
    stages (order 2·numStages): between 0 and +0.05 dB from DC to the edge `f` (passband edge
    over the sample rate), 0 dB at DC and at the edge. A cascade without stages is left alone;
    the stages' running state is kept. [any thread] No allocation. */
void designChebyshevLowpass (BiquadCascade& cascade, double f);

/** Prepares `target` to play `count` values of `table` at `rate` Hz: the table's mean removed
    and every value times `gain`, the rate stored, and the 8th-order anti-imaging low-pass
    designed at 0.4·rate for the target's sampleRate (its four stages keep their state when they
    already exist). A count below 1 leaves an empty table. [message thread] Allocates. */
void designChebyshevSections (LoopedSample& target, const double* table, int32_t count, double gain, double rate);
