#include "dsp/ResponseFirFilter.h"

#include "dsp/FilterDesign.h"
#include "support/SineResponse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace
{
std::complex<double> cascadeResponse (const BiquadCascade& cascade, double f)
{
    std::complex<double> h (1.0, 0.0);
    for (const auto& stage : cascade.stages)
        h *= stage.getCoefficients().responseAt (f);
    return h;
}

// The cascade's group delay in samples at f (cycles per sample), from the phase difference of
// two nearby points, which does not care where the phase wraps.
double groupDelaySamples (const BiquadCascade& cascade, double f)
{
    const double step = 1.0e-7;
    const auto ratio = cascadeResponse (cascade, f + step) / cascadeResponse (cascade, f - step);
    return -std::arg (ratio) / (2.0 * M_PI * 2.0 * step);
}

// The FIR's response at f from its taps.
std::complex<double> kernelResponse (const ResponseFirFilter& filter, double f)
{
    std::complex<double> sum;
    for (int n = 0; n < filter.getFftSize(); ++n)
        sum += filter.getKernel()[n] * std::polar (1.0, -2.0 * M_PI * f * n);
    return sum;
}

std::vector<double> impulseResponse (ResponseFirFilter& filter, size_t length)
{
    std::vector<double> y;
    for (size_t n = 0; n < length; ++n)
        y.push_back (filter.processSample (n == 0 ? 1.0 : 0.0));
    return y;
}

// The 24 dB per octave high-pass at 200 Hz, 48 kHz: its group delay passes N/16 = 150 samples
// a little below the corner, well above the lowest bins.
void prepareHighPass (ResponseFirFilter& filter)
{
    filter.setSampleRate (48000.0);
    designFilterByType (filter, 4, 200.0 / 48000.0);
    filter.designFromResponse();
}

void expectPureDelay (const std::vector<double>& y, size_t delay)
{
    for (size_t n = 0; n < y.size(); ++n)
        ASSERT_NEAR (y[n], n == delay ? 1.0 : 0.0, 1.0e-12) << "sample " << n;
}
} // namespace

TEST (ResponseFirFilter, FftSizeFollowsTheKernelDurationAtEachRate)
{
    const struct
    {
        double rate;
        int fftSize, latency;
    } cases[] = { { 44100.0, 2304, 3456 }, { 48000.0, 2400, 3600 }, { 88200.0, 4608, 6912 }, { 96000.0, 4800, 7200 } };

    for (const auto& c : cases)
    {
        ResponseFirFilter filter;
        filter.setSampleRate (c.rate);
        EXPECT_EQ (filter.getFftSize(), c.fftSize) << c.rate;
        EXPECT_EQ (filter.getLatencySamples(), c.latency) << c.rate;
        EXPECT_EQ (filter.getConvolver().getBlockSize(), (uint32_t) c.fftSize);
        EXPECT_TRUE (filter.getConvolver().isPassThrough());
        EXPECT_TRUE (filter.getConvolver().isCentred());
    }
}

TEST (ResponseFirFilter, IdentityCascadeGivesACentredUnitKernelAndAPureDelay)
{
    ResponseFirFilter filter;
    filter.setSampleRate (48000.0);
    const int n = filter.getFftSize();

    // Before any design the signal already comes through with the final delay.
    expectPureDelay (impulseResponse (filter, 4000), 3600);

    filter.cascade.setNumStages (3); // identity stages
    filter.designFromResponse();
    EXPECT_EQ (filter.getTransitionBin(), 5);
    EXPECT_EQ (filter.getDcPhaseMultiple(), 0);
    EXPECT_FALSE (filter.getConvolver().isPassThrough());
    for (int i = 0; i < n; ++i)
        ASSERT_NEAR (filter.getKernel()[i], i == n / 2 ? 1.0 : 0.0, 1.0e-12) << i;

    ResponseFirFilter fresh; // from zero state, so the impulse is the only input
    fresh.setSampleRate (48000.0);
    fresh.designFromResponse();
    expectPureDelay (impulseResponse (fresh, 8000), (size_t) (n + n / 2));
}

TEST (ResponseFirFilter, HighPassTransitionWhereTheGroupDelayReachesASixteenthOfTheFft)
{
    ResponseFirFilter filter;
    prepareHighPass (filter);
    const int n = filter.getFftSize(), k = filter.getTransitionBin();
    ASSERT_EQ (n, 2400);
    ASSERT_GT (k, 5);
    EXPECT_GE (groupDelaySamples (filter.cascade, (double) k / n), 150.0);
    for (int above = k + 1; above < n / 2; ++above)
        ASSERT_LT (groupDelaySamples (filter.cascade, (double) above / n), 150.0) << above;

    // At 0 Hz the quadratic phase meets the multiple m of π that the design chose, without a
    // jump to the neighbouring bins (which the window would average towards 0): the FIR's
    // response there is e^{j·m·π}.
    EXPECT_NEAR (kernelResponse (filter, 0.0).real(), filter.getDcPhaseMultiple() % 2 == 0 ? 1.0 : -1.0, 0.02);
}

TEST (ResponseFirFilter, CombinedResponseHasTheCascadeMagnitudeAndALinearPhase)
{
    const double rate = 48000.0;
    ResponseFirFilter filter;
    prepareHighPass (filter);
    const int n = filter.getFftSize(), k = filter.getTransitionBin();
    const double delay = n + n / 2;

    // Over the bins from three times the transition up (nearer to it the window smooths the
    // FIR's response), from the taps: cascade times FIR equals the cascade's magnitude with the
    // phase of a delay of N + N/2.
    double worstDb = 0.0, worstPhase = 0.0;
    for (int bin = 3 * k; bin < n / 2; ++bin)
    {
        const double f = (double) bin / n;
        const auto cascade = cascadeResponse (filter.cascade, f);
        const auto combined = cascade * kernelResponse (filter, f) * std::polar (1.0, 2.0 * M_PI * f * (double) (n / 2));
        worstDb = std::max (worstDb, std::abs (decibels (combined) - decibels (cascade)));
        worstPhase = std::max (worstPhase, std::abs (std::arg (combined)));
    }
    EXPECT_LT (worstDb, 0.005);
    EXPECT_LT (worstPhase, 0.001);

    // On a running signal, through the cascade and the convolver.
    for (double frequency : { 600.0, 1000.0, 7000.0, 18000.0 })
    {
        ResponseFirFilter running;
        prepareHighPass (running);
        const auto measured = measureSineResponse ([&running] (double x)
                                                   { return running.processSample (x); },
                                                   frequency, rate, (int) rate, (int) rate);
        const double f = frequency / rate;
        EXPECT_NEAR (decibels (measured), decibels (cascadeResponse (running.cascade, f)), 0.01) << frequency;
        EXPECT_NEAR (std::arg (measured * std::polar (1.0, 2.0 * M_PI * f * delay)), 0.0, 0.001) << frequency;
    }
}

TEST (ResponseFirFilter, SameRateKeepsTheFirAndANewRateDropsIt)
{
    ResponseFirFilter filter;
    filter.setSampleRate (44100.0);
    designFilterByType (filter, 2, 50.0 / 44100.0);
    filter.designFromResponse();
    const std::vector<double> kernel (filter.getKernel(), filter.getKernel() + filter.getFftSize());

    filter.setSampleRate (44100.0);
    EXPECT_FALSE (filter.getConvolver().isPassThrough());
    EXPECT_EQ (std::vector<double> (filter.getKernel(), filter.getKernel() + filter.getFftSize()), kernel);

    filter.setSampleRate (48000.0);
    EXPECT_EQ (filter.getFftSize(), 2400);
    EXPECT_TRUE (filter.getConvolver().isPassThrough());
}

TEST (BiquadCascadeResponse, ProductOverStagesWithTheLimitWherePoleAndZeroMeet)
{
    BiquadCascade cascade;
    cascade.setNumStages (3);
    // A stage with a double pole and zero at z = -1 (an H(s) = 1 curve with no prewarp room).
    cascade.stages[0].setCoefficients ({ 1.0, 2.0, 1.0, -2.0, -1.0 });
    cascade.stages[2].setCoefficients ({ 0.2, 0.3, 0.1, 0.5, -0.3 });

    const double rate = 1000.0;
    const double frequencies[] = { 0.0, 100.0, 250.0, 499.0, 500.0 };
    ResponseGrid grid;
    grid.setFrequencies (frequencies, 5, rate);
    std::vector<std::complex<double>> out (2); // resized to the grid
    cascade.evaluateResponse (grid, out);
    ASSERT_EQ (out.size(), 5u);

    for (size_t i = 0; i < 5; ++i)
    {
        ASSERT_TRUE (std::isfinite (out[i].real()) && std::isfinite (out[i].imag())) << i;
        const auto expected = cascade.stages[2].getCoefficients().responseAt (frequencies[i] / rate);
        EXPECT_NEAR (std::abs (out[i] - expected), 0.0, 1.0e-9) << i;
    }
}
