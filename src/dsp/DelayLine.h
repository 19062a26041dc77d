#pragma once

#include "dsp/AlignedMemory.h"
#include "dsp/StereoFrame.h"

#include <cstdint>

/** A delay by a whole number of samples: a ring whose entries are exchanged one at a time.

    The delay step hands back the entry at the write index, stores the new sample there and
    advances the index, so the delay is exactly the length. A line of length 0 passes samples
    through unchanged. Resizing keeps the most recent samples, so an alignment delay that
    follows a changing latency never loses the signal in flight. `Frame` is double for
    DelayLine and StereoFrame for StereoDelayLine. The accessors run on any thread and never
    allocate.
*/
template <typename Frame>
class BasicDelayLine
{
public:
    /** Sets the length to ceil(seconds * rate) + extra samples (pass 0 and 0 for a length in
        samples). An unchanged length keeps everything; otherwise the newest old samples are kept,
        newest last, the older slots take `fill`, and the write index restarts at 0. A new length
        gets a new array (length 0 none), except on a line given room by reserve(), which sets
        any length within that room in place. When memory runs out the line stays as it was.
        [message thread, or audio thread between blocks] May allocate (not within reserved
        room). */
    void resize (std::uint32_t extra, double seconds, double rate, Frame fill);

    /** What resize() to this line's length would keep of `previous`: its newest samples, newest
        last, the older slots `fill`, the write index at 0; for a line built at its new length
        beforehand that replaces `previous` by exchange. [the thread that owns both] Never
        allocates. */
    void takeHistoryOf (const BasicDelayLine& previous, Frame fill) noexcept;

    /** Makes room for `samples` samples (rounded up to a multiple of 8) without changing the
        length or the contents, all of it written once, so that later resizes up to that length
        neither allocate nor touch new pages. The room stays while the line lives, also at
        length 0. [any thread that owns the line] Allocates when the room grows. */
    void reserve (std::uint32_t samples);

    /** Samples the line can hold without allocating. */
    std::uint32_t getCapacity() const noexcept { return (std::uint32_t) samples.size(); }

    /** The delay step: returns the sample stored `length` steps ago and stores `input`.
        [audio thread] Never allocates. */
    Frame process (Frame input) noexcept
    {
        if (length == 0)
            return input;

        Frame output = samples[writeIndex];
        samples[writeIndex] = input;
        if (++writeIndex >= length)
            writeIndex = 0;
        return output;
    }

    /** All samples 0 and the write index 0. [audio thread] Never allocates. */
    void clear() noexcept { fill (Frame {}); }

    /** Every sample `value` and the write index 0, as if the line had held `value` for its
        whole length. [audio thread] Never allocates. */
    void fill (Frame value) noexcept;

    /** The delay in samples. */
    std::uint32_t getLength() const noexcept { return length; }
    /** The slot of the next exchange, 0 .. length - 1. */
    std::uint32_t getWriteIndex() const noexcept { return writeIndex; }
    /** The ring (16-byte aligned, capacity at least the length rounded up to a multiple of 8). For
        owners that read it at other offsets than the write index. */
    Frame* getSamples() noexcept { return samples.data(); }
    const Frame* getSamples() const noexcept { return samples.data(); }

private:
    /** Sets a new length within the room: the newest old samples end just before the new write
        index 0, the older slots take `fill`. */
    void resizeInPlace (std::uint32_t newLength, Frame fill) noexcept;

    AlignedArray<Frame, 16> samples;
    /** Set by reserve(): lengths within the room are set in place. */
    bool hasReservedRoom = false;
    std::uint32_t length = 0;
    std::uint32_t writeIndex = 0;
};

/** A delay line of doubles. */
using DelayLine = BasicDelayLine<double>;
/** A delay line of stereo frames. */
using StereoDelayLine = BasicDelayLine<StereoFrame>;

extern template class BasicDelayLine<double>;
extern template class BasicDelayLine<StereoFrame>;

/** StereoDelayLine::resize with the fill frame given by channel. May allocate. */
void resizeStereoDelay (StereoDelayLine& line, std::uint32_t extra, double seconds, double rate, double fillLeft, double fillRight);
