#pragma once

#include "dsp/CrossfadeRamp.h"
#include "dsp/DelayLine.h"
#include "dsp/StereoBlock.h"

#include <algorithm>
#include <type_traits>
#include <utility>

/** Small steps that every stage of the engine takes on a sub-block: the crossfade of a
    switchable stage against its aligned dry copy, and the passage of a block through a delay.
    [audio thread] No allocation. */
namespace BlockOps
{
/** Mixes the processed frames `wet` with their aligned dry copy through `ramp`: the dry copy
    while the ramp is closed, the processed frames while it is open, a blend frame by frame
    while it moves. */
template <typename Frame>
void crossfade (CrossfadeRamp& ramp, Frame* wet, const Frame* dry, int n) noexcept
{
    if (ramp.isIdleClosed())
    {
        std::copy (dry, dry + n, wet);
        return;
    }
    if (ramp.isIdleOpen())
        return;

    for (int i = 0; i < n; ++i)
    {
        const double g = ramp.nextGain();
        if constexpr (std::is_same_v<Frame, double>)
            wet[i] = g * wet[i] + (1.0 - g) * dry[i];
        else
            for (int c = 0; c < 2; ++c)
                wet[i][(std::size_t) c] = g * wet[i][(std::size_t) c] + (1.0 - g) * dry[i][(std::size_t) c];
    }
}

/** `crossfade` of whole blocks (the count of `wet`). */
inline void crossfade (CrossfadeRamp& ramp, StereoBlock& wet, const StereoBlock& dry) noexcept
{
    crossfade (ramp, wet.frames.data(), dry.frames.data(), wet.count);
}

/** The frames of `block` each exchanged through `delay`, into `out`. */
inline void delayInto (StereoDelayLine& delay, const StereoBlock& block, StereoBlock& out) noexcept
{
    out.count = block.count;
    for (int i = 0; i < block.count; ++i)
        out[i] = delay.process (block[i]);
}

/** The frames of `block` exchanged through `delay` in place. */
inline void delayInPlace (StereoDelayLine& delay, StereoBlock& block) noexcept
{
    for (int i = 0; i < block.count; ++i)
        block[i] = delay.process (block[i]);
}

inline void delayInPlace (DelayLine& delay, double* samples, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        samples[i] = delay.process (samples[i]);
}

/** A switchable stage on `block`: its dry path runs through `dryDelay` (the stage's latency)
    into `dry`; while the stage's ramp is closed the block becomes the dry copy and the stage is
    not computed, otherwise `process (block)` runs and the ramp fades between the two. Returns
    whether the stage ran. */
template <typename Process>
bool runSwitchable (CrossfadeRamp& ramp, StereoDelayLine& dryDelay, StereoBlock& block, StereoBlock& dry, Process&& process)
{
    delayInto (dryDelay, block, dry);
    if (ramp.isIdleClosed())
    {
        block = dry;
        return false;
    }
    process (block);
    crossfade (ramp, block, dry);
    return true;
}

/** runSwitchable() for callers that need no dry copy afterwards. */
template <typename Process>
bool runSwitchable (CrossfadeRamp& ramp, StereoDelayLine& dryDelay, StereoBlock& block, Process&& process)
{
    StereoBlock dry;
    return runSwitchable (ramp, dryDelay, block, dry, std::forward<Process> (process));
}
} // namespace BlockOps
