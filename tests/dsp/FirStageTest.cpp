/*
 * Tests the storage and arithmetic of an FIR stage, then how the 2x resampler splits its kernel
 * into a centre tap and a stage of side taps. The stage tests follow one object through successive
 * kernel loads and check which buffers, contents and positions survive. The resampler tests
 * compare the split with the full kernel, including lengths that put the centre on an odd or an
 * even index.
 */
#include "dsp/FirStage.h"
#include "dsp/FirResampler2x.h"
#include "dsp/WindowedSincFir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace
{
bool alignedTo16 (const void* p) { return reinterpret_cast<std::uintptr_t> (p) % 16 == 0; }

std::vector<double> ramp (std::uint32_t count, double first)
{
    std::vector<double> taps (count);
    for (std::uint32_t i = 0; i < count; ++i)
        taps[i] = first + (double) i;
    return taps;
}
} // namespace

TEST (FirStage, EmptyStageHasA32FrameHistoryWithThePositionAtItsEnd)
{
    const FirStage stage;
    EXPECT_EQ (stage.getTapCount(), 0u);
    EXPECT_EQ (stage.getHistoryLength(), 0u);
    EXPECT_EQ (stage.getHistoryFrames(), 0u);
    EXPECT_EQ (stage.getPosition(), 0u);
    // getHistory points past the margin, so the start of the storage lies historyMargin frames
    // before it.
    EXPECT_TRUE (alignedTo16 (stage.getHistory() - FirStage::historyMargin));
    EXPECT_EQ (stage.apply (stage.getHistory()), (StereoFrame { 0.0, 0.0 }));
}

TEST (FirStage, LoadKernelReallocatesOnlyWhatChanged)
{
    const auto seven = ramp (7, 1.0);
    FirStage source (seven.data(), 7, 10);
    source.setPosition (3);

    FirStage stage;
    // Takes over taps, history length and position from the source. The 7 taps occupy a capacity
    // of 8, and 9 taps further down need 16.
    stage.loadKernel (source);
    ASSERT_EQ (stage.getTapCount(), 7u);
    EXPECT_EQ (stage.getTapCapacity(), 8u);
    EXPECT_TRUE (alignedTo16 (stage.getTaps()));
    for (std::uint32_t i = 0; i < 7; ++i)
        EXPECT_EQ (stage.getTaps()[i], seven[i]);
    EXPECT_EQ (stage.getTaps()[7], 0.0); // padding is zero, so whole groups of taps can be read
    EXPECT_EQ (stage.getHistoryLength(), 10u);
    EXPECT_EQ (stage.getHistoryFrames(), 20u); // (2 * 10 + 32) frames in all, 32 of them margin
    EXPECT_EQ (stage.getPosition(), 3u);

    // Same tap count and history length: new taps and position, the history survives.
    stage.getHistory()[5] = { 0.25, -0.5 };
    const auto otherSeven = ramp (7, -3.0);
    FirStage same (otherSeven.data(), 7, 10);
    same.setPosition (9);
    // Kept to show that the second load leaves the buffer in place as well as its contents.
    const StereoFrame* historyBefore = stage.getHistory();
    stage.loadKernel (same);
    EXPECT_EQ (stage.getTaps()[6], 3.0);
    EXPECT_EQ (stage.getPosition(), 9u);
    EXPECT_EQ (stage.getHistory(), historyBefore);
    EXPECT_EQ (stage.getHistory()[5], (StereoFrame { 0.25, -0.5 }));

    // A new history length gives a fresh, zeroed history of (2n + 32) frames rounded up to 4.
    const auto nine = ramp (9, 1.0);
    stage.loadKernel (FirStage (nine.data(), 9, 11));
    EXPECT_EQ (stage.getTapCapacity(), 16u);
    EXPECT_EQ (stage.getTaps()[8], 9.0);
    // 2 * 11 + 32 is 54, rounded up to 56, which leaves 24 frames after the margin.
    EXPECT_EQ (stage.getHistoryFrames(), 56u - 32u);
    EXPECT_EQ (stage.getHistory()[5], (StereoFrame { 0.0, 0.0 }));
    // The position comes from the loaded stage, which never had one set, and not from the 9 held
    // before.
    EXPECT_EQ (stage.getPosition(), 0u);

    stage.getHistory()[2] = { 1.0, 1.0 };
    stage.resetHistory();
    EXPECT_EQ (stage.getHistory()[2], (StereoFrame { 0.0, 0.0 }));
    // A reset puts the position at the history length, not at zero.
    EXPECT_EQ (stage.getPosition(), 11u);
}

TEST (FirStage, ApplyIsTheDotProductForEveryTapCount)
{
    std::mt19937 random (7);
    std::uniform_real_distribution<double> value (-1.0, 1.0);

    for (std::uint32_t count : { 1u, 2u, 3u, 4u, 5u, 8u, 13u, 91u })
    {
        std::vector<double> taps (count);
        std::vector<StereoFrame> window (count);
        StereoFrame expected {};
        for (std::uint32_t k = 0; k < count; ++k)
        {
            taps[k] = value (random);
            window[k] = { value (random), value (random) };
            expected[0] += taps[k] * window[k][0];
            expected[1] += taps[k] * window[k][1];
        }

        // No history is needed, because apply reads the window passed to it.
        const FirStage stage (taps.data(), count, 0);
        const StereoFrame y = stage.apply (window.data());
        EXPECT_NEAR (y[0], expected[0], 1e-13) << count;
        EXPECT_NEAR (y[1], expected[1], 1e-13) << count;
    }
}

TEST (FirStage, TrimmedTapCountDropsOnlyAnOddTrailingZero)
{
    // One array serves all four cases, and the count decides which tap is last. With 3 taps the
    // last is 0.0 and is dropped, leaving 2; with 4 the last is also 0.0, but the count is already
    // even.
    const double endsInZero[] = { 1.0, 2.0, 0.0, 0.0 };
    EXPECT_EQ (FirStage::trimmedTapCount (endsInZero, 3), 2u);
    EXPECT_EQ (FirStage::trimmedTapCount (endsInZero, 4), 4u); // even counts stay
    EXPECT_EQ (FirStage::trimmedTapCount (endsInZero, 1), 1u); // last tap 1.0
    EXPECT_EQ (FirStage::trimmedTapCount (endsInZero, 0), 0u);
}

TEST (FirResampler2x, SplitsTheHalfBandKernelIntoCentreAndSideTaps)
{
    FirResampler2x resampler;
    resampler.setup (25, 2.0);

    const auto& kernel = resampler.getKernel();
    ASSERT_EQ (kernel, designWindowedSincFir (25, blackmanHarris7Window, 4.0));
    // The gain of 2 is applied to the centre and side taps, while the kernel itself stays
    // unscaled.
    EXPECT_EQ (resampler.getCentreTap(), 2.0 * kernel[12]);

    const FirStage& side = resampler.getSideTaps();
    ASSERT_EQ (side.getTapCount(), 12u);
    EXPECT_EQ (side.getTapCapacity(), 16u);
    // The centre is index 12, so the side taps are the odd indices from 1 to 23.
    for (std::uint32_t j = 0; j < 12; ++j)
        EXPECT_EQ (side.getTaps()[j], 2.0 * kernel[1 + 2 * j]) << j;
    for (std::uint32_t j = 12; j < 16; ++j)
        EXPECT_EQ (side.getTaps()[j], 0.0) << j;
    // The side stage holds taps only; the resampler keeps the history itself.
    EXPECT_EQ (side.getHistoryLength(), 0u);
    EXPECT_EQ (side.getPosition(), 0u);

    EXPECT_EQ (resampler.getHistoryLength(), 13u);
    EXPECT_EQ (resampler.getHistoryFrames(), 26u + 2u); // 58 frames rounded up to 60, 32 margin
    EXPECT_TRUE (alignedTo16 (resampler.getHistory()));
}

TEST (FirResampler2x, SideTapsAreThoseAtAnOddDistanceFromTheCentreForEveryLength)
{
    struct Case
    {
        std::uint32_t length, firstIndex, count;
    };
    // The centre is length / 2, and the first side tap is index 0 or 1, whichever has the other
    // parity. Length 26 has centre 13 and takes 0, 2, ... 24, which is 13 taps; length 173 has
    // centre 86 and takes 1, 3, ... 171, which is 86. Length 1 has a centre and no side taps.
    for (const Case& c : { Case { 24, 1, 12 }, Case { 26, 0, 13 }, Case { 27, 0, 14 }, Case { 173, 1, 86 }, Case { 3, 0, 2 }, Case { 1, 0, 0 } })
    {
        FirResampler2x resampler;
        resampler.setup (c.length, 1.0);
        const auto& kernel = resampler.getKernel();
        const FirStage& side = resampler.getSideTaps();

        EXPECT_EQ (resampler.getCentreTap(), kernel[c.length / 2]) << c.length;
        ASSERT_EQ (side.getTapCount(), c.count) << c.length;
        for (std::uint32_t j = 0; j < c.count; ++j)
            EXPECT_EQ (side.getTaps()[j], kernel[c.firstIndex + 2 * j]) << c.length << " " << j;
    }

    // For an odd length the side taps and the centre tap carry the whole kernel: the rest is 0.
    FirResampler2x resampler;
    resampler.setup (173, 1.0);
    double sideSum = 0.0;
    for (std::uint32_t j = 0; j < resampler.getSideTaps().getTapCount(); ++j)
        sideSum += resampler.getSideTaps().getTaps()[j];
    // The sum of all taps is the gain at DC, which is 1 here because the gain passed to setup is
    // 1.
    EXPECT_NEAR (resampler.getCentreTap() + sideSum, 1.0, 1e-15);
}
