#pragma once

#include "dsp/AlignedBuffer.h"
#include "dsp/AnalogSection.h"
#include "dsp/BiquadStage.h"
#include "dsp/DelayLine.h"
#include "dsp/FftConvolver.h"
#include "dsp/FilterCascade.h"
#include "dsp/FilterSection.h"
#include "dsp/RealFft.h"
#include "dsp/ResponseGrid.h"
#include "dsp/SlidingTree.h"
#include "dsp/StereoFrame.h"
#include "engine/LimiterBuildingBlocks.h"

#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

// The detectors and filters of the engine's host-rate input stage. The engine's preparation
// sizes and designs them, its reset puts them at rest, and the parameter handler writes their
// settings and section designs between blocks; the input stage runs them.

/** A cascade of two-channel sections with the analog description of its design and the rate
    it is designed for (the excursion high-pass on left and right). A new one holds one
    identity section and room for the steepest design, so that a redesign never allocates. */
struct HostSectionStage
{
    /** [message thread] Allocates. */
    HostSectionStage();

    /** The most sections a design gives (72 dB per octave). */
    static constexpr int maximumSections = 6;

    FilterCascade cascade;
    std::vector<AnalogSection> analogSections;
    double sampleRate = 44100.0;
};

/** The programme as the lathe cuts it: mid scaled by the lathe gain and side by the width gain
    (both by the lathe gain when the two are equal). [audio thread] */
inline StereoFrame applyLatheGains (StereoFrame frame, double latheGain, double widthGain) noexcept
{
    if (latheGain != widthGain)
    {
        const double m = (frame[0] + frame[1]) * 0.5 * latheGain;
        const double s = (frame[0] - frame[1]) * 0.5 * widthGain;
        return { m + s, m - s };
    }
    return { frame[0] * latheGain, frame[1] * latheGain };
}

/** 20·log10 of `level`, or `floorDb` below `floorLinear` (silence gives the floor, never -inf
    or NaN). [audio thread] */
inline double levelInDb (double level, double floorLinear, double floorDb) noexcept
{
    return level >= floorLinear ? 8.685889638065035 * std::log (level) : floorDb;
}

/** The sliding peak of the cutter's excursion that opens the dynamic excursion high-pass: while
    the programme's displacement stays well below its recent peaks, the band below the
    high-pass corner is lifted by up to 3 dB on the mid signal.

    The held peak falls by 0.2 mm per half revolution of the disc, so the decay follows the
    disc speed. */
struct ExcursionHighPassDetector
{
    /** Metres of displacement per unit of programme signal. */
    double displacementScale = 1.1140846016432676e-05;
    /** The lathe gain and the width gain (lathe width × lathe gain) applied before detection. */
    double latheGain = 1.0;
    double widthGain = 1.0;

    static constexpr double windowSeconds = 0.005;
    /** The held peak falls 0.001 m over this many half revolutions. */
    static constexpr double decayHalfRevolutions = 5.0;
    static constexpr double floorDb = -120.0;
    static constexpr double floorLinear = 1.0e-6;
    /** The largest lift, +3 dB. */
    static constexpr double maximumGain = 1.4125375446227544;

    double sampleRate = 44100.0;
    double rpm = 100.0 / 3.0;
    /** Fall of the held peak per host sample, m. */
    double decayStep = 0.0;

    /** Velocity to displacement (curve 2), then the 10 Hz high-pass; left and right. */
    FilterSection emphasis;
    FilterSection dcHighPass;
    /** The mid signal's look-ahead over the detection window. */
    DelayLine lookaheadDelay;
    SlidingMaxTree peakTree;
    BiquadStage peakSmoother;
    double heldPeak = 0.0;
    /** Reference levels in dB: a fast one that jumps up and a slower attack/release one. */
    LevelFollower fastReference;
    LevelFollower slowReference;
    /** The lift in dB as the editor shows it (0.5 ms attack, 600 ms release). */
    LevelFollower displaySmoother;
    /** The gain of the lift, smoothed over 1 ms. */
    BiquadStage gainSmoother;
    /** The band the lift acts on (H(s) - 1 of the high-pass), designed with the high-pass. */
    BiquadStage bandFilter;
    /** The last displayed lift, dB. */
    double displayValue = 0.0;

    /** Designs and sizes everything for the host `rate`. [message thread] Allocates. */
    void prepare (double rate);
    /** The disc speed: the decay of the held peak follows it. [audio stopped] */
    void setDiscSpeed (double newRpm) noexcept;
    /** Delay and filters cleared, tree at the lowest double, the reference levels at rest on
        the floor and the gain at rest on 1. [audio stopped] No allocation. */
    void reset() noexcept;

    /** One frame of the programme (left, right, after the static high-pass): the gain of the
        lift for the frame, 1 to +3 dB. [audio thread] No allocation. */
    double processFrame (StereoFrame frame) noexcept;

    /** The detection window in host samples. */
    std::uint32_t getWindow() const noexcept { return lookaheadDelay.getLength(); }
};

/** The side-to-mid energy ratio that drives the dynamic elliptical equaliser, with the delays
    that keep the mid and side signals and the correction aligned around it. */
struct EllipticalDetector
{
    static constexpr double floorDb = -120.0;
    static constexpr double floorLinear = 1.0e-6;
    static constexpr double energyFloor = 1.0e-12;

    /** The equaliser's own latency: the mid signal and the unfiltered side signal. */
    DelayLine midAlignDelay;
    DelayLine sideDryDelay;
    /** The excursion look-ahead: the correction and the side signal. */
    DelayLine correctionDelay;
    DelayLine sideAlignDelay;

    /** Per band (0 side, 1 mid): the 5 ms energy low-pass and the 150 ms release. */
    std::array<OnePole, 2> energyLowPass;
    std::array<LevelFollower, 2> energyRelease;
    /** The gain of the correction, smoothed over 1 ms. */
    BiquadStage gainSmoother;
    /** The correction in dB as the editor shows it (0.5 ms attack, 600 ms release). */
    LevelFollower displaySmoother;
    double displayValue = 0.0;

    /** Designs for the host `rate`; `equaliserLatency` sizes the first two delays and
        `lookahead` the last two. [message thread] Allocates. */
    void prepare (double rate, std::uint32_t equaliserLatency, std::uint32_t lookahead);
    /** Delays and smoothers cleared. [audio stopped] No allocation. */
    void reset() noexcept;

    /** One frame of the two bands the equaliser removes (side and mid): the correction to add
        to the mid signal, (g - 1) times the mid band, with g rising up to +3 dB as the side
        band's energy approaches the mid band's. [audio thread] No allocation. */
    double processFrame (double sideBand, double midBand) noexcept;
};

/** The velocity low-pass: a linear-phase FIR low-pass, designed from analog records on a grid
    of its FFT length, that runs in a stereo convolver; with the dynamic type a velocity
    detector blends it in only while the cutting velocity is high. */
struct VelocityLowPass
{
    /** Room for the longest list of analog records, so that a redesign never allocates.
        [message thread] Allocates. */
    VelocityLowPass() { analogRecords.reserve (maximumRecords); }

    /** The most analog records a design gives (12th order: six second-order records). */
    static constexpr std::size_t maximumRecords = 6;

    /** The corner over the host rate (cycles per sample) and the slope choice of the design:
        0 .. 5 for 6, 12, 18, 24, 48 and 72 dB per octave. */
    double frequency = 0.25;
    std::int32_t slope = 3;

    /** Metres of displacement per unit of programme signal (0 until the parameters arrive). */
    double displacementScale = 0.0;
    double latheGain = 1.0;
    double widthGain = 1.0;
    /** The dynamic type: the detector blends the filtered signal in. */
    bool dynamic = false;

    /** The FIR spans this long. */
    static constexpr double designSeconds = 0.002;
    /** Velocity (m/s, per channel as RMS) below which the low-pass stays out, and above which it
        acts fully: 0.25/√2 and 0.35/√2. */
    static constexpr double lowerThreshold = 0.1767766952966369;
    static constexpr double upperThreshold = 0.24748737341529167;

    /** 35 kHz over the rate the design is made for. */
    double ratio = 0.5;
    /** The host rate of the last design; 0 before the first. */
    double designedRate = 0.0;
    /** The corner and slope the kernel in the convolver was designed for (-1 for none); a
        preparation at a new rate forgets them. */
    double kernelFrequency = -1.0;
    std::int32_t kernelSlope = -1;
    /** Number of designs made (a preparation at the same rate makes none). */
    std::uint32_t designCount = 0;

    /** The kernel design: its transform and three buffers of the FFT length (ordered
        spectrum, impulse, kernel) with the transform's work space. */
    RealFft designFft;
    AlignedBuffer<double> spectrum;
    AlignedBuffer<double> impulse;
    AlignedBuffer<double> kernel;
    AlignedBuffer<std::complex<double>> work;
    ResponseGrid grid;
    std::vector<AnalogSection> analogRecords;
    StereoFftConvolver convolver;

    /** The velocity detector: the cutting curve (curve 0), the mean-square low-pass, the
        history ring that aligns the unfiltered signal, and the follower of the blend that the
        editor shows (0.488624 Hz, following falls at once). */
    FilterSection emphasis;
    FilterSection meanSquareFilter;
    StereoDelayLine historyRing;
    LevelFollower displaySmoother;
    double displayValue = 0.0;

    /** Designs for the host `rate` when it differs from the last one designed for; returns
        false when the convolver or the transform cannot be had. [message thread] Allocates. */
    bool prepare (double rate);
    /** Convolver, ring and detector cleared. [audio stopped] No allocation. */
    void reset() noexcept;

    /** The velocity detector for one unfiltered frame: the share w of the unfiltered signal,
        1 while the cutting velocity stays below the lower threshold, 0 above the upper one.
        [audio thread] No allocation. */
    double unfilteredShare (StereoFrame frame) noexcept;

    /** The FFT length L: the convolver's block. */
    std::uint32_t getBlockSize() const noexcept { return convolver.getBlockSize(); }
    /** The delay of the filter, L + L/2 (its kernel is centred). */
    std::uint32_t getLatency() const noexcept { return getBlockSize() + getBlockSize() / 2; }
};
