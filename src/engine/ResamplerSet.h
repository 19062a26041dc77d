#pragma once

#include "dsp/WindowedSincFir.h"
#include "engine/PolyphaseDecimator.h"
#include "engine/PolyphaseUpsampler.h"

#include <array>
#include <cstdint>

/** The up-sampler and the two decimators (main signal and second signal) of one oversampling
    configuration. All three share one prototype: a windowed sinc of N taps with its cut-off
    at the host rate's Nyquist frequency. Up and back down delays by exactly (N − 1) / F host
    frames.
*/
struct ResamplerSet
{
    /** Designs the prototype of `prototypeLength` taps for `factor` (window `windowType`, sinc
        divisor 2F) and sets up the three resamplers with it; the up-sampler gains F. Returns
        false when memory runs out. [message thread] Allocates. */
    bool design (std::uint32_t prototypeLength, std::uint32_t factor, std::int32_t windowType);

    /** Clears the histories of all three. [audio thread] Never allocates. */
    void reset() noexcept;

    PolyphaseUpsampler upsampler;
    PolyphaseDecimator decimatorMain;
    PolyphaseDecimator decimatorSecond;
};

/** The oversampling configurations a quality mode can choose: factor and prototype length. */
struct ResamplerSetDesign
{
    std::uint32_t factor;
    std::uint32_t prototypeLength;
};

/** Set 0 serves the lowest quality at host rates up to 48 kHz; sets 1 and 2 the middle quality
    below 88.2 kHz and up to 176.4 kHz; sets 3 to 5 the highest quality below 88.2, 176.4 and
    352.8 kHz. The prototypes of sets 0, 1 and 3 are centred on a multiple of F, so phase 0 of
    their up-samplers is a pure delay. */
inline constexpr std::array<ResamplerSetDesign, 6> resamplerSetDesigns { {
    { 2, 173 },
    { 4, 345 },
    { 2, 51 },
    { 8, 689 },
    { 4, 101 },
    { 2, 23 },
} };

/** The window of every resampling prototype: the seven-term Blackman-Harris window. */
inline constexpr std::int32_t resamplerWindow = blackmanHarris7Window;

using ResamplerSets = std::array<ResamplerSet, resamplerSetDesigns.size()>;

/** Designs every set of `sets` from resamplerSetDesigns, in order. Returns false when memory
    runs out. [message thread] Allocates. */
bool designResamplerSets (ResamplerSets& sets);
