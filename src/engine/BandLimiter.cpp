/*
 * Delays the three displacement bands by the gain computer's look-ahead, multiplies each by its
 * gain and sums them, so that a reduction has set in by the time its peak comes out.
 */
#include "engine/BandLimiter.h"

#include "dsp/EmphasisFilter.h"
#include "dsp/VectorOps.h"

#include <algorithm>

void BandLimiter::prepare (double sampleRate)
{
    // Displacement back to programme signal: the inverse of the velocity-to-displacement curve.
    EmphasisFilter::designVariant (outputEmphasis, 3, 0, sampleRate, 0.0);
    gainComputer.prepare (sampleRate);
    // Follows gainComputer.prepare(), which sets the look-ahead for this rate; before the first
    // such call it is 0.
    for (auto& delay : componentDelays)
        delay.resize (gainComputer.getLookahead(), 0.0, 0.0, 0.0);
}

void BandLimiter::reset() noexcept
{
    outputEmphasis.reset();
    gainComputer.reset();
    for (auto& delay : componentDelays)
        delay.clear();
}

void BandLimiter::applyGains (const MonoBlock& c1, const MonoBlock& c2, const MonoBlock& c3, const BandGains* gains,
                              MonoBlock& out) noexcept
{
    const int n = std::clamp (out.count, 0, MonoBlock::maxSamples);
    for (int i = 0; i < n; ++i)
    {
        const BandGains& g = gains[i];
        out[i] = g.applied (0) * componentDelays[0].process (c1[i]) + g.applied (1) * componentDelays[1].process (c2[i])
                 + g.applied (2) * componentDelays[2].process (c3[i]);
    }

    for (int i = 0; i < n; ++i)
        out[i] = outputEmphasis.processSample (out[i]);
    // Metres back to signal units. With a displacementScale of 0.00001, 0.00002 m comes out as
    // 2.0; the scale must not be 0.
    VectorOps::multiply (out.data(), 1.0 / displacementScale, (std::size_t) n);
}
