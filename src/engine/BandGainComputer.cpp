#include "engine/BandGainComputer.h"

#include "dsp/EmphasisFilter.h"

#include <cmath>

namespace
{
constexpr double lowSplitHz = 60.0;
constexpr double highSplitHz = 500.48724242734386; // 1/(2π·318 µs)
constexpr double midBandScale = 0.8801168243390135; // 1 - 60/500.48724242734386
constexpr double midBandCentreHz = 173.28945307098363; // geometric mean of the two splits

// Time constants in ms of the magnitude smoothers and of the gain filters, per band.
constexpr double envelopeMs[3] = { 63.0, 53.0, 31.0 };
constexpr double gainFilterMs[3] = { 39.0, 14.0, 3.0 };
// The release of band k runs this many times slower than the release time.
constexpr double releaseSlowdown[3] = { 11.0, 6.0, 1.0 };

constexpr double followerAttackHz = 318.30988618379064; // 0.5 ms
constexpr double followerReleaseHz = 0.5305164769729844; // 0.3 s

void settleAtOne (BiquadStage& stage) noexcept
{
    const double y = restValueForOne (stage.getCoefficients());
    stage.x1 = stage.x2 = y == 0.0 ? 0.0 : 1.0;
    stage.y1 = stage.y2 = y;
}
} // namespace

BiquadCoefficients midBandFilter (double sampleRate) noexcept
{
    const auto low = designOnePoleLowpass (lowSplitHz, sampleRate);
    const auto high = designOnePoleLowpass (highSplitHz, sampleRate);

    // (1 - b0₁ + (-b0₁ - m₁)z⁻¹)·b0₂(1 + z⁻¹) / ((1 - m₁z⁻¹)(1 - m₂z⁻¹))
    const auto complement = SmootherDesign::onePoleHighPass (low);
    BiquadCoefficients c;
    c.b0 = high.b0 * complement.b0;
    c.b1 = high.b0 * complement.b0 + high.b0 * complement.b1;
    c.b2 = high.b0 * complement.b1;
    c.a1 = low.a1 + high.a1;
    c.a2 = -low.a1 * high.a1;
    c.scaleNumerator (midBandScale);
    return c;
}

std::array<BiquadCoefficients, 3> bandSplitFilters (double sampleRate) noexcept
{
    return { SmootherDesign::asSection (designOnePoleLowpass (lowSplitHz, sampleRate)), midBandFilter (sampleRate),
             SmootherDesign::asSection (SmootherDesign::onePoleHighPass (designOnePoleLowpass (highSplitHz, sampleRate))) };
}

BiquadCoefficients BandGainComputer::envelopeFilter (int band, double sampleRate) noexcept
{
    auto c = SmootherDesign::twoPoleSmoother (1000.0 / envelopeMs[band], sampleRate);
    if (band == 1)
    {
        // The mid band's smoother reads the band-pass at its centre as 0 dB.
        BiquadStage reference;
        reference.setCoefficients (midBandFilter (sampleRate));
        const double centreGain = std::abs (EmphasisFilter::evaluateVariantResponse (reference, midBandCentreHz / sampleRate));
        if (centreGain > 0.0)
            c.scaleNumerator (1.0 / centreGain);
    }
    return c;
}

void BandGainComputer::prepare (double sampleRate)
{
    for (std::size_t k = 0; k < 3; ++k)
        envelopeFilters[k].setCoefficients (envelopeFilter ((int) k, sampleRate));

    lookahead = LimiterTiming::samplesFor (lookaheadMs, sampleRate);
    const std::uint32_t window = LimiterTiming::samplesFor (lookaheadMs + holdMs, sampleRate);

    for (std::size_t k = 0; k < 3; ++k)
    {
        lookaheadTrees[k].prepare (window);
        gainAverages[k].setStageLengths (LimiterTiming::firstRingLength (lookahead), LimiterTiming::secondRingLength (lookahead));
        gainFilters[k].setCoefficients (SmootherDesign::twoPoleSmoother (1000.0 / gainFilterMs[k], sampleRate));
    }

    for (LevelFollower* follower : { &levelFollower, &meterFollower })
    {
        follower->attack = designOnePoleLowpass (followerAttackHz, sampleRate);
        follower->release = designOnePoleLowpass (followerReleaseHz, sampleRate);
    }
}

void BandGainComputer::reset() noexcept
{
    for (auto& filter : envelopeFilters)
        filter.reset();

    attackSmoother.settleAt (1.0);

    for (std::size_t k = 0; k < 3; ++k)
    {
        lookaheadTrees[k].fill (1.0);
        gainAverages[k].fill (1.0);
        settleAtOne (gainFilters[k]);
        releaseFilters[k].settleAt (1.0);
    }

    levelFollower.x1 = levelFollower.y1 = 0.0;
    meterFollower.x1 = meterFollower.y1 = 1.0; // the rest value of a unity-gain low-pass for 1
    showMeters();
}

void BandGainComputer::showMeters() noexcept
{
    shownLevel.store (levelFollower.y1);
    shownGain.store (meterFollower.y1);
}

void BandGainComputer::setTimes (double attackMs, double releaseMs, double sampleRate) noexcept
{
    attackSmoother.setCoefficients (SmootherDesign::attackSmoother (attackMs, sampleRate));
    for (std::size_t k = 0; k < 3; ++k)
        releaseFilters[k].setCoefficients (SmootherDesign::releaseFilter (releaseMs, releaseSlowdown[k], sampleRate));
}

std::array<double, 3> BandGainComputer::shareReduction (double g, const std::array<double, 3>& magnitudes,
                                                        const std::array<double, 3>& levels) noexcept
{
    const double total = levels[0] + levels[1] + levels[2];
    if (g == 1.0 || total == 0.0)
        return { 1.0, 1.0, 1.0 };

    const double perTotal = 1.0 / total;
    std::array<double, 3> weights;
    for (std::size_t k = 0; k < 3; ++k)
        weights[k] = std::max (levels[k] * perTotal, 0.01);

    const auto& m = magnitudes;
    const double sum = m[0] + m[1] + m[2];
    const double target = g * sum;
    if (target <= 0.0 && sum > 0.0)
        return { 0.0, 0.0, 0.0 }; // the root lies at infinity

    // With Dk = 1 + wk·q the bands pass G(q) = Σ mk/Dk, and 1/G(q) is the parallel sum of the
    // lines Dk/mk: concave and rising, and a line when all weights are equal. Newton on
    // 1/G(q) = 1/target therefore needs few steps, and started left of the root it stays left
    // of it. The start is the root for equal weights at their magnitude-weighted mean, which
    // Jensen's inequality puts left of the true root. In products (Ak the product of the
    // other two D, P = D0·D1·D2) a step is N·(N - target·P) / (target·Σ mk·wk·Ak²) with
    // N = Σ mk·Ak: one division per step.
    const double weighted = m[0] * weights[0] + m[1] * weights[1] + m[2] * weights[2];
    double q = (1.0 - g) * sum / (g * weighted);
    for (int iteration = 0; iteration < 10; ++iteration)
    {
        const double d0 = 1.0 + weights[0] * q, d1 = 1.0 + weights[1] * q, d2 = 1.0 + weights[2] * q;
        const double others[3] = { d1 * d2, d0 * d2, d0 * d1 };
        const double product = d0 * others[0];
        const double n = m[0] * others[0] + m[1] * others[1] + m[2] * others[2];
        const double slope = m[0] * weights[0] * others[0] * others[0] + m[1] * weights[1] * others[1] * others[1]
                             + m[2] * weights[2] * others[2] * others[2];
        const double step = n * (n - target * product) / (target * slope);
        q += step;
        if (std::abs (step) < 1e-8)
            break;
    }

    if (! (q >= 0.0))
        return { 1.0, 1.0, 1.0 };

    const double d0 = 1.0 + weights[0] * q, d1 = 1.0 + weights[1] * q, d2 = 1.0 + weights[2] * q;
    const double perProduct = 1.0 / (d0 * d1 * d2);
    return { d1 * d2 * perProduct, d0 * d2 * perProduct, d0 * d1 * perProduct };
}

void BandGainComputer::computeGains (const MonoBlock& c1, const MonoBlock& c2, const MonoBlock& c3, BandGains* gains,
                                     double limit, double absoluteCeiling) noexcept
{
    const int n = std::clamp (c1.count, 0, MonoBlock::maxSamples);

    // Magnitudes and their smoothed levels for the whole block first.
    std::array<std::array<double, MonoBlock::capacity>, 3> magnitude, level;
    const MonoBlock* components[3] = { &c1, &c2, &c3 };
    for (std::size_t k = 0; k < 3; ++k)
        for (int i = 0; i < n; ++i)
        {
            magnitude[k][(std::size_t) i] = std::abs ((*components[k])[i]);
            level[k][(std::size_t) i] = envelopeFilters[k].processSample (magnitude[k][(std::size_t) i]);
        }

    // The shares of every sample first: they depend on no earlier share, so that the solves of
    // successive samples overlap. Then per band their look-ahead minimum, average, gain filter
    // and release.
    std::array<std::array<double, MonoBlock::capacity>, 3> shares;
    for (int i = 0; i < n; ++i)
    {
        const auto at = (std::size_t) i;
        const double p = std::abs (c1[i] + c2[i] + c3[i]);
        levelFollower.process (p, p > levelFollower.y1);

        const std::array<double, 3> a { magnitude[0][at], magnitude[1][at], magnitude[2][at] };
        const double s = a[0] + a[1] + a[2];

        // The limit's reduction sets in through the attack smoother; a rising gain passes at
        // once. The absolute ceiling acts unsmoothed.
        double g1 = limiterCurve (s, limit);
        g1 = std::max (g1, attackSmoother.processSample (g1));
        const double g = std::min (g1, limiterCurve (s, absoluteCeiling));

        const auto share = shareReduction (g, a, { level[0][at], level[1][at], level[2][at] });
        for (std::size_t k = 0; k < 3; ++k)
            shares[k][at] = share[k];
    }

    for (int i = 0; i < n; ++i)
    {
        BandGains& out = gains[i];
        for (std::size_t k = 0; k < 3; ++k)
        {
            lookaheadTrees[k].push (shares[k][(std::size_t) i]);
            out.smoothed[k] = gainAverages[k].process (lookaheadTrees[k].extremum());
            out.released[k] = releaseFilters[k].processRelease (gainFilters[k].processSample (out.smoothed[k]));
        }
        meterFollower.followDown ((out.applied (0) + out.applied (1) + out.applied (2)) / 3.0);
    }
    showMeters();
}
