/*
 * Tests the FIR design from several sides: tap values and symmetry, the window shapes alone,
 * normalisation to unit sum, and the frequency response of a finished kernel. For the response,
 * the kernel is loaded into a FirStage and measuredGain drives it with sines, so the figures cover
 * design and convolution together. The factor argument sets the sinc spacing: a tap at distance d
 * from the centre sits at d / (factor / 2).
 */
#include "dsp/WindowedSincFir.h"
#include "dsp/FirStage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace
{
constexpr double pi = 3.141592653589793238462643383279502884;

double sum (const std::vector<double>& taps) { return std::accumulate (taps.begin(), taps.end(), 0.0); }

// |H(f)| of a kernel run through a FirStage, measured with a stepped sine: a sine in the left
// channel and a cosine in the right, so that once the kernel is full of signal the magnitude of
// the output frame is the gain at that frequency. f is a fraction of the sample rate.
double measuredGain (const FirStage& stage, double f)
{
    const std::uint32_t taps = stage.getTapCount();
    // Three kernel lengths leave room for many window positions. With 173 taps, steps of 7 give 50
    // positions, each fully covered by signal.
    const std::uint32_t frames = 3 * taps;

    // Newest first, as the stage reads its windows.
    std::vector<StereoFrame> signal (frames);
    for (std::uint32_t j = 0; j < frames; ++j)
    {
        // Index 0 is the newest frame, so the phase falls as j grows.
        const double phase = 2.0 * pi * f * (double) (frames - 1 - j);
        signal[j] = { std::sin (phase), std::cos (phase) };
    }

    double peak = 0.0;
    for (std::uint32_t j = 0; j + taps <= frames; j += 7)
    {
        const StereoFrame y = stage.apply (&signal[j]);
        peak = std::max (peak, std::hypot (y[0], y[1]));
    }
    return peak;
}

double toDecibels (double gain) { return 20.0 * std::log10 (gain); }
} // namespace

TEST (WindowedSincFir, HalfBandKernelIsSymmetricWithExactZerosAndUnitSum)
{
    // The centre tap is (173 - 1) / 2 = 86. With factor 4 the sinc argument is d / 2, a whole
    // number at every even distance, hence the zeros there.
    const auto kernel = designWindowedSincFir (173, blackmanHarris7Window, 4.0);
    ASSERT_EQ (kernel.size(), 173u);

    EXPECT_NEAR (kernel[86], 0.49999999995, 1e-11);
    EXPECT_EQ (std::max_element (kernel.begin(), kernel.end()) - kernel.begin(), 86);
    EXPECT_NEAR (sum (kernel), 1.0, 1e-15);

    for (std::size_t d = 1; d <= 86; ++d)
    {
        EXPECT_NEAR (kernel[86 - d], kernel[86 + d], 1e-16) << d;
        if (d % 2 == 0)
        {
            // The comparison is exact on purpose: a plain std::sin (pi * n) leaves a residue
            // around 1e-16 instead of zero, so the design has to produce true zeros.
            EXPECT_EQ (kernel[86 - d], 0.0) << d;
            EXPECT_EQ (kernel[86 + d], 0.0) << d;
        }
        else
            EXPECT_NE (kernel[86 + d], 0.0) << d;
    }
}

TEST (WindowedSincFir, BlackmanHarrisWindowsPeakAtOneAndEndNearZero)
{
    struct Case
    {
        std::int32_t type;
        double end;
    };
    for (const Case& c : { Case { blackmanHarris4Window, 6.0e-5 }, Case { blackmanHarris7Window, 6.3e-8 } })
    {
        EXPECT_NEAR (windowedSincWindowValue (c.type, 0.5), 1.0, 1e-15) << c.type;
        // The tolerance is one percent of the end value itself, since an absolute one would hide
        // an error in numbers this small.
        EXPECT_NEAR (windowedSincWindowValue (c.type, 0.0), c.end, c.end * 0.01) << c.type;
        EXPECT_NEAR (windowedSincWindowValue (c.type, 1.0), c.end, c.end * 0.01) << c.type;
        EXPECT_NEAR (windowedSincWindowValue (c.type, 0.2), windowedSincWindowValue (c.type, 0.8), 1e-15) << c.type;
    }

    EXPECT_NEAR (windowedSincWindowValue (hannWindow, 0.0), 0.0, 1e-15);
    EXPECT_NEAR (windowedSincWindowValue (hannWindow, 0.25), 0.5, 1e-15);
    EXPECT_EQ (windowedSincWindowValue (sincWindow, 0.5), 1.0);
    // A quarter of the way along is halfway from the edge to the centre, so the value is sin (pi /
    // 2) / (pi / 2) = 2 / pi.
    EXPECT_NEAR (windowedSincWindowValue (sincWindow, 0.25), 2.0 / pi, 1e-15);
}

TEST (WindowedSincFir, EveryWindowNormalisesToUnitSumAndUnknownTypesAreRectangular)
{
    // Length 64 has no middle tap, its centre lying between taps 31 and 32, so the even case is
    // covered too.
    for (std::int32_t type = 0; type <= 5; ++type)
        for (std::uint32_t length : { 3u, 23u, 64u, 689u })
            EXPECT_NEAR (sum (designWindowedSincFir (length, type, 8.0)), 1.0, 1e-14) << type << " " << length;

    // Types 0 and 5: the plain truncated sinc, normalised.
    const std::uint32_t length = 31;
    std::vector<double> sinc (length);
    for (std::uint32_t i = 0; i < length; ++i)
    {
        // 15 is the centre of 31 taps and 1.5 is half of the factor 3 used below. The centre needs
        // its own case because 0 / 0 is not a number.
        const double x = ((double) i - 15.0) / 1.5;
        sinc[i] = x == 0.0 ? 1.0 : std::sin (pi * x) / (pi * x);
    }
    const double s = sum (sinc);

    for (std::int32_t type : { 0, 5 })
    {
        const auto kernel = designWindowedSincFir (length, type, 3.0);
        for (std::uint32_t i = 0; i < length; ++i)
            EXPECT_NEAR (kernel[i], sinc[i] / s, 1e-15) << type << " " << i;
    }
}

TEST (WindowedSincFir, FactorTwoGivesAUnitImpulseAndDegenerateLengthsStayFinite)
{
    for (std::int32_t type = 0; type <= 4; ++type)
    {
        // Factor 2 puts the taps one whole sinc step apart, so all but the centre fall on zeros
        // and no window can change the result.
        const auto kernel = designWindowedSincFir (25, type, 2.0);
        for (std::uint32_t i = 0; i < 25; ++i)
            EXPECT_EQ (kernel[i], i == 12 ? 1.0 : 0.0) << type << " " << i;
    }

    EXPECT_TRUE (designWindowedSincFir (0, blackmanHarris7Window, 4.0).empty());
    // With a single tap, a window position of i / (length - 1) would be 0 / 0, so this length must
    // still give a plain 1.
    for (std::int32_t type = 0; type <= 4; ++type)
        EXPECT_EQ (designWindowedSincFir (1, type, 4.0), std::vector<double> { 1.0 }) << type;
}

TEST (WindowedSincFir, HalfBandResponseOnASineSweep)
{
    const auto kernel = designWindowedSincFir (173, blackmanHarris7Window, 4.0);
    const FirStage stage (kernel.data(), (std::uint32_t) kernel.size(), 0);

    double passRipple = 0.0;
    // The absolute value counts boosts and cuts alike.
    for (double f = 0.0; f <= 0.2; f += 0.005)
        passRipple = std::max (passRipple, std::abs (toDecibels (measuredGain (stage, f))));

    // The peak stays a linear gain until the end, so a gain of 0 never reaches the logarithm
    // inside the loop.
    double stopPeak = 0.0;
    for (double f = 0.3; f <= 0.5; f += 0.0025)
        stopPeak = std::max (stopPeak, measuredGain (stage, f));

    RecordProperty ("passBandRippleDb", std::to_string (passRipple));
    RecordProperty ("stopBandAttenuationDb", std::to_string (-toDecibels (stopPeak)));
    std::printf ("half-band 173 taps: pass band (0 .. 0.2 fs) within %.3g dB, stop band (0.3 .. 0.5 fs) %.1f dB down\n",
                 passRipple,
                 -toDecibels (stopPeak));

    EXPECT_NEAR (measuredGain (stage, 0.25), 0.5, 1e-9); // a half-band filter is 6 dB down at a quarter of the rate
    // In a half-band filter the gains at f and 0.5 - f add up to about 1, so a stop band 180 dB
    // down (1e-9) implies a ripple near 1e-8 dB, far inside this limit.
    EXPECT_LT (passRipple, 1e-6);
    EXPECT_LT (toDecibels (stopPeak), -180.0);
}
