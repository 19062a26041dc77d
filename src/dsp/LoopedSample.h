#pragma once

#include "dsp/BiquadCascade.h"

#include <cstdint>
#include <vector>

/** A sampled waveform table that its owner plays back at the table's own rate, with the
    low-pass that removes the images of that rate. designChebyshevSections() fills it.
*/
struct LoopedSample
{
    std::vector<double> samples; ///< the table, mean removed and scaled
    double rate = 0.0; ///< Hz at which the owner steps through the table
    double sampleRate = 0.0; ///< Hz at which the owner runs; set by the owner
    int64_t position = 0; ///< the owner's playback counter
    int64_t lastIndex = 0; ///< the owner's last table index
    BiquadCascade antiImagingFilter; ///< 4 stages after designChebyshevSections()
};
