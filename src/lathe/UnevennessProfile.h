#pragma once

#include "dsp/BiquadStage.h"
#include "dsp/DelayLine.h"
#include "dsp/StereoFrame.h"

#include <cstdint>
#include <vector>

/** The slow speed variation of a turntable for the played-back groove.

    The groove signal passes a short stereo delay line. While surface noise is on, the line is
    read at a position that follows a profile of the revolution (its first eight harmonics,
    one table entry per 1000 samples, smoothed), so the pitch wavers once per revolution; the
    signal written into the line is then quantised to a fine step with hysteresis. With
    surface noise off the line is a fixed delay of the centre delay, which is also the mean
    delay of the wavering read, so switching keeps the timing.

    Rate and speed changes rebuild it off the audio thread; process() runs per sample on the
    audio thread and never allocates.
*/
class UnevennessProfile
{
public:
    /** Sets the sample rate in Hz; a changed rate resizes the line and rebuilds the profile.
        [message thread, or audio thread between blocks] May allocate. */
    void setRate (double sampleRate);

    /** Sets the disc speed in rpm (positive); a changed speed rebuilds the profile and its
        smoothing, the line keeps its length. May allocate. */
    void setRpm (double newRpm);

    /** Clears the line and the quantisers, restarts the profile at its first entry and starts
        the smoothing at rest on the centre delay. [audio thread] Never allocates. */
    void reset() noexcept;

    /** One frame of the groove signal in, one delayed frame out; `wavering` is true while
        surface noise is on. [audio thread] Never allocates. */
    StereoFrame process (StereoFrame input, bool wavering) noexcept;

    /** The quantiser with hysteresis: rounds each channel down while it rises above the last
        output, else up. [audio thread] */
    StereoFrame quantise (StereoFrame input) noexcept;

    /** The centre delay in samples (0.7 ms). */
    std::int32_t getCentreDelay() const noexcept { return centreDelay; }
    std::uint32_t getLineLength() const noexcept { return line.getLength(); }
    /** Table entries per revolution, one per 1000 samples. */
    std::size_t getTableLength() const noexcept { return table.size(); }

    /** Samples between two table entries. */
    static constexpr std::uint32_t samplesPerEntry = 1000;

private:
    void build();

    double sampleRate = 0.0;
    double rpm = 100.0 / 3.0;
    StereoDelayLine line;
    std::int32_t centreDelay = 0;
    std::uint32_t stepCounter = 0;
    std::uint32_t tableIndex = 0;
    std::vector<double> table;
    BiquadStage smoothing;
    StereoFrame quantiserStep { 1.0000000000000002e-10, 1.0000000000000002e-10 };
    StereoFrame lastQuantised {};
};
