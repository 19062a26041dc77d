/*
 * Deals a FIR prototype out to F phase filters and runs them over one shared history, so that one
 * input frame yields F output frames. setup() builds everything in locals and moves it into the
 * members at the end. process() stores the input newest first, calls applyPhases() on the window
 * of each input frame and hands the write index back to the history for the next call.
 */
#include "engine/PolyphaseUpsampler.h"

#include "dsp/AlignedMemory.h"

#include <algorithm>
#include <cmath>

namespace
{
// Phase-0 taps below this magnitude count as the zeros of the sinc.
constexpr double negligibleTap = 1e-10;
} // namespace

bool PolyphaseUpsampler::setup (double gain, const double* kernel, std::uint32_t length, std::uint32_t factor)
{
    if (length == 0 || factor == 0 || factor > maxBlockFrames)
        return false;

    // Rounded up, since the first length % factor phases take one tap more: 173 taps at factor 2
    // give phases of 87 and 86 taps.
    const std::uint32_t phaseLength = length / factor + (length % factor != 0 ? 1 : 0);

    FirStage freshHistory (nullptr, 0, phaseLength);
    AlignedArray<double, 16> taps;
    if (freshHistory.getHistoryFrames() < 2 * phaseLength || ! taps.allocate (phaseLength))
        return false;

    std::vector<FirStage> freshPhases;
    freshPhases.reserve (factor);
    bool pureDelay = false;
    double centre = 0.0;

    for (std::uint32_t p = 0; p < factor; ++p)
    {
        std::uint32_t count = length / factor + (p < length % factor ? 1 : 0);
        for (std::uint32_t k = 0; k < count; ++k)
            taps[k] = kernel[p + k * factor] * gain;

        count = FirStage::trimmedTapCount (taps.data(), count);

        if (p == 0)
        {
            // Phase 0 is a pure delay when every tap but its middle one is negligible; those
            // taps are then made exact zeros.
            const std::uint32_t middle = count / 2;
            pureDelay = true;
            for (std::uint32_t k = 0; k < count; ++k)
                if (k != middle && std::abs (taps[k]) > negligibleTap)
                    pureDelay = false;

            if (pureDelay)
            {
                centre = taps[middle];
                for (std::uint32_t k = 0; k < count; ++k)
                    if (std::abs (taps[k]) < negligibleTap)
                        taps[k] = 0.0;
            }
        }

        freshPhases.emplace_back (taps.data(), count, 0);
        if (freshPhases.back().getTapCount() != count)
            return false;
    }

    phases = std::move (freshPhases);
    history = std::move (freshHistory);
    history.setPosition (phaseLength);
    pureDelayPhase = pureDelay;
    centreTap = centre;
    prototypeLength = length;
    return true;
}

void PolyphaseUpsampler::applyPhases (const StereoFrame* window, StereoFrame* output) const noexcept
{
    const std::uint32_t factor = getFactor();
    std::uint32_t p = 0;

    if (pureDelayPhase)
    {
        // With 173 taps at factor 2 and none trimmed, the middle of phase 0 is index 43, prototype
        // tap 86; the other taps are negligible, so one product per channel is enough.
        const StereoFrame& delayed = window[phases[0].getTapCount() / 2];
        output[0] = { centreTap * delayed[0], centreTap * delayed[1] };
        p = 1;
    }

    for (; p < factor; ++p)
        output[p] = phases[p].apply (window);
}

void PolyphaseUpsampler::process (const StereoFrame* input, StereoFrame* output, std::uint32_t count) noexcept
{
    const std::uint32_t factor = getFactor();
    if (factor == 0)
        return;

    const std::uint32_t cap = history.getHistoryLength();
    StereoFrame* frames = history.getHistory();
    std::uint32_t w = history.getPosition();

    if (count <= maxBlockFrames)
    {
        // The frames below index 0 land in the margin in front of the history.
        for (std::uint32_t i = 0; i < count; ++i)
            frames[(std::ptrdiff_t) w - 1 - i] = input[i];

        // The whole block is already stored, but the window of input frame i holds no later input,
        // as newer frames lie below its start.
        for (std::uint32_t i = 0; i < count; ++i)
            applyPhases (frames + ((std::ptrdiff_t) w - 1 - i), output + (std::size_t) i * factor);

        if (w >= count)
        {
            w -= count;
        }
        else
        {
            // With w = 5 and 8 frames, the newest frame lies at index -3; cap frames from there
            // refill the upper half. The source ends below cap, so the ranges do not overlap.
            const StereoFrame* newest = frames + ((std::ptrdiff_t) w - count);
            std::copy (newest, newest + cap, frames + cap);
            w = cap;
        }
    }
    else
    {
        for (std::uint32_t i = 0; i < count; ++i)
        {
            // The copy comes before the write here, so a call may end with w at 0; the block path
            // then writes from index -1 down into the margin.
            if (w == 0)
            {
                std::copy (frames, frames + cap, frames + cap);
                w = cap;
            }

            frames[--w] = input[i];
            applyPhases (frames + w, output + (std::size_t) i * factor);
        }
    }

    history.setPosition (w);
}

void PolyphaseUpsampler::reset() noexcept
{
    history.resetHistory();
}
