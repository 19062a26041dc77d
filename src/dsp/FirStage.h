#pragma once

#include "dsp/AlignedMemory.h"
#include "dsp/FirDotProduct.h"
#include "dsp/StereoFrame.h"

#include <cstdint>

/** One FIR branch: its taps and a stereo history with room for a mirrored ring.

    The taps sit in a 16-byte aligned array whose capacity is the tap count rounded up to a
    multiple of 8, the entries past the count being zero. The history holds (2n + 32) frames
    rounded up to a multiple of 4, n being the history length: 32 frames of margin in front of
    the current position for the frames of one sub-block, and twice the history length behind
    it, so that every filter window can be read as one contiguous run of frames. The owner moves
    its write position through the history; this class keeps the storage and the taps.
    The accessors run on any thread and never allocate.
*/
class FirStage
{
public:
    /** No taps and a history of length 0: just the 32 frames of margin, the current frame at
        their end; position 0. May allocate. */
    FirStage();

    /** A prepared branch: a copy of `count` taps from `taps`, a zeroed history for
        `historyLength` frames and position 0. May allocate. */
    FirStage (const double* taps, std::uint32_t count, std::uint32_t historyLength);

    FirStage (FirStage&&) noexcept = default;
    FirStage& operator= (FirStage&&) noexcept = default;
    FirStage (const FirStage&) = delete;
    FirStage& operator= (const FirStage&) = delete;

    /** Takes the source's taps, history length and position. The taps are reallocated only when
        the tap count changes and the history only when its length changes; an equal history
        length keeps the history contents. When memory runs out the stage stays as it was.
        [message thread, or audio thread between blocks] May allocate. */
    FirStage& loadKernel (const FirStage& source);

    /** A tap count without a trailing zero tap: an odd count whose last tap is exactly 0.0 loses
        that tap (the kernel then has an even length that vector code runs in pairs).
        [any thread] Never allocates. */
    static std::uint32_t trimmedTapCount (const double* taps, std::uint32_t count) noexcept;

    /** The sum of taps[k] * window[k] over the taps in use, per channel. `window` points at the
        newest frame; older frames follow, and none past the tap count is read.
        [audio thread] Never allocates. */
    StereoFrame apply (const StereoFrame* window) const noexcept
    {
        StereoFrame sum;
        dotProduct (taps.data(), window, tapCount, sum);
        return sum;
    }

    /** Zeroes the history and sets the position to the history length, as after a reset.
        [audio thread] Never allocates. */
    void resetHistory() noexcept;

    /** The taps (16-byte aligned, zero past the tap count; nullptr while there are none). */
    const double* getTaps() const noexcept { return taps.data(); }
    /** Number of taps in use. */
    std::uint32_t getTapCount() const noexcept { return tapCount; }
    /** Capacity of the tap array: the tap count rounded up to a multiple of 8. */
    std::uint32_t getTapCapacity() const noexcept { return (std::uint32_t) taps.size(); }

    /** The current frame of the history, 32 frames into its allocation. */
    StereoFrame* getHistory() noexcept { return historyPosition; }
    const StereoFrame* getHistory() const noexcept { return historyPosition; }
    /** Frames of the allocation from the current frame on (twice the history length at least). */
    std::uint32_t getHistoryFrames() const noexcept
    {
        return history.size() > historyMargin ? (std::uint32_t) history.size() - historyMargin : 0;
    }
    /** History length n in frames. */
    std::uint32_t getHistoryLength() const noexcept { return historyLength; }

    /** The running position of the owner (its write index into the history). */
    std::uint32_t getPosition() const noexcept { return position; }
    /** Sets the running position (0 .. history length). [audio thread] */
    void setPosition (std::uint32_t newPosition) noexcept { position = newPosition; }

    /** Frames of margin in front of the current frame: room for one sub-block. */
    static constexpr std::uint32_t historyMargin = 32;

private:
    bool allocateHistory (std::uint32_t length);
    void adoptHistory (AlignedArray<StereoFrame, 16>&& fresh, std::uint32_t length) noexcept;

    AlignedArray<double, 16> taps;
    FirDotProduct::Function dotProduct = FirDotProduct::forCount (0); // the version for tapCount
    StereoFrame* historyPosition = nullptr;
    AlignedArray<StereoFrame, 16> history;
    std::uint32_t historyLength = 0;
    std::uint32_t tapCount = 0;
    std::uint32_t position = 0;
};
