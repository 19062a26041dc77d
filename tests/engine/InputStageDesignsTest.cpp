/*
 * Checks filter designs against independently written formulas: high-pass sections, the excursion
 * band, Butterworth low-pass records, the velocity kernel and the width allowance. The high-pass
 * designs leave two forms in the stage, digital sections for the cascade and analog records in
 * rad/s, and both are tested. Coefficients are compared where a closed form is at hand, while the
 * steep filters are judged by their response at a few frequencies. The kernel test runs its stage
 * from prepare through the design to the convolver.
 */
#include "engine/InputStageDesigns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace
{
/** The bilinear prewarp of the designs: 1 / tan(π f), 0 from half the rate on. */
double prewarp (double f) { return 2.0 * M_PI * f < M_PI ? 1.0 / std::tan (M_PI * f) : 0.0; }

/** 20·log10 |H| of a cascade of two-channel sections at `f` cycles per sample. */
double cascadeDb (const FilterCascade& cascade, double f)
{
    // The product runs over the whole `sections` container, not up to numSections, so any entry
    // beyond the active ones has to be an identity.
    std::complex<double> h (1.0, 0.0);
    for (const auto& section : cascade.sections)
        h *= section.getCoefficients().responseAt (f);
    return 20.0 * std::log10 (std::abs (h));
}

/** 20·log10 |H| of analog records at `omega` rad/s. */
double recordsDb (const std::vector<AnalogSection>& records, double omega)
{
    // With s = jω the square of s is -ω², so the outer coefficients give the real part and the
    // middle one the imaginary part. At ω = 0 only b0 / a0 is left.
    std::complex<double> h (1.0, 0.0);
    for (const auto& r : records)
        h *= std::complex<double> (r.b0 - r.b2 * omega * omega, r.b1 * omega)
           / std::complex<double> (r.a0 - r.a2 * omega * omega, r.a1 * omega);
    return 20.0 * std::log10 (std::abs (h));
}

void expectCoefficients (const BiquadCoefficients& actual, const BiquadCoefficients& expected)
{
    EXPECT_NEAR (actual.b0, expected.b0, 1.0e-12);
    EXPECT_NEAR (actual.b1, expected.b1, 1.0e-12);
    EXPECT_NEAR (actual.b2, expected.b2, 1.0e-12);
    EXPECT_NEAR (actual.a1, expected.a1, 1.0e-12);
    EXPECT_NEAR (actual.a2, expected.a2, 1.0e-12);
}

/** The damped second-order high-pass as the closed form writes it. */
BiquadCoefficients secondOrderHighPass (double k, double d)
{
    // Comes from putting s = k (1 - 1/z) / (1 + 1/z) into s² / (s² + d s + 1) and dividing by D.
    // The a terms are stored negated, so the filter adds its feedback.
    const double D = k * k + d * k + 1.0;
    return { k * k / D, -2.0 * k * k / D, k * k / D, -2.0 * (1.0 - k * k) / D, -(k * k - d * k + 1.0) / D };
}
} // namespace

TEST (InputStageDesigns, TheTwelveAndEighteenDecibelHighPassesAreTheirDampedClosedForms)
{
    constexpr double rate = 48000.0;

    // 30000 Hz lies above half the rate, where k is 0: all b coefficients vanish and the section
    // passes nothing. 23999 Hz sits just below that edge.
    for (const double hz : { 20.0, 80.0, 400.0, 23999.0, 30000.0 })
    {
        SCOPED_TRACE (hz);
        const double f = hz / rate;
        const double k = prewarp (f);
        const double w = 2.0 * M_PI * f * rate;

        // The design gets f in cycles per sample, so it needs the stage's sample rate to write the
        // analog records in rad/s.
        HostSectionStage stage;
        stage.sampleRate = rate;

        designExcursionHighPass (stage, f, 0);
        ASSERT_EQ (stage.cascade.numSections, 1);
        expectCoefficients (stage.cascade.sections[0].getCoefficients(), secondOrderHighPass (k, 1.3679890560875514));
        ASSERT_EQ (stage.analogSections.size(), 1u);
        EXPECT_DOUBLE_EQ (stage.analogSections[0].b2, 1.0 / (w * w));
        EXPECT_DOUBLE_EQ (stage.analogSections[0].a1, 1.3679890560875514 / w);
        EXPECT_EQ (stage.analogSections[0].b0, 0.0);

        // The same stage is designed again, so this also shows that the first result is replaced.
        // Slope 1 puts a first-order section ahead of the second-order one.
        designExcursionHighPass (stage, f, 1);
        ASSERT_EQ (stage.cascade.numSections, 2);
        const double D = k + 1.0;
        expectCoefficients (stage.cascade.sections[0].getCoefficients(), { k / D, -k / D, 0.0, (k - 1.0) / D, 0.0 });
        expectCoefficients (stage.cascade.sections[1].getCoefficients(), secondOrderHighPass (k, 0.9794319294809012));
        EXPECT_DOUBLE_EQ (stage.analogSections[0].b1, 1.0 / w);
        EXPECT_DOUBLE_EQ (stage.analogSections[0].a1, 1.0 / w);
    }
}

TEST (InputStageDesigns, TheSteepHighPassesAreHalfPowerAtTheCutoffAndSixtyDecibelsDownBelowTheirStopband)
{
    constexpr double rate = 44100.0;
    const double f = 100.0 / rate;
    // The stopband edges of the prototypes of 4, 8 and 12 poles, mapped to the high-pass.
    const struct { std::int32_t slope; int sections; double stopbandRatio; } cases[] {
        { 2, 2, 3.4185 }, { 3, 4, 1.4863 }, { 4, 6, 1.2074 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.slope);
        HostSectionStage stage;
        stage.sampleRate = rate;
        designExcursionHighPass (stage, f, c.slope);

        ASSERT_EQ (stage.cascade.numSections, c.sections);
        ASSERT_EQ ((int) stage.analogSections.size(), c.sections);
        EXPECT_NEAR (cascadeDb (stage.cascade, f), -3.0103, 0.01);
        EXPECT_NEAR (cascadeDb (stage.cascade, 20.0 * f), 0.0, 0.05);
        // The tested frequency lies about 1 % under the stopband edge: for four poles 100 / 3.4185
        // / 1.01 is about 28.96 Hz.
        EXPECT_LT (cascadeDb (stage.cascade, f / c.stopbandRatio / 1.01), -59.9);
        EXPECT_NEAR (recordsDb (stage.analogSections, 2.0 * M_PI * 100.0), -3.0103, 0.01);
    }

}

TEST (InputStageDesigns, TheExcursionBandIsTheBilinearImageOfTheLiftMinusOne)
{
    // At 0.5 and 0.7 k is 0 and the expected coefficients become 1, 2, 1, -2, -1. Numerator and
    // denominator are then equal, so the band passes everything with gain 1.
    for (const double f : { 0.0005, 0.01, 0.2, 0.5, 0.7 })
    {
        SCOPED_TRACE (f);
        const double k = prewarp (f);
        const double D = k * k + 3.3333333333333335 * k + 1.0;
        const double c1 = -2.0 * (1.0 - k * k) / D;
        const double c2 = -(k * k - 3.3333333333333335 * k + 1.0) / D;
        const double n0 = k * k + 4.714045207910317 * k + 2.0;
        const double n1 = 2.0 * (2.0 - k * k);
        const double n2 = k * k - 4.714045207910317 * k + 2.0;

        // Subtracting 1 from H means subtracting the denominator from the numerator. c1 and c2
        // already hold the negated denominator terms, which is why they are added.
        expectCoefficients (designExcursionBand (f), { n0 / D - 1.0, n1 / D + c1, n2 / D + c2, c1, c2 });
    }

    // H - 1 vanishes far above the cutoff and is +3 dB (2 - 1 = 1 in gain) at 0 Hz.
    const auto band = designExcursionBand (0.001);
    EXPECT_NEAR (std::abs (band.responseAt (0.0)), 1.0, 1.0e-9);
    EXPECT_LT (std::abs (band.responseAt (0.2)), 0.01);
}

TEST (InputStageDesigns, ButterworthRecordsCarryTheDampingsOfTheirOrderAndAreHalfPowerAtTheCorner)
{
    const double w = 2.0 * M_PI * 8000.0;
    // The pole count n is twice the number of dampings, plus one for a first-order record: 1, 2,
    // 3, 4, 8 and 12. Each damping is 2 sin of an odd multiple of π / (2n); for n = 4 these are 2
    // sin(π/8) = 0.765 and 2 sin(3π/8) = 1.848.
    const struct { std::int32_t slope; bool firstOrder; std::vector<double> dampings; } cases[] {
        { 0, true, {} },
        { 1, false, { 1.414213562373095 } },
        { 2, true, { 1.0 } },
        { 3, false, { 0.7653668647301795, 1.8477590650225735 } },
        { 4, false, { 0.3901806440322564, 1.111140466039204, 1.6629392246050907, 1.9615705608064609 } },
        { 5, false, { 0.26105238444010276, 0.7653668647301795, 1.2175228580174413, 1.5867066805824699, 1.8477590650225735,
                      1.9828897227476208 } },
    };

    std::vector<AnalogSection> records;
    // Twelve poles need six records, the largest case. The storage address is compared at the end,
    // so a design that reallocates the vector fails.
    records.reserve (6);
    const auto* storage = records.data();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.slope);
        designButterworthLowPass (records, c.slope, w);

        std::size_t next = 0;
        if (c.firstOrder)
        {
            ASSERT_FALSE (records.empty());
            EXPECT_EQ (records[0].a2, 0.0);
            EXPECT_DOUBLE_EQ (records[0].a1, 1.0 / w);
            next = 1;
        }
        ASSERT_EQ (records.size(), next + c.dampings.size());
        for (std::size_t i = 0; i < c.dampings.size(); ++i)
        {
            EXPECT_DOUBLE_EQ (records[next + i].a2, 1.0 / (w * w));
            EXPECT_DOUBLE_EQ (records[next + i].a1, c.dampings[i] / w);
            EXPECT_EQ (records[next + i].b0, 1.0);
        }

        EXPECT_NEAR (recordsDb (records, w), -3.0103, 1.0e-3);
        EXPECT_NEAR (recordsDb (records, 0.0), 0.0, 1.0e-12);
    }
    EXPECT_EQ (records.data(), storage);
}

TEST (InputStageDesigns, TheVelocityKernelIsCentredWindowedAndFollowsTheButterworthMagnitude)
{
    constexpr double rate = 48000.0;
    VelocityLowPass stage;
    ASSERT_TRUE (stage.prepare (rate));
    const auto n = (std::size_t) stage.designFft.getSize();

    designVelocityLowPass (stage, 6000.0 / rate, 1);

    const double* kernel = stage.kernel.data();
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i)
        sum += kernel[i];
    // 0 Hz is forced to 1 (the window spreads it over its neighbours, which lie a little below
    // 1); the window at the ends is 0; the kernel is symmetric about N/2.
    EXPECT_NEAR (sum, 1.0, 1.0e-4);
    EXPECT_EQ (kernel[0], 0.0);
    // Index 0 has no partner, since n would lie past the end; the last pair compared is 1 and n -
    // 1.
    for (std::size_t i = 1; i < n / 2; ++i)
        ASSERT_NEAR (kernel[n / 2 - i], kernel[n / 2 + i], 1.0e-15);

    // Through the convolver: an impulse comes out as the kernel, delayed by the block; its
    // magnitude follows the records where the window's smoothing (about two bins) is small
    // against the slope.
    stage.convolver.clear();
    std::vector<double> response (3 * n);
    for (std::size_t i = 0; i < response.size(); ++i)
        response[i] = stage.convolver.processSample (i == 0 ? 1.0 : 0.0, 0.0)[0];

    for (const double hz : { 500.0, 2000.0, 4000.0, 6000.0 })
    {
        SCOPED_TRACE (hz);
        std::complex<double> h;
        // A Fourier sum at one frequency. The delay turns only the phase, so the magnitude can be
        // compared directly with the records.
        for (std::size_t i = 0; i < response.size(); ++i)
            h += response[i] * std::polar (1.0, -2.0 * M_PI * hz / rate * (double) i);
        EXPECT_NEAR (20.0 * std::log10 (std::abs (h)), recordsDb (stage.analogRecords, 2.0 * M_PI * hz), 0.1);
    }
}

TEST (InputStageDesigns, TheWidthAllowanceLeavesTheDynamicPitchItsMinimalWidth)
{
    // Widths are in µm and the result is in metres. The first row fits b = (75 + 55) / 2 = 65 and
    // a = (100 + 55) / 2 = 77.5, so (77.5 - 55) / 2 = 11.25. d fits half the room between limit
    // and initial: 25 / 2 = 12.5.
    const struct { double limit, initial, minimal; bool fixedPitch; double allowance; } cases[] {
        { 100.0, 75.0, 55.0, false, 11.25e-6 }, // b - m = 10 µm < d = 12.5 µm: (a - m) / 2
        { 100.0, 75.0, 55.0, true, 12.5e-6 },   // min (d, b)
        { 75.0, 75.0, 55.0, true, 1.0e-6 },     // no room: the 1 µm floor
        { 100.0, 75.0, 20.0, false, 12.5e-6 },  // b - m = 27.5 µm >= d: d
    };

    for (const auto& c : cases)
        EXPECT_NEAR (widthAllowance (c.limit, c.initial, c.minimal, c.fixedPitch), c.allowance, 1.0e-15)
            << c.limit << " " << c.initial << " " << c.minimal << " " << c.fixedPitch;
}
