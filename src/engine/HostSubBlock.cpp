/*
 * Takes one host block through the engine in place: the input is faded and put through the input
 * stage at the host rate, then up-sampled, processed in chunks of the host block's length and
 * decimated back. The secondary block is cleared before anything else, and the oversampled path
 * writes it only with `extraOutputs`. Ramps, filters and delays carry on from call to call, so
 * blocks have to come in playing order.
 */
#include "engine/BlockOps.h"
#include "engine/LatheEngine.h"

#include <algorithm>
#include <array>
#include <cmath>

void LatheEngine::processHostSubBlock (StereoBlock& block, std::int64_t hostPosition, bool rolling, bool nonRealtime,
                                       StereoBlock& secondary, bool extraOutputs) noexcept
{
    secondary.count = block.count;
    std::fill (secondary.frames.begin(), secondary.frames.end(), StereoFrame {});

    fadeInput (block);
    processInputStage (block);
    runOversampled (block, hostPosition - hostLatency, rolling, nonRealtime, secondary, extraOutputs);
}

void LatheEngine::fadeInput (StereoBlock& block) noexcept
{
    if (inputRamp.isIdleOpen())
        return;

    for (int i = 0; i < block.count; ++i)
    {
        const double g = inputRamp.nextGain();
        block[i] = { block[i][0] * g, block[i][1] * g };
    }
    if (inputRamp.isIdleClosed())
        std::fill_n (block.frames.begin(), block.count, StereoFrame {});
}

void LatheEngine::runOversampled (StereoBlock& block, std::int64_t hostPosition, bool rolling, bool nonRealtime,
                                  StereoBlock& secondary, bool extraOutputs) noexcept
{
    const std::uint32_t factor = oversamplingFactor;
    if (factor <= 1 || activeUpsampler == nullptr)
    {
        processOversampledBlock (block, hostPosition, rolling, nonRealtime, secondary, extraOutputs);
        return;
    }

    const int n = block.count;
    // Room for a factor of 8 at most. Neither array is initialised: `upSecondary` is written and
    // read only with `extraOutputs`.
    std::array<StereoFrame, StereoBlock::maxFrames * 8> upMain, upSecondary;
    activeUpsampler->process (block, upMain.data());

    // The up-sampler's delay moves the oversampled frames back by half its prototype.
    std::int64_t position = (std::int64_t) factor * hostPosition - (std::int64_t) (activeUpsampler->getPrototypeLength() / 2);

    for (std::uint32_t k = 0; k < factor; ++k)
    {
        StereoFrame* const chunkFrames = upMain.data() + (std::size_t) k * (std::size_t) n;
        StereoBlock chunk, secondChunk;
        chunk.count = secondChunk.count = n;
        std::copy_n (chunkFrames, n, chunk.frames.begin());

        processOversampledBlock (chunk, position, rolling, nonRealtime, secondChunk, extraOutputs);

        for (int i = 0; i < n; ++i)
            chunkFrames[i] = factorAlignDelayMain.process (chunk[i]);
        if (extraOutputs)
        {
            StereoFrame* const secondFrames = upSecondary.data() + (std::size_t) k * (std::size_t) n;
            for (int i = 0; i < n; ++i)
                secondFrames[i] = factorAlignDelaySecond.process (secondChunk[i]);
        }

        // While the transport stands, each chunk gets the same position. Rolling with factor 4 and
        // 64 frames, it advances 4 × 64 = 256 in all, as far as factor * hostPosition moves for
        // the next block.
        if (rolling)
            position += n;
    }

    activeDecimatorMain->process (upMain.data(), block.frames.data(), (std::uint32_t) n);
    if (extraOutputs)
        activeDecimatorSecond->process (upSecondary.data(), secondary.frames.data(), (std::uint32_t) n);
}

// The frame that finds the count at `period` starts a new hold with its own magnitudes instead of
// joining the old maximum, so a value can drop there and at no other frame.
void LatheEngine::PeakHold::take (const StereoBlock& block) noexcept
{
    for (int i = 0; i < block.count; ++i)
    {
        const double left = std::abs (block[i][0]), right = std::abs (block[i][1]);
        if (count < period)
        {
            value[0] = std::max (value[0], left);
            value[1] = std::max (value[1], right);
            ++count;
        }
        else
        {
            value[0] = left;
            value[1] = right;
            count = 0;
        }
    }
}
