#pragma once

#include "dsp/FirStage.h"
#include "dsp/StereoFrame.h"

#include <cstdint>

/** Lowers the rate of a stereo signal by an integer factor F with a linear-phase FIR prototype.

    Each output frame takes F input frames and is the prototype applied at the oldest of them,
    so output m depends on the input up to frame m·F only; the prototype's delay is
    tap count / 2 oversampled frames. The history is mirrored as in the up-sampler: the newest
    frame has the lowest index, the write index w moves down, and when it runs out the newest
    N frames are copied to the upper half so that the window stays contiguous.

    setup() runs outside the audio thread; processing and reset() allocate nothing.
*/
class PolyphaseDecimator
{
public:
    /** Copies the prototype `kernel` of `prototypeLength` taps (without an odd trailing tap of
        exactly 0) and allocates a zeroed history of that length with w at its end, for the
        factor `factor`. Returns false and keeps the previous state when memory runs out, the
        length is 0 or the factor is 0 or above 32. [message thread] Allocates. */
    bool setup (const double* kernel, std::uint32_t prototypeLength, std::uint32_t factor);

    /** Takes the F frames `input[0 .. F − 1]` and returns one output frame.
        [audio thread] Never allocates. */
    StereoFrame processFrame (const StereoFrame* input) noexcept
    {
        StereoFrame* frames = stage.getHistory();
        std::uint32_t w = stage.getPosition();

        // The frames below index 0 land in the margin in front of the history.
        for (std::uint32_t j = 0; j < factor; ++j)
            frames[(std::ptrdiff_t) w - 1 - j] = input[j];

        const StereoFrame y = stage.apply (frames + ((std::ptrdiff_t) w - 1));

        if (w >= factor)
            w -= factor;
        else
            w = moveNewestUp (w);

        stage.setPosition (w);
        return y;
    }

    /** Decimates F × `count` frames of `input` into `count` frames of `output`.
        [audio thread] Never allocates. */
    void process (const StereoFrame* input, StereoFrame* output, std::uint32_t count) noexcept
    {
        for (std::uint32_t m = 0; m < count; ++m)
            output[m] = processFrame (input + (std::size_t) m * factor);
    }

    /** Zeroes the history and puts w back at its end. [audio thread] Never allocates. */
    void reset() noexcept { stage.resetHistory(); }

    /** F (0 before setup). */
    std::uint32_t getFactor() const noexcept { return factor; }
    /** The taps and history; its tap count / 2 is the delay in oversampled frames. */
    const FirStage& getStage() const noexcept { return stage; }
    /** The write index w (the prototype length right after setup or reset). */
    std::uint32_t getWriteIndex() const noexcept { return stage.getPosition(); }

private:
    // Copies the newest frames, starting at w − F, to the upper half; returns the new w.
    std::uint32_t moveNewestUp (std::uint32_t w) noexcept;

    FirStage stage;
    std::uint32_t factor = 0;
};
