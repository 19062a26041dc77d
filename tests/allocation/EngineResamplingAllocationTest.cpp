/*
 * Drives each resampler set through its upsampler and both decimators with varying block lengths,
 * under one allocation count. The sets are designed and the buffers sized for the longest run
 * beforehand, so the count covers processing and reset alone.
 */
#include "AllocationCounter.h"

#include "engine/ResamplerSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

TEST (EngineResamplingAllocation, EverySetResamplesWithoutAllocatingAtAnyWriteIndex)
{
    ResamplerSets sets;
    ASSERT_TRUE (designResamplerSets (sets));

    // Sub-blocks of 1 to 32 frames take the block path, longer runs the frame path; both move
    // the write indices through every position and across the wraps.
    constexpr std::uint32_t longest = 4096;
    // The upsampled buffer has room for 8 frames per input frame, 32768 in all.
    std::vector<StereoFrame> input (longest), up (longest * 8), output (longest);
    for (std::uint32_t i = 0; i < longest; ++i)
        input[i] = { std::sin (0.01 * i), std::cos (0.013 * i) };
    std::mt19937 random (1);
    std::uniform_int_distribution<std::uint32_t> blockSize (1, 32), runSize (33, longest);

    ScopedAllocationCount count;
    double sum = 0.0;
    for (auto& set : sets)
    {
        for (int round = 0; round < 300; ++round)
        {
            // Rounds 49, 99, ... 299 are long runs, 6 of the 300 per set.
            const std::uint32_t n = round % 50 == 49 ? runSize (random) : blockSize (random);
            set.upsampler.process (input.data(), up.data(), n);
            set.decimatorMain.process (up.data(), output.data(), n);
            set.decimatorSecond.process (up.data(), output.data(), n);
            sum += output[n - 1][0];
        }
        // Still inside the count, so resetting must not allocate either.
        set.reset();
    }
    EXPECT_EQ (count.count(), 0u);
    EXPECT_TRUE (std::isfinite (sum));
}
