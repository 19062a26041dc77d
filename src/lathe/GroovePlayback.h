#pragma once

#include "dsp/BiquadStage.h"
#include "dsp/DelayLine.h"
#include "dsp/FilterCascade.h"
#include "dsp/FilterSection.h"
#include "dsp/FirResampler2x.h"
#include "dsp/StereoBlock.h"
#include "dsp/StereoFrame.h"
#include "lathe/LatheFilterDesigns.h"
#include "lathe/PlaybackChain.h"
#include "lathe/SurfaceRandom.h"
#include "lathe/UnevennessProfile.h"

#include <array>
#include <cstdint>

/** The groove of one block as the playback reads it, one value per frame: the inner and outer
    edge offsets after the geometry tracker, the radius to play at and the aligned half-width
    offset (all m). */
struct GrooveFrames
{
    const double* innerEdges = nullptr;
    const double* outerEdges = nullptr;
    const double* radii = nullptr;
    const double* halfWidths = nullptr;
    int numFrames = 0;
};

/** The equaliser after the pickup: "Normal" (a second-order section per channel, a pass-through
    unless designed otherwise), "Placement" (6 dB lower) or "Velocity" (a first-order section
    per channel with unit gain at 1 kHz that differentiates below 30 kHz). */
struct OutputEqualiser
{
    enum Mode : std::int32_t
    {
        normal = 0,
        placement = 1,
        velocity = 2
    };

    /** Designs the "Velocity" section for the rate: the complementary one-pole high-pass at
        30 kHz divided by its magnitude at 1 kHz (below 60 kHz the fallback, a pass-through). */
    void design (double sampleRate) noexcept;

    /** Clears the states of the "Normal" and "Velocity" sections. */
    void reset() noexcept;

    /** One frame in the mode given (another mode counts as "Normal"). [audio thread] */
    StereoFrame process (StereoFrame frame, std::int32_t mode) noexcept;

    std::array<BiquadStage, 2> normalSections;
    double placementGain = 0.501187233627272; // 10^(-6/20)
    OnePoleCoefficients velocitySection;
    StereoFrame velocityX1 {}, velocityY1 {};
};

/** The playback of the cut groove: the turntable of the PlaybackChain plays the groove walls
    per sample, and two meters compare what it plays with what was cut.

    Per frame the walls get the wear and the surface defects, pass the speed variation and the
    stylus tracing filter, are interpolated to twice the rate for the two stylus tracers and
    decimated back, run through the pickup's equaliser, its generator coils and the exact
    inverse of the equaliser, then through the resonances and the coil angles; the output
    equaliser ends the path. While the playback is not heard, the delay lines and the tracers'
    histories still run on, so that it starts in time when it is heard again.

    configure() sizes and designs it for a rate off the audio thread; reset(), play() and
    skip() run on the audio thread and never allocate (a deferred model change redesigns the
    chain in place).
*/
class GroovePlayback
{
public:
    /** The tracers run at this multiple of the lathe rate. */
    static constexpr std::int32_t rateFactor = 2;
    /** Taps of the two half-band kernels (interpolator gain 2, decimator gain 1). */
    static constexpr std::uint32_t halfBandTaps = 25;

    /** Designs the two half-band stages. [message thread] Allocates. */
    GroovePlayback();

    /** Sizes and designs everything that depends on the lathe rate `sampleRate`: the tracers at
        twice the rate, the parity and the alignment rings, the meters, the noise loops' output
        rate, the generators of the defects and wear, the fade length and the speed variation,
        and the "Velocity" equaliser. Running states stay as they are. [message thread, or
        audio thread between blocks] Allocates when a ring or table grows. */
    void configure (double sampleRate);

    /** Starts the playback afresh: every filter, ring, tracer and meter state cleared, the
        generators at their operating points, a pending model change dropped. [audio thread]
        Never allocates. */
    void reset() noexcept;

    /** Frames by which the playback output lags the groove: the half-band stages, the tracers
        and the centre of the speed variation. */
    std::uint32_t getLatency() const noexcept;

    /** The frames of the dry reference ring: the playback latency without the speed variation. */
    std::uint32_t getDryRingLength() const noexcept { return dryRing.getLength(); }

    /** Plays `groove` into `out` (frame count = groove.numFrames). `defectsRun` is true while
        surface defects sound (free running, or synchronised and playing); `displacementPerUnit`
        is the lathe's m per full-scale unit; `outputMode` picks the output equaliser. Updates
        the distortion and noise meters (power ratios). [audio thread] Never allocates. */
    void play (const GrooveFrames& groove, StereoBlock& out, bool defectsRun, double displacementPerUnit,
               std::int32_t outputMode, double& distortionMeter, double& noiseMeter) noexcept;

    /** Runs the delay lines on for a block whose playback is not heard and writes silence into
        `out`; the interpolator's inputs are kept, and the interpolator's and the tracers'
        histories are rebuilt from the last of them when the playback is heard again, exactly
        as if they had run on. The meters keep their values. [audio thread] Never allocates. */
    void skip (const GrooveFrames& groove, StereoBlock& out) noexcept;

    /** The turntable: pickup model, generators, defects, tracers. */
    PlaybackChain chain;

    /** `PickupDelta`: output only what the tracers change. */
    bool pickupDelta = false;

    OutputEqualiser outputEqualiser;
    UnevennessProfile unevenness;

    // Twice the rate for the tracers --------------------------------------------------------

    FirResampler2x interpolator, decimator;
    /** Set when the half-band taps and half the tracer history add up to an odd count: the
        filtered branch then waits one frame. */
    bool tracerParity = false;
    StereoFrame parityDelay {};
    /** The centre branch delayed to the decimator's centre tap. */
    StereoDelayLine centreDelay;
    /** (mid, side) of the stylus output, aligned with the decimator output. */
    StereoDelayLine dryRing;
    /** The interpolator's inputs of the frames skipped since the playback was last heard,
        newest last: as many as fill the interpolator's history and then the tracers' rings. */
    StereoDelayLine skippedWalls;
    std::uint32_t skippedFrames = 0;

    // Surface noise -------------------------------------------------------------------------

    SurfaceRandom whiteNoise;
    double whiteNoiseSpread = 1.0;
    /** The loop noise through the cutting curve, and the noise meter's inverse curve. */
    FilterSection loopCurve, noiseCurve;

    // Meters --------------------------------------------------------------------------------

    FilterCascade referenceWeighting, playedWeighting, noiseWeighting;
    FilterSection referenceCurve, playedCurve;
    /** Error, power and noise power per channel, each through the 13.7648 Hz low-pass. */
    FilterSection errorSmoother, powerSmoother, noisePowerSmoother;
    OnePoleCoefficients ratioSmoother;
    double distortionRatioX1 = 0.0, noiseRatioX1 = 0.0;
    std::uint32_t measurementRampLength = 0;

private:
    /** One frame of the 20-step path; `perUnit` is the full-scale units per m. Returns the
        output frame. */
    StereoFrame playFrame (double innerEdge, double outerEdge, double radius, double halfWidth, bool defectsRun,
                           double perUnit, std::int32_t outputMode) noexcept;

    /** Runs the interpolator and the tracers' histories over the skipped frames that still
        reach their state, and forgets the skipped frames. */
    void catchUpSkippedFrames() noexcept;

    /** The dust and white noise of one frame through the cartridge equaliser. */
    StereoFrame surfaceDefects (double halfWidth, double radius) noexcept;

    /** Interpolation, the four tracer calls, the parity and the decimation of one stylus frame;
        returns the decimator output (mid, side). */
    StereoFrame traceAtTwiceTheRate (StereoFrame stylusFrame, double radius) noexcept;

    /** Runs the distortion meter, and while defects run the noise meter, over the frames kept
        in meterFrames and forgets them: each filter over all of them with its state in
        registers, the same readings as frame by frame. */
    void measure (double perUnit, bool defectsRun, double& distortionMeter, double& noiseMeter) noexcept;

    /** The meters' inputs of the frames played since the meters last ran: the stylus output
        as cut (mid, side), what the generators played (mid, side), the wear added to the
        walls and the noise on the walls; and whether the measurement restarts at the first. */
    struct MeterFrames
    {
        std::array<StereoFrame, StereoBlock::capacity> dry, played, wear, noise;
        int count = 0;
        bool restartsAtFirst = false;
    } meterFrames;

    double sampleRate = 0.0;
};
