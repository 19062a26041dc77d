#pragma once

#include <complex>
#include <cstddef>
#include <vector>

/** A list of frequencies prepared for evaluating filter responses at one sample rate.

    Both vectors always have the same length, the number of frequencies last set.
*/
struct ResponseGrid
{
    /** Per frequency f: e^{-j·2π·min(0.5, f/sampleRate)}, the point z⁻¹ on the unit circle,
        clamped at half the sample rate. */
    std::vector<std::complex<double>> zInverse;

    /** Per frequency f: 2π·f in rad/s, not clamped. */
    std::vector<double> angularFrequencies;

    /** Fills the grid from `count` frequencies in Hz for a signal at `sampleRate` Hz.
        [message thread] May allocate. */
    void setFrequencies (const double* frequencies, size_t count, double sampleRate);

    /** The number of frequencies. [any thread] */
    size_t size() const noexcept { return zInverse.size(); }
};
