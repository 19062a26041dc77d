/*
 * Checks each dot product implementation against a long double reference, over tap counts that
 * cover short remainders and long kernels. The same taps and window go to the versions called
 * directly and to the one chosen by forCount.
 */
#include "dsp/AlignedMemory.h"
#include "dsp/FirDotProduct.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

TEST (FirDotProduct, EveryVersionIsTheDotProductForEveryTapCountAndReadsNothingPastIt)
{
    std::vector<std::pair<const char*, FirDotProduct::Function>> versions { { "baseline", FirDotProduct::baseline } };
    // The AVX2 version may only be called where the processor has those instructions; elsewhere it
    // would stop the test with an illegal instruction.
    if (FirDotProduct::hasAvx2Fma())
        versions.emplace_back ("avx2Fma", FirDotProduct::avx2Fma);

    std::mt19937 random (17);
    std::uniform_real_distribution<double> value (-1.0, 1.0);
    std::vector<std::uint32_t> counts;
    for (std::uint32_t count = 0; count <= 40; ++count)
        counts.push_back (count);
    for (std::uint32_t count : { 172u, 173u, 174u, 175u, 688u, 689u })
        counts.push_back (count);

    for (std::uint32_t count : counts)
    {
        // Taps are stored in whole groups of 8, so 13 taps get 16 slots. The window gets no such
        // padding.
        AlignedArray<double, 16> taps ((count + 7) / 8 * 8);
        // Exactly `count` frames, so that the address sanitizer sees any read past the window.
        std::unique_ptr<StereoFrame[]> window (new StereoFrame[count == 0 ? 1 : count]);
        long double expected[2] = {}, scale = 0;
        for (std::uint32_t k = 0; k < count; ++k)
        {
            taps[k] = value (random);
            window[k] = { value (random), value (random) };
            for (std::size_t c = 0; c < 2; ++c)
            {
                expected[c] += (long double) taps[k] * window[k][c];
                // Rounding error grows with the sum of the magnitudes, not with the result, which
                // may cancel to nearly zero. The tolerance is therefore scaled by this sum.
                scale += std::abs ((long double) taps[k] * window[k][c]);
            }
        }

        for (const auto& [name, function] : versions)
        {
            StereoFrame y;
            function (taps.data(), window.get(), count, y);
            for (std::size_t c = 0; c < 2; ++c)
                EXPECT_NEAR (y[c], (double) expected[c], 1e-15 * (double) scale + 1e-300) << name << " " << count;
        }
        // The version picked for the count (on this processor the one compiled for it, up to
        // the longest fixed count).
        StereoFrame chosen;
        FirDotProduct::forCount (count) (taps.data(), window.get(), count, chosen);
        for (std::size_t c = 0; c < 2; ++c)
            EXPECT_NEAR (chosen[c], (double) expected[c], 1e-15 * (double) scale + 1e-300) << count;
    }
}
