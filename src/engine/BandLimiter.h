#pragma once

#include "dsp/BiquadStage.h"
#include "dsp/DelayLine.h"
#include "engine/BandGainComputer.h"
#include "engine/MonoBlock.h"

#include <array>
#include <cstdint>

/** Keeps one component of the cutter displacement (the lateral excursion, or the vertical
    movement that widens and narrows the groove) below a limit in metres.

    computeGains() finds per sample one gain for each of the three band components of the
    displacement (below about 60 Hz, 60 to 500 Hz, above 500 Hz) so that the sum of their
    magnitudes stays inside `limit` (and always inside 150 µm); applyGains() delays the
    components by the 1 ms look-ahead, weighs and adds them and turns the displacement back into
    programme signal. The two calls are separate so that the gains of another limiter can be
    applied, or combined with these, in between.

    prepare() allocates and runs while audio is stopped; reset() puts every state at rest;
    setTimes(), `limit` and `displacementScale` are written between blocks on the audio thread.
    Processing allocates nothing.
*/
class BandLimiter
{
public:
    /** Metres of displacement per unit of programme signal (the peak of a 1 kHz tone at the
        reference level). */
    double displacementScale = 1.1140846016432676e-05;
    /** The limit of the summed band magnitudes, m. */
    double limit = 1.0;
    /** The ceiling that holds whatever the limit, m. */
    static constexpr double absoluteCeiling = 0.00015;

    /** Designs and sizes everything for the oversampled `sampleRate`; states whose size stays
        keep their contents. [message thread, audio stopped] Allocates. */
    void prepare (double sampleRate);

    /** Gains 1, meter 1.0, level 0, empty delays. [audio stopped] No allocation. */
    void reset() noexcept;

    /** Attack of the limit curve (0 ms acts at once) and release time, at the oversampled rate.
        [audio thread between blocks] No allocation. */
    void setTimes (double attackMs, double releaseMs, double sampleRate) noexcept { gainComputer.setTimes (attackMs, releaseMs, sampleRate); }

    /** One `BandGains` per sample of the three components (in m; `c1`'s count drives the
        loop). [audio thread] No allocation. */
    void computeGains (const MonoBlock& c1, const MonoBlock& c2, const MonoBlock& c3, BandGains* gains) noexcept
    {
        gainComputer.computeGains (c1, c2, c3, gains, limit, absoluteCeiling);
    }

    /** out = the three components delayed by the look-ahead, each times its gain, summed and
        turned back into programme signal. `out`'s count (set by the caller) drives the loop.
        [audio thread] No allocation. */
    void applyGains (const MonoBlock& c1, const MonoBlock& c2, const MonoBlock& c3, const BandGains* gains, MonoBlock& out) noexcept;

    /** The look-ahead in samples: the latency of applyGains(). */
    std::uint32_t getLookahead() const noexcept { return componentDelays[0].getLength(); }

    /** The followed magnitude of the limited component, m. [any thread] */
    double inputLevel() const noexcept { return gainComputer.inputLevel(); }
    /** The followed mean gain, 1.0 without reduction. [any thread] */
    double gainReductionMeter() const noexcept { return gainComputer.gainReductionMeter(); }

private:
    BiquadStage outputEmphasis;
    BandGainComputer gainComputer;
    std::array<DelayLine, 3> componentDelays;
};
