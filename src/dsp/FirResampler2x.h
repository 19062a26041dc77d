#pragma once

#include "dsp/FirStage.h"
#include "dsp/StereoFrame.h"

#include <cstdint>
#include <vector>

/** A half-band kernel for a rate change by 2, split into its centre tap and its side taps.

    In a half-band kernel of odd length every tap at an even non-zero distance from the centre
    is zero, so only the centre tap and the taps at odd distances need to be multiplied. Both
    are scaled by a gain; the side taps sit in a FirStage, whose count sets the latency of a
    stage built on this resampler. The accessors run on any thread and never allocate.
*/
class FirResampler2x
{
public:
    /** An empty resampler: no kernel, no side taps. May allocate. */
    FirResampler2x();

    /** Designs the half-band kernel of `length` taps (7-term Blackman-Harris window) and splits
        it, scaled by `gain`, into the centre tap and the side taps; allocates a zeroed history
        of (2n + 32) frames, n = length / 2 + 1. [message thread] Allocates. */
    void setup (std::uint32_t length, double gain);

    /** The full kernel as designed (without the gain). */
    const std::vector<double>& getKernel() const noexcept { return kernel; }
    /** The centre tap times the gain. */
    double getCentreTap() const noexcept { return centreTap; }
    /** The non-zero side taps times the gain (their own history is 32 frames of length 0). */
    const FirStage& getSideTaps() const noexcept { return sideTaps; }

    /** The current frame of the resampler's history, 32 frames into its allocation. */
    StereoFrame* getHistory() noexcept { return history.getHistory(); }
    /** Frames of the allocation from the current frame on. */
    std::uint32_t getHistoryFrames() const noexcept { return history.getHistoryFrames(); }
    /** History length n = length / 2 + 1 in frames. */
    std::uint32_t getHistoryLength() const noexcept { return history.getHistoryLength(); }

    /** Runs the resampler one input frame on: the history is kept twice in a row and written
        downward, so that the newest n frames always lie in one piece from the write position
        on (when the position reaches 0 the first n frames are copied behind themselves and it
        restarts at n). A resampler without a history passes the frame through.
        [audio thread] Never allocates. */
    void push (StereoFrame frame) noexcept;

    /** The output on the input's own phase: the frame n / 2 frames back, times the centre tap. */
    StereoFrame centre() const noexcept;

    /** The output between two input frames: the side taps over the newest frames. */
    StereoFrame filtered() const noexcept;

    /** Zeroes the history and puts the write position at its length. [audio thread] */
    void resetHistory() noexcept
    {
        history.resetHistory();
        lastFrame = {};
    }

private:
    std::vector<double> kernel;
    FirStage sideTaps;
    FirStage history; // no taps: just the resampler's own history of n frames
    double centreTap = 0.0;
    StereoFrame lastFrame {}; // the pushed frame, for a resampler without a history
};
