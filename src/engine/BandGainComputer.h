#pragma once

#include "dsp/BiquadStage.h"
#include "dsp/ShownValue.h"
#include "dsp/SlidingTree.h"
#include "dsp/StereoRingAverage.h"
#include "engine/LimiterBuildingBlocks.h"
#include "engine/MonoBlock.h"

#include <algorithm>
#include <array>
#include <cstdint>

/** The gains of one sample for the three band components of a limited signal: the look-ahead
    gains after the triangular average (`smoothed`) and the same after the gain filters and
    their release (`released`). The gain applied to component k is the smaller of the two. */
struct BandGains
{
    std::array<double, 3> smoothed { 1.0, 1.0, 1.0 };
    std::array<double, 3> released { 1.0, 1.0, 1.0 };

    double applied (int k) const noexcept { return std::min (smoothed[(std::size_t) k], released[(std::size_t) k]); }

    /** Each of the six values the smaller of this one's and `other`'s. */
    void takeMinimum (const BandGains& other) noexcept
    {
        for (std::size_t k = 0; k < 3; ++k)
        {
            smoothed[k] = std::min (smoothed[k], other.smoothed[k]);
            released[k] = std::min (released[k], other.released[k]);
        }
    }
};

/** The gain computer of a three-band limiter: from the three band components of a displacement
    (low, mid, high, in metres) it finds per sample one gain per band so that the sum of the
    three magnitudes stays inside a limit.

    Two soft-knee curves set the total reduction: one on the limit, whose reduction sets in
    through the attack smoother, and one on an absolute ceiling that acts at once. The reduction
    is shared over the bands by their share of the smoothed level, found by a few Newton steps,
    so that the band that carries most of the level is reduced most and none is spared
    completely. Each band's gain then passes a sliding minimum over the look-ahead plus the
    hold time, a triangular average over the look-ahead, a smoothing filter and a release
    filter. A follower of the input level and one of the mean gain serve the meters.

    Sizes and designs come from prepare() (allocates), the times from setTimes(); computeGains()
    runs on the audio thread without allocating.
*/
class BandGainComputer
{
public:
    static constexpr double lookaheadMs = 1.0;
    static constexpr double holdMs = 5.0;

    /** Designs the smoothers and sizes the trees and averages for `sampleRate` (the rate at
        which the components arrive). The attack smoother and the release filters keep what
        setTimes() gave them. [message thread, audio stopped] Allocates. */
    void prepare (double sampleRate);

    /** Rest state: gains 1 in every tree, average and filter, the level 0 and the gain meter
        1. Sizes and coefficients stay. [audio stopped] No allocation. */
    void reset() noexcept;

    /** The attack time of the limit curve (0 ms acts at once) and the release time; the low
        band releases 11 times and the mid band 6 times slower than the high band. States stay.
        [audio thread between blocks] No allocation. */
    void setTimes (double attackMs, double releaseMs, double sampleRate) noexcept;

    /** One `BandGains` per sample of the components (`c1`'s count, 1 to 32; the other two have
        the same count) for a `limit` and an `absoluteCeiling` in the components' unit.
        [audio thread] No allocation. */
    void computeGains (const MonoBlock& c1, const MonoBlock& c2, const MonoBlock& c3, BandGains* gains, double limit,
                       double absoluteCeiling) noexcept;

    /** Look-ahead in samples: how far the components must be delayed before the gains apply. */
    std::uint32_t getLookahead() const noexcept { return lookahead; }

    /** The followed magnitude of the summed components, as of the last block or reset.
        [any thread] */
    double inputLevel() const noexcept { return shownLevel.load(); }
    /** The followed mean applied gain, 1.0 without reduction, as of the last block or reset.
        [any thread] */
    double gainReductionMeter() const noexcept { return shownGain.load(); }

    /** The three shares of a total gain `g` over components of magnitudes a, b, c whose
        smoothed levels are fa, fb, fc: gains Gk = 1/(1 + wk·q) with wk the level shares
        (at least 0.01) and q chosen so that a·G1 + b·G2 + c·G3 = g·(a + b + c). All 1 when g
        is 1 or the smoothed levels are 0. [any thread] */
    static std::array<double, 3> shareReduction (double g, const std::array<double, 3>& magnitudes,
                                                 const std::array<double, 3>& levels) noexcept;

    /** The magnitude smoother of `band` (0 low, 1 mid, 2 high): two coincident poles at
        1000/63, 1000/53 and 1000/31 Hz; the mid band's is scaled up by the inverse of the
        band-pass's gain at its centre, 173.29 Hz. [any thread] */
    static BiquadCoefficients envelopeFilter (int band, double sampleRate) noexcept;

private:
    std::uint32_t lookahead = 0;
    OnePole attackSmoother;
    std::array<BiquadStage, 3> envelopeFilters;
    std::array<SlidingMinTree, 3> lookaheadTrees;
    std::array<RingAverage, 3> gainAverages;
    std::array<BiquadStage, 3> gainFilters;
    std::array<OnePole, 3> releaseFilters;
    LevelFollower levelFollower;
    LevelFollower meterFollower;

    // The two followers' values for the meters, which other threads read while audio runs.
    ShownValue shownLevel { 0.0 }, shownGain { 1.0 };
    void showMeters() noexcept;
};

/** The mid band of the three-band split, as one section: the one-pole high-pass at 60 Hz times
    the one-pole low-pass at 500.49 Hz (318 µs), scaled by 1 - 60/500.49 so that the one-pole
    low-pass at 60 Hz, this band and the one-pole high-pass at 500.49 Hz add up to the input.
    [any thread] */
BiquadCoefficients midBandFilter (double sampleRate) noexcept;

/** The three band-split filters (low, mid, high) at `sampleRate`. [any thread] */
std::array<BiquadCoefficients, 3> bandSplitFilters (double sampleRate) noexcept;
