#pragma once

#include "dsp/CrossfadeRamp.h"
#include "dsp/DelayLine.h"
#include "dsp/FilterSection.h"
#include "dsp/FirStage.h"
#include "dsp/ResponseFirFilter.h"
#include "dsp/StereoBlock.h"
#include "engine/BandLimiter.h"
#include "engine/ExcursionDetector.h"
#include "engine/InputStageParts.h"
#include "engine/ResamplerSet.h"
#include "engine/SideLevelTrack.h"
#include "engine/VelocityLimiter.h"
#include "lathe/GrooveBuffer.h"
#include "lathe/LatheSimulation.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

/** The whole signal path of the plug-in: the host-rate input stage with its preprocessors, the
    oversampling, the velocity limiter, the excursion measurement and the two band limiters, the
    lathe with the groove models of the disc sides and the pickup playback, and the small pieces
    of state the processor reads for its meters, level slots and latency report.

    Two rates exist: the host rate and the oversampled rate, `oversamplingFactor` times the host
    rate; each member says at which it runs, and sample counts are at that rate. The members are
    public: the processor, its parameter handler and its queries read and write them directly.

    Every switchable stage fades through a CrossfadeRamp against a dry copy delayed by the
    stage's latency, so switching never moves the signal in time.

    Construction, prepareEngine() and resetEngine() run with the audio thread kept out of the
    engine (they allocate, the first two); processing never allocates.
*/
class LatheEngine
{
public:
    /** Quality modes: the oversampling they choose depends on the host rate. */
    enum QualityMode : std::int32_t
    {
        eco = 0,
        precise = 1,
        insane = 2
    };

    /** Host rates above this are treated as this one, so that every length stays bounded. */
    static constexpr double highestHostRate = 768000.0;

    /** Builds every member with its construction value, designs the six resampling sets (set 1
        active), and holds one disc side. `grooveBufferSeconds` sets the recent groove the
        lathe keeps for the groove view (tests pass less than the product's 18 s).
        [message thread] Allocates. */
    explicit LatheEngine (double grooveBufferSeconds = GrooveBuffer::defaultLengthSeconds);
    ~LatheEngine();

    /** The oversampling factor that `mode` chooses at host rate `sampleRate` (1 for none);
        a mode outside the three gives 0. */
    static std::uint32_t oversamplingFactorFor (std::int32_t mode, double sampleRate) noexcept;

    /** Takes over from `prepared`, an engine prepared off the audio path for a new rate or
        quality mode with the parameters applied, its latency lines sized and reset, every stage,
        delay, ring, design, setting, ramp and meter, and leaves it what it replaces: pointers
        and small values change hands, nothing is sized, filled or designed (see
        LatheSimulation::exchangePrepared for the lathe). What outlives a preparation stays: the
        disc sides and their level tracks (slot length and running sums as a preparation and a
        reset leave them). The groove buffer's ring is the caller's to exchange. [audio thread kept out of both engines] Never allocates. */
    void exchangePrepared (LatheEngine& prepared) noexcept;

    /** Makes the engine ready for the host rate `sampleRate` and the current `qualityMode`:
        chooses the oversampling, configures the lathe with `seed`, designs every filter for the
        rate it runs at, sizes every delay, tree and ring, sets every ramp's length and computes
        the latencies. States whose size stays keep their contents. A rate that is not finite
        and above 0 changes nothing. [audio stopped] Allocates. */
    void prepareEngine (double sampleRate, int seed);

    /** Puts every state at rest without changing a size or a coefficient: silence in, silence
        out, every ramp at its switch's end, no gain reduction, and the input fading in over
        0.5 ms from the next block on. [audio stopped] No allocation. */
    void resetEngine() noexcept;

    /** Sizes the EL gain compensation lines and the preview alignment for the lathe's current
        playback configuration; unchanged lengths keep their contents. [audio stopped, or the
        host rendering offline] Allocates when a length changes. */
    void computeLatency();

    /** Takes from `prepared`, an engine built off the audio path, the latency lines whose
        lengths computeLatency() would give this engine now, where its own differ: lines change
        hands, nothing is sized or filled (they start from the compensation gain or silence).
        False, with nothing taken, when a line that would change has no match there.
        [audio thread kept out of both engines] Never allocates. */
    bool takeLatencyLinesFrom (LatheEngine& prepared) noexcept;

    /** True while the output carries the lathe's preview time: the lathe runs (not processor
        only), a lathe output or pickup other than "Lathe: Input" is heard and the pitch is
        dynamic. [any thread that keeps the engine still] */
    bool isPreviewHeard() const noexcept { return ! processorOnly && lathe.pickupType != 0 && lathe.fixedPitch == 0.0; }

    /** True when computeLatency() with the preview heard (`previewHeard`) or not would change
        a length, and so allocate. [any thread that keeps the engine still] Never allocates. */
    bool latencyLengthsWouldChange (bool previewHeard) const noexcept;

    /** The host-rate input stage on one sub-block, in place: the 19 kHz safety low-pass, then
        the preprocessors (excursion high-pass on left and right, the elliptical equaliser on
        the side signal, the dynamic lifts on the mid signal, the velocity low-pass). The output
        lags the input by `hostLatency` frames whichever stages are switched on.
        [audio thread] No allocation. */
    void processInputStage (StereoBlock& block) noexcept;

    /** One oversampled sub-block (at most 32 frames), in place: recorded into the selected
        side's groove model, scaled by the lathe gain and width, limited in groove width,
        excursion and velocity, optionally replaced by what the limiters removed, cut by the
        lathe (or passed around it with its meters running) and compensated for the lathe gain.
        `position` is the oversampled position of the first frame on the side's time line,
        `rolling` the host transport, `nonRealtime` an offline render. When `extraOutputs` is
        set, `secondary` receives the lathe's input with its own gain compensation; otherwise
        it is not touched. [audio thread] No allocation. */
    void processOversampledBlock (StereoBlock& block, std::int64_t position, bool rolling, bool nonRealtime,
                                  StereoBlock& secondary, bool extraOutputs) noexcept;

    /** One host-rate sub-block (at most 32 frames) through the whole engine, in place: the
        input fade, the input stage, the up-sampling, one processOversampledBlock() call per
        oversampled chunk with the factor pad, and the decimation. `hostPosition` is the play
        position of the first frame (host samples, before the input stage's latency). When
        `extraOutputs` is set, `secondary` receives the lathe input at the host rate; otherwise
        it holds silence. Trim, the dry alignment and the two bypass fades belong to the
        caller. [audio thread] No allocation. */
    void processHostSubBlock (StereoBlock& block, std::int64_t hostPosition, bool rolling, bool nonRealtime,
                              StereoBlock& secondary, bool extraOutputs) noexcept;

    // Disc speed and disc sides ------------------------------------------------------------

    /** The slowest disc speed the stylus tracers and the geometry tracker are sized for. */
    static constexpr double minimumTracedRpm = 16.666666666666668;
    /** The most disc sides the engine holds. */
    static constexpr int maximumSides = 64;

    /** A new disc speed (rpm), preview (revolutions) and span of the selected side (host
        samples, end exclusive) at `sampleRate`: the side and its level track take them; the lathe is
        configured and reset only when the speed or the preview changed; the tracers, the
        geometry tracker, the speed variation, the defect generators, the pickup chain, the
        groove buffer and the excursion high-pass's decay follow the speed. Speeds below the
        slowest traced one are kept, only the tracers and the tracker are sized for it.
        [audio thread kept out of the engine] Allocates when a design or a ring grows. */
    void setDiscSpeed (double rpm, double previewFraction, std::int64_t beginSample, std::int64_t endSample,
                       double sampleRate);

    /** One (begin, end) pair in seconds per disc side, in side order. [any thread that keeps
        the side vector from changing] */
    void getSideSpans (std::vector<std::pair<double, double>>& out) const;

    /** Makes the engine hold exactly `n` sides (0 to maximumSides; more are cut to the
        maximum): surplus models and level tracks go from the end, new models take their
        defaults (span 0 .. 0) and new tracks the 3-second slot length. The sides below `n`
        keep their data; the selected side is not touched. With `modelPool`, new models come from
        its end (constructed by the caller off the audio path) while it holds any, and surplus
        models go into it, for the caller to free off the audio path.
        [audio thread kept out of the engine] Allocates, not with models enough given. */
    void setNumSides (int n, std::vector<std::unique_ptr<GrooveModel>>* modelPool = nullptr);

    // Latency terms ------------------------------------------------------------------------

    /** Oversampled samples: velocity limiter, excursion look-ahead and the lathe's alignment. */
    std::uint32_t osChainLatency() const noexcept;
    /** Host samples: the oversampled chain with the resamplers and the factor pad. */
    std::uint32_t hostChainLatency() const noexcept;
    /** Host samples: the whole chain with the input stage. */
    std::uint32_t baseLatency() const noexcept { return hostChainLatency() + (std::uint32_t) hostLatency; }
    /** Oversampled samples of the lathe's preview. */
    std::uint32_t previewLatency() const noexcept { return lathe.pitchComputer.previewRing.getLength(); }

    /** The resampling set the preparation chose. */
    const ResamplerSet& activeSet() const noexcept { return resamplerSets[activeSetIndex]; }
    std::size_t getActiveSetIndex() const noexcept { return activeSetIndex; }

    /** The 19 kHz safety low-pass for host rate `hostRate`: a Blackman-Harris windowed sinc of
        2 ceil(0.001 r) + 1 taps (a trailing zero tap dropped), with a history of that length.
        [any thread] Allocates. */
    static FirStage designSafetyKernel (double hostRate);

    /** Half length of the safety filter in host samples (its delay). */
    std::uint32_t safetyFilterDelay() const noexcept { return safetyDryDelay.getLength(); }

    // Gains --------------------------------------------------------------------------------

    double latheGain = 1.0;
    /** Lathe width / 100, never below minimumWidth. */
    double latheWidth = 1.0;
    double latheGainInverse = 1.0;
    static constexpr double minimumWidth = 0.0001;

    /** `latheGainInverse` delayed with the main signal (chain plus preview latency) and with the
        second signal (chain latency), oversampled. */
    DelayLine gainCompensationDelayPreview;
    DelayLine gainCompensationDelay;

    // Host-rate input stage ----------------------------------------------------------------

    CrossfadeRamp inputRamp;
    /** 19 kHz linear-phase low-pass and its dry path. */
    FirStage safetyFilter;
    CrossfadeRamp safetyRamp;
    StereoDelayLine safetyDryDelay;

    /** EL gain compensation: 3 s of host samples, stepped per oversampled frame. */
    CrossfadeRamp elGainRamp;
    bool processorOnly = false;

    CrossfadeRamp preprocessorRampHost;
    CrossfadeRamp preprocessorRampOversampled;
    StereoDelayLine preprocessorDryDelay;
    /** Limiter input delayed by `limiterLatency`, oversampled. */
    StereoDelayLine limiterDeltaDelay;
    bool limiterDelta = false;

    HostSectionStage excursionHighPass;
    CrossfadeRamp excursionHighPassRamp;
    bool excursionHighPassDynamic = false;
    ExcursionHighPassDetector excursionHighPassDetector;

    /** The elliptical equaliser's high-pass: A on the side signal, B on the mid signal (for the
        detector only). */
    ResponseFirFilter ellipticalFilterA;
    ResponseFirFilter ellipticalFilterB;
    CrossfadeRamp ellipticalRamp;
    bool ellipticalDynamic = false;
    EllipticalDetector ellipticalDetector;

    VelocityLowPass velocityLowPass;
    CrossfadeRamp velocityLowPassRamp;
    StereoDelayLine velocityLowPassDryDelay;

    // Oversampled pipeline -----------------------------------------------------------------

    VelocityLimiter velocityLimiter;
    CrossfadeRamp velocityLimiterRamp;
    StereoDelayLine velocityLimiterDryDelay;

    ExcursionDetector excursionDetector;
    BandLimiter excursionLimiter;
    CrossfadeRamp excursionLimiterRamp;
    StereoDelayLine bandLimiterDryDelay;
    BandLimiter widthLimiter;
    CrossfadeRamp widthLimiterRamp;
    StereoDelayLine subsonicResidualDelay;
    /** High-pass ahead of the band limiters: 10 Hz designed at the host rate, run oversampled,
        so its corner lies at 10 Hz times the factor. */
    FilterSection dcHighPassOversampled;

    /** Host rate: the Bypass fade, and the dry signal aligned with the whole chain and with the
        preview. */
    CrossfadeRamp engineBypassRamp;
    StereoDelayLine outputAlignDelay;
    StereoDelayLine previewAlignDelay;

    LatheSimulation lathe;
    CrossfadeRamp latheRamp;
    StereoDelayLine latheDryDelay;
    /** Set when an offline render with "Lathe: Input" passed the lathe by (it sounds the same
        without it), so that a render can say so; cleared by resetEngine(). */
    bool latheSkippedOffline = false;
    /** Set when a block ran the lathe simulation (the cutter head, its meters and the
        playback), so that a render can tell measured figures from ones never computed;
        cleared by resetEngine(). */
    bool latheSimulated = false;

    // Rates, latencies, resampling ---------------------------------------------------------

    double hostSampleRate = 44100.0;
    std::int32_t qualityMode = precise;
    /** Host samples of the input stage. */
    std::int32_t hostLatency = 0;
    /** Oversampled samples of the velocity limiter and the excursion look-ahead. */
    std::int32_t limiterLatency = 0;
    std::uint32_t oversamplingFactor = 4;

    ResamplerSets resamplerSets;
    PolyphaseUpsampler* activeUpsampler = nullptr;
    PolyphaseDecimator* activeDecimatorMain = nullptr;
    PolyphaseDecimator* activeDecimatorSecond = nullptr;
    /** Pad the oversampled outputs to a whole number of host frames. */
    StereoDelayLine factorAlignDelayMain;
    StereoDelayLine factorAlignDelaySecond;

    /** Output peak hold: values, frames held, hold period (0.15 s of host samples). */
    struct PeakHold
    {
        double value[2] = { 0.0, 0.0 };
        std::uint32_t count = 0;
        std::uint32_t period = 0;

        /** Takes the absolute values of `block`'s frames: held peaks grow until a period has
            passed, then restart from the next frame. */
        void take (const StereoBlock& block) noexcept;
    } peakHold;

    /** One per disc side. */
    std::vector<SideLevelTrack> levelRecorders;

private:
    void chooseResampling (double hostRate) noexcept;
    void activateSet (std::size_t index) noexcept;
    void designSafetyFilter (double hostRate);
    void fadeInput (StereoBlock& block) noexcept;
    void runOversampled (StereoBlock& block, std::int64_t hostPosition, bool rolling, bool nonRealtime,
                         StereoBlock& secondary, bool extraOutputs) noexcept;

    void runSafetyFilter (StereoBlock& block) noexcept;
    void runPreprocessors (StereoBlock& block) noexcept;
    void runMidSide (StereoBlock& block) noexcept;
    void runVelocityLowPass (StereoBlock& block) noexcept;

    void writeGrooveModel (const StereoBlock& block, std::int64_t position, bool rolling) noexcept;
    void applyLatheGainAndWidth (StereoBlock& block) noexcept;
    void runLimiters (StereoBlock& block) noexcept;
    void runBandLimiters (StereoBlock& block) noexcept;
    void runLatheStage (StereoBlock& block, const StereoBlock& latheInput, std::int64_t position, bool rolling,
                        bool nonRealtime) noexcept;
    void compensateLatheGain (StereoBlock& block, StereoBlock& secondary, bool extraOutputs) noexcept;

    std::size_t activeSetIndex = 1;
    /** The host rate the safety filter was designed for (0 before the first design). */
    double safetyDesignRate = 0.0;

    JUCE_DECLARE_NON_COPYABLE (LatheEngine)
};
