#pragma once

#include "dsp/DelayLine.h"

#include <cstdint>
#include <utility>

/** The groove walls just behind the cutter.

    Delays the two wall positions and the radius of the groove being cut by the time in which
    half the widest groove passes at the smallest radius and the slowest speed, and lets the
    cutter's footprint, as wide as the groove, round the walls that it passes over: each wall
    sample within half a groove width behind the newest one is drawn toward the groove's middle
    line, more the nearer it lies.

    Sized by configure() off the audio thread; process() runs per sample on the audio thread
    and never allocates.
*/
class GeometryTracker
{
public:
    static constexpr double minimumRadius = 0.048;     ///< m
    static constexpr double maximumWidth = 0.00015;    ///< widest groove the footprint takes, m
    static constexpr double minimumRpm = 16.666666666666668;

    /** Stores the rate and gives the three rings the delay for it. [message thread, or audio
        thread between blocks] May allocate. */
    void configure (double sampleRate);

    /** Samples per revolution at `rpm` (at least the slowest speed). */
    void setRpm (double rpm) noexcept;

    /** The next process() first fills the rings with its inputs. */
    void requestReset() noexcept { resetRequested = true; }

    /** True when a reset was requested and no process() has answered it yet; clears the
        request. The lathe answers it itself while the breaker keeps the walls out of the
        tracker. */
    bool takeResetRequest() noexcept { return std::exchange (resetRequested, false); }

    /** One sample: `first` and `second` the wall positions (m) and `radius` the groove radius
        (m), each replaced by its value from one delay earlier with the footprint applied; the
        radius is first raised to the smallest radius. [audio thread] Never allocates. */
    void process (double& first, double& second, double& radius) noexcept;

    /** The delay in samples. */
    std::uint32_t getDelay() const noexcept { return firstWall.getLength(); }

private:
    double sampleRate = 0.0;
    double rpm = 33.333333333333336;
    double samplesPerRevolution = 0.0;
    DelayLine firstWall, secondWall, radii;
    bool resetRequested = false;
};
