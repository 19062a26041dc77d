#pragma once

#include "dsp/FilterCascade.h"

/** Designs the fixed frequency weighting that the lathe's distortion and noise meters apply
    before they compare levels into `cascade`: an A-weighting curve (four zeros at -1 rad/s, a
    double pole at 129.4 rad/s, poles at 676.7 and 4646 rad/s, a double pole at 76655 rad/s)
    as three sections by the bilinear transform prewarped at 76655 rad/s, with cleared state.
    The zeros just off 0 Hz leave a finite gain there (about -212 dB). [message thread, or
    audio thread between blocks] Allocates only when the cascade had fewer than 3 sections. */
void designFixedPoles (double sampleRate, FilterCascade& cascade);
