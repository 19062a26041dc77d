#pragma once

#include <cstdint>
#include <vector>

/** Window types of designWindowedSincFir. Any other value gives the rectangular window. */
enum WindowedSincWindow : std::int32_t
{
    blackmanHarris4Window = 1,
    blackmanHarris7Window = 2,
    hannWindow = 3,
    sincWindow = 4
};

/** The value of window `windowType` at position t (0 at the first tap, 1 at the last).

    Both Blackman-Harris windows use coefficients whose magnitudes add up to exactly 1, so they
    peak at 1.0 in the middle. [any thread] Never allocates. */
double windowedSincWindowValue (std::int32_t windowType, double t) noexcept;

/** Designs a linear-phase low-pass kernel of `length` taps: a sinc with its cut-off at the
    sample rate divided by `factor` (4 is the half-band filter of a rate change by 2), times the
    window `windowType`, normalised to a DC gain of 1.

    Length 0 gives an empty kernel and length 1 the single tap 1.0. [any thread] Allocates. */
std::vector<double> designWindowedSincFir (std::uint32_t length, std::int32_t windowType, double factor);
