#pragma once

#include <array>

/** One frame of a stereo signal: left at index 0, right at index 1.

    Sixteen bytes, so an array of frames that starts on a 16-byte boundary keeps every frame on
    one and vector code can treat a frame as one register.
*/
using StereoFrame = std::array<double, 2>;
