#pragma once

#include "dsp/DelayLine.h"
#include "dsp/FftConvolver.h"
#include "dsp/FilterSection.h"
#include "dsp/ShownValue.h"
#include "dsp/SlidingTree.h"
#include "dsp/StereoBlock.h"
#include "dsp/StereoRingAverage.h"
#include "engine/LimiterBuildingBlocks.h"

#include <array>
#include <cstdint>
#include <memory>

/** Keeps the cutting velocity of each channel below a limit in m/s.

    The programme signal becomes velocity through the cutting characteristic and is split at
    6410 Hz by a linear-phase crossover into a low and a high band. Three soft-knee curves set
    the gain of each channel: the limit (through the attack smoother), an absolute ceiling of
    105 cm/s that acts at once, and a ceiling of 28.5 cm/s on the level of a 50 ms average, the
    sustained velocity that heats the cutter head. The reduction is taken from the high band
    first. Each band's gain passes a sliding minimum over the 0.3 ms look-ahead plus a 2 ms hold
    and a triangular average; the two channels are linked, three release paths of different
    speeds follow the linked gains, and the bands are recombined and turned back into programme
    signal. The output lags the input by getLatency() frames.

    prepare() allocates and runs while audio is stopped; reset() puts every state at rest;
    setTimes(), `limit` and `displacementScale` are written between blocks on the audio thread.
    process() allocates nothing.
*/
class VelocityLimiter
{
public:
    /** Metres of displacement per unit of programme signal; velocity per unit at 1 kHz is this
        times 2π·1000. */
    double displacementScale = 1.5915494309189537e-05;
    /** The velocity limit of each channel, m/s. */
    double limit = 1.0;

    static constexpr double lookaheadMs = 0.3;
    static constexpr double holdMs = 2.0;
    /** Ceiling of the peak velocity whatever the limit, m/s. */
    static constexpr double absoluteCeiling = 1.05;
    /** Ceiling of the 50 ms average velocity, m/s. */
    static constexpr double sustainedCeiling = 0.285;
    static constexpr double splitFrequency = 6410.0;

    /** The linear-phase crossover of one rate: its convolver and the full band's matching
        delay. */
    struct Crossover
    {
        /** Designs the crossover for `sampleRate`; false when its memory cannot be had (it
            then passes silence). [any thread but the audio thread] Allocates. */
        bool build (double sampleRate);

        /** The rate it was built for; 0 when it is not built. */
        double rate = 0.0;
        StereoFftConvolver convolver;
        StereoDelayLine delay;
    };

    VelocityLimiter();

    /** Designs the filters and the crossover and sizes the delays, trees and averages for the
        oversampled `sampleRate`; states whose size stays keep their contents. Returns false when
        the crossover's memory cannot be had (the crossover then passes silence).
        [message thread, audio stopped] Allocates. */
    bool prepare (double sampleRate);

    /** Silence in every filter and delay, gains 1 in trees, averages and smoothers, level 0,
        meter (1, 1). [audio stopped] No allocation. */
    void reset() noexcept;

    /** Attack of the limit curve (0 ms acts at once) and release time; the three release paths
        run 10, 2.5 and 1 times slower than the release time. [audio thread between blocks] */
    void setTimes (double attackMs, double releaseMs, double sampleRate) noexcept;

    /** Limits `block` (frames 0 .. count - 1) in place. [audio thread] No allocation. */
    void process (StereoBlock& block) noexcept;

    /** Frames from input to output: the look-ahead plus the crossover's delay. */
    std::uint32_t getLatency() const noexcept { return lookaheadDelayLo.getLength() + crossover->delay.getLength(); }

    /** The followed peak velocity of the louder channel, m/s. [any thread] */
    double velocityLevel() const noexcept { return shownLevel.load(); }
    /** The followed gains of the low and the high band, 1.0 without reduction. [any thread] */
    StereoFrame gainMeter() const noexcept
    {
        return { shownGain[0].load(), shownGain[1].load() };
    }

private:
    double velocityPerUnit() const noexcept { return displacementScale * 6283.185307179586; }
    void showMeters() noexcept;

    /** A section whose state moves with it. A copied FilterSection starts from zero state, but a
        limiter built off the audio path is moved into the engine in use and must arrive as it
        was left: the gain smoothers rest at 1, and a smoother at 0 would pull the gains down
        for their settling time. */
    struct Section : FilterSection
    {
        Section() noexcept = default;
        Section (Section&& other) noexcept
            : FilterSection (other)
        {
            takeState (other);
        }
        Section& operator= (Section&& other) noexcept
        {
            FilterSection::operator= (other);
            takeState (other);
            return *this;
        }

    private:
        void takeState (const FilterSection& other) noexcept
        {
            for (int lane = 0; lane < 2; ++lane)
            {
                x1[lane] = other.x1[lane];
                x2[lane] = other.x2[lane];
                y1[lane] = other.y1[lane];
                y2[lane] = other.y2[lane];
            }
        }
    };

    Section velocityPreEmphasis, velocityDeEmphasis;
    StereoDelayLine lookaheadDelayLo, lookaheadDelayHi;
    Section averageFilter; // lanes: left, right
    /** The crossover in use, never null. */
    std::unique_ptr<Crossover> crossover;
    LookaheadTree treeLo, treeHi; // lanes: left, right
    StereoRingAverage averageLo, averageHi; // lanes: left, right
    LevelFollower levelFollower;
    std::array<Section, 3> gainFilters; // lanes: low band, high band
    std::array<std::array<OnePole, 2>, 3> releaseFilters; // [path][low band, high band]
    std::array<LevelFollower, 2> meterFollowers; // low band, high band
    std::array<OnePole, 2> attackSmoothers; // left, right

    ShownValue shownLevel { 0.0 };
    std::array<ShownValue, 2> shownGain { 1.0, 1.0 };
};

/** The kernel of the linear-phase crossover at `splitHz` for `sampleRate`: a unit impulse in
    the middle of 2M + 1 taps, M = floor(2√2·rate/split + 0.5), filtered forward and backward
    by the second-order Butterworth low-pass and scaled to a sum of 1. A zero-phase low-pass
    with a delay of M samples. [message thread] Allocates. */
std::vector<double> crossoverKernel (double splitHz, double sampleRate);
