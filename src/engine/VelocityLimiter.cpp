/*
 * Turns the signal into velocity, splits it into two bands and scales them by gains worked out
 * from the bands' own magnitudes. In process() a frame passes the crossover, the gain curves, the
 * sharing of the reduction between the bands, the sliding minimum and average, and the release
 * paths, while the bands wait in the look-ahead delays. prepare() sizes and designs these stages
 * except the attack and release filters, which setTimes() sets; reset() puts the states at rest.
 */
#include "engine/VelocityLimiter.h"

#include "core/HeldLockWork.h"
#include "dsp/BiquadStage.h"
#include "dsp/EmphasisFilter.h"
#include "dsp/VectorOps.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr double followerReleaseHz = 0.5305164769729844; // 0.3 s
// Entry j here and in releaseSlowdown belong to the same path, so the slowest smoother, 39 ms
// (1000 / 39 = 25.6 Hz), feeds the slowest release.
constexpr double gainFilterMs[3] = { 39.0, 14.0, 3.0 };
constexpr double releaseSlowdown[3] = { 10.0, 2.5, 1.0 };
constexpr double magnitudeFloor = 1e-10;

// The two-pole smoother whose level follows a 50 ms average.
BiquadCoefficients sustainedAverage (double sampleRate) noexcept
{
    // The corner is relative to a rate of 1: 48 kHz makes 2400 frames and about 0.000287 cycles
    // per frame. At one frame or less the formula has no usable root, so default coefficients are
    // returned.
    const double frames = 0.05 * sampleRate;
    return frames > 1.0 ? designSecondOrderLowpass (0.68824 / std::sqrt (frames * frames - 1.0), 1.0, 0.5) : BiquadCoefficients {};
}

void settleAtOne (FilterSection& section) noexcept
{
    const double y = restValueForOne (section.getCoefficients());
    for (int lane = 0; lane < 2; ++lane)
    {
        section.x1[lane] = section.x2[lane] = y == 0.0 ? 0.0 : 1.0;
        section.y1[lane] = section.y2[lane] = y;
    }
}
} // namespace

std::vector<double> crossoverKernel (double splitHz, double sampleRate)
{
    HeldLockWork::note (HeldLockWork::Kind::design, "velocity crossover");
    // At 192 kHz and 6410 Hz this is floor(84.72 + 0.5) = 85, so the kernel has 171 taps with the
    // impulse at index 85.
    const auto half = (std::size_t) std::floor (2.0 * std::sqrt (2.0) * sampleRate / splitHz + 0.5);
    std::vector<double> taps (2 * half + 1, 0.0);
    taps[half] = 1.0;

    BiquadStage lowPass;
    lowPass.setCoefficients (designSecondOrderLowpass (splitHz, sampleRate, 0.7071067811865476));
    for (double& tap : taps)
        tap = lowPass.processSample (tap);
    // The backward pass must not start from the tail of the forward pass. Running the same filter
    // both ways cancels its phase shift and keeps the kernel centred on the impulse.
    lowPass.reset();
    for (auto tap = taps.rbegin(); tap != taps.rend(); ++tap)
        *tap = lowPass.processSample (*tap);

    double sum = 0.0;
    for (double tap : taps)
        sum += tap;
    // A sum of 1 gives the low band unity gain at DC, so the high band, taken as the difference,
    // holds none.
    if (sum != 0.0)
        for (double& tap : taps)
            tap /= sum;
    return taps;
}

bool VelocityLimiter::Crossover::build (double sampleRate)
{
    // The low band lags by the block plus the kernel's own half length, and the full band is
    // delayed by as much so that the high band is their difference.
    const auto kernel = crossoverKernel (splitFrequency, sampleRate);
    const auto taps = (std::uint32_t) kernel.size();
    // A rate of 0 records the failure, so the next prepare() finds a mismatch and builds again.
    rate = convolver.setup (chooseBlockSize (taps), false) ? sampleRate : 0.0;
    convolver.loadKernel (kernel.data(), taps);
    resizeStereoDelay (delay, taps / 2 + convolver.getBlockSize(), 0.0, 0.0, 0.0, 0.0);
    return rate == sampleRate;
}

VelocityLimiter::VelocityLimiter()
    : crossover (std::make_unique<Crossover>())
{
}

bool VelocityLimiter::prepare (double sampleRate)
{
    EmphasisFilter::design (velocityPreEmphasis, 0, sampleRate);
    EmphasisFilter::design (velocityDeEmphasis, 1, sampleRate);

    const std::uint32_t lookahead = LimiterTiming::samplesFor (lookaheadMs, sampleRate);
    resizeStereoDelay (lookaheadDelayLo, lookahead, 0.0, 0.0, 0.0, 0.0);
    resizeStereoDelay (lookaheadDelayHi, lookahead, 0.0, 0.0, 0.0, 0.0);

    // The window outlasts the look-ahead by the hold time, so a dip in gain stays in the minimum
    // for 2 ms after its peak has left the delay.
    const std::uint32_t window = LimiterTiming::samplesFor (lookaheadMs + holdMs, sampleRate);
    treeLo.prepare (window);
    treeHi.prepare (window);
    averageLo.setStageLengths (LimiterTiming::firstRingLength (lookahead), LimiterTiming::secondRingLength (lookahead));
    averageHi.setLength (averageLo);

    averageFilter.setCoefficients (sustainedAverage (sampleRate));

    // Built once per rate, so that a repeated preparation keeps the signal in flight.
    if (sampleRate != crossover->rate || crossover->convolver.getBlockSize() == 0)
        crossover->build (sampleRate);

    const auto release = designOnePoleLowpass (followerReleaseHz, sampleRate);
    for (LevelFollower* follower : { &levelFollower, &meterFollowers[0], &meterFollowers[1] })
    {
        follower->attack = {};
        follower->release = release;
    }

    for (std::size_t j = 0; j < 3; ++j)
        gainFilters[j].setCoefficients (SmootherDesign::twoPoleSmoother (1000.0 / gainFilterMs[j], sampleRate));

    return crossover->rate == sampleRate;
}

void VelocityLimiter::reset() noexcept
{
    velocityPreEmphasis.reset();
    velocityDeEmphasis.reset();
    averageFilter.reset();
    lookaheadDelayLo.clear();
    lookaheadDelayHi.clear();
    crossover->convolver.clear();
    crossover->delay.clear();

    // A 0 in a tree would win the sliding minimum and mute the band until it left the window.
    treeLo.fill ({ 1.0, 1.0 });
    treeHi.fill ({ 1.0, 1.0 });
    averageLo.fill ({ 1.0, 1.0 });
    averageHi.fill ({ 1.0, 1.0 });

    for (auto& smoother : attackSmoothers)
        smoother.settleAt (1.0);
    for (std::size_t j = 0; j < 3; ++j)
    {
        settleAtOne (gainFilters[j]);
        for (auto& release : releaseFilters[j])
            release.settleAt (1.0);
    }
    for (auto& meter : meterFollowers)
    {
        meter.x1 = meter.y1 = 1.0; // the rest value of a unity-gain low-pass for 1
    }
    levelFollower.x1 = levelFollower.y1 = 0.0;
    showMeters();
}

void VelocityLimiter::setTimes (double attackMs, double releaseMs, double sampleRate) noexcept
{
    const auto attack = SmootherDesign::attackSmoother (attackMs, sampleRate);
    for (auto& smoother : attackSmoothers)
        smoother.setCoefficients (attack);

    for (std::size_t j = 0; j < 3; ++j)
        for (auto& filter : releaseFilters[j])
            filter.setCoefficients (SmootherDesign::releaseFilter (releaseMs, releaseSlowdown[j], sampleRate));
}

void VelocityLimiter::showMeters() noexcept
{
    shownLevel.store (levelFollower.y1);
    for (std::size_t band = 0; band < 2; ++band)
        shownGain[band].store (meterFollowers[band].y1);
}

void VelocityLimiter::process (StereoBlock& block) noexcept
{
    const int n = std::clamp (block.count, 0, StereoBlock::maxFrames);
    const auto values = 2 * (std::size_t) n;

    StereoBlock velocity = block;
    velocityPreEmphasis.processInterleaved (velocity.interleaved(), n);
    // With the default scale, one unit at 1 kHz is 0.1 m/s (1.59e-5 times 6283).
    VectorOps::multiply (velocity.interleaved(), velocityPerUnit(), values);

    for (int i = 0; i < n; ++i)
    {
        const StereoFrame lo = crossover->convolver.processSample (velocity[i][0], velocity[i][1]);
        const StereoFrame full = crossover->delay.process (velocity[i]);
        const StereoFrame hi { full[0] - lo[0], full[1] - lo[1] };

        StereoFrame a, b, s;
        for (std::size_t c = 0; c < 2; ++c)
        {
            // The floor keeps the divisors below from being 0 in silence. The curves see the sum
            // of both magnitudes, which cannot be less than the magnitude of the full band.
            a[c] = std::max (std::abs (lo[c]), magnitudeFloor);
            b[c] = std::max (std::abs (hi[c]), magnitudeFloor);
            s[c] = a[c] + b[c];
        }
        levelFollower.followUp (std::max (s[0], s[1]));

        StereoFrame sustained = s;
        averageFilter.processFrame (sustained[0], sustained[1]);
        // Both channels get the mean of the two sustained gains: 0.6 and 1.0 give 0.8 on either
        // side.
        const double sustainedGain =
            0.5 * (limiterCurve (sustained[0], sustainedCeiling) + limiterCurve (sustained[1], sustainedCeiling));

        StereoFrame gainLo, gainHi;
        for (std::size_t c = 0; c < 2; ++c)
        {
            const double g1 = attackSmoothers[c].processSample (limiterCurve (s[c], limit));
            // The absolute ceiling bypasses the attack smoother, so a long attack time cannot hold
            // back its reduction.
            const double g = std::min ({ g1, limiterCurve (s[c], absoluteCeiling), sustainedGain });

            // The high band gives up its level first; the low band only what is still too much.
            // Written as its two cases, (t - a)/b and 1, or 0 and t/a, so that a near-empty band
            // costs no cancellation.
            const double target = g * s[c];
            // With a = 0.6, b = 0.8 and g = 0.5 the target is 0.7: the low band keeps gain 1 and
            // the high band gets 0.1 / 0.8 = 0.125. With g = 0.25 the target is 0.35, so the high
            // band is shut off and the low band gets 0.35 / 0.6 = 0.58.
            const bool highBandSuffices = target >= a[c];
            gainHi[c] = highBandSuffices ? (target - a[c]) / b[c] : 0.0;
            gainLo[c] = highBandSuffices ? 1.0 : target / a[c];
        }

        treeLo.push (gainLo);
        treeHi.push (gainHi);
        const StereoFrame averagedLo = averageLo.process (treeLo.extremum());
        const StereoFrame averagedHi = averageHi.process (treeHi.extremum());
        // A negative gain would flip the band's polarity.
        const StereoFrame smoothLo { std::max (averagedLo[0], 0.0), std::max (averagedLo[1], 0.0) };
        const StereoFrame smoothHi { std::max (averagedHi[0], 0.0), std::max (averagedHi[1], 0.0) };

        // Both channels take the reduction of the more reduced one, through three release
        // paths of different speeds; the slowest one still down decides.
        StereoFrame linked { 1.0e300, 1.0e300 };
        // The lanes change meaning here, from left and right to low and high band, which lets one
        // two-lane section smooth both bands.
        const StereoFrame coupled { std::min (smoothLo[0], smoothLo[1]), std::min (smoothHi[0], smoothHi[1]) };
        for (std::size_t j = 0; j < 3; ++j)
        {
            StereoFrame y = coupled;
            gainFilters[j].processFrame (y[0], y[1]);
            for (std::size_t band = 0; band < 2; ++band)
                linked[band] = std::min (linked[band], releaseFilters[j][band].processRelease (y[band]));
        }

        // The channel's own gain stays in the minimum, so a fresh dip acts in full even while the
        // slow paths are still on their way down.
        const StereoFrame appliedLo { std::min (smoothLo[0], linked[0]), std::min (smoothLo[1], linked[0]) };
        const StereoFrame appliedHi { std::min (smoothHi[0], linked[1]), std::min (smoothHi[1], linked[1]) };
        meterFollowers[0].followDown (std::min (appliedLo[0], appliedLo[1]));
        meterFollowers[1].followDown (std::min (appliedHi[0], appliedHi[1]));

        const StereoFrame delayedLo = lookaheadDelayLo.process (lo);
        const StereoFrame delayedHi = lookaheadDelayHi.process (hi);
        for (std::size_t c = 0; c < 2; ++c)
            block[i][c] = delayedLo[c] * appliedLo[c] + delayedHi[c] * appliedHi[c];
    }

    velocityDeEmphasis.processInterleaved (block.interleaved(), n);
    VectorOps::multiply (block.interleaved(), 1.0 / velocityPerUnit(), values);
    showMeters();
}
