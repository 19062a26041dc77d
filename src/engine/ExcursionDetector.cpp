/*
 * Turns a stereo block into displacement, splits it into three bands and finds one set of gains
 * that serves both channels. splitIntoBands() supplies the bands that computeWallGains() reads.
 * The filters and both gain computers carry state from block to block, so blocks must come in
 * order, each once.
 */
#include "engine/ExcursionDetector.h"

#include "dsp/EmphasisFilter.h"
#include "dsp/VectorOps.h"

#include <algorithm>

void ExcursionDetector::prepare (double sampleRate)
{
    // Programme signal (recorded velocity) to displacement.
    EmphasisFilter::design (inputEmphasis, 2, sampleRate);

    const auto split = bandSplitFilters (sampleRate);
    for (std::size_t k = 0; k < 3; ++k)
        bandFilters[k].setCoefficients (split[k]);

    for (auto& wall : walls)
        wall.prepare (sampleRate);
}

void ExcursionDetector::reset() noexcept
{
    inputEmphasis.reset();
    for (auto& filter : bandFilters)
        filter.reset();
    for (auto& wall : walls)
        wall.reset();
}

void ExcursionDetector::setTimes (double attackMs, double releaseMs, double sampleRate) noexcept
{
    for (auto& wall : walls)
        wall.setTimes (attackMs, releaseMs, sampleRate);
}

void ExcursionDetector::splitIntoBands (const StereoBlock& block, std::array<StereoBlock, 3>& bands) noexcept
{
    const int n = std::clamp (block.count, 0, StereoBlock::maxFrames);
    // Works on a copy, so the caller's block stays as it was.
    StereoBlock displacement = block;
    inputEmphasis.processInterleaved (displacement.interleaved(), n);
    VectorOps::multiply (displacement.interleaved(), displacementScale, 2 * (std::size_t) n);

    for (std::size_t k = 0; k < 3; ++k)
    {
        bands[k] = displacement;
        bands[k].count = n;
        bandFilters[k].processInterleaved (bands[k].interleaved(), n);
    }
}

void ExcursionDetector::computeWallGains (const std::array<StereoBlock, 3>& bands, BandGains* gains) noexcept
{
    const int n = std::clamp (bands[0].count, 0, StereoBlock::maxFrames);
    // The first wall writes straight into the caller's array and the second into this one, so
    // `gains` needs room for n entries.
    std::array<BandGains, MonoBlock::capacity> rightGains;

    for (std::size_t wall = 0; wall < 2; ++wall)
    {
        std::array<MonoBlock, 3> components;
        for (std::size_t k = 0; k < 3; ++k)
        {
            components[k].count = n;
            for (int i = 0; i < n; ++i)
                components[k][i] = bands[k][i][wall];
        }
        walls[wall].computeGains (components[0], components[1], components[2], wall == 0 ? gains : rightGains.data(), limit,
                                  absoluteCeiling);
    }

    // The wall that needs more reduction decides, value by value: 0.8 and 0.5 give 0.5 for both
    // channels.
    for (int i = 0; i < n; ++i)
        gains[i].takeMinimum (rightGains[(std::size_t) i]);
}
