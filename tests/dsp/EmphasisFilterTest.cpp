#include "dsp/EmphasisFilter.h"

#include "dsp/ResponseGrid.h"
#include "support/SineResponse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace
{
constexpr double rate = 44100.0;

// The gain of a designed two-channel section, from its transfer function and from a sine run
// through the left channel; both must agree.
double checkedGainDb (uint32_t type, double frequency)
{
    FilterSection section;
    EmphasisFilter::design (section, type, rate);
    const double evaluated = decibels (EmphasisFilter::evaluateResponse (section, frequency / rate));

    // Two seconds let the slowest pole (3 Hz) settle; one second spans whole periods of every
    // integer frequency.
    const double measured = decibels (measureSineResponse ([&section] (double x)
                                                           {
                                                               double right = 0.0;
                                                               section.processFrame (x, right);
                                                               return x; },
                                                           frequency, rate, 2 * (int) rate, (int) rate));
    EXPECT_NEAR (measured, evaluated, 0.01) << "type " << type << " at " << frequency << " Hz";
    return evaluated;
}

void expectSameCoefficients (const BiquadCoefficients& a, const BiquadCoefficients& b)
{
    EXPECT_EQ (a.b0, b.b0);
    EXPECT_EQ (a.b1, b.b1);
    EXPECT_EQ (a.b2, b.b2);
    EXPECT_EQ (a.a1, b.a1);
    EXPECT_EQ (a.a2, b.a2);
}

// Roots of c0·z² + c1·z + c2 (the z-plane roots of c0 + c1·z⁻¹ + c2·z⁻²), real case.
std::pair<double, double> realRoots (double c0, double c1, double c2)
{
    const double d = std::sqrt (c1 * c1 - 4.0 * c0 * c2);
    return { (-c1 - d) / (2.0 * c0), (-c1 + d) / (2.0 * c0) };
}
} // namespace

TEST (EmphasisFilter, CurvesMatchTheirReferenceGainsAt44100)
{
    const struct
    {
        uint32_t type;
        double frequency, expectedDb, tolerance;
    } cases[] = {
        { 0, 20.0, -19.25, 0.005 },
        { 0, 100.0, -13.11, 0.005 },
        { 0, 1000.0, 0.0, 1.0e-12 },
        { 0, 10000.0, 14.14, 0.005 },
        { 0, 20000.0, 20.06, 0.005 },
        { 2, 20.0, 14.63, 0.005 },
        { 2, 1000.0, 0.0, 1.0e-12 },
        { 2, 20000.0, -6.48, 0.005 },
        { 8, 100.0, -20.00, 0.005 },
        { 8, 10000.0, 20.49, 0.005 },
        { 4, 20000.0, 33.1, 0.05 }, // the pole at z = -1 keeps the plain curve rising
        { 5, 1000.0, 0.0, 1.0e-12 },
        { 9, 5000.0, 0.0, 1.0e-12 }, // above 8: the identity
    };

    for (const auto& c : cases)
        EXPECT_NEAR (checkedGainDb (c.type, c.frequency), c.expectedDb, c.tolerance) << "type " << c.type << " at " << c.frequency << " Hz";

    // The odd types are the exact inverses of the even ones.
    for (double frequency : { 20.0, 100.0, 1000.0, 10000.0, 20000.0 })
    {
        EXPECT_NEAR (checkedGainDb (1, frequency), -checkedGainDb (0, frequency), 1.0e-9) << frequency;
        EXPECT_NEAR (checkedGainDb (3, frequency), -checkedGainDb (2, frequency), 1.0e-9) << frequency;
        EXPECT_NEAR (checkedGainDb (5, frequency), -checkedGainDb (4, frequency), 1.0e-9) << frequency;
    }
}

TEST (EmphasisFilter, TolerancedTypesFallBackToTheNominalCurves)
{
    // The two-channel design ignores tolerances: 6 and 7 are bit for bit 2 and 3.
    for (uint32_t type : { 2u, 3u })
    {
        FilterSection nominal, toleranced;
        EmphasisFilter::design (nominal, type, rate);
        EmphasisFilter::design (toleranced, type + 4, rate);
        expectSameCoefficients (nominal.getCoefficients(), toleranced.getCoefficients());
    }

    // With amount 0 the mono variants of 4 to 7 are the nominal 4, 5, 2 and 3.
    const uint32_t nominalOf[] = { 4, 5, 2, 3 };
    for (uint32_t type = 4; type <= 7; ++type)
    {
        FilterSection nominal;
        BiquadStage variant;
        EmphasisFilter::design (nominal, nominalOf[type - 4], rate);
        EmphasisFilter::designVariant (variant, type, 12345, rate, 0.0);
        expectSameCoefficients (nominal.getCoefficients(), variant.getCoefficients());
    }
}

TEST (EmphasisFilter, SeededTolerancesMoveTheTimeConstants)
{
    const auto r = EmphasisFilter::drawTolerances (4, 0);
    EXPECT_NEAR (r[0], -0.99984, 5.0e-6);
    EXPECT_NEAR (r[1], 0.51752, 5.0e-6);
    EXPECT_NEAR (r[2], 0.76976, 5.0e-6);

    // Types 4 and 5 with one seed (a recording and a playback network) deviate independently,
    // the same seed repeats, and every deviation is at least a tenth.
    const auto playback = EmphasisFilter::drawTolerances (5, 0);
    EXPECT_NE (playback[0], r[0]);
    EXPECT_EQ (EmphasisFilter::drawTolerances (4, 0), r);
    for (int32_t seed : { -2147483647 - 1, -5, 1, 99, 2147483647 })
        for (uint32_t type = 4; type <= 7; ++type)
            for (double value : EmphasisFilter::drawTolerances (type, seed))
            {
                EXPECT_GE (std::abs (value), 0.1);
                EXPECT_LE (std::abs (value), 1.0);
            }
    EXPECT_EQ (EmphasisFilter::drawTolerances (2, 0), (std::array<double, 3> {}));

    // The plain recording curve with amount 0.01 and seed 0: its digital zeros and pole sit where
    // the perturbed 3180, 75 and 318 µs map to (z = (K - T3/T)/(K + T3/T)).
    BiquadStage stage;
    EmphasisFilter::designVariant (stage, 4, 0, rate, 0.01);
    const double k = 1.0 / std::tan (M_PI * 2122.065907891938 / rate);
    const auto zeroOf = [k] (double t)
    { return (k - 7.5e-05 / t) / (k + 7.5e-05 / t); };
    const double t3 = 7.5e-05 * (1.0 + 0.01 * r[0]), t2 = 0.000318 * (1.0 + 0.01 * r[1]), t1 = 0.00318 * (1.0 + 0.01 * r[2]);

    const auto zeros = realRoots (stage.b0, stage.b1, stage.b2);
    EXPECT_NEAR (zeros.first, zeroOf (t3), 1.0e-12);
    EXPECT_NEAR (zeros.second, zeroOf (t1), 1.0e-12);
    // The denominator 1 - a1·z⁻¹ - a2·z⁻² has the roots -1 and the pole of 318 µs.
    EXPECT_NEAR (stage.a1 + 1.0, zeroOf (t2), 1.0e-12);
    EXPECT_NEAR (decibels (EmphasisFilter::evaluateVariantResponse (stage, 1000.0 / rate)), 0.0, 1.0e-12);
}

TEST (EmphasisFilter, IdentityAndDegenerateSections)
{
    const BiquadStage identity;
    for (double f : { 0.0, 0.01, 0.25, 0.49, 0.5 })
    {
        const auto h = EmphasisFilter::evaluateVariantResponse (identity, f);
        EXPECT_EQ (h.real(), 1.0);
        EXPECT_EQ (h.imag(), 0.0);
    }

    // Above type 8: H(s) = 1 maps to a double zero and pole at z = -1 that cancel.
    FilterSection flat;
    EmphasisFilter::design (flat, 42, rate);
    EXPECT_DOUBLE_EQ (flat.b0, 1.0);
    EXPECT_DOUBLE_EQ (flat.b1, 2.0);
    EXPECT_DOUBLE_EQ (flat.b2, 1.0);
    EXPECT_DOUBLE_EQ (flat.a1, -2.0);
    EXPECT_DOUBLE_EQ (flat.a2, -1.0);
    // At half the sample rate the denominator vanishes and the derivative ratio gives the limit.
    const auto atNyquist = EmphasisFilter::evaluateResponse (flat, 0.5);
    EXPECT_TRUE (std::isfinite (atNyquist.real()));
    EXPECT_NEAR (std::abs (atNyquist), 1.0, 1.0e-9);
}

TEST (ResponseGrid, PointsOnTheUnitCircleClampedAtHalfTheRate)
{
    const double frequencies[] = { 0.0, 11025.0, 22050.0, 30000.0 };
    ResponseGrid grid;
    grid.setFrequencies (frequencies, 4, rate);
    ASSERT_EQ (grid.zInverse.size(), 4u);
    ASSERT_EQ (grid.angularFrequencies.size(), 4u);

    EXPECT_EQ (grid.zInverse[0], std::complex<double> (1.0, 0.0));
    EXPECT_NEAR (grid.zInverse[1].real(), 0.0, 1.0e-15);
    EXPECT_NEAR (grid.zInverse[1].imag(), -1.0, 1.0e-15);
    EXPECT_EQ (grid.zInverse[3], std::complex<double> (std::cos (-M_PI), std::sin (-M_PI)));
    EXPECT_EQ (grid.zInverse[3], grid.zInverse[2]);
    EXPECT_DOUBLE_EQ (grid.angularFrequencies[3], 2.0 * M_PI * 30000.0);

    grid.setFrequencies (frequencies, 1, rate);
    EXPECT_EQ (grid.size(), 1u);
    EXPECT_EQ (grid.angularFrequencies.size(), 1u);
}
