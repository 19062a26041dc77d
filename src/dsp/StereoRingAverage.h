#pragma once

#include "dsp/StereoFrame.h"

#include <cstdint>
#include <vector>

/** Two moving averages of stereo frames in series.

    Each stage keeps a running sum instead of summing its ring. To keep rounding errors from
    piling up, the sum restarts once per ring length: the sum of the inputs since the last
    restart (exactly the ring's contents at that moment) takes over, so the output never depends
    on more additions than one ring holds. A stage of length 0 passes its input through.
*/
class StereoRingAverage
{
public:
    /** Gives both stages the ring lengths of the source's stages. [message thread, or audio
        thread between blocks] May allocate. */
    StereoRingAverage& setLength (const StereoRingAverage& source);

    /** Sets the ring lengths of the two stages. A ring whose length changes keeps its entries
        (new ones 0), stores 1 / length and moves an index that is not below the new length to
        0; the sums are left for the next restart to put right. May allocate. */
    void setStageLengths (std::uint32_t firstLength, std::uint32_t secondLength);

    /** Every ring entry `value`, the sums as if the rings had just restarted on them, indices and
        counters 0: the output is `value` until the input changes. [audio thread] Never
        allocates. */
    void fill (StereoFrame value) noexcept;

    /** The average step: `input` through the first stage, its output through the second.
        [audio thread] Never allocates. */
    StereoFrame process (StereoFrame input) noexcept { return second.process (first.process (input)); }

    /** Ring length of stage 0 or 1. */
    std::uint32_t getStageLength (int stage) const noexcept
    {
        return (std::uint32_t) (stage == 0 ? first : second).ring.size();
    }

private:
    struct Stage
    {
        void setLength (std::uint32_t length);
        void fill (StereoFrame value) noexcept;

        StereoFrame process (StereoFrame x) noexcept
        {
            const auto size = (std::uint32_t) ring.size();
            if (size == 0)
                return x;

            StereoFrame& oldest = ring[index];
            for (std::size_t c = 0; c < 2; ++c)
            {
                sumNew[c] += x[c];
                sumOld[c] -= oldest[c];
            }
            oldest = x;
            if (++index >= size)
                index = 0;

            // A counter beyond the length (after the ring was shortened) restarts at once.
            if (++counter >= size)
            {
                counter = 0;
                sumOld = sumNew;
                sumNew = {};
            }

            return { (sumOld[0] + sumNew[0]) * inverseLength, (sumOld[1] + sumNew[1]) * inverseLength };
        }

        std::vector<StereoFrame> ring;
        std::uint32_t index = 0;
        double inverseLength = 0.0;
        StereoFrame sumNew {};
        StereoFrame sumOld {};
        std::uint32_t counter = 0;
    };

    Stage first, second;
};
