#pragma once

#include "dsp/BiquadCascade.h"
#include "dsp/BiquadStage.h"
#include "dsp/FilterSection.h"
#include "dsp/StereoBlock.h"
#include "dsp/StereoFrame.h"
#include "lathe/LatheFilterDesigns.h"

#include <array>
#include <cstdint>

/** What the feedback coil of the cutter head reports: the programme through the recording
    curve, its content above about 20 kHz saturated by the coil, then the band limits of the
    head and the playback curve. Each instance varies its corners by 0.1 % to 1 % from the
    processor's seed.

    While the circuit breaker silences the cutter, a trip limiter comes first: it clips
    transients more than 30 dB above the signal's smoothed level (the lows raised by 30 dB
    before the clip and lowered after it).

    configure() designs it off the audio thread; reset() and process() run on the audio thread
    and never allocate.
*/
class CutterFeedback
{
public:
    /** The [7/6] Padé approximant of tanh that the coil saturates with. [any thread] */
    static double saturate (double v) noexcept;

    /** Designs every section for `sampleRate` with the tolerances drawn from `seed` + 16 (the
        draws do not depend on the rate). Running states stay. [message thread] Allocates only
        the first time (the band cascades). */
    void configure (double sampleRate, std::int32_t seed);

    /** Takes every coefficient of `designed`, configured for the rate this one runs at, and
        keeps the running states: what configure() with the seed of `designed` would leave.
        [audio thread kept out] Never allocates. */
    void takeDesigns (const CutterFeedback& designed) noexcept;

    /** Clears every state. [audio thread] */
    void reset() noexcept;

    /** Runs the frames of `block` through the model in place; `limit` puts the trip limiter in
        front (while the breaker silences the cutter). [audio thread] Never allocates. */
    void process (StereoBlock& block, bool limit) noexcept;

    struct Channel
    {
        BiquadStage recordingCurve, playbackCurve;
        BiquadCascade band; ///< subsonic high-passes and the 23 kHz low-pass
        OnePoleCoefficients saturationSplit; ///< complementary high-pass at about 20 kHz
        OnePoleCoefficients saturationHighPass; ///< complementary high-pass at about 1 kHz
        double splitX1 = 0.0, splitY1 = 0.0, highPassX1 = 0.0, highPassY1 = 0.0;
    };

    std::array<Channel, 2> channels;
    /** Drive into the saturation and its bias, with the saturation of the bias alone. */
    double drive = 1.0, bias = 0.0, saturatedBias = 0.0;

    /** The trip limiter: envelope of |x|, the shelves around the clip and the band section. */
    OnePoleCoefficients envelope;
    StereoFrame envelopeX1 {}, envelopeY1 {};
    FilterSection raiseLows, lowerLows, limiterBand;
};
