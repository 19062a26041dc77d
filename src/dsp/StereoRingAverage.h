#pragma once

#include "dsp/MovingAverage.h"

#include <cstdint>

/** Two moving averages in series (BasicMovingAverage), which together weigh the input with a
    triangular window of the two lengths' sum minus one. `Frame` is StereoFrame for
    StereoRingAverage and double for RingAverage. A stage of length 0 passes its input through.
*/
template <typename Frame>
class BasicRingAverage
{
public:
    /** Gives both stages the ring lengths of the source's stages. [message thread, or audio
        thread between blocks] May allocate. */
    BasicRingAverage& setLength (const BasicRingAverage& source)
    {
        setStageLengths (source.getStageLength (0), source.getStageLength (1));
        return *this;
    }

    /** Sets the ring lengths of the two stages (see BasicMovingAverage::setLength). May
        allocate. */
    void setStageLengths (std::uint32_t firstLength, std::uint32_t secondLength)
    {
        first.setLength (firstLength);
        second.setLength (secondLength);
    }

    /** Both stages filled with `value`: the output is `value` until the input changes.
        [audio thread] Never allocates. */
    void fill (Frame value) noexcept
    {
        first.fill (value);
        second.fill (value);
    }

    /** The average step: `input` through the first stage, its output through the second.
        [audio thread] Never allocates. */
    Frame process (Frame input) noexcept { return second.process (first.process (input)); }

    /** Ring length of stage 0 or 1. */
    std::uint32_t getStageLength (int stage) const noexcept { return (stage == 0 ? first : second).getLength(); }

private:
    BasicMovingAverage<Frame> first, second;
};

/** Two moving averages of stereo frames in series. */
using StereoRingAverage = BasicRingAverage<StereoFrame>;
/** Two moving averages of doubles in series. */
using RingAverage = BasicRingAverage<double>;
