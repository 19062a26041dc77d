/*
 * Sizes and fills two ring stages alike, a fill also restarting each stage's sums, index and
 * counter.
 */
#include "dsp/StereoRingAverage.h"

#include <algorithm>

StereoRingAverage& StereoRingAverage::setLength (const StereoRingAverage& source)
{
    setStageLengths (source.getStageLength (0), source.getStageLength (1));
    return *this;
}

void StereoRingAverage::setStageLengths (std::uint32_t firstLength, std::uint32_t secondLength)
{
    first.setLength (firstLength);
    second.setLength (secondLength);
}

void StereoRingAverage::fill (StereoFrame value) noexcept
{
    first.fill (value);
    second.fill (value);
}

void StereoRingAverage::Stage::setLength (std::uint32_t length)
{
    if (length == ring.size())
        return;

    ring.resize (length);
    inverseLength = length > 0 ? 1.0 / (double) length : 0.0;
    // After shrinking from 8 frames to 4, an index of 6 would lie past the end, so it restarts at
    // 0.
    if (index >= length)
        index = 0;
}

void StereoRingAverage::Stage::fill (StereoFrame value) noexcept
{
    std::fill (ring.begin(), ring.end(), value);
    const auto size = (double) ring.size();
    // Matches the total of the filled ring: 4 frames of 0.5 give 2.0.
    sumOld = { value[0] * size, value[1] * size };
    sumNew = {};
    index = 0;
    counter = 0;
}
