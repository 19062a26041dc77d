#pragma once

#include "core/HeldLockWork.h"
#include "dsp/StereoFrame.h"

#include <algorithm>
#include <cstdint>
#include <vector>

/** Sums and scales of the frame types that the averages run on: doubles and stereo frames. */
namespace frame_arithmetic
{
inline void addTo (double& sum, double x) noexcept { sum += x; }
inline void subtractFrom (double& sum, double x) noexcept { sum -= x; }
inline double scaled (double x, double factor) noexcept { return x * factor; }

inline void addTo (StereoFrame& sum, const StereoFrame& x) noexcept
{
    sum[0] += x[0];
    sum[1] += x[1];
}
inline void subtractFrom (StereoFrame& sum, const StereoFrame& x) noexcept
{
    sum[0] -= x[0];
    sum[1] -= x[1];
}
inline StereoFrame scaled (const StereoFrame& x, double factor) noexcept { return { x[0] * factor, x[1] * factor }; }
} // namespace frame_arithmetic

/** Moving average over a ring of the last N frames, kept as a running sum instead of summing
    the ring.

    To keep rounding errors from piling up, the sum restarts once per ring length: the sum of the
    inputs since the last restart (exactly the ring's contents at that moment) takes over, so the
    output never depends on more additions than one ring holds. A ring of length 0 passes its
    input through. `Frame` is double for MovingAverage and StereoFrame for StereoMovingAverage.
    The accessors run on any thread and never allocate.
*/
template <typename Frame>
class BasicMovingAverage
{
public:
    /** Sets the ring length. A changed length keeps the entries (new ones 0), stores 1 / length
        and moves an index that is not below the new length to 0; the sums are left for the next
        restart to put right. An unchanged length does nothing. [message thread, or audio thread
        between blocks] May allocate. */
    void setLength (std::uint32_t length)
    {
        if (length == ring.size())
            return;

        HeldLockWork::note (HeldLockWork::Kind::resize, "moving average");
        writePendingFill();

        ring.resize (length);
        inverseLength = length > 0 ? 1.0 / (double) length : 0.0;
        if (index >= length)
            index = 0;
    }

    /** Every ring entry `value`, the sums as if the ring had just restarted on them (the older
        sum N x value, the newer 0), index and counter 0: the output is `value` until the input
        changes. The entries are not written here: the steps take them in index order from 0,
        so until the index comes round again every entry a step meets still holds `value`.
        [audio thread] Never allocates. */
    void fill (Frame value) noexcept
    {
        pendingValue = value;
        fillPending = ! ring.empty();
        sumOld = frame_arithmetic::scaled (value, (double) ring.size());
        sumNew = {};
        index = 0;
        counter = 0;
    }

    /** The average step: stores `input` over the oldest entry and returns the mean of the last N
        inputs. [audio thread] Never allocates. */
    Frame process (Frame input) noexcept
    {
        const auto size = (std::uint32_t) ring.size();
        if (size == 0)
            return input;

        Frame& oldest = ring[index];
        frame_arithmetic::addTo (sumNew, input);
        frame_arithmetic::subtractFrom (sumOld, fillPending ? pendingValue : oldest);
        oldest = input;
        if (++index >= size)
        {
            index = 0;
            fillPending = false;
        }

        // A counter beyond the length (after the ring was shortened) restarts at once.
        if (++counter >= size)
        {
            counter = 0;
            sumOld = sumNew;
            sumNew = {};
        }

        Frame sum = sumOld;
        frame_arithmetic::addTo (sum, sumNew);
        return frame_arithmetic::scaled (sum, inverseLength);
    }

    /** The ring length N. */
    std::uint32_t getLength() const noexcept { return (std::uint32_t) ring.size(); }

private:
    /** Writes what a pending fill left in the entries not yet stepped over. */
    void writePendingFill() noexcept
    {
        if (fillPending)
            std::fill (ring.begin() + index, ring.end(), pendingValue);
        fillPending = false;
    }

    std::vector<Frame> ring;
    std::uint32_t index = 0;
    double inverseLength = 0.0;
    Frame sumNew {};
    Frame sumOld {};
    std::uint32_t counter = 0;
    /** A fill that the entries from `index` on have yet to take (see fill()). */
    bool fillPending = false;
    Frame pendingValue {};
};

/** Moving average of doubles. */
using MovingAverage = BasicMovingAverage<double>;
/** Moving average of stereo frames, each channel on its own. */
using StereoMovingAverage = BasicMovingAverage<StereoFrame>;
