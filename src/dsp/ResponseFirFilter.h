#pragma once

#include "dsp/AlignedBuffer.h"
#include "dsp/AnalogSection.h"
#include "dsp/BiquadCascade.h"
#include "dsp/FftConvolver.h"
#include "dsp/RealFft.h"
#include "dsp/ResponseGrid.h"

#include <complex>
#include <cstdint>
#include <vector>

/** A recursive filter made linear-phase: a biquad cascade followed by an FIR whose response has
    magnitude 1 and the negative of the cascade's phase.

    Together they have the cascade's magnitude response and a constant delay of N + N/2 samples,
    N being the FFT size chosen from `kernelSeconds` at the sample rate. Where the cascade's
    group delay would need a longer FIR (low frequencies, below the transition bin) the FIR's
    phase is continued by a quadratic that keeps the delay there and makes the response real
    at 0 Hz.

    setSampleRate() runs while audio is stopped; the owner designs the cascade (for instance with
    designFilterByType()) and then calls designFromResponse(), between audio blocks or while
    preparing; processSample() runs on the audio thread. None of them overlap.
*/
class ResponseFirFilter
{
public:
    /** One identity stage, no sample rate, an unprepared convolver. [message thread] */
    ResponseFirFilter();

    /** Prepares the FFT size, the design buffers, the response grid and the convolver for a
        signal at `rate` Hz; until the next designFromResponse() the signal passes through
        delayed by N + N/2. The same rate again changes nothing and keeps the FIR.
        [message thread] Allocates and takes the FFT planner lock. */
    void setSampleRate (double rate);

    /** Designs the FIR for the current cascade and loads it into the convolver. Call after
        every change of the cascade and after a setSampleRate() that changed the rate.
        [audio thread between blocks, or message thread] No allocation. */
    void designFromResponse() noexcept;

    /** Forgets the signal in flight: the cascade's states and the convolver's blocks are
        cleared, the design stays. [audio thread] No allocation. */
    void reset() noexcept
    {
        cascade.reset();
        convolver.clear();
    }

    /** Runs one sample through the cascade and the FIR. [audio thread] No allocation. */
    double processSample (double x) noexcept { return convolver.processSample (cascade.processSample (x)); }

    /** The rate last set, in Hz; 0 before the first setSampleRate(). [any thread] */
    double getSampleRate() const noexcept { return sampleRate; }

    /** N: the design FFT length, the FIR length and the convolver's block size. [any thread] */
    int getFftSize() const noexcept { return fftSize; }

    /** The delay of the filter in samples, N + N/2, with or without a designed FIR.
        [any thread] */
    int getLatencySamples() const noexcept { return fftSize + fftSize / 2; }

    /** The bin below which the last design continued the phase by the quadratic. [any thread] */
    int getTransitionBin() const noexcept { return transitionBin; }

    /** m of the last design: the FIR's response at 0 Hz is e^{j·m·π}. [any thread] */
    int getDcPhaseMultiple() const noexcept { return dcPhaseMultiple; }

    /** The N taps of the last designed FIR (its centre on tap N/2). [any thread] */
    const double* getKernel() const noexcept { return kernel.data(); }

    /** The convolver that runs the FIR after the cascade. [any thread] */
    const FftConvolver& getConvolver() const noexcept { return convolver; }

    /** The recursive part, designed by designFilterByType() and run by processSample(). */
    BiquadCascade cascade;

    /** The cascade in physical s (rad/s), written by designFilterByType() for the owner. */
    std::vector<AnalogSection> analogDescription;

    /** The FIR duration in seconds; it takes effect at the next change of sample rate. */
    double kernelSeconds = 0.05;

    /** What the owner designed the filter for last (a slope choice and a corner, say), so that
        it can pass over a design that would change nothing; setSampleRate() at a new rate
        forgets it. */
    struct DesignKey
    {
        std::int64_t choice = -1;
        double value = -1.0;

        bool operator== (const DesignKey& other) const noexcept { return choice == other.choice && value == other.value; }
    };
    DesignKey designedFor;

private:
    double sampleRate = 0.0;
    int fftSize = 0;
    ResponseGrid grid; // bins k·rate/N, k = 0 … N/2
    RealFft designFft; // N points
    AlignedBuffer<double> spectrumBuffer; // target spectrum, ordered real layout
    AlignedBuffer<double> impulseBuffer; // its inverse transform
    AlignedBuffer<std::complex<double>> workBuffer; // N/2 + 1 bins for the transform
    AlignedBuffer<double> kernel; // the windowed, centred FIR
    std::vector<std::complex<double>> response; // the cascade on the grid
    std::vector<double> phase; // the FIR's target phase per bin
    FftConvolver convolver;
    int transitionBin = 0;
    int dcPhaseMultiple = 0;
};
