#pragma once

#include "dsp/BiquadCoefficients.h"
#include "dsp/StereoBlock.h"
#include "dsp/StereoFrame.h"
#include "lathe/LatheFilterDesigns.h"

#include <array>
#include <cstdint>

/** The cutter head's drive velocity, the heating of its two coils, the head temperature and the
    virtual circuit breaker that protects it.

    The head runs on the cut at programme time (left and right cutter displacement in metres at
    the oversampled rate). Its velocity heats each coil by heat(|v|); the head warms toward
    heatGain × (hL² + hR²)/2 and cools toward the ambient temperature. The breaker trips when the
    held RMS drive stays above the heating threshold for about the breaker time, or at once when
    the head passes the temperature limit. "Off" never trips, "Indication" only reports the trip,
    "Action" silences the cutter until the breaker is cleared. Without "Action" the heating of
    each channel is capped at 100 and the temperature at 1000 °C, so the meters stay finite for
    any input.

    The meters are plain fields that the queries read without a lock. process() runs on the
    audio thread and never allocates.
*/
class CutterHead
{
public:
    enum BreakerMode : std::int32_t
    {
        breakerOff = 0,
        breakerIndication = 1,
        breakerAction = 2
    };

    /** Heating of a coil driven at `velocity` m/s (absolute): with v in cm/s,
        (0.082 v - 5.863e-05 v²) × π/2. Highest at 699.3 cm/s, negative beyond 1398.6 cm/s. */
    static double heat (double velocity) noexcept;

    CutterHead();

    /** Designs the smoothers and the heating and indicator filters for the oversampled rate and
        puts the head at the ambient temperature. [message thread, or audio thread between
        blocks] Never allocates. */
    void configure (double sampleRate) noexcept;

    /** Clears the velocity, envelope, hold and heating states. The temperature, the peak
        velocity, the indicator and the trip stay. [audio thread, between blocks] */
    void reset() noexcept;

    /** Clears the trip and the indicator and sets the head back to the ambient temperature; the
        lathe is reset with it. [with the audio thread kept apart] */
    void clearBreaker() noexcept;

    /** "Off", "Indication" or "Action". */
    void setBreakerMode (std::int32_t mode) noexcept;

    /** Velocity, meters, heating, temperature and breaker over the frames of `cut`. [audio
        thread] Never allocates. */
    void process (const StereoBlock& cut) noexcept;

    /** True while a trip in "Action" silences the cutter. */
    bool silencesCutter() const noexcept { return breakerTripped && breakerActs; }

    // Meters -------------------------------------------------------------------------------

    /** Held RMS velocity per channel, m/s: instant rise, slow fall. */
    std::array<double, 2> heldVelocity {};
    /** Largest absolute velocity per channel since the last read, m/s (the reader clears it). */
    std::array<double, 2> peakVelocity {};
    /** Filtered heating per channel. */
    std::array<double, 2> coilHeating {};
    /** °C. */
    double headTemperature = 0.0;
    bool breakerTripped = false;

    // Constants and settings ---------------------------------------------------------------

    double ambientTemperature = 25.0;
    double heatGain = 125.0;
    double heatingThreshold = 1.5;
    /** Seconds of held drive above the threshold that trip the breaker. */
    double breakerTime = 3.0;
    /** °C at which the breaker trips at once. */
    double temperatureLimit = 200.0;
    /** Per-sample rates: 1/(2 fs) and 1/(0.4 fs). */
    double heatRate = 0.0, coolRate = 0.0;
    /** Without "Action": caps of the heating per channel and of the temperature. */
    static constexpr double heatingCap = 100.0;
    static constexpr double temperatureCap = 1000.0;
    /** The indicator's level at which the breaker trips. */
    static constexpr double indicatorTrip = 0.99;

    bool breakerEnabled = true;
    bool breakerActs = false;

    // Running state ------------------------------------------------------------------------

    double sampleRate = 0.0;
    StereoFrame previousDisplacement {};
    /** Second order on the squared velocity (105.6527 Hz, two equal real poles). */
    BiquadCoefficients velocitySmoother;
    StereoFrame velocityX1 {}, velocityX2 {}, velocityY1 {}, velocityY2 {};
    StereoFrame previousEnvelope {};
    /** The hold's fall: the one-pole of a moving average over 3 s. */
    OnePoleCoefficients hold;
    /** Second order at 2.1 Hz, Q 1.1, on the heating of each coil. */
    BiquadCoefficients heatingFilter;
    StereoFrame heatingX1 {}, heatingX2 {}, heatingY1 {}, heatingY2 {};
    /** One-pole at 0.732936 / breakerTime Hz: a constant 1.0 reaches 0.99 after breakerTime. */
    OnePoleCoefficients indicator;
    double indicatorInput = 0.0, indicatorLevel = 0.0;

private:
    /** Velocity and held RMS of each frame of the block being processed. */
    std::array<StereoFrame, StereoBlock::capacity> velocities {}, held {};
};
