/*
 * Builds a replacement filter stage before giving up the old one, and rewinds the write index once
 * processFrame nears the history's start.
 */
#include "engine/PolyphaseDecimator.h"

#include <algorithm>

bool PolyphaseDecimator::setup (const double* kernel, std::uint32_t length, std::uint32_t newFactor)
{
    // At w = 0 the input lands at indices -1 down to -F, so F must fit the margin.
    if (length == 0 || newFactor == 0 || newFactor > FirStage::historyMargin)
        return false;

    const std::uint32_t count = FirStage::trimmedTapCount (kernel, length);
    FirStage fresh (kernel, count, length);
    if (fresh.getTapCount() != count || fresh.getHistoryFrames() < 2 * length)
        return false;

    stage = std::move (fresh);
    stage.setPosition (length);
    factor = newFactor;
    return true;
}

std::uint32_t PolyphaseDecimator::moveNewestUp (std::uint32_t w) noexcept
{
    const std::uint32_t cap = stage.getHistoryLength();
    StereoFrame* frames = stage.getHistory();
    // With w = 1 and F = 4 this is index -3; w < F keeps source and destination from overlapping.
    const StereoFrame* newest = frames + ((std::ptrdiff_t) w - factor);
    std::copy (newest, newest + cap, frames + cap);
    return cap;
}
