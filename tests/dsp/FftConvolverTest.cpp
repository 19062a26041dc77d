/*
 * Compares block convolution by FFT with a plain time-domain sum over the same seeded noise. A
 * convolver is set up with a block size N, optionally loaded with a kernel and then fed sample by
 * sample; its output lags by N, plus an offset when centred, and directConvolution takes that lag
 * as an argument. Without a kernel the signal passes through merely delayed. The last test keeps
 * one convolver running on a second thread while measured FFT plans replace the first ones.
 */
#include "dsp/FftConvolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

namespace
{
std::vector<double> randomSignal (size_t length, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<double> noise (-1.0, 1.0);
    std::vector<double> x (length);
    for (auto& v : x)
        v = noise (random);
    return x;
}

std::vector<double> run (FftConvolver& convolver, const std::vector<double>& x)
{
    std::vector<double> y;
    y.reserve (x.size());
    for (double v : x)
        y.push_back (convolver.processSample (v));
    return y;
}

// y[n] = Σ h[k]·x[n - delay - k]
std::vector<double> directConvolution (const std::vector<double>& x, const std::vector<double>& h, size_t delay)
{
    std::vector<double> y (x.size(), 0.0);
    for (size_t n = 0; n < x.size(); ++n)
        for (size_t k = 0; k < h.size(); ++k)
            if (n >= delay + k)
                y[n] += h[k] * x[n - delay - k];
    return y;
}

double peakOf (const std::vector<double>& v)
{
    double peak = 0.0;
    for (double x : v)
        peak = std::max (peak, std::abs (x));
    return peak;
}

// The tolerance grows with the loudest expected sample but stays at least 1e-12, since FFT
// rounding errors scale with the signal. The length check comes first because the loop indexes
// both vectors.
void expectMatches (const std::vector<double>& actual, const std::vector<double>& expected)
{
    ASSERT_EQ (actual.size(), expected.size());
    const double tolerance = 1.0e-12 * std::max (1.0, peakOf (expected));
    for (size_t n = 0; n < actual.size(); ++n)
        ASSERT_NEAR (actual[n], expected[n], tolerance) << "sample " << n;
}
} // namespace

TEST (ChooseBlockSize, SmallLengthsGiveAPowerOfTwoAboveAndLargerOnesFiveSmoothMultiplesOf32)
{
    // Below 32 the result is strictly greater than the length, so 16 gives 32; from 32 on a length
    // that fits is kept, so 32 gives 32 and 2400 gives 2400.
    const struct
    {
        uint32_t length, blockSize;
    } cases[] = {
        { 0, 1 },
        { 1, 2 },
        { 2, 4 },
        { 15, 16 },
        { 16, 32 },
        { 31, 32 },
        { 32, 32 },
        { 33, 64 },
        { 65, 96 },
        { 88, 96 },
        { 97, 128 },
        { 100, 128 },
        { 129, 160 },
        { 441, 480 },
        { 1000, 1024 },
        { 1103, 1152 },
        { 2205, 2304 },
        { 2400, 2400 },
        { 4410, 4608 },
        { 8820, 9216 },
        { 9600, 9600 },
        { 4800, 4800 },
        { 2147483648u, 2147483648u },
        { 0xffffffffu, 0 } // nothing fits 32 bits
    };

    for (const auto& c : cases)
        EXPECT_EQ (chooseBlockSize (c.length), c.blockSize) << c.length;

    // The rule itself over a range: the smallest 2^a·3^b·5^c (a >= 5) not below the length.
    const auto fitsRule = [] (uint32_t n)
    {
        // A number fits if nothing but 1 is left after dividing out 2, 3 and 5: 96 does, 224
        // leaves 7. Zero must not get here, as it would be divided forever.
        if (n % 32 != 0)
            return false;
        for (uint32_t p : { 2u, 3u, 5u })
            while (n % p == 0)
                n /= p;
        return n == 1;
    };
    for (uint32_t length = 32; length < 5000; ++length)
    {
        const uint32_t n = chooseBlockSize (length);
        // The comparison with the length stands first, so a returned 0 fails there and never
        // reaches fitsRule.
        ASSERT_TRUE (n >= length && fitsRule (n)) << length;
        for (uint32_t smaller = length; smaller < n; ++smaller)
            ASSERT_FALSE (fitsRule (smaller)) << length;
    }
}

TEST (FftConvolver, PassThroughDelaysByTheBlockOrByOneAndAHalfBlocksWhenCentred)
{
    const auto x = randomSignal (300, 1);

    for (bool centred : { false, true })
        for (uint32_t n : { 32u, 33u, 48u })
        {
            SCOPED_TRACE (testing::Message() << "N " << n << (centred ? " centred" : ""));
            FftConvolver convolver;
            ASSERT_TRUE (convolver.setup (n, centred));
            EXPECT_TRUE (convolver.isPassThrough());
            // The division truncates: N 33 centred gives 33 + 16 = 49 samples.
            const size_t delay = n + (centred ? n / 2 : 0);
            expectMatches (run (convolver, x), directConvolution (x, { 1.0 }, delay));
        }
}

TEST (FftConvolver, OneTapKernelDelaysByTheBlockPlusItsPlace)
{
    const auto x = randomSignal (200, 2);
    const double one = 1.0;

    FftConvolver plain;
    plain.setup (32, false);
    plain.loadKernel (&one, 1);
    EXPECT_FALSE (plain.isPassThrough());
    expectMatches (run (plain, x), directConvolution (x, { 1.0 }, 32));

    // Centred with N even, one tap sits at (N - 1)/2 = N/2 - 1.
    FftConvolver centred;
    centred.setup (32, true);
    centred.loadKernel (&one, 1);
    // One sample less than the centred pass-through delay of 32 + 16, which has no tap to place.
    expectMatches (run (centred, x), directConvolution (x, { 1.0 }, 32 + 15));

    // Removing the kernel returns to pass-through.
    centred.loadKernel (nullptr, 0);
    EXPECT_TRUE (centred.isPassThrough());
}

TEST (FftConvolver, MatchesDirectConvolutionAcrossBlocks)
{
    const auto x = randomSignal (1000, 3);

    for (uint32_t taps : { 1u, 7u, 20u, 32u })
        for (bool centred : { false, true })
        {
            SCOPED_TRACE (testing::Message() << taps << " taps" << (centred ? " centred" : ""));
            const auto h = randomSignal (taps, taps);
            FftConvolver convolver;
            convolver.setup (32, centred);
            convolver.loadKernel (h.data(), taps);
            // The spare room is split with the smaller half in front: 7 taps in 32 start at (32 -
            // 7) / 2 = 12.
            const size_t offset = centred ? (32 - taps) / 2 : 0;
            expectMatches (run (convolver, x), directConvolution (x, h, 32 + offset));
        }
}

TEST (FftConvolver, ImpulseGivesTheKernelWithItsTailInTheNextBlock)
{
    const uint32_t n = 32;
    const auto h = randomSignal (n, 9);
    FftConvolver convolver;
    convolver.setup (n, false);
    convolver.loadKernel (h.data(), n);

    // The impulse late in a block: its response straddles the boundary between two output
    // blocks and comes out by overlap-add.
    std::vector<double> x (6 * n, 0.0);
    x[20] = 1.0;
    const auto y = run (convolver, x);
    for (size_t i = 0; i < y.size(); ++i)
    {
        // The impulse at 20 puts the kernel at 52 to 83, across the block boundary at 64.
        const bool inKernel = i >= 20 + n && i < 20 + 2 * n;
        ASSERT_NEAR (y[i], inKernel ? h[i - 20 - n] : 0.0, 1.0e-12) << i;
    }
}

TEST (FftConvolver, TapsBeyondTheBlockAreDropped)
{
    const uint32_t n = 32;
    const auto h = randomSignal (n + 5, 4);
    const auto x = randomSignal (400, 5);
    FftConvolver convolver;
    convolver.setup (n, false);
    convolver.loadKernel (h.data(), n + 5);
    expectMatches (run (convolver, x), directConvolution (x, std::vector<double> (h.begin(), h.begin() + n), n));
}

TEST (FftConvolver, TheCallThatCompletesABlockReturnsWithoutThatBlock)
{
    const uint32_t n = 32;
    const double one = 1.0;
    FftConvolver convolver;
    convolver.setup (n, false);
    convolver.loadKernel (&one, 1);

    // A block of ones: had the block end folded its own result in, the last call of the block
    // would already return 1.
    for (uint32_t i = 0; i < n; ++i)
        EXPECT_EQ (convolver.processSample (1.0), 0.0) << i;
    // The first sample of the block comes out one call later, exactly N calls after it went in.
    EXPECT_NEAR (convolver.processSample (0.0), 1.0, 1.0e-12);
}

TEST (FftConvolver, UnpreparedConvolverPassesSilence)
{
    FftConvolver convolver;
    // A block size of 0 counts as success; loading a kernel then has no effect and the output is
    // silence, not the delayed input that a missing kernel gives otherwise.
    EXPECT_TRUE (convolver.setup (0, false));
    const double one = 1.0;
    convolver.loadKernel (&one, 1);
    EXPECT_EQ (convolver.getBlockSize(), 0u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (convolver.processSample (1.0), 0.0);
}

TEST (StereoFftConvolver, ChannelsAreConvolvedIndependentlyWithTheSameKernel)
{
    const uint32_t n = 64;
    const auto h = randomSignal (40, 6);
    const auto left = randomSignal (700, 7), right = randomSignal (700, 8);

    for (bool centred : { false, true })
    {
        StereoFftConvolver convolver;
        ASSERT_TRUE (convolver.setup (n, centred));
        convolver.loadKernel (h.data(), 40);
        std::vector<double> outLeft, outRight;
        for (size_t i = 0; i < left.size(); ++i)
        {
            const auto y = convolver.processSample (left[i], right[i]);
            outLeft.push_back (y[0]);
            outRight.push_back (y[1]);
        }
        // Both channels share the delay: 64, or 64 + (64 - 40) / 2 = 76 when centred. Their noise
        // differs, so a leak from one to the other would show.
        const size_t delay = n + (centred ? (n - 40) / 2 : 0);
        expectMatches (outLeft, directConvolution (left, h, delay));
        expectMatches (outRight, directConvolution (right, h, delay));
    }

    // Pass-through keeps the channels apart too.
    StereoFftConvolver passing;
    passing.setup (n, true);
    for (size_t i = 0; i < 200; ++i)
    {
        const auto y = passing.processSample (left[i], right[i]);
        const size_t delay = n + n / 2;
        // Exact equality holds since pass-through only moves samples, without the rounding of an
        // FFT.
        ASSERT_EQ (y[0], i >= delay ? left[i - delay] : 0.0);
        ASSERT_EQ (y[1], i >= delay ? right[i - delay] : 0.0);
    }
}

TEST (FftConvolver, ClearForgetsTheSignalInFlightAndKeepsTheKernel)
{
    const auto x = randomSignal (200, 5);
    const auto h = randomSignal (20, 6);
    FftConvolver convolver;
    convolver.setup (32, false);
    convolver.loadKernel (h.data(), 20);

    // 45 samples are one block of 32 and 13 of the next, so both an unfinished input block and an
    // overlap tail are there to be cleared.
    run (convolver, randomSignal (45, 7)); // stops in the middle of a block, tails pending
    convolver.clear();
    expectMatches (run (convolver, x), directConvolution (x, h, 32));
}

TEST (StereoFftConvolver, KeepsItsOutputWhileMeasuredPlansReplaceTheFirstOnes)
{
    // A size no other test uses, so that this process starts with quick estimates for it.
    const uint32_t n = 360;
    StereoFftConvolver convolver;
    ASSERT_TRUE (convolver.setup (n, false));
    const auto kernel = randomSignal (n, 3);
    convolver.loadKernel (kernel.data(), n);
    // Guards the premise: with measured plans from the start there would be no replacement to
    // observe.
    EXPECT_FALSE (convolver.hasMeasuredPlans());

    // Impulses 2N apart, opposite in the two channels: each one returns the kernel N frames
    // later, before the next arrives.
    std::atomic<bool> swapped { false };
    // This and blocksAfterSwap are plain variables written by the audio thread alone; the main
    // thread reads them only after the join.
    double worst = 0.0;
    int blocksAfterSwap = 0;
    std::thread audio ([&]
                       {
        // The upper bound on i ends the thread if the flag is never seen; the count of 8 then
        // fails below.
        for (uint64_t i = 0; blocksAfterSwap < 8 && i < 400000000; ++i)
        {
            const uint64_t phase = i % (2 * n);
            const double x = phase == 0 ? 1.0 : 0.0;
            const StereoFrame y = convolver.processSample (x, -x);
            const double expected = phase >= n ? kernel[phase - n] : 0.0;
            worst = std::max ({ worst, std::abs (y[0] - expected), std::abs (y[1] + expected) });
            // Counts the periods of 2N frames that end with the flag seen. The first may have
            // begun before it was set, so at least seven run wholly after it.
            if (phase == 2 * n - 1 && swapped.load())
                ++blocksAfterSwap;
        } });

    // The flag is raised only once this call has returned, while the audio thread keeps processing
    // throughout.
    RealFft::finishMeasuring();
    swapped = true;
    audio.join();

    EXPECT_TRUE (convolver.hasMeasuredPlans());
    EXPECT_EQ (blocksAfterSwap, 8);
    EXPECT_LT (worst, 1e-12);
}
