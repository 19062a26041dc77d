/*
 * Checks how a PlaybackChain turns a pickup model, design seed, speed and sample rate into filter
 * coefficients, generator settings and noise loops. The helpers set those inputs on a fresh chain,
 * run update() and read the result back as one flat list or as a frequency response. Comparisons
 * with EXPECT_EQ demand the same bits, so merely regrouping arithmetic in the design can fail a
 * test, while EXPECT_NEAR leaves room for rounding. Later tests drive StylusGeometry and
 * LoopedSample on their own, then the apply and selectModel calls that change a chain in use.
 * Generator seeds come from a counter outside the chain, which the seed test restarts before
 * building its chain.
 */
#include "lathe/NoiseLoop.h"
#include "lathe/PlaybackChain.h"

#include "support/SineResponse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numeric>
#include <vector>

namespace
{
// Four times 44100 Hz. Frequencies in Hz are divided by this rate before they go to responseAt(),
// which takes a fraction of the sample rate: 0.0 is DC and 0.5 is half the rate.
constexpr double oversampledRate = 176400.0;

// The inputs are plain fields, so they must all be in place before update() reads them; setting
// one afterwards has no effect on the design until update() runs again. The default speed is 33
// 1/3 rpm.
std::unique_ptr<PlaybackChain> chainWith (int32_t model, int32_t seed = 1234, double rpm = 100.0 / 3.0,
                                          double fs = oversampledRate)
{
    auto chain = std::make_unique<PlaybackChain>();
    chain->fs = fs;
    chain->rpm = rpm;
    chain->designSeed = seed;
    chain->pickupModel = model;
    chain->update();
    return chain;
}

void appendCoefficients (std::vector<double>& out, const BiquadCoefficients& c)
{
    out.insert (out.end(), { c.b0, c.b1, c.b2, c.a1, c.a2 });
}

// Every value that update() and design() install, in one list.
std::vector<double> designedValues (const PlaybackChain& chain)
{
    // The order of the entries is fixed, so two lists can be compared as whole vectors. A newly
    // designed value has to be appended here as well, or the switching and repeatability tests
    // will not notice when it changes.
    std::vector<double> out;
    for (const auto* cascade : { &chain.pickupEq, &chain.inverseEq, &chain.cartridgeEq })
        for (const auto& section : cascade->sections)
            appendCoefficients (out, section.getCoefficients());
    for (const auto* cascade : { &chain.resonanceA, &chain.resonanceB })
        for (const auto& stage : cascade->stages)
            appendCoefficients (out, stage.getCoefficients());
    appendCoefficients (out, chain.lowpassSection.getCoefficients());
    appendCoefficients (out, chain.noiseSection.getCoefficients());
    for (const auto& generator : chain.generators)
        out.insert (out.end(), { generator.sensitivity, generator.offset, generator.state });
    for (const auto& loop : chain.noiseLoops)
    {
        out.push_back (loop.rate);
        // The sample tables differ in length between models 2, 3 and 4, so lists of different
        // models can also differ in size.
        out.insert (out.end(), loop.samples.begin(), loop.samples.end());
        for (const auto& stage : loop.antiImagingFilter.stages)
            appendCoefficients (out, stage.getCoefficients());
    }
    out.insert (out.end(), chain.coilAngles.begin(), chain.coilAngles.end());
    const auto& s = chain.stylus;
    out.insert (out.end(), { s.b0, s.b1, s.b2, s.b3, s.a1, s.a2, s.a3 });
    out.push_back ((double) chain.designModel);
    for (int32_t k = 0; k < 2; ++k)
    {
        // The stylus constants are not stored in the chain; they are looked up from the model and
        // the channel index, 0 or 1.
        const auto stylus = PlaybackChain::stylusOf (chain.pickupModel, k);
        out.insert (out.end(), { stylus.tipLength, stylus.tipHeight, stylus.contactHalfLength, stylus.armLength,
                                 stylus.overhang, stylus.offsetAngleDegrees, stylus.trackingAcceleration });
    }
    return out;
}

// Sections in series multiply, so the product starts at 1 and an empty cascade has unity gain. The
// loop takes in the whole container and does not look at numSections. The frequency f is a
// fraction of the sample rate.
template <typename Cascade>
std::complex<double> responseOf (const Cascade& sections, double f)
{
    std::complex<double> h (1.0);
    for (const auto& section : sections)
        h *= section.getCoefficients().responseAt (f);
    return h;
}

// The weighted level of resonanceA over the normalisation grid, relative to the weights' own.
double weightedResonanceLevel (const PlaybackChain& chain)
{
    const auto& f = chain.noiseWeightFrequencies;
    double integral = 0.0;
    // Trapezoid rule over an uneven grid: the mean of two neighbouring weighted powers times their
    // distance in Hz. Writing the test as k + 1 < size() keeps an empty grid from wrapping around
    // below zero.
    for (size_t k = 0; k + 1 < f.size(); ++k)
    {
        // std::norm is the squared magnitude, so the weights apply to power. The grid reaches
        // 20480 Hz, so at rates below 40960 Hz its top points are held at half the rate, beyond
        // which the response would mirror.
        const double p0 = std::norm (responseOf (chain.resonanceA.stages, std::min (0.5, f[k] / chain.fs))) * chain.noiseWeights[k];
        const double p1 = std::norm (responseOf (chain.resonanceA.stages, std::min (0.5, f[k + 1] / chain.fs))) * chain.noiseWeights[k + 1];
        integral += (p0 + p1) * (f[k + 1] - f[k]) / 2.0;
    }
    // The root turns summed power back into an amplitude. A result of 1.0 means the resonances
    // leave the weighted level unchanged.
    return std::sqrt (integral) / chain.noiseWeightNorm;
}
} // namespace

TEST (PickupModels, InstallTheTranscribedConstants)
{
    // Expected values for one model. The suffixes 1 and 2 stand for channel index 0 and 1; arm,
    // overhang, offset angle and tip sizes are shared by both channels.
    struct Row
    {
        int32_t model;
        double arm, overhang, offsetDegrees, tipLength, tipHeight, contact, acceleration1, acceleration2;
        double sensitivity1, offset1, sensitivity2, offset2;
        double shelfFrequency, shelfGainDb, numeratorDb;
    };
    // The arm length is named because overhang and offset angle derive from it and the two null
    // radii: overhang = L - sqrt(L² - r1·r2) and angle = asin((r1 + r2) / 2L). With 0.0703 and
    // 0.1166 the product is 0.00819698 and the half sum 0.09345, which gives 0.0185691 and
    // 23.97289 degrees.
    const double midfiArm = 0.23;
    // The entries are compared exactly, so their expressions should keep this form; a regrouped
    // formula may differ in the last bit. The Club sensitivity for the first channel, for example,
    // is 1 / (2.8184 × 0.00031831), about 1115.
    const Row rows[] = {
        { 2, 0.305, 0.012254376633911046, 17.13296344131566, 3.7999999999999996e-06, 3.8e-06, 2.68700576850888e-06,
          753.9822368615503, 753.9822368615503, 3926.9908169872406, -0.01, 4833.21946706122, 0.0095, 650.0, -17.0, -10.0 },
        { 3, 0.23, 0.015, 22.0, 1.0642317380352643e-05, 1.3353064961526408e-05, 6.632939132703586e-06,
          344.71764683772824, 284.89061722126297, 1.0 / (std::pow (10.0, 9.0 / 20.0) * 0.0003183098861837907), -0.01,
          1.0 / (std::pow (10.0, 9.0 / 20.0) * 0.00027056340325622207), 0.01, 300.0, -16.0, 0.0 },
        { 4, midfiArm, midfiArm - std::sqrt (midfiArm * midfiArm - 0.00819698), std::asin (0.09345 / midfiArm) * 180.0 / M_PI,
          5.938144329896907e-06, 7.674010503658464e-06, 3.6340151560663254e-06, 219.36577526037252, 342.75902384433203,
          1.0 / (std::pow (10.0, 14.0 / 20.0) * 0.00016711269024649011), 0.01,
          1.0 / (std::pow (10.0, 14.0 / 20.0) * 0.00023077466748324825), 0.01, 700.0, -40.0, 15.0 },
    };

    for (const auto& row : rows)
    {
        // Adds the model number to any failure below, since the same checks run for all three
        // rows.
        SCOPED_TRACE (row.model);
        const auto chain = chainWith (row.model);

        for (int32_t k = 0; k < 2; ++k)
        {
            const auto stylus = PlaybackChain::stylusOf (row.model, k);
            EXPECT_EQ (stylus.armLength, row.arm);
            EXPECT_EQ (stylus.overhang, row.overhang);
            EXPECT_EQ (stylus.offsetAngleDegrees, row.offsetDegrees);
            EXPECT_EQ (stylus.tipLength, row.tipLength);
            EXPECT_EQ (stylus.tipHeight, row.tipHeight);
            EXPECT_EQ (stylus.contactHalfLength, row.contact);
            EXPECT_EQ (stylus.trackingAcceleration, k == 0 ? row.acceleration1 : row.acceleration2);
        }
        EXPECT_EQ (chain->generators[0].sensitivity, row.sensitivity1);
        EXPECT_EQ (chain->generators[0].offset, row.offset1);
        EXPECT_EQ (chain->generators[1].sensitivity, row.sensitivity2);
        EXPECT_EQ (chain->generators[1].offset, row.offset2);

        // The pickup EQ: two low shelves, the first with its extra numerator gain (the level
        // above the shelves), the second -12 dB at 100 Hz.
        ASSERT_EQ (chain->pickupEq.numSections, 2);
        // A low shelf has its full gain at DC, none at half the rate and half of it in dB at its
        // own frequency, with the numerator gain added throughout. For Hifi that makes -27 dB at
        // DC, -18.5 dB at 650 Hz and -10 dB at the top.
        const auto& first = chain->pickupEq.sections[0];
        EXPECT_NEAR (decibels (first.getCoefficients().responseAt (0.0)), row.shelfGainDb + row.numeratorDb, 1.0e-9);
        EXPECT_NEAR (decibels (first.getCoefficients().responseAt (0.5)), row.numeratorDb, 1.0e-9);
        EXPECT_NEAR (decibels (first.getCoefficients().responseAt (row.shelfFrequency / oversampledRate)),
                     row.shelfGainDb / 2.0 + row.numeratorDb, 1.0e-9);
        EXPECT_NEAR (decibels (chain->pickupEq.sections[1].getCoefficients().responseAt (0.0)), -12.0, 1.0e-9);

        // The operating points put each generator at rest on its offset.
        for (const auto& generator : chain->generators)
            EXPECT_EQ (generator.state, PlaybackChain::Generator::operatingPoint (generator.offset));
    }
    // The Midfi arm from its null radii: 70.3 mm and 116.6 mm.
    EXPECT_NEAR (rows[2].overhang, 0.0185691, 1.0e-7);
    EXPECT_NEAR (rows[2].offsetDegrees, 23.97289, 1.0e-5);
}

TEST (PickupModels, OperatingPointsOfTheAsymmetricGeneratorCurve)
{
    // Equal offsets of opposite sign do not give mirrored results: the negative side moves further
    // from its offset than the positive one. The expected values are written to ten decimals, so
    // the tolerance is half a unit of the last one.
    EXPECT_NEAR (PlaybackChain::Generator::operatingPoint (0.01), 0.0101266735, 5.0e-11);
    EXPECT_NEAR (PlaybackChain::Generator::operatingPoint (-0.01), -0.0102563536, 5.0e-11);
    EXPECT_NEAR (PlaybackChain::Generator::operatingPoint (0.0), 0.0, 1.0e-15);
}

TEST (PickupModels, InverseEqUndoesThePickupEqForAnySignal)
{
    for (int32_t model : { 2, 3, 4 })
    {
        auto chain = chainWith (model);
        SurfaceRandom random;
        // A fixed start state makes the noise the same on each run.
        random.state = 99;
        double worst = 0.0;
        for (int n = 0; n < 20000; ++n)
        {
            // The channels get different signals, so mixing them up inside either EQ would show.
            // On every seventh frame the right channel is a full 1.0 and draws no random number,
            // which adds a regular pulse to the noise.
            const double left = SurfaceRandom::bipolar (random.step());
            const double right = n % 7 == 0 ? 1.0 : SurfaceRandom::bipolar (random.step());
            double l = left, r = right;
            chain->pickupEq.processFrame (l, r);
            chain->inverseEq.processFrame (l, r);
            // One maximum covers both channels and all frames, so an error that builds up slowly
            // through the filter states counts as much as a single jump.
            worst = std::max ({ worst, std::abs (l - left), std::abs (r - right) });
        }
        EXPECT_LT (worst, 1.0e-9) << model;
    }
}

TEST (PickupModels, SwitchingAwayAndBackRestoresEveryValueAndModelsZeroAndOneChangeNoConstant)
{
    auto chain = chainWith (2);
    const auto hifi = designedValues (*chain);

    chain->pickupModel = 4;
    chain->update();
    EXPECT_NE (designedValues (*chain), hifi);
    chain->pickupModel = 2;
    chain->update();
    EXPECT_EQ (designedValues (*chain), hifi);

    // Models 0 and 1 keep the pickup EQ, the generators, the model sections and the resonance
    // stages; the coil angles become π/4 and the normalisation still runs on the old stages.
    const auto pickupEq = chain->pickupEq.sections[0].getCoefficients();
    // Plain auto takes a copy, so the update() calls in the loop below cannot change these
    // reference values.
    const auto lowpass = chain->lowpassSection.getCoefficients();
    const auto firstResonance = chain->resonanceA.stages[0].getCoefficients();
    for (int32_t model : { 0, 1 })
    {
        chain->pickupModel = model;
        chain->update();
        EXPECT_EQ (chain->designModel, model);
        EXPECT_EQ (chain->pickupEq.sections[0].b0, pickupEq.b0);
        EXPECT_EQ (chain->lowpassSection.b0, lowpass.b0);
        // This is the offset model 2 installed for the first generator; it is still there because
        // the loop keeps working on the same chain.
        EXPECT_EQ (chain->generators[0].offset, -0.01);
        EXPECT_EQ (chain->resonanceA.numStages, 5);
        EXPECT_EQ (chain->resonanceB.numStages, 4);
        EXPECT_EQ (chain->resonanceA.stages[0].b0, firstResonance.b0);
        EXPECT_EQ (chain->crackleGenerators[1].model, model);
        EXPECT_EQ (chain->clickGenerators[0].model, model);
        EXPECT_NEAR (weightedResonanceLevel (*chain), 1.0, 1.0e-10);
        // Despite the name, coilAngles holds sine and cosine pairs. At 45 degrees both are the
        // root of 1/2, so one expected value fits all entries.
        for (double v : chain->coilAngles)
            EXPECT_NEAR (v, M_SQRT1_2, 2.3e-16); // π/4 to the last bit of the angle
    }
}

TEST (PickupModels, AShelfAtHalfTheRateIsItsFlatGain)
{
    // At 1200 Hz the Hifi shelf at 650 Hz is past half the rate: its section is the gain
    // -17 dB times the extra -10 dB, nothing else; the 100 Hz shelf stays a shelf.
    const auto chain = chainWith (2, 0, 100.0 / 3.0, 1200.0);
    const auto& flat = chain->pickupEq.sections[0];
    // The two gains multiply: -17 dB and -10 dB make -27 dB, a factor of about 0.0447. The inverse
    // section must then be a plain gain of about 22.4.
    EXPECT_DOUBLE_EQ (flat.b0, std::pow (10.0, -17.0 / 20.0) * std::pow (10.0, -10.0 / 20.0));
    EXPECT_EQ (flat.b1, 0.0);
    EXPECT_EQ (flat.b2, 0.0);
    EXPECT_EQ (flat.a1, 0.0);
    EXPECT_EQ (flat.a2, 0.0);
    // A non-zero feedback term shows that the 100 Hz shelf, well below the 600 Hz limit, went
    // through the normal shelf design.
    EXPECT_NE (chain->pickupEq.sections[1].a1, 0.0);
    EXPECT_DOUBLE_EQ (chain->inverseEq.sections[0].b0, 1.0 / flat.b0);
}

TEST (PickupDesign, NormalisationGridAndWeights)
{
    // No update() is needed here: the grid, the weights and their norm are ready after
    // construction.
    const PlaybackChain chain;
    for (int32_t i = 0; i < 30; ++i)
        EXPECT_NEAR (chain.noiseWeightFrequencies[(size_t) i] / (20.0 * std::pow (2.0, i / 3.0)), 1.0, 1.0e-14) << i;
    // The last point lies two representable doubles above 20480, where neighbouring doubles are
    // 2^-38 or about 3.6e-12 apart. A rounded 20480.0 would fail, so this entry has to keep its
    // exact bits.
    EXPECT_EQ (chain.noiseWeightFrequencies[30], 20480.000000000007);
    EXPECT_EQ (chain.noiseWeightFrequencies[30], std::nextafter (std::nextafter (20480.0, 1.0e9), 1.0e9));
    EXPECT_EQ (chain.numNoiseWeightFrequencies, 31);

    // The weights fall as 1/f through the middle, lifted a little toward the top by the +4 dB
    // shelf and cut at the very bottom by the high-pass.
    EXPECT_NEAR (chain.noiseWeights[15] * chain.noiseWeightFrequencies[15], 1.0, 0.1);
    EXPECT_GT (chain.noiseWeights[30] * chain.noiseWeightFrequencies[30], 1.4);
    EXPECT_GT (chain.noiseWeightNorm, 0.0);

    // After every design the mid resonances have the weights' own level.
    for (int32_t model : { 2, 3, 4 })
        EXPECT_NEAR (weightedResonanceLevel (*chainWith (model, 77)), 1.0, 1.0e-10) << model;
}

TEST (PickupDesign, SameInputsGiveBitIdenticalDesignsAndSeedsVaryThem)
{
    for (int32_t model : { 2, 3, 4 })
    {
        // Two chains built one after the other must match bit for bit, so the design may draw from
        // designSeed alone. The seeds of the crackle, click and wear generators do advance from
        // chain to chain, and designedValues() leaves them out.
        const auto a = chainWith (model, 4242);
        const auto b = chainWith (model, 4242);
        const auto c = chainWith (model, 4243);
        EXPECT_EQ (designedValues (*a), designedValues (*b)) << model;
        EXPECT_NE (a->resonanceA.stages[0].b0, c->resonanceA.stages[0].b0) << model;
        EXPECT_NE (a->coilAngles, c->coilAngles) << model;
    }
}

TEST (PickupDesign, CoilAnglesStayWithinTheCrosstalkBounds)
{
    // Both start at the opposite extreme, so the first angle replaces them.
    double lowest = 90.0, highest = 0.0;
    for (int32_t seed = 0; seed < 400; ++seed)
    {
        const auto chain = chainWith (2, seed);
        for (size_t k = 0; k < 4; k += 2)
        {
            // Entries k and k + 1 are the sine and cosine of one coil, hence the step of two;
            // atan2 brings the angle back, in degrees.
            const double degrees = std::atan2 (chain->coilAngles[k], chain->coilAngles[k + 1]) * 180.0 / M_PI;
            lowest = std::min (lowest, degrees);
            highest = std::max (highest, degrees);
        }
    }
    // The range is 45 ± 2.28 degrees, with 0.005 of slack on either side. With 400 seeds and two
    // coils there are 800 angles, enough for the draws to come near both ends.
    EXPECT_GE (lowest, 42.72 - 0.005);
    EXPECT_LE (highest, 47.28 + 0.005);
    EXPECT_LT (lowest, 43.0); // the draws really spread over the range
    EXPECT_GT (highest, 47.0);

    // Without crosstalk both ends of the range are π/4 (they differ in the last bit only).
    const auto chain = chainWith (0);
    // Doubles near 0.785 are about 1.11e-16 apart, so this tolerance admits a difference of two
    // steps and no more.
    for (size_t k = 0; k < 4; k += 2)
        EXPECT_NEAR (std::atan2 (chain->coilAngles[k], chain->coilAngles[k + 1]), M_PI / 4.0, 2.3e-16);
}

TEST (PickupDesign, ASpeedChangeScalesEveryFrequencyWithTheSameDraws)
{
    // Filter frequencies move with the square root of the speed ratio, here sqrt(1.35) = 1.1619,
    // so 8000 Hz becomes about 9295 Hz. The noise loop rates checked at the end follow the ratio
    // itself: 2000 becomes 2700.
    const double rpm = 45.0, scale = std::sqrt (rpm / (100.0 / 3.0));
    for (int32_t model : { 2, 3, 4 })
    {
        SCOPED_TRACE (model);
        const auto slow = chainWith (model, 31);
        const auto fast = chainWith (model, 31, rpm);

        // Stage 0 of both resonance cascades is a varied peak: its centre moves by the scale,
        // its gain stays (the same draw); cos w0 = a1 / (b0 + b2) for a peaking section.
        for (auto cascade : { &PlaybackChain::resonanceA, &PlaybackChain::resonanceB })
        {
            // The cascade is chosen through a pointer to member, so the same checks run on
            // resonanceA and resonanceB of both chains.
            const auto& s = ((*slow).*cascade).stages[0];
            const auto& f = ((*fast).*cascade).stages[0];
            // In b0 + b2 the gain and width terms of a peaking section cancel, so the centre can
            // be read without knowing either. The result is in radians per sample; dividing by 2π
            // gives the fraction responseAt() expects.
            const double w0Slow = std::acos (s.a1 / (s.b0 + s.b2));
            const double w0Fast = std::acos (f.a1 / (f.b0 + f.b2));
            EXPECT_NEAR (w0Fast / w0Slow, scale, 1.0e-9);
            EXPECT_NEAR (decibels (f.getCoefficients().responseAt (w0Fast / (2.0 * M_PI))),
                             decibels (s.getCoefficients().responseAt (w0Slow / (2.0 * M_PI))), 1.0e-9);
        }
        // Speed must not touch the coil angles, nor shift the sequence of draws they come from.
        EXPECT_EQ (fast->coilAngles, slow->coilAngles);

        // The cartridge low-pass is down 3 dB at its scaled frequency (before its gain).
        const double lowpassHz = model == 2 ? 8000.0 : (model == 3 ? 5000.0 : 6000.0);
        const double lowpassDb = model == 2 ? 0.0 : (model == 3 ? 2.6 : 2.0);
        // The section's own gain in dB, taken off below so that the roll-off alone remains. For
        // Hifi it is about -97.9 dB, so the response at the corner should read about -100.9 dB;
        // -3.0103 dB is half the power.
        const double unit = 20.0 * std::log10 (std::pow (10.0, lowpassDb / 20.0) * 1.2732395447351628e-05);
        EXPECT_NEAR (decibels (fast->lowpassSection.getCoefficients().responseAt (lowpassHz * scale / oversampledRate)) - unit, -3.0103, 1.0e-3);

        EXPECT_DOUBLE_EQ (fast->noiseLoops[0].rate, 2000.0 * rpm / (100.0 / 3.0));
        EXPECT_DOUBLE_EQ (slow->noiseLoops[1].rate, 2000.0);
    }
}

TEST (PickupDesign, CartridgeSectionsOfEachModel)
{
    // Far from the peaks only the shelves count: Hifi +18 dB at the bottom, -10 dB at the
    // top; Midfi -6.1 dB at the bottom plus the +3 dB of its last section.
    const auto hifi = chainWith (2);
    const auto club = chainWith (3);
    const auto midfi = chainWith (4);
    EXPECT_EQ (hifi->cartridgeEq.numSections, 3);
    EXPECT_EQ (club->cartridgeEq.numSections, 4);
    EXPECT_EQ (midfi->cartridgeEq.numSections, 4);
    // The probe points sit well outside the peaks: 5 Hz at the bottom, and 80 kHz at the top,
    // which is still below half the rate of 88.2 kHz.
    EXPECT_NEAR (decibels (responseOf (hifi->cartridgeEq.sections, 5.0 / oversampledRate)), 18.0, 0.1);
    EXPECT_NEAR (decibels (responseOf (hifi->cartridgeEq.sections, 80000.0 / oversampledRate)), -10.0, 0.2);
    EXPECT_NEAR (decibels (responseOf (midfi->cartridgeEq.sections, 1.0 / oversampledRate)), -6.1 + 3.0, 0.1);

    // The noise section: the recording curve with its 3 Hz integrator, scaled to -55 dB (Hifi)
    // of the unit displacement at 1 kHz.
    EXPECT_NEAR (decibels (hifi->noiseSection.getCoefficients().responseAt (1000.0 / oversampledRate)),
                 -55.0 + 20.0 * std::log10 (1.2732395447351628e-05), 1.0e-6);
    // Club uses -54.4 dB in place of Hifi's -55; added to the reference of about -97.9 dB this
    // expects about -152.3 dB.
    EXPECT_NEAR (decibels (club->noiseSection.getCoefficients().responseAt (1000.0 / oversampledRate)),
                 -54.4 + 20.0 * std::log10 (1.2732395447351628e-05), 1.0e-6);
}

TEST (StylusGeometry, MidfiCornerIsContinuousAtItsKnee)
{
    StylusGeometry stylus;
    stylus.model = 4;
    stylus.rate = oversampledRate;
    // The speed of the stylus is left at its default, for which this knee holds. The division by
    // 100 turns centimetres into metres.
    const double knee = 11.960516824252961 / 100.0; // radius at 33 1/3 rpm
    std::vector<double> below, above;
    // One radius just inside the knee and one just outside select the two branches of the corner
    // formula. They are so close that a real step between the branches would stand out against the
    // tolerance.
    for (double radius : { knee * (1.0 - 1.0e-12), knee * (1.0 + 1.0e-12) })
    {
        stylus.radius = radius;
        stylus.compute();
        auto& out = radius < knee ? below : above;
        out = { stylus.b0, stylus.b1, stylus.b2, stylus.b3, stylus.a1, stylus.a2, stylus.a3 };
    }
    for (size_t i = 0; i < below.size(); ++i)
        EXPECT_NEAR (below[i], above[i], 1.0e-9 * std::max (1.0, std::abs (below[i]))) << i;

    // At the knee the first-order corner is 18 kHz: about -3 dB there, from both sections
    // together a little more (the second-order one sits at 23.4 kHz).
    stylus.radius = knee;
    // compute() has to run again after the radius changes, because the loop above left the
    // coefficients of its last radius in place.
    stylus.compute();
    const double f = 18000.0;
    // processFrame() works in place on two channels; the sine goes through the first and the
    // second stays silent. The capture is by reference so that the filter state carries over from
    // one sample to the next.
    auto run = [&stylus] (double x)
    {
        double y = 0.0;
        stylus.processFrame (x, y);
        return x;
    };
    const double measured = decibels (measureSineResponse (run, f, oversampledRate, 2000, 17640));
    EXPECT_LT (measured, -3.0);
    EXPECT_GT (measured, -6.0);
}

TEST (StylusGeometry, ShelfFollowsTheWavelengthAndTurnsIntoTheIdentityWhereItHasNoneLeft)
{
    // Hifi near the label at 33 1/3: a high shelf falling to 1/k above its corner.
    StylusGeometry stylus;
    stylus.model = 2;
    stylus.rate = oversampledRate;
    stylus.radius = 0.06;
    stylus.compute();
    const double w = 109955.74287564275 / oversampledRate;
    // With these inputs w is 0.6233 and the first factor 4.055; dividing by 0.06 / 0.13 gives k of
    // about 8.79, so the top of the band is expected near -18.9 dB.
    const double k = (std::sqrt (w * w + 6.0) / w) / (0.06 / 0.13);
    // The shelf is read as a second-order section, so b3 and a3 do not enter. It must reach 1/k at
    // half the rate and leave DC untouched.
    EXPECT_NEAR (decibels (BiquadCoefficients { stylus.b0, stylus.b1, stylus.b2, stylus.a1, stylus.a2 }.responseAt (0.5)),
                 20.0 * std::log10 (1.0 / k), 1.0e-9);
    EXPECT_NEAR (decibels (BiquadCoefficients { stylus.b0, stylus.b1, stylus.b2, stylus.a1, stylus.a2 }.responseAt (0.0)), 0.0, 1.0e-9);

    // k below 1 (78 rpm near the outer edge at 88.2 kHz): the identity, never NaN; likewise
    // Club at high speed.
    for (int32_t model : { 2, 3 })
    {
        // The same object still holds the shelf computed above, so compute() has to overwrite the
        // feedback terms too when it falls back to the identity. By the formula above, this radius
        // and rate would still give k of about 1.91 at 33 1/3 rpm; the higher speed takes it below
        // 1.
        stylus.model = model;
        stylus.rate = 88200.0;
        stylus.rpm = 78.0;
        stylus.radius = 0.15;
        stylus.compute();
        EXPECT_EQ (stylus.b0, 1.0) << model;
        EXPECT_EQ (stylus.b1, 0.0);
        EXPECT_EQ (stylus.a1, 0.0);
        EXPECT_EQ (stylus.a2, 0.0);
    }
}

TEST (GrooveNoise, TablesHaveTheirLengthsAndLevelsAndTheDesignRemovesTheirMean)
{
    // Indexed by model - 2 and loop, since models 2 to 4 are the ones with tables.
    const size_t lengths[3][2] = { { 7195, 7199 }, { 7613, 7751 }, { 7191, 7117 } };
    for (int32_t model = 2; model <= 4; ++model)
    {
        const auto chain = chainWith (model);
        for (int32_t loop = 0; loop < 2; ++loop)
        {
            const auto& table = grooveNoiseTable (model, loop);
            ASSERT_EQ (table.size(), lengths[model - 2][loop]);
            double peak = 0.0;
            for (double v : table)
                peak = std::max (peak, std::abs (v));
            EXPECT_LE (peak, 4100.0);
            EXPECT_GT (peak, 3000.0);

            // Low frequencies dominate: neighbouring values are strongly correlated.
            double lag0 = 0.0, lag1 = 0.0;
            // Correlation at a lag of one sample. Both sums start at index 1 so they cover the
            // same number of products; white noise would give a ratio near 0.
            for (size_t i = 1; i < table.size(); ++i)
            {
                lag0 += table[i] * table[i];
                lag1 += table[i] * table[i - 1];
            }
            EXPECT_GT (lag1 / lag0, 0.5);

            const auto& samples = chain->noiseLoops[(size_t) loop].samples;
            ASSERT_EQ (samples.size(), table.size());
            // A remaining mean would play as a constant offset under the noise, so the installed
            // copy must be centred although the source table need not be.
            const double mean = std::accumulate (samples.begin(), samples.end(), 0.0) / (double) samples.size();
            EXPECT_NEAR (mean, 0.0, 1.0e-20);
        }
    }
    // A model without noise and a loop index past the second both give an empty table, so a caller
    // can test for that instead of checking ranges first.
    EXPECT_TRUE (grooveNoiseTable (1, 0).empty());
    EXPECT_TRUE (grooveNoiseTable (2, 2).empty());
}

TEST (GrooveNoise, ALoopEmitsOneScaledValuePerTableStepAndRestartsItsCounter)
{
    LoopedSample loop;
    loop.samples = { 1.0, 2.0, 3.0 };
    loop.rate = 1000.0;
    loop.sampleRate = 4000.0;
    // No table entry has been played yet, so the first frame already counts as a new step and
    // emits a value.
    loop.lastIndex = -1;

    std::vector<double> out;
    for (int n = 0; n < 13; ++n)
        out.push_back (playNoiseLoop (loop));
    // At 4000 frames for 1000 table steps a second, a step lasts four frames: the value comes
    // once, scaled by 4, then three zeros follow, which keeps the average at the table value. The
    // 13th frame wraps round to the first entry.
    const std::vector<double> expected { 4, 0, 0, 0, 8, 0, 0, 0, 12, 0, 0, 0, 4 };
    EXPECT_EQ (out, expected);

    // From ten million the counter goes back to 0 within the same call, which keeps it from
    // growing without limit.
    loop.position = 10000000;
    playNoiseLoop (loop);
    EXPECT_EQ (loop.position, 0);
}

TEST (PickupParameters, DefectsSwitchGatesDustNoiseAndWear)
{
    PlaybackChain chain;
    // The amount is in percent and reaches the two generators with opposite signs, so 40 becomes
    // -0.4 and 0.4.
    chain.applyWear (true, true, 40.0);
    EXPECT_TRUE (chain.wearEnabled);
    EXPECT_EQ (chain.wearGenerators[0].wearAmount, -0.4);
    EXPECT_EQ (chain.wearGenerators[1].wearAmount, 0.4);

    chain.applyWear (false, false, 40.0);
    // Unlike dust and noise, wear stays enabled with its switches off and has its amounts set to
    // zero instead. The first amount is then -0.0, which EXPECT_EQ treats as equal to 0.0, so the
    // sign needs its own check.
    EXPECT_TRUE (chain.wearEnabled);
    EXPECT_EQ (chain.wearGenerators[0].wearAmount, 0.0);
    EXPECT_TRUE (std::signbit (chain.wearGenerators[0].wearAmount));
    EXPECT_EQ (chain.wearGenerators[1].wearAmount, 0.0);

    // The first argument overrules the second: with it false, dust stays off although its own
    // switch is on. applyNoise() is held to the same rule below.
    chain.applyDust (false, true, -6.0, 30.0, 70.0);
    EXPECT_FALSE (chain.dustEnabled);
    chain.applyDust (true, true, -6.0, 30.0, 70.0);
    EXPECT_TRUE (chain.dustEnabled);
    // Levels are in dB and amounts in percent: -6 dB becomes about 0.501, and 30 and 70 become 0.3
    // and 0.7.
    EXPECT_DOUBLE_EQ (chain.dustLevel, std::pow (10.0, -6.0 / 20.0));
    EXPECT_DOUBLE_EQ (chain.crackleGenerators[1].amount, 0.3);
    EXPECT_DOUBLE_EQ (chain.clickGenerators[0].amount, 0.7);

    chain.applyNoise (false, true, 3.0);
    EXPECT_FALSE (chain.noiseEnabled);
    chain.applyNoise (true, true, 3.0);
    EXPECT_TRUE (chain.noiseEnabled);
    EXPECT_DOUBLE_EQ (chain.noiseLevel, std::pow (10.0, 3.0 / 20.0));
}

TEST (PickupParameters, ChainTakesItsGeneratorSeedsInEngineOrder)
{
    // Must come before the chain is built, because the generators take their seeds during
    // construction. Members are constructed in declaration order, so moving one of these
    // generators, or adding another that takes a seed ahead of them, shifts the numbers below.
    restartSurfaceSeedsForTests();
    const PlaybackChain chain;
    EXPECT_EQ (chain.crackleGenerators[0].events.state, 1u);
    EXPECT_EQ (chain.crackleGenerators[0].levels.state, 2u);
    EXPECT_EQ (chain.crackleGenerators[1].events.state, 3u);
    EXPECT_EQ (chain.crackleGenerators[1].levels.state, 4u);
    EXPECT_EQ (chain.clickGenerators[0].random.state, 5u);
    EXPECT_EQ (chain.clickGenerators[1].random.state, 6u);
    EXPECT_EQ (chain.wearGenerators[0].random.state, 7u);
    EXPECT_EQ (chain.wearGenerators[1].random.state, 8u);
}

TEST (PickupParameters, AModelChangeWhilePlayingWaitsForTheFadeAndARateChangeDoesNot)
{
    PlaybackChain chain;
    // A short fade lets the test count its frames one by one.
    chain.fadeLength = 10;

    // Before the audio thread has run the chain a change applies at once.
    chain.selectModel (2, 100, oversampledRate);
    EXPECT_EQ (chain.designModel, 2);
    // The design seed is the given seed plus 5, also after the later change to model 3.
    EXPECT_EQ (chain.designSeed, 105);
    EXPECT_FALSE (chain.updatePending);

    // These calls stand in for the audio thread. Twelve frames are two more than the fade needs,
    // which shows that the position stops at the fade length.
    for (int frame = 0; frame < 12; ++frame)
        EXPECT_FALSE (chain.advanceModelChange());
    EXPECT_TRUE (chain.deferralAllowed);
    EXPECT_FALSE (chain.fadingOut);
    EXPECT_EQ (chain.fadePosition, 10u);

    // Same rate while playing: deferred; the fade counts down for 10 frames and the 11th
    // frame applies the change.
    chain.selectModel (4, 100, oversampledRate);
    EXPECT_TRUE (chain.updatePending);
    EXPECT_EQ (chain.designModel, 2);
    // The old design stays in use for the whole fade-out, so the coefficients are not swapped
    // while the chain is still audible.
    for (int frame = 0; frame < 10; ++frame)
    {
        EXPECT_FALSE (chain.advanceModelChange()) << frame;
        EXPECT_TRUE (chain.fadingOut);
    }
    EXPECT_EQ (chain.designModel, 2);
    // The return value is true just on the frame that applies the change. The fade-in then starts
    // from zero, so the next call leaves the position at 1.
    EXPECT_TRUE (chain.advanceModelChange());
    EXPECT_EQ (chain.designModel, 4);
    EXPECT_FALSE (chain.updatePending);
    EXPECT_FALSE (chain.advanceModelChange());
    EXPECT_EQ (chain.fadePosition, 1u);

    // A new rate applies at once; the lathe outputs leave the chain as it is.
    chain.selectModel (3, 100, 88200.0);
    // A deferred change would keep running filters designed for the old rate, so a new rate skips
    // the fade even while the chain is playing.
    EXPECT_EQ (chain.designModel, 3);
    EXPECT_EQ (chain.fs, 88200.0);
    // Model 1 is ignored as a whole: the seed 7 and the rate 44100 that come with it are dropped
    // too, and the previous model, seed and rate stay.
    chain.selectModel (1, 7, 44100.0);
    EXPECT_EQ (chain.pickupModel, 3);
    EXPECT_EQ (chain.designSeed, 105);
    EXPECT_EQ (chain.fs, 88200.0);
}
