#pragma once

#include "dsp/BiquadCascade.h"
#include "dsp/FilterCascade.h"
#include "dsp/FilterSection.h"
#include "dsp/Lcg48.h"
#include "dsp/LoopedSample.h"
#include "dsp/ResponseGrid.h"
#include "lathe/DefectGenerator.h"
#include "lathe/PulseGenerator.h"
#include "lathe/StylusGeometry.h"
#include "lathe/SurfaceNoiseGenerator.h"
#include "lathe/TrackingGeometry.h"

#include <array>
#include <complex>
#include <cstdint>
#include <vector>

/** A turntable that plays the cut groove back through one of three pickup models: 2 Hifi,
    3 Club, 4 Midfi (models 0 and 1 are the lathe outputs and leave the chain as it is).

    update() installs a model: the tone arm and stylus tip of the two tracers, their tracking
    acceleration, the generator nonlinearity and the pickup EQ with its exact inverse; it ends
    with design(), which builds what also depends on the disc speed and the instance's seed: the
    cartridge low-pass and EQ, the groove-noise loops, the stylus tracing filter, the resonances
    and coil angles varied per instance, and their normalisation. The per-sample path runs the
    members in the lathe's block loop.

    The constructor reserves every list for the largest model, so update() and design()
    allocate nothing afterwards; only a design at a new sample rate rebuilds the response grid
    in its reserved room.
*/
class PlaybackChain
{
public:
    /** The generator coil of one channel: a saturating curve around an operating point. */
    struct Generator
    {
        double sensitivity = 1.0;
        double inverseSensitivity = 1.0; ///< 1 / sensitivity, set with it
        double offset = 0.0;
        double smoothing = 0.0; ///< set by the lathe configuration
        double state = 0.0; ///< the running input that removes the offset

        /** The input at which the generator curve K·(10^v - 1)/(10^v + 1),
            v = 12.75·y² + 20.425·y, equals `offset` (K = 0.04252577546176272). */
        static double operatingPoint (double offset) noexcept;
    };

    static constexpr int32_t numNoiseWeights = 31;

    /** The tip and arm that model `model` (2, 3, 4) installs in tracer `tracer` (0 or 1); the
        two tracers differ only in their tracking acceleration. Other models give the tracer's
        defaults. [any thread] */
    static TrackingGeometry::Stylus stylusOf (int32_t model, int32_t tracer) noexcept;

    /** Builds the chain with model 1 (no pickup), the defect generators (taking their seeds
        from the process-wide counter in their order) and the resonance normalisation weights
        (computed once per process and copied). [any thread] Allocates. */
    PlaybackChain();

    /** Installs `pickupModel` and redesigns (see the class comment). [the parameter path, or
        the audio thread for a deferred change] No allocation. */
    void update() noexcept;

    /** Builds everything that depends on `designModel`, `fs`, `rpm` and `designSeed`. [the
        parameter and disc-speed paths, or the audio thread for a deferred change] Allocates
        only when `fs` changed since the last design (the response grid). */
    void design() noexcept;

    /** design() unless the last one was made for the same model, seed, rate and disc speed,
        or a deferred model or seed change waits for its fade-out, which designs then.
        [as design()] No allocation. */
    void redesign() noexcept;

    /** The parameter path's model selection: a pickup model (2, 3, 4) is installed with the
        design seed `processorSeed` + 5 for the lathe's `oversampledRate`, at once when the rate
        changed or the audio thread has not run the chain since its reset, otherwise deferred to
        the audio thread (advanceModelChange()). Models 0 and 1 leave the chain alone, and so
        does the same model, seed and rate again (no fade, no design). [parameter path] No
        allocation. */
    void selectModel (int32_t model, int32_t processorSeed, double oversampledRate) noexcept;

    /** Runs the deferred model change once per frame on the audio thread: while a change is
        pending the fade position counts down to 0 and the change is applied in the frame that
        finds it at 0 (returns true for that frame only); otherwise the position counts back up
        to the fade length. [audio thread] No allocation. */
    bool advanceModelChange() noexcept;

    /** True when the next advanceModelChange() applies the pending model change. */
    bool modelChangeDue() const noexcept { return updatePending && fadePosition == 0; }

    /** Makes `result` the exact inverse of `source`, section by section, with cleared state. */
    static void setSections (FilterCascade& result, const FilterCascade& source) noexcept;

    /** Applies the wear switch and amount (percent) under the defects master switch: without
        it wear runs with amount 0 and adds nothing. The first wall gets the negated amount. */
    void applyWear (bool defectsActive, bool wearActive, double amountPercent) noexcept;

    /** Applies the dust switch, level (dB), crackle and clicks amounts (percent). */
    void applyDust (bool defectsActive, bool dustActive, double levelDb, double cracklePercent, double clicksPercent) noexcept;

    /** Applies the surface-noise switch and level (dB). */
    void applyNoise (bool defectsActive, bool noiseActive, double levelDb) noexcept;

    std::array<TrackingGeometry, 2> tracers { TrackingGeometry (0), TrackingGeometry (1) };
    FilterCascade pickupEq;
    FilterCascade inverseEq;
    std::array<Generator, 2> generators;

    bool measurementReset = true;
    uint32_t measurementRampPosition = 0;
    bool measurementRampFalling = false;

    StylusGeometry stylus;
    BiquadCascade resonanceA; ///< resonances of the mid signal
    BiquadCascade resonanceB; ///< resonances of the side signal
    std::array<double, 4> coilAngles { 0.7071067811865476, 0.7071067811865476, 0.7071067811865476, 0.7071067811865476 }; ///< sin a1, cos a1, sin a2, cos a2

    std::array<double, numNoiseWeights> noiseWeightFrequencies {}; ///< Hz
    int32_t numNoiseWeightFrequencies = numNoiseWeights;
    std::array<double, numNoiseWeights> noiseWeights {};
    double noiseWeightNorm = 0.0;
    ResponseGrid responseGrid;
    double responseGridRate = 0.0;

    std::array<LoopedSample, 2> noiseLoops;
    FilterSection noiseSection;
    FilterSection lowpassSection;
    FilterCascade cartridgeEq;

    int32_t designModel = 3;
    double fs = 44100.0; ///< the lathe's oversampled rate
    double rpm = 100.0 / 3.0;
    int32_t designSeed = 0;

    std::array<DefectGenerator, 2> crackleGenerators;
    std::array<PulseGenerator, 2> clickGenerators;
    double dustLevel = 1.0;
    bool dustEnabled = false;
    bool noiseEnabled = true;
    double noiseLevel = 1.0;
    std::array<SurfaceNoiseGenerator, 2> wearGenerators;
    bool wearEnabled = false;

    uint32_t fadeLength = 1600;
    uint32_t fadePosition = 0;
    bool fadingOut = true;
    bool updatePending = false;
    int32_t pickupModel = 1;
    bool deferralAllowed = false;

private:
    /** What design() last designed for. */
    struct DesignedFor
    {
        int32_t model = -1;
        int32_t seed = 0;
        double fs = 0.0;
        double rpm = 0.0;

        bool operator== (const DesignedFor& other) const noexcept
        {
            return model == other.model && seed == other.seed && fs == other.fs && rpm == other.rpm;
        }
    } designedFor;

    void designModelSections (double speedScale) noexcept;
    void designResonances (double speedScale, Lcg48& draws) noexcept;
    void normaliseResonances() noexcept;

    std::vector<std::complex<double>> resonanceResponse; ///< room for the grid's points
};
