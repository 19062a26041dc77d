#include "dsp/DelayLine.h"

#include "core/HeldLockWork.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// ceil(seconds * rate) + extra as a sample count; a product that is not a positive number
// counts as 0 and a sum beyond the 32-bit range is held at its top.
std::uint32_t delayLength (std::uint32_t extra, double seconds, double rate) noexcept
{
    const double samples = std::ceil (seconds * rate);
    constexpr double top = (double) std::numeric_limits<std::uint32_t>::max();
    const double whole = samples > 0.0 ? std::min (samples, top) : 0.0;
    return (std::uint32_t) std::min ((std::uint64_t) whole + extra, (std::uint64_t) std::numeric_limits<std::uint32_t>::max());
}

/** What a line of `toLength` keeps of the ring `from` (`fromLength` frames, written up to
    `fromWriteIndex`): its newest frames, newest last, at the end of `to`, the older slots
    `fill`. Copied as the ring's two runs (before the write index, then from its end), since a
    change that takes a line built beforehand copies it under the callback lock. */
template <typename Frame>
void keepNewest (Frame* to, std::uint32_t toLength, const Frame* from, std::uint32_t fromLength, std::uint32_t fromWriteIndex,
                 Frame fill) noexcept
{
    const std::uint32_t kept = std::min (fromLength, toLength);
    const std::uint32_t newestRun = std::min (kept, fromWriteIndex);
    const std::uint32_t olderRun = kept - newestRun;
    std::copy (from + fromWriteIndex - newestRun, from + fromWriteIndex, to + toLength - newestRun);
    std::copy (from + fromLength - olderRun, from + fromLength, to + toLength - kept);
    std::fill (to, to + toLength - kept, fill);
}
} // namespace

template <typename Frame>
void BasicDelayLine<Frame>::resize (std::uint32_t extra, double seconds, double rate, Frame fill)
{
    const std::uint32_t newLength = delayLength (extra, seconds, rate);
    if (newLength == length)
        return;

    HeldLockWork::note (HeldLockWork::Kind::resize, "delay line");
    if (hasReservedRoom && newLength <= samples.size())
    {
        resizeInPlace (newLength, fill);
        return;
    }

    if (newLength == 0)
    {
        samples.release();
        length = 0;
        writeIndex = 0;
        return;
    }

    AlignedArray<Frame, 16> fresh;
    if (! fresh.allocate (((std::size_t) newLength + 7) / 8 * 8))
        return;

    // The newest old samples end the new ring, so that the newest one sits just before the new
    // write index 0.
    keepNewest (fresh.data(), newLength, samples.data(), length, writeIndex, fill);
    samples = std::move (fresh);
    length = newLength;
    writeIndex = 0;
}

template <typename Frame>
void BasicDelayLine<Frame>::takeHistoryOf (const BasicDelayLine& previous, Frame fill) noexcept
{
    keepNewest (samples.data(), length, previous.samples.data(), previous.length, previous.writeIndex, fill);
    writeIndex = 0;
}

template <typename Frame>
void BasicDelayLine<Frame>::resizeInPlace (std::uint32_t newLength, Frame fill) noexcept
{
    // Oldest first from slot 0, then the newest `kept` moved to end just before newLength.
    Frame* const ring = samples.data();
    std::rotate (ring, ring + writeIndex, ring + length);
    const std::uint32_t kept = std::min (length, newLength);
    if (newLength >= length)
        std::move_backward (ring, ring + length, ring + newLength);
    else
        std::move (ring + length - kept, ring + length, ring);
    std::fill (ring, ring + (newLength - kept), fill);

    length = newLength;
    writeIndex = 0;
}

template <typename Frame>
void BasicDelayLine<Frame>::reserve (std::uint32_t newCapacity)
{
    HeldLockWork::note (HeldLockWork::Kind::resize, "delay line");
    hasReservedRoom = true;
    const std::size_t rounded = ((std::size_t) newCapacity + 7) / 8 * 8;
    if (rounded <= samples.size())
        return;

    AlignedArray<Frame, 16> fresh;
    if (! fresh.allocate (rounded))
        return;

    // The ring keeps its order (oldest at the write index); the room beyond it is written
    // here, because fresh pages from the system cost their first write.
    std::copy_n (samples.data(), length, fresh.data());
    std::fill (fresh.data() + length, fresh.data() + rounded, Frame {});
    samples = std::move (fresh);
}

template <typename Frame>
void BasicDelayLine<Frame>::fill (Frame value) noexcept
{
    HeldLockWork::note (HeldLockWork::Kind::fill, "delay line");
    std::fill (samples.data(), samples.data() + samples.size(), value);
    writeIndex = 0;
}

template class BasicDelayLine<double>;
template class BasicDelayLine<StereoFrame>;

void resizeStereoDelay (StereoDelayLine& line, std::uint32_t extra, double seconds, double rate, double fillLeft, double fillRight)
{
    line.resize (extra, seconds, rate, StereoFrame { fillLeft, fillRight });
}
