#pragma once

#include "dsp/FirStage.h"
#include "dsp/StereoBlock.h"
#include "dsp/StereoFrame.h"

#include <cstdint>
#include <vector>

/** Raises the rate of a stereo signal by an integer factor F with a linear-phase FIR prototype,
    split into F phase filters.

    Output frame i·F + p is phase p applied to the input up to frame i, so the up-sampled signal
    is the prototype convolved with the input stuffed with F − 1 zeros per frame (scaled by the
    gain). The phases read one shared mirrored history of ceil(N / F) frames: the newest frame
    has the lowest index, and a write index w moves down through it; when it runs out, the
    newest frames are copied to the upper half so that every phase window stays contiguous. The
    32 frames of margin in front of the history take a whole sub-block at any write index.

    setup() runs outside the audio thread; process() and reset() allocate nothing.
*/
class PolyphaseUpsampler
{
public:
    /** Largest number of input frames the block path takes in one call. */
    static constexpr std::uint32_t maxBlockFrames = FirStage::historyMargin;

    /** Builds the F phases from a prototype `kernel` of `prototypeLength` taps, each tap scaled
        by `gain` (the engine passes F so that the up-sampled level matches the input), and a
        zeroed history with w at its end. When phase 0 holds a single tap (a prototype centred
        on a multiple of F), it runs as a scaled delay. Returns false and keeps the previous
        state when memory runs out or `factor` is 0 or above 32. [message thread] Allocates. */
    bool setup (double gain, const double* kernel, std::uint32_t prototypeLength, std::uint32_t factor);

    /** Up-samples `count` frames of `input` into F × `count` frames of `output`, in time order.
        Up to 32 frames go in one block; more are taken frame by frame with the same result.
        `input` and `output` must not overlap. [audio thread] Never allocates. */
    void process (const StereoFrame* input, StereoFrame* output, std::uint32_t count) noexcept;

    /** The frames of `input` (its count, at most 32) into F × that many frames of `output`.
        [audio thread] Never allocates. */
    void process (const StereoBlock& input, StereoFrame* output) noexcept
    {
        process (input.frames.data(), output, (std::uint32_t) input.count);
    }

    /** Zeroes the history and puts w back at its end. [audio thread] Never allocates. */
    void reset() noexcept;

    /** F, the number of phases (0 before setup). */
    std::uint32_t getFactor() const noexcept { return (std::uint32_t) phases.size(); }
    /** Phase p's taps (scaled by the gain) with their count; p < F. */
    const FirStage& getPhase (std::uint32_t p) const noexcept { return phases[p]; }
    /** ceil(N / F): the history length, the longest phase window. */
    std::uint32_t getPhaseLength() const noexcept { return history.getHistoryLength(); }
    /** The write index w (phase length right after setup or reset). */
    std::uint32_t getWriteIndex() const noexcept { return history.getPosition(); }
    /** True when phase 0 is a single tap, applied as a scaled delay of count_0 / 2 frames. */
    bool isPureDelayPhase() const noexcept { return pureDelayPhase; }
    /** The single tap of phase 0 (meaningful while isPureDelayPhase()). */
    double getCentreTap() const noexcept { return centreTap; }
    /** N, the prototype length; N / 2 is the up-sampler's delay in oversampled frames. */
    std::uint32_t getPrototypeLength() const noexcept { return prototypeLength; }

private:
    // Output frames i·F .. i·F + F − 1 from the window whose newest frame is `window`.
    void applyPhases (const StereoFrame* window, StereoFrame* output) const noexcept;

    std::vector<FirStage> phases; // taps only; their own histories are not used
    FirStage history; // the shared mirrored history; its position is the write index w
    bool pureDelayPhase = false;
    double centreTap = 0.0;
    std::uint32_t prototypeLength = 0;
};
