#pragma once

#include "dsp/StereoFrame.h"

#include <array>
#include <cstddef>
#include <cstdint>

/** A short run of stereo frames that every stage from the processor down to the lathe works on
    in place.

    There is room for one frame more than the 32 that callers pass, so a stage that needs one
    frame of look-ahead or carry can keep it inside the block. The frame count travels with the
    frames; stages read it and never change it.
*/
struct StereoBlock
{
    static constexpr int capacity = 33;
    static constexpr int maxFrames = 32;

    alignas (16) std::array<StereoFrame, capacity> frames {};
    int32_t count = 0;

    StereoFrame& operator[] (int i) noexcept { return frames[(std::size_t) i]; }
    const StereoFrame& operator[] (int i) const noexcept { return frames[(std::size_t) i]; }

    /** The frames as interleaved doubles (left, right, left, ...), for vector helpers. */
    double* interleaved() noexcept { return frames[0].data(); }
    const double* interleaved() const noexcept { return frames[0].data(); }
};
