#pragma once

#include "dsp/AnalogSection.h"
#include "dsp/BiquadCascade.h"

#include <vector>

/** A recursive filter made linear-phase: a biquad cascade that its owner designs and runs.

    Construction gives one identity stage and no sample rate.
*/
class ResponseFirFilter
{
public:
    ResponseFirFilter();

    /** Sets the rate of the signal run through the filter, in Hz. [message thread] */
    void setSampleRate (double rate);

    /** The rate last set, in Hz; 0 before the first setSampleRate(). [any thread] */
    double getSampleRate() const noexcept { return sampleRate; }

    /** The recursive part, designed by designFilterByType() and run by the owner. */
    BiquadCascade cascade;

    /** The cascade in physical s (rad/s), written by designFilterByType() for the owner. */
    std::vector<AnalogSection> analogDescription;

private:
    double sampleRate = 0.0;
};
