/*
 * Owns the memory of one FIR branch: padded taps, a history with a margin in front, and the dot
 * product that matches the tap count. Construction and loadKernel() allocate into fresh arrays and
 * move them in only on success, so that taps, count and function pointer change together.
 */
#include "dsp/FirStage.h"

#include "core/HeldLockWork.h"

#include <algorithm>

namespace
{
constexpr std::uint32_t roundUp (std::uint32_t value, std::uint32_t multiple) noexcept
{
    return (value + multiple - 1) / multiple * multiple;
}

// A length of 5 needs 2 * 5 + 32 = 42 frames and gets 44.
std::uint32_t historyFramesFor (std::uint32_t length) noexcept
{
    return roundUp (2 * length + FirStage::historyMargin, 4);
}
} // namespace

FirStage::FirStage()
{
    allocateHistory (0);
}

FirStage::FirStage (const double* sourceTaps, std::uint32_t count, std::uint32_t length)
{
    // With no taps or a failed allocation, tapCount stays 0 and dotProduct stays the version for 0
    // taps, so the two still agree and apply() gives silence.
    if (count > 0 && taps.allocate (roundUp (count, 8)))
    {
        std::copy (sourceTaps, sourceTaps + count, taps.data());
        tapCount = count;
        dotProduct = FirDotProduct::forCount (count);
    }

    allocateHistory (length);
}

bool FirStage::allocateHistory (std::uint32_t length)
{
    AlignedArray<StereoFrame, 16> fresh;
    if (! fresh.allocate (historyFramesFor (length)))
        return false;

    adoptHistory (std::move (fresh), length);
    return true;
}

// historyPosition points into the array's own storage, so it has to be set again whenever the
// array is replaced.
void FirStage::adoptHistory (AlignedArray<StereoFrame, 16>&& fresh, std::uint32_t length) noexcept
{
    history = std::move (fresh);
    historyPosition = history.data() + historyMargin;
    historyLength = length;
}

FirStage& FirStage::loadKernel (const FirStage& source)
{
    HeldLockWork::note (HeldLockWork::Kind::design, "FIR kernel");
    if (&source == this)
        return *this;

    // Everything that has to be allocated is allocated first, so that running out of memory
    // leaves the stage as it was.
    const bool newTaps = source.tapCount != tapCount;
    AlignedArray<double, 16> freshTaps;
    if (newTaps && source.tapCount > 0 && ! freshTaps.allocate (roundUp (source.tapCount, 8)))
        return *this;

    const bool newHistory = source.historyLength != historyLength;
    AlignedArray<StereoFrame, 16> freshHistory;
    if (newHistory && ! freshHistory.allocate (historyFramesFor (source.historyLength)))
        return *this;

    if (newTaps)
    {
        taps = std::move (freshTaps);
        tapCount = source.tapCount;
        dotProduct = source.dotProduct;
    }
    // Runs for an unchanged count as well, because the tap values may differ; dotProduct depends
    // on the count alone and can then stay.
    std::copy (source.taps.data(), source.taps.data() + tapCount, taps.data());

    // An unchanged history length keeps the frames the stage has already seen.
    if (newHistory)
        adoptHistory (std::move (freshHistory), source.historyLength);

    position = source.position;
    return *this;
}

std::uint32_t FirStage::trimmedTapCount (const double* taps, std::uint32_t count) noexcept
{
    // The parity test comes first, so a count of 0 reads no tap. Five taps ending in 0.0 become
    // four; four taps ending in 0.0 stay four.
    return (count % 2 == 1 && taps[count - 1] == 0.0) ? count - 1 : count;
}

void FirStage::resetHistory() noexcept
{
    std::fill (history.data(), history.data() + history.size(), StereoFrame {});
    // An owner that writes downward, as FirResampler2x::push() does, then starts at index n - 1
    // without first copying the history.
    position = historyLength;
}
