#pragma once

#include "dsp/DelayLine.h"
#include "dsp/FilterCascade.h"
#include "dsp/FilterSection.h"
#include "dsp/StereoBlock.h"
#include "lathe/BlockAnalyser.h"
#include "lathe/CutterFeedback.h"
#include "lathe/CutterHead.h"
#include "lathe/GeometryTracker.h"
#include "lathe/GrooveBuffer.h"
#include "lathe/GrooveModel.h"
#include "lathe/GroovePlayback.h"
#include "lathe/LatheFilterDesigns.h"
#include "lathe/PitchComputer.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

/** The model of the cutting lathe: per oversampled sub-block it turns the programme into cutter
    displacements, places the groove on the disc side, heats the cutter head, records the groove
    and plays it back.

    Conventions: lengths in metres, times in seconds, sample counts at the oversampled rate. For
    a stereo pair (L, R) of cutter displacement the lateral excursion is (L + R)/2 and the
    vertical (L - R)/2. The half width h of the groove is kept as its negative D = -h, the
    half-width offset; the inner edge offset is lateral + vertical + D, the outer lateral -
    vertical - D, and radii fall as the cut proceeds inward.

    Everything runs on the audio thread except where a member says otherwise; configuration,
    reset and the seeding of the pitch computer never run during a block. The meters that the
    processor's queries read are plain fields, read without a lock.
*/
class LatheSimulation
{
public:
    /** `grooveBufferSeconds` sets how much recent groove the groove buffer keeps (18 s in the
        product; tests and processors built for tests pass less). */
    explicit LatheSimulation (double grooveBufferSeconds = GrooveBuffer::defaultLengthSeconds);
    ~LatheSimulation();

    /** Prepares the lathe for the oversampled rate `newSampleRate` and the processor's seed:
        rescales every disc side to the rate, designs every filter of the cutting path, the
        cutter head, the meters, the cutter feedback and the playback, and sizes every ring,
        tree and average from the rate, `rpm` and `previewFraction`. Running states stay as
        they are; resetSimulation() clears them. Configuring twice with the same arguments
        changes nothing. A lathe in use takes another rate, disc speed or preview by exchange
        with one configured off the audio path instead (exchangePrepared). [audio stopped, or
        the host rendering offline] Allocates. */
    void configureSimulation (double newSampleRate, std::int32_t newSeed);

    /** What a new seed changes in a lathe configured for `sampleRate`: the cutter feedback's
        designs. The processor's other seeded designs follow its pickup type's dispatch. */
    struct SeedDesigns
    {
        double sampleRate = 0.0;
        std::int32_t seed = 0;
        CutterFeedback cutterFeedback;
    };

    /** The designs of `newSeed` for a lathe configured for `sampleRate`. [any thread but the
        audio thread] Allocates. */
    static SeedDesigns designForSeed (double sampleRate, std::int32_t newSeed);

    /** Takes the seed of `designs`: what configureSimulation() with that seed at the same rate
        would change, the seed, the groove buffer's seed and the cutter feedback's coefficients
        (its running states stay). False, with nothing changed, when the lathe no longer runs
        at the rate they were made for. [audio thread kept out] Never allocates. */
    bool takeSeed (const SeedDesigns& designs) noexcept;

    /** Takes over from `prepared`, a lathe configured for a new rate, disc speed or seed and
        reset off the audio path with the parameters applied (its own side standing in for the
        disc sides), every filter, ring, design, setting and meter, and leaves it what it
        replaces: pointers and small values change hands, nothing is sized, filled or designed.
        What outlives a preparation stays: the disc sides (brought to the new rate), the side
        selected, the groove buffer (whose ring the caller exchanges), the groove recording,
        the transport state, the head's peak velocity and breaker, and while synchronised the
        free-running statistics. The next block seeds the pitch computer from the selected
        side's placement at its own position. [audio thread kept out of both lathes]
        Never allocates. */
    void exchangePrepared (LatheSimulation& prepared) noexcept;

    /** Carries every disc side's span to the rate `newSampleRate` (an unchanged one keeps it).
        [audio thread kept out] Allocates only when a side's slot count changes. */
    void rescaleSides (double newSampleRate);

    /** Starts a fresh cut at the current position: every filter, ring and meter of the cutting
        path, the cutter head, the feedback and the playback starts again, and the pitch
        computer is seeded from the selected side's placement at `syncedPosition`
        (synchronised) or from scratch (free running). Lengths, coefficients, the head
        temperature and the breaker stay. [audio thread between blocks, or with it kept apart]
        Never allocates. */
    void resetSimulation() noexcept;

    /** Cuts one oversampled sub-block (at most 32 frames) and overwrites it with the output
        that `pickupType` selects. `position` is the absolute oversampled position of its first
        frame on the side's time line, `playing` the host transport. [audio thread] Never
        allocates. */
    void simulateBlock (StereoBlock& block, std::int64_t position, bool playing) noexcept;

    /** Rebuilds the pitch computer's state from the selected side's placement around `position`
        (absolute, oversampled), so that the cut continues the groove as placed. Allocates
        nothing: the record buffer is sized by the pitch computer's configuration. */
    void updateExtremes (std::int64_t position) noexcept;

    /** Sets up a fresh, silent groove for free running: radius 0, moving negative. */
    void clearExtremes() noexcept;

    /** Stages 4 and 5 of a block: the half-width offsets D and the radii r of the frames of the
        cut C (at preview time), `radius` and `pitch` updated; in the dynamic mode C is replaced
        by its copy at programme time. Nothing happens without a selected side. */
    void computeGeometry (StereoBlock& cut, double* halfWidths, double* radii, std::int64_t position) noexcept;

    /** The configuration of the playback, the cutter feedback and the lathe-output alignment
        ring for `sampleRate` and `seed`. [message thread] Allocates. */
    void configureOutputs();

    /** Clears the playback, the cutter feedback, the lathe-output alignment ring and the
        playback meters. [audio thread] Never allocates. */
    void resetOutputs() noexcept;

    /** Stage 12: while the playback is heard (a pickup selected or the crossfade running) and
        the breaker does not silence the cutter, plays `groove` into `block` (`playing` is the
        host transport); otherwise runs the playback's delay lines on and writes silence.
        [audio thread] Never allocates. */
    void playGroove (StereoBlock& block, const GrooveFrames& groove, bool playing) noexcept;

    /** Stage 13: the lathe signal into `signal`: the cutter feedback over `previewedInput` for
        "Lathe: Feedbk" (with the trip limiter while the breaker silences the cutter), else
        `delayedInput`, then aligned with the playback output. [audio thread] Never allocates. */
    void makeLatheSignal (const StereoBlock& delayedInput, const StereoBlock& previewedInput, StereoBlock& signal) noexcept;

    /** The side being cut, or nullptr when `selectedSide` names none. */
    GrooveModel* selectedModel() noexcept;

    /** Clears the circuit breaker's trip and indicator and cools the head to the ambient
        temperature; the command that clears the breaker resets the lathe right after, so that
        it cuts again from the next block. [with the audio thread kept apart] */
    void clearBreaker() noexcept { cutterHead.clearBreaker(); }

    /** True while the lathe follows the host play head. */
    bool isSynchronised() const noexcept { return playheadMode == 0; }

    // Settings and positions ---------------------------------------------------------------

    /** One per disc side; resized by the engine. */
    std::vector<std::unique_ptr<GrooveModel>> sides;
    std::int32_t selectedSide = 0;
    /** Side whose extremes the pitch computer holds (updateExtremes sets it). */
    std::int32_t extremesSide = 0;
    /** Disc speed, rev/min. */
    double rpm = 100.0 / 3.0;
    /** Preview time as a fraction of a revolution. */
    double previewFraction = 0.5;
    /** 0 synchronised to the host play head, 1 free running. */
    std::int32_t playheadMode = 0;
    /** 0 "Lathe: Input", 1 "Lathe: Feedbk", 2 "Pickup: Hifi", 3 "Pickup: Club", 4 "Pickup: Midfi". */
    std::int32_t pickupType = 0;
    /** Radius used while free running, m. */
    double freeRadius = 0.0;
    /** m per revolution; 0 selects the dynamic pitch. */
    double fixedPitch = 0.0;
    /** Oversampled rate, Hz. */
    double sampleRate = 0.0;
    /** The processor's seed; it seeds the tolerances of the cutter-feedback model. */
    std::int32_t seed = 0;
    /** Preview-path gains of the lateral and the vertical excursion. */
    double trimLat = 1.0, trimVert = 1.0;
    /** 1 / linear gain of the reference level. */
    double inverseReference = 1.0;
    /** m per full-scale unit: the peak displacement of a 1 kHz tone at the reference level. */
    double displacementPerUnit = 0.07 / 6283.185307179586;
    /** Groove points are written only while set (command 13 sets it). */
    bool grooveRecording = false;
    /** Transport state of the previous block. */
    bool lastPlaying = false;
    /** Expected position of the next block while synchronised. */
    std::int64_t syncedPosition = 0;
    /** Running sample count while free running. */
    std::int64_t freePosition = 0;
    /** Samples since the last reset; no groove point before it passes the pipeline latency. */
    std::uint32_t warmupCount = 0;
    /** Latency of the engine stages before the lathe. */
    std::int32_t upstreamLatency = 0;
    /** Frames that the engine's groove-model write skips before it starts. */
    std::int32_t grooveWriteDelay = 0;
    /** Frames that the engine's groove-model write filters without recording, ceil(0.3 fs). */
    std::uint32_t grooveWarmupLength = 0;
    /** Frames counted by the engine's groove-model write. */
    std::uint32_t grooveWriteCount = 0;
    /** Free running: the revolution at which the usage statistics start, and its radius. */
    std::int32_t fillRevolution = 1;
    double radiusAtFillRevolution = 0.0;
    /** Free running: side length × radius drop per sample / radius span. */
    double sideUsage = 0.0;
    /** Free running: seconds that the whole radius span would last at the current drop. */
    double spanSeconds = 0.0;
    /** Output equaliser of the playback: 0 "Normal", 1 "Placement", 2 "Velocity". */
    std::int32_t outputMode = 0;
    /** True while "Lathe: Input" or "Lathe: Feedbk" is selected. */
    bool latheOutputSelected = true;
    /** Crossfade between lathe and playback output: count 0 lathe only, = length playback only. */
    std::uint32_t crossfadeLength = 1600;
    std::uint32_t crossfadeCount = 0;

    // Meters read by the queries -----------------------------------------------------------

    /** Width follower output, m (the editor shows it × -2). */
    double widthFollower = 0.0;
    /** Power ratios of the cutting and playback distortion and of the playback noise. */
    double cutDistortion = 0.0;
    double playbackDistortion = 0.0;
    double playbackNoise = 0.0;

    // Stages -------------------------------------------------------------------------------

    /** Radius, pitch, preview fill, mark-slot cache and the rings, trees and averages of the
        groove placement (`pitchComputer.radius`, `pitchComputer.pitch`). */
    PitchComputer pitchComputer;

    /** Drive velocity, coil heating, head temperature and circuit breaker, with their meters
        (`cutterHead.heldVelocity`, `peakVelocity`, `coilHeating`, `headTemperature`,
        `breakerTripped`). */
    CutterHead cutterHead;

    /** Cutting path: the 10 Hz subsonic high-pass and the cutting curve (velocity to
        displacement). */
    FilterSection subsonicFilter;
    FilterSection cuttingFilter;

    /** Width follower: previous input and the coefficient sets for rising and falling input. */
    double widthFollowerInput = 0.0;
    OnePoleCoefficients widthRising, widthFalling;

    /** Alignment lines: the input and the cutting path (the tracker's delay), the half-width
        offsets (the same) and, only for the dynamic pitch, the input once more (the preview). */
    StereoDelayLine inputDelay;
    StereoDelayLine cuttingDelay;
    DelayLine halfWidthDelay;
    StereoDelayLine previewInputDelay;

    /** Cutting distortion: two A-weighting cascades (the cut before and after the edge limit and
        the tracker), the inverse cutting curves, the error and power smoothers per channel and
        the ratio smoother. */
    FilterCascade referenceWeighting, cutWeighting;
    FilterSection referenceCurve, cutCurve;
    FilterSection errorSmoother, powerSmoother;
    OnePoleCoefficients ratioSmoother;
    double ratioX1 = 0.0;

    /** The groove walls just behind the cutter, and the three rings of its delay through which
        the walls and the radius pass unchanged while the breaker acts. */
    GeometryTracker geometryTracker;
    std::array<DelayLine, 3> trackerHoldRings;

    /** The most recent groove for the groove view. */
    GrooveBuffer grooveBuffer;

    /** The meters of the lathe input. */
    BlockAnalyser analyser;

    /** Lathe output aligned with the playback output. */
    StereoDelayLine latheOutputDelay;

    /** The groove played back through the pickup chain, and the cutter's feedback coil. */
    GroovePlayback playback;
    CutterFeedback cutterFeedback;

private:

    /** One value per frame of a block. */
    using FrameValues = std::array<double, StereoBlock::capacity>;

    /** Stage 7: the width follower, the edge offsets of the cut `cut` (programme time) limited
        to ±0.5 mm, and the geometry tracker over the edges and `radii` (or the hold rings
        while the breaker acts). */
    void traceEdges (const StereoBlock& cut, const FrameValues& halfWidths, FrameValues& inner, FrameValues& outer,
                     FrameValues& radii, int count) noexcept;

    /** Stage 9: compares the aligned cut with the displacements that the edges carry. */
    void measureCutDistortion (const StereoBlock& cut, const FrameValues& inner, const FrameValues& outer,
                               const FrameValues& halfWidths, int count) noexcept;

    /** Stage 10: the groove points of the block, after the warm-up, while recording. */
    void recordGroove (const StereoBlock& cut, const FrameValues& inner, const FrameValues& outer, const FrameValues& radii,
                       int count, std::int64_t position) noexcept;

    /** Stage 14: the crossfade between the playback output in `block` and `latheSignal`. */
    void crossfadeOutputs (StereoBlock& block, const StereoBlock& latheSignal, int count) noexcept;

    /** Stage 15: the positions, and while free running the side usage statistics. */
    void advancePositions (std::int64_t position, int count) noexcept;

    JUCE_DECLARE_NON_COPYABLE (LatheSimulation)
};
