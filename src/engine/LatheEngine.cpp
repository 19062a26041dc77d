/*
 * Prepares, resets and hands over the engine's state; no audio is processed here. Preparation
 * turns the quality mode and host rate into an oversampling factor, then readies the stages in an
 * order that matters, because dry delays, the factor pad and the latency sums are read back from
 * stages prepared before them. computeLatency() then sizes the lines that also depend on the
 * playback configuration, and resetEngine() brings contents to rest without touching sizes. To
 * change rate or mode without allocating, a second engine goes through the same steps and
 * exchangePrepared() swaps its state in.
 */
#include "engine/LatheEngine.h"

#include "core/HeldLockWork.h"
#include "dsp/CookbookSections.h"
#include "dsp/WindowedSincFir.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
/** The length of a ramp of `seconds` at `rate`, rounded to the nearest sample. */
std::uint32_t rampLength (double seconds, double rate) noexcept { return (std::uint32_t) std::floor (seconds * rate + 0.5); }

// Shared by the on/off fades at both rates, so a fade lasts equally long wherever it runs: 2400
// steps at 48000 Hz and 9600 at 192000 Hz.
constexpr double switchFadeSeconds = 0.05;

// The empty frame at the end is the fill, so stereo lines start from silence; the gain lines in
// computeLatency() pass latheGainInverse in that place instead.
void resizeFrames (StereoDelayLine& line, std::uint32_t frames) { line.resize (frames, 0.0, 0.0, {}); }

/** The resampling set of `mode` at host rate `rate`, or -1 for no oversampling; `factor`
    receives the oversampling factor. A mode outside the three gives -2 (keep everything). */
int resamplingSetFor (std::int32_t mode, double rate, std::uint32_t& factor) noexcept
{
    // Equal factors do not mean equal sets: sets 0, 2 and 5 all go with factor 2, and 1 and 4 with
    // factor 4, so the set can't be derived from the factor alone.
    switch (mode)
    {
        case LatheEngine::eco:
            // The comma expression stores the factor and then returns the set. The limit is
            // inclusive here, unlike in the other modes: 48000 Hz still gets factor 2 and runs at
            // 96000 Hz, while 88200 Hz stays at the host rate.
            if (rate <= 48000.0)
                return factor = 2, 0;
            return factor = 1, -1;
        case LatheEngine::precise:
            // Hosts at 44100 and 48000 Hz run at 176400 and 192000 Hz; from 88200 Hz on, factor 2
            // reaches the same rates.
            if (rate < 88200.0)
                return factor = 4, 1;
            if (rate < 176400.0)
                return factor = 2, 2;
            return factor = 1, -1;
        case LatheEngine::insane:
            if (rate < 88200.0)
                return factor = 8, 3;
            if (rate < 176400.0)
                return factor = 4, 4;
            if (rate < 352800.0)
                return factor = 2, 5;
            return factor = 1, -1;
        // `factor` is left unwritten here, so the caller's starting value survives: the current
        // factor in chooseResampling(), 0 in oversamplingFactorFor().
        default:
            return -2;
    }
}
} // namespace

//==============================================================================
LatheEngine::LatheEngine (double grooveBufferSeconds)
    : lathe (grooveBufferSeconds)
{
    designResamplerSets (resamplerSets);
    // Set 1 agrees with the members' defaults: precise at 44100 Hz gives factor 4 and set 1. The
    // sets are designed first because this call takes pointers into them.
    activateSet (1);

    // Room for every side, so that a change of the side count never moves the lists.
    lathe.sides.reserve ((std::size_t) maximumSides);
    levelRecorders.reserve ((std::size_t) maximumSides);
    lathe.sides.push_back (std::make_unique<GrooveModel>());
    // Tracks and sides are parallel lists, so they start with one entry each and have to grow and
    // shrink together.
    levelRecorders.resize (1);

    elGainRamp.closing = false;
}

LatheEngine::~LatheEngine() = default;

// The three pointers refer into this engine's own resamplerSets, so this has to run again whenever
// the sets are exchanged or the index changes.
void LatheEngine::activateSet (std::size_t index) noexcept
{
    activeSetIndex = index;
    activeUpsampler = &resamplerSets[index].upsampler;
    activeDecimatorMain = &resamplerSets[index].decimatorMain;
    activeDecimatorSecond = &resamplerSets[index].decimatorSecond;
}

void LatheEngine::chooseResampling (double hostRate) noexcept
{
    std::uint32_t factor = oversamplingFactor;
    const int set = resamplingSetFor (qualityMode, hostRate, factor);
    if (set == -2)
        return;

    oversamplingFactor = factor;
    // Without oversampling the pointers stay on the set used last. They remain valid but say
    // nothing about whether resampling applies; the factor does.
    if (set >= 0)
        activateSet ((std::size_t) set);
}

std::uint32_t LatheEngine::oversamplingFactorFor (std::int32_t mode, double sampleRate) noexcept
{
    std::uint32_t factor = 0;
    // The same clamp as in prepareEngine(), so that the answer is the factor a preparation at this
    // rate would choose. The returned set is not needed.
    resamplingSetFor (mode, std::min (sampleRate, highestHostRate), factor);
    return factor;
}

// A stage, its ramp, its dry delay and the latencies derived from it have to change hands
// together. A new member that prepareEngine() sizes or designs needs a swap here too, or it would
// keep the length of the old rate.
void LatheEngine::exchangePrepared (LatheEngine& prepared) noexcept
{
    using std::swap;

    swap (latheGain, prepared.latheGain);
    swap (latheWidth, prepared.latheWidth);
    swap (latheGainInverse, prepared.latheGainInverse);
    swap (gainCompensationDelayPreview, prepared.gainCompensationDelayPreview);
    swap (gainCompensationDelay, prepared.gainCompensationDelay);

    swap (inputRamp, prepared.inputRamp);
    swap (safetyFilter, prepared.safetyFilter);
    swap (safetyDesignRate, prepared.safetyDesignRate);
    swap (safetyRamp, prepared.safetyRamp);
    swap (safetyDryDelay, prepared.safetyDryDelay);
    swap (elGainRamp, prepared.elGainRamp);
    swap (processorOnly, prepared.processorOnly);
    swap (preprocessorRampHost, prepared.preprocessorRampHost);
    swap (preprocessorRampOversampled, prepared.preprocessorRampOversampled);
    swap (preprocessorDryDelay, prepared.preprocessorDryDelay);
    swap (limiterDeltaDelay, prepared.limiterDeltaDelay);
    swap (limiterDelta, prepared.limiterDelta);
    swap (excursionHighPass, prepared.excursionHighPass);
    swap (excursionHighPassRamp, prepared.excursionHighPassRamp);
    swap (excursionHighPassDynamic, prepared.excursionHighPassDynamic);
    swap (excursionHighPassDetector, prepared.excursionHighPassDetector);
    swap (ellipticalFilterA, prepared.ellipticalFilterA);
    swap (ellipticalFilterB, prepared.ellipticalFilterB);
    swap (ellipticalRamp, prepared.ellipticalRamp);
    swap (ellipticalDynamic, prepared.ellipticalDynamic);
    swap (ellipticalDetector, prepared.ellipticalDetector);
    swap (velocityLowPass, prepared.velocityLowPass);
    swap (velocityLowPassRamp, prepared.velocityLowPassRamp);
    swap (velocityLowPassDryDelay, prepared.velocityLowPassDryDelay);

    swap (velocityLimiter, prepared.velocityLimiter);
    swap (velocityLimiterRamp, prepared.velocityLimiterRamp);
    swap (velocityLimiterDryDelay, prepared.velocityLimiterDryDelay);
    swap (excursionDetector, prepared.excursionDetector);
    swap (excursionLimiter, prepared.excursionLimiter);
    swap (excursionLimiterRamp, prepared.excursionLimiterRamp);
    swap (bandLimiterDryDelay, prepared.bandLimiterDryDelay);
    swap (widthLimiter, prepared.widthLimiter);
    swap (widthLimiterRamp, prepared.widthLimiterRamp);
    swap (subsonicResidualDelay, prepared.subsonicResidualDelay);
    swap (dcHighPassOversampled, prepared.dcHighPassOversampled);

    swap (engineBypassRamp, prepared.engineBypassRamp);
    swap (outputAlignDelay, prepared.outputAlignDelay);
    swap (previewAlignDelay, prepared.previewAlignDelay);

    // The lathe exchanges its own parts because the disc sides stay where they are. levelRecorders
    // runs parallel to those sides and is therefore not swapped either.
    lathe.exchangePrepared (prepared.lathe);
    swap (latheRamp, prepared.latheRamp);
    swap (latheDryDelay, prepared.latheDryDelay);
    swap (latheSkippedOffline, prepared.latheSkippedOffline);
    swap (latheSimulated, prepared.latheSimulated);

    swap (hostSampleRate, prepared.hostSampleRate);
    swap (qualityMode, prepared.qualityMode);
    swap (hostLatency, prepared.hostLatency);
    swap (limiterLatency, prepared.limiterLatency);
    swap (oversamplingFactor, prepared.oversamplingFactor);
    swap (resamplerSets, prepared.resamplerSets);
    swap (activeSetIndex, prepared.activeSetIndex);
    // The active pointers are derived again instead of swapped, in both engines, so that each
    // points into the sets it now owns. This has to follow the swaps of the sets and of the index.
    activateSet (activeSetIndex);
    prepared.activateSet (prepared.activeSetIndex);
    swap (factorAlignDelayMain, prepared.factorAlignDelayMain);
    swap (factorAlignDelaySecond, prepared.factorAlignDelaySecond);
    swap (peakHold, prepared.peakHold);

    // The sides' spans and level tracks at the new rates, their running sums started again.
    lathe.rescaleSides (lathe.sampleRate);
    for (auto& track : levelRecorders)
    {
        // hostSampleRate has already been swapped, so this is the slot length for the new rate.
        track.slotLength = SideLevelTrack::slotLengthFor (hostSampleRate);
        track.restart();
    }
}

//==============================================================================
void LatheEngine::prepareEngine (double sampleRate, int seed)
{
    // A NaN compares false with `<= 0.0`, hence the separate finiteness test. The return comes
    // before the first write, so a bad rate leaves the previous preparation intact.
    if (! std::isfinite (sampleRate) || sampleRate <= 0.0)
        return;

    const double r = std::min (sampleRate, highestHostRate);
    hostSampleRate = r;
    inputRamp.setLength (rampLength (0.0005, r));

    // Has to come before R, which uses the factor chosen here: 48000 Hz in precise mode gives
    // factor 4 and R = 192000 Hz.
    chooseResampling (r);
    const double R = r * oversamplingFactor;

    // The lathe comes early because its output delay and tracker delay enter the pad, the lathe's
    // dry delay and the chain latency below.
    lathe.configureSimulation (R, seed);

    velocityLimiter.prepare (R);
    resizeFrames (velocityLimiterDryDelay, velocityLimiter.getLatency());
    velocityLimiterRamp.setLength (rampLength (switchFadeSeconds, R));

    excursionDetector.prepare (R);
    excursionLimiter.prepare (R);
    // Valid only after the limiter's prepare(). The same look-ahead sizes the band limiters' dry
    // path and the subsonic residual's delay, and is counted in limiterLatency, so the paths stay
    // aligned.
    const std::uint32_t excursionLookahead = excursionLimiter.getLookahead();
    resizeFrames (bandLimiterDryDelay, excursionLookahead);
    excursionLimiterRamp.setLength (rampLength (switchFadeSeconds, R));

    dcHighPassOversampled.setCoefficients (cookbook::highPass (10.0 / r, M_SQRT1_2));

    resizeFrames (subsonicResidualDelay, excursionLookahead);
    widthLimiter.prepare (R);
    widthLimiterRamp.setLength (rampLength (switchFadeSeconds, R));

    std::uint32_t pad = 0;
    if (oversamplingFactor > 1)
    {
        // The delay through up-sampler, chain and decimator in oversampled samples, without the
        // pad. hostChainLatency() repeats this sum with the pad added, so a new term has to go
        // into both.
        const std::uint32_t s = activeUpsampler->getPrototypeLength() / 2 + osChainLatency()
                              + activeDecimatorMain->getStage().getTapCount() / 2;
        // Fills the delay up to a multiple of the factor: with factor 4, s = 1001 leaves 1, so the
        // pad is 3 and 1004 samples make 251 host frames. The outer modulo turns a pad of 4 into 0
        // when s already divides evenly.
        pad = (oversamplingFactor - s % oversamplingFactor) % oversamplingFactor;
    }
    resizeFrames (factorAlignDelayMain, pad);
    resizeFrames (factorAlignDelaySecond, pad);

    latheRamp.setLength (rampLength (switchFadeSeconds, R));
    // Matches the two lathe terms of osChainLatency(), so passing around the lathe takes as long
    // as going through it.
    resizeFrames (latheDryDelay, lathe.latheOutputDelay.getLength() + lathe.geometryTracker.getDelay());

    preprocessorRampHost.setLength (rampLength (switchFadeSeconds, r));
    preprocessorRampOversampled.setLength (rampLength (switchFadeSeconds, R));

    ellipticalFilterA.setSampleRate (r);
    ellipticalFilterB.setSampleRate (r);
    // Read after setSampleRate(), since the latency belongs to the design for that rate.
    const auto equaliserLatency = (std::uint32_t) ellipticalFilterA.getLatencySamples();
    excursionHighPassRamp.setLength (rampLength (switchFadeSeconds, r));
    ellipticalRamp.setLength (rampLength (switchFadeSeconds, r));
    excursionHighPass.sampleRate = r;

    excursionHighPassDetector.prepare (r);
    const std::uint32_t window = excursionHighPassDetector.getWindow();
    ellipticalDetector.prepare (r, equaliserLatency, window);

    velocityLowPass.prepare (r);
    resizeFrames (velocityLowPassDryDelay, velocityLowPass.getLatency());
    velocityLowPassRamp.setLength (rampLength (switchFadeSeconds, r));
    safetyRamp.setLength (rampLength (switchFadeSeconds, r));

    // The same rate keeps the design (a preparation for a new seed or mode designs nothing here).
    if (r != safetyDesignRate)
    {
        designSafetyFilter (r);
        safetyDesignRate = r;
    }
    // Taken from the length of the safety dry line, so it also holds when the design above was
    // skipped.
    const std::uint32_t safetyDelay = safetyFilterDelay();

    // The input stage's delays add up because its stages run one after another; each term is also
    // the length of a delay that keeps an unfiltered path in step.
    hostLatency = (std::int32_t) (equaliserLatency + window + velocityLowPass.getLatency() + safetyDelay);

    // baseLatency() reads the factor pad and hostLatency, so both have to be set before this line.
    resizeFrames (outputAlignDelay, baseLatency());
    engineBypassRamp.setLength (rampLength (switchFadeSeconds, r));

    limiterLatency = (std::int32_t) (velocityLimiterDryDelay.getLength() + excursionLookahead);
    // The safety filter runs ahead of the preprocessors and has its own dry line, so its delay is
    // taken off here.
    resizeFrames (preprocessorDryDelay, (std::uint32_t) hostLatency - safetyDelay);
    resizeFrames (limiterDeltaDelay, (std::uint32_t) limiterLatency);

    // The delay up to the oversampled block's entry, where the groove is recorded, in oversampled
    // samples. With a factor of 4, a host latency of 1000 and a prototype of 96 taps it is 4000 +
    // 48 = 4048. The next line adds the limiters, which lie between that point and the lathe.
    lathe.grooveWriteDelay = (std::int32_t) (oversamplingFactor * (std::uint32_t) hostLatency + activeUpsampler->getPrototypeLength() / 2);
    lathe.upstreamLatency = limiterLatency + lathe.grooveWriteDelay;

    peakHold.period = (std::uint32_t) std::ceil (0.15 * r);
    for (auto& track : levelRecorders)
        track.slotLength = SideLevelTrack::slotLengthFor (hostSampleRate);

    elGainRamp.setLength (rampLength (3.0, r));
}

FirStage LatheEngine::designSafetyKernel (double hostRate)
{
    HeldLockWork::note (HeldLockWork::Kind::design, "safety filter");
    constexpr double corner = 19000.0;
    // At 44100 Hz this is ceil(44.1) = 45, which gives 91 taps. The odd count puts the peak on a
    // tap, so the filter delays by a whole number of samples and a plain delay line can match it.
    const auto half = (std::uint32_t) std::ceil (0.001 * hostRate);
    const std::uint32_t taps = 2 * half + 1;

    std::vector<double> kernel (taps);
    double sum = 0.0;
    for (std::uint32_t i = 0; i < taps; ++i)
    {
        const double x = 2.0 * M_PI * ((double) i - (double) half) * corner / hostRate;
        // The centre tap would be 0 / 0, so its limit of 1 is written directly.
        const double sinc = i == half ? 1.0 : std::sin (x) / x;
        kernel[i] = windowedSincWindowValue (blackmanHarris4Window, (double) i / (double) (2 * half)) * sinc;
        sum += kernel[i];
    }
    // Scaling the taps to a sum of 1 gives unity gain at 0 Hz, and is why the sinc above needs no
    // amplitude factor.
    for (auto& tap : kernel)
        tap /= sum;

    // Only the tap count is trimmed; the history keeps the full length, from which
    // designSafetyFilter() derives the delay.
    return FirStage (kernel.data(), FirStage::trimmedTapCount (kernel.data(), taps), taps);
}

void LatheEngine::designSafetyFilter (double hostRate)
{
    const FirStage source = designSafetyKernel (hostRate);
    safetyFilter.loadKernel (source);
    // Integer division of the odd length gives the centre tap's index: 91 / 2 = 45.
    resizeFrames (safetyDryDelay, source.getHistoryLength() / 2);
}

//==============================================================================
std::uint32_t LatheEngine::osChainLatency() const noexcept
{
    // The limiter terms correspond to limiterLatency and the lathe terms to the length of
    // latheDryDelay, as prepareEngine() sets them; a stage that gains a delay has to be added in
    // all of these places.
    return velocityLimiter.getLatency() + excursionLimiter.getLookahead() + lathe.latheOutputDelay.getLength()
         + lathe.geometryTracker.getDelay();
}

std::uint32_t LatheEngine::hostChainLatency() const noexcept
{
    if (oversamplingFactor <= 1)
        return osChainLatency();

    const std::uint32_t s = activeUpsampler->getPrototypeLength() / 2 + osChainLatency()
                          + activeDecimatorMain->getStage().getTapCount() / 2 + factorAlignDelayMain.getLength();
    // The division leaves no remainder as long as the pad was computed for the current chain.
    return s / oversamplingFactor;
}

void LatheEngine::computeLatency()
{
    const std::uint32_t preview = isPreviewHeard() ? previewLatency() : 0;
    const std::uint32_t chain = osChainLatency();

    // Only this line carries the preview, because only the main signal does; the second signal's
    // line stays at the chain length.
    gainCompensationDelayPreview.resize (chain + preview, 0.0, 0.0, latheGainInverse);
    gainCompensationDelay.resize (chain, 0.0, 0.0, latheGainInverse);
    // This line runs at the host rate, so the oversampled preview is divided by the factor: 40000
    // samples at factor 4 become 10000 frames. The maximum keeps the divisor from being 0.
    resizeFrames (previewAlignDelay, preview / std::max (oversamplingFactor, 1u));
}

bool LatheEngine::takeLatencyLinesFrom (LatheEngine& prepared) noexcept
{
    // These three lengths have to follow the same formulas as computeLatency() and
    // latencyLengthsWouldChange(); otherwise a line would be taken or refused wrongly.
    const std::uint32_t preview = isPreviewHeard() ? previewLatency() : 0;
    const std::uint32_t chain = osChainLatency();
    const std::uint32_t align = preview / std::max (oversamplingFactor, 1u);

    const auto fits = [] (const auto& own, const auto& offered, std::uint32_t wanted)
    { return own.getLength() == wanted || offered.getLength() == wanted; };
    // All three lines are checked before the first is taken, so a refusal leaves both engines as
    // they were.
    if (! (fits (gainCompensationDelayPreview, prepared.gainCompensationDelayPreview, chain + preview)
           && fits (gainCompensationDelay, prepared.gainCompensationDelay, chain)
           && fits (previewAlignDelay, prepared.previewAlignDelay, align)))
        return false;

    // The lines run on as a resize would keep them.
    const auto take = [] (auto& own, auto& offered, std::uint32_t wanted, auto fill)
    {
        if (own.getLength() != wanted)
        {
            // The offered line first takes over the running line's history, with `fill` for what
            // that does not cover, and only then changes places with it. The replaced line ends up
            // in `prepared`, so nothing is freed here.
            offered.takeHistoryOf (own, fill);
            std::swap (own, offered);
        }
    };
    take (gainCompensationDelayPreview, prepared.gainCompensationDelayPreview, chain + preview, latheGainInverse);
    take (gainCompensationDelay, prepared.gainCompensationDelay, chain, latheGainInverse);
    take (previewAlignDelay, prepared.previewAlignDelay, align, StereoFrame {});
    return true;
}

// The preview state is an argument so that a caller can ask about a switch before making it.
bool LatheEngine::latencyLengthsWouldChange (bool previewHeard) const noexcept
{
    const std::uint32_t preview = previewHeard ? previewLatency() : 0;
    const std::uint32_t chain = osChainLatency();

    return gainCompensationDelayPreview.getLength() != chain + preview || gainCompensationDelay.getLength() != chain
        || previewAlignDelay.getLength() != preview / std::max (oversamplingFactor, 1u);
}

//==============================================================================
void LatheEngine::resetEngine() noexcept
{
    HeldLockWork::note (HeldLockWork::Kind::reset, "engine");
    // These lines carry a gain, not a signal: zeros would come out as a gain of 0 for the whole
    // length of the line. latheGainInverse therefore has to be current before a reset.
    gainCompensationDelayPreview.fill (latheGainInverse);
    gainCompensationDelay.fill (latheGainInverse);

    preprocessorRampHost.settle();
    preprocessorRampOversampled.settle();
    preprocessorDryDelay.clear();
    limiterDeltaDelay.clear();

    excursionHighPass.cascade.reset();
    ellipticalFilterA.reset();
    ellipticalFilterB.reset();
    velocityLowPass.reset();
    excursionHighPassRamp.settle();
    ellipticalRamp.settle();
    velocityLowPassRamp.settle();
    velocityLowPassDryDelay.clear();

    excursionHighPassDetector.reset();
    ellipticalDetector.reset();

    velocityLimiter.reset();
    velocityLimiterRamp.settle();
    velocityLimiterDryDelay.clear();

    excursionDetector.reset();

    excursionLimiter.reset();
    bandLimiterDryDelay.clear();
    excursionLimiterRamp.settle();
    widthLimiter.reset();
    widthLimiterRamp.settle();
    subsonicResidualDelay.clear();
    dcHighPassOversampled.reset();

    lathe.resetSimulation();
    latheDryDelay.clear();
    latheRamp.settle();
    latheSkippedOffline = false;
    latheSimulated = false;

    // Only the active set is cleared, so a preparation that activates another set needs a reset
    // after it, or that set would start from whatever it last held.
    resamplerSets[activeSetIndex].reset();

    factorAlignDelayMain.clear();
    factorAlignDelaySecond.clear();
    engineBypassRamp.settle();
    outputAlignDelay.clear();
    previewAlignDelay.clear();

    peakHold.value[0] = peakHold.value[1] = 0.0;
    peakHold.count = 0;

    for (auto& track : levelRecorders)
        track.restart();

    safetyFilter.resetHistory();
    safetyRamp.settle();
    safetyDryDelay.clear();

    elGainRamp.settle();

    // Unlike the ramps settled above, this one is put at its start and set to open, so that the
    // first input after a reset fades in instead of starting with a step.
    inputRamp.position = 0;
    inputRamp.closing = false;
}
