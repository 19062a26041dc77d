/*
 * Sets up, resets and runs the detectors that steer the input stage's dynamic filters. Each one
 * follows a level frame by frame and turns it into a control value: a bass gain for the mid
 * signal, a correction to add to mid, or the share of unfiltered signal to mix in. Preparing sizes
 * the delays and designs the smoothers for a sample rate, so it has to come before processing.
 * Separate display smoothers feed the meters and do not act on the returned values.
 */
#include "engine/InputStageParts.h"

#include "core/HeldLockWork.h"
#include "dsp/CookbookSections.h"
#include "dsp/EmphasisFilter.h"
#include "lathe/LatheFilterDesigns.h"
#include "lathe/SurfaceRandom.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
/** The smoother of a held level: the critically shaped second-order low-pass at `hz` (the same
    design as the tick low-pass of the surface defects). */
BiquadCoefficients holdSmoother (double hz, double rate) noexcept { return tickLowpass (hz, rate); }

/** A follower that jumps to any input above its output and falls through `release`. */
void designJumpUpFollower (LevelFollower& follower, double releaseHz, double rate) noexcept
{
    follower.attack = {};
    follower.release = designOnePoleLowpass (releaseHz, rate);
}

void designAttackRelease (LevelFollower& follower, double attackHz, double releaseHz, double rate) noexcept
{
    follower.attack = designOnePoleLowpass (attackHz, rate);
    follower.release = designOnePoleLowpass (releaseHz, rate);
}

/** Both coefficient sets of the followers have unit gain at 0 Hz, so resting on a value is
    having it as input and output. */
void settleFollower (LevelFollower& follower, double value) noexcept { follower.x1 = follower.y1 = value; }

void settleAtOne (BiquadStage& stage) noexcept
{
    // From zeros, the smoother would have to climb to a gain of 1 first; this starts it settled
    // there.
    stage.x1 = stage.x2 = 1.0;
    stage.y1 = stage.y2 = restValueForOne (stage.getCoefficients());
}

// Cutoffs of one-pole time constants, f = 1 / (2π·τ): 50 ms gives 1 / (6.2832 × 0.05) = 3.183 Hz.
constexpr double hz50ms = 3.183098861837907;
constexpr double hz200ms = 0.7957747154594768;
constexpr double hz1ms = 159.15494309189532;
constexpr double hzHalfMs = 318.30988618379064;
constexpr double hz600ms = 0.2652582384864922;
constexpr double hz5ms = 31.830988618379067;
constexpr double hz150ms = 1.0610329539459689;
} // namespace

//==============================================================================
HostSectionStage::HostSectionStage()
{
    // Reserved up front so that a later redesign of up to `maximumSections` sections does not
    // allocate.
    cascade.sections.reserve ((std::size_t) maximumSections);
    analogSections.reserve ((std::size_t) maximumSections);
    cascade.resizeSections (1);
}

//==============================================================================
void ExcursionHighPassDetector::prepare (double rate)
{
    sampleRate = rate;
    EmphasisFilter::design (emphasis, 2, rate);
    dcHighPass.setCoefficients (cookbook::highPass (10.0 / rate, M_SQRT1_2));

    // One window sizes both the peak search and the delay of the mid signal, so a peak is in the
    // tree before its frame leaves the delay. The smoother's cutoff below is in cycles per sample
    // and shrinks as the window grows: 0.4811 / 96 = 0.00501 for 96 frames.
    const auto window = (std::uint32_t) std::floor (windowSeconds * rate + 0.5);
    peakTree.prepare (window);
    lookaheadDelay.resize (window, 0.0, 0.0, 0.0);
    peakSmoother.setCoefficients (holdSmoother (0.4811252243246881 / (double) window, 1.0));
    setDiscSpeed (rpm);

    designJumpUpFollower (fastReference, hz50ms, rate);
    designAttackRelease (slowReference, hz50ms, hz200ms, rate);
    designAttackRelease (displaySmoother, hzHalfMs, hz600ms, rate);
    gainSmoother.setCoefficients (holdSmoother (hz1ms, rate));
}

void ExcursionHighPassDetector::setDiscSpeed (double newRpm) noexcept
{
    rpm = newRpm;
    // The divisor is the number of frames in half a revolution: at 33 1/3 rpm and 96 kHz, 1.8 s ×
    // 96000 × 0.5 = 86400. The held peak thus falls by 0.001 over `decayHalfRevolutions` half
    // turns. It depends on the sample rate, so prepare() calls this after storing the rate.
    decayStep = (0.001 / decayHalfRevolutions) / ((60.0 / rpm) * sampleRate * 0.5);
}

void ExcursionHighPassDetector::reset() noexcept
{
    emphasis.reset();
    dcHighPass.reset();
    lookaheadDelay.clear();
    // Lower than any real displacement, so the unfilled part of the window cannot win the maximum.
    peakTree.fill (-DBL_MAX);
    peakSmoother.reset();
    heldPeak = 0.0;
    settleFollower (fastReference, floorDb);
    settleFollower (slowReference, floorDb);
    settleFollower (displaySmoother, 0.0);
    settleAtOne (gainSmoother);
    bandFilter.reset();
    displayValue = 0.0;
}

//==============================================================================
void EllipticalDetector::prepare (double rate, std::uint32_t equaliserLatency, std::uint32_t lookahead)
{
    midAlignDelay.resize (equaliserLatency, 0.0, 0.0, 0.0);
    sideDryDelay.resize (equaliserLatency, 0.0, 0.0, 0.0);
    correctionDelay.resize (lookahead, 0.0, 0.0, 0.0);
    sideAlignDelay.resize (lookahead, 0.0, 0.0, 0.0);

    for (auto& lowPass : energyLowPass)
        lowPass.setCoefficients (designOnePoleLowpass (hz5ms, rate));
    for (auto& release : energyRelease)
        designJumpUpFollower (release, hz150ms, rate);

    gainSmoother.setCoefficients (holdSmoother (hz1ms, rate));
    designAttackRelease (displaySmoother, hzHalfMs, hz600ms, rate);
}

void EllipticalDetector::reset() noexcept
{
    midAlignDelay.clear();
    sideDryDelay.clear();
    correctionDelay.clear();
    sideAlignDelay.clear();

    for (auto& lowPass : energyLowPass)
        lowPass.x1 = lowPass.y1 = 0.0;
    for (auto& release : energyRelease)
        settleFollower (release, 0.0);

    // This smoother carries decibels, so rest is 0; the one of the excursion detector carries a
    // linear gain and rests at 1.
    gainSmoother.reset();
    settleFollower (displaySmoother, 0.0);
    displayValue = 0.0;
}

//==============================================================================
bool VelocityLowPass::prepare (double rate)
{
    if (rate == designedRate)
        return true;

    HeldLockWork::note (HeldLockWork::Kind::resize, "velocity low-pass");
    const auto taps = (std::uint32_t) std::floor (designSeconds * rate + 0.5);
    const std::uint32_t length = chooseBlockSize (taps);

    if (length == 0 || ! designFft.prepare ((int) length) || ! spectrum.allocate (length) || ! impulse.allocate (length)
        || ! kernel.allocate (length) || ! work.allocate (length / 2 + 1) || ! convolver.setup (length, true))
        return false;

    std::vector<double> frequencies (length / 2 + 1);
    for (std::size_t k = 0; k < frequencies.size(); ++k)
        frequencies[k] = (double) k / (double) length * rate;
    grid.setFrequencies (frequencies.data(), frequencies.size(), rate);

    EmphasisFilter::design (emphasis, 0, rate);
    meanSquareFilter.setCoefficients (designSecondOrderLowpass (105.6527, rate, 0.5));
    // Half a length is the centre of the linear-phase kernel, the full length on top the delay of
    // the block convolver: 1024 gives 1536 frames. Another size would misalign the two signals
    // that runVelocityLowPass() mixes.
    historyRing.resize (length + length / 2, 0.0, 0.0, {});
    displaySmoother.attack = {};
    displaySmoother.release = designOnePoleLowpass (0.488624, rate);

    // Set only once the allocations have succeeded, so a failed change of rate is tried again on
    // the next call. The -1 values match no real setting and mark the kernel as not yet designed
    // for this rate.
    designedRate = rate;
    kernelFrequency = -1.0;
    kernelSlope = -1;
    ratio = 35000.0 / rate;
    ++designCount;
    return true;
}

void VelocityLowPass::reset() noexcept
{
    convolver.clear();
    historyRing.clear();
    emphasis.reset();
    meanSquareFilter.reset();
    settleFollower (displaySmoother, 0.0);
    displayValue = 0.0;
}

//==============================================================================
namespace
{
constexpr double nepersPerDb = 0.1151292546497023; // ln 10 / 20
}

// Lifts the bass when the present level has dropped below a slowly falling held peak. On a new
// peak both levels are equal and the fast reference jumps along, so the lift target is 0 dB.
double ExcursionHighPassDetector::processFrame (StereoFrame frame) noexcept
{
    emphasis.processFrame (frame[0], frame[1]);
    dcHighPass.processFrame (frame[0], frame[1]);
    frame = applyLatheGains (frame, latheGain, widthGain);

    const double k = displacementScale;
    // Only one direction of each channel counts: left -0.5 and right 0.2 push 0.5·k, while left
    // 0.5 and right -0.2 push -0.2·k.
    peakTree.push (std::max (k * frame[1], -k * frame[0]));
    const double y = peakSmoother.processSample (peakTree.extremum());

    // Takes the scale out again before the level is formed; a scale of 0 gives 0 here instead of a
    // division by zero.
    const double inverseScale = k > 0.0 ? 1.0 / k : 0.0;
    const double db1 = levelInDb (y * inverseScale, floorLinear, floorDb);
    double db2 = db1;
    if (y <= heldPeak)
    {
        heldPeak = std::max (0.0, heldPeak - decayStep);
        db2 = levelInDb (heldPeak * inverseScale, floorLinear, floorDb);
    }
    else
    {
        heldPeak = y;
    }

    const double fast = fastReference.process (db1, db1 > fastReference.y1);
    const double slow = slowReference.process (db1, db1 > slowReference.y1);
    // A held peak at -10 dB over a reference of -11.5 dB gives t = 0.5, shaped 0.5 and a lift of
    // 1.5 dB, a gain of about 1.19. From 3 dB of distance on, the lift stays at 3 dB.
    const double t = (db2 - std::max (fast, slow)) / 3.0;
    const double shaped = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : (3.0 - 2.0 * t) * t * t);
    const double liftDb = 3.0 * shaped;

    displayValue = displaySmoother.process (liftDb, liftDb >= displaySmoother.y1);
    // The smoother overshoots a step by a fraction of a percent; the lift stays within +3 dB.
    return std::clamp (gainSmoother.processSample (std::exp (liftDb * nepersPerDb)), 1.0, maximumGain);
}

// Returns only the part to be added to mid: at the full 3 dB that is about 0.41 × `midBand`.
double EllipticalDetector::processFrame (double sideBand, double midBand) noexcept
{
    double energy[2];
    const double bands[2] = { sideBand, midBand };
    for (std::size_t b = 0; b < 2; ++b)
    {
        const double smoothed = energyLowPass[b].processSample (bands[b] * bands[b]);
        energy[b] = energyRelease[b].process (smoothed, smoothed > energyRelease[b].y1);
    }

    // The added 1 keeps the logarithm at or above 0, so t needs no lower bound. A side energy of
    // 1/16 of the mid energy gives 1.25, t = 0.646 and a lift of 2.38 dB; equal energies already
    // give the full 3 dB. So do two silent bands, held at the floor, but then there is no mid band
    // to lift.
    const double ratio = std::sqrt (std::max (energyFloor, energy[0]) / std::max (energyFloor, energy[1])) + 1.0;
    const double t = 8.685889638065035 * std::log (ratio) / 3.0;
    const double shaped = t > 1.0 ? 1.0 : t + t * t - t * t * t;
    // The smoother overshoots a step by a fraction of a percent; the lift stays within +3 dB.
    const double liftDb = std::clamp (gainSmoother.processSample (3.0 * shaped), 0.0, 3.0);

    displayValue = displaySmoother.process (liftDb, liftDb >= displaySmoother.y1);
    return (std::exp (liftDb * nepersPerDb) - 1.0) * midBand;
}

double VelocityLowPass::unfilteredShare (StereoFrame frame) noexcept
{
    emphasis.processFrame (frame[0], frame[1]);
    const double toVelocity = displacementScale * 6283.185307179586;
    frame = applyLatheGains ({ frame[0] * toVelocity, frame[1] * toVelocity }, latheGain, widthGain);

    double left = frame[0] * frame[0], right = frame[1] * frame[1];
    meanSquareFilter.processFrame (left, right);
    // A filter output slightly below 0 would otherwise turn the root into NaN.
    const double v = std::sqrt (std::max (0.0, (left + right) * 0.5));

    double share = 0.0;
    if (v <= lowerThreshold)
        share = 1.0;
    else if (v < upperThreshold)
    {
        // Reached only with the upper threshold above the lower, so the divisor is positive. A
        // quarter of the way up, t = 0.25 gives a share of 1 - 2.5 × 0.0625 = 0.84; from the upper
        // threshold on, the signal is fully filtered.
        const double t = (v - lowerThreshold) / (upperThreshold - lowerThreshold);
        share = 1.0 - (3.0 - 2.0 * t) * t * t;
    }

    displayValue = displaySmoother.followDown (share);
    return share;
}
