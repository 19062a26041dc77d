#pragma once

#include "core/HeldLockWork.h"
#include "dsp/StereoBlock.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

/** The levels of one 3-second stretch of a disc side: peak and mean square per channel. */
struct LevelSlot
{
    double peakLeft = 0.0;
    double peakRight = 0.0;
    double meanSquareLeft = 0.0;
    double meanSquareRight = 0.0;
};

/** The 3-second level summary of one disc side, written by the audio thread as the side is cut
    and saved with the session. A new track has accumulated nothing (`lastSample` -1). */
struct SideLevelTrack
{
    /** Side-relative sample index of the last frame accumulated, -1 before the first. */
    std::int64_t lastSample = -1;
    /** Running sums of squares of the open slot, left and right. */
    double sumSquares[2] = { 0.0, 0.0 };
    /** Frames accumulated in the open slot. */
    std::int32_t count = 0;
    /** Frames per slot: three seconds at the host rate. */
    std::int32_t slotLength = 0;
    /** Running maxima of the absolute value in the open slot, left and right. */
    double peak[2] = { 0.0, 0.0 };
    /** One entry per completed slot of the side. */
    std::vector<LevelSlot> slots;
    /** Host-rate sample position at which the side begins. */
    std::int64_t startSample = 0;

    /** Seconds of programme per slot. */
    static constexpr double slotSeconds = 3.0;

    /** Frames per slot at `hostSampleRate`, truncated. */
    static std::int32_t slotLengthFor (double hostSampleRate) noexcept { return (std::int32_t) (hostSampleRate * slotSeconds); }

    /** Complete slots in `frames` of programme at `sampleRate`; none without frames or rate. */
    static std::size_t slotCountFor (std::int64_t frames, double sampleRate) noexcept
    {
        if (frames <= 0 || ! (sampleRate > 0.0))
            return 0;
        return (std::size_t) std::floor ((double) frames / sampleRate / slotSeconds);
    }

    /** Sizes the track for a side from host sample `beginSample` to `endSample` at `sampleRate`:
        one slot per complete 3 seconds, the slots that stay keep their levels, new ones are
        empty (-1). `replacement`, when it holds exactly that many slots and the count changes,
        is taken by exchange instead of resizing. [audio thread kept out] Allocates when the
        count changes without a replacement. */
    void setSpan (std::int64_t beginSample, std::int64_t endSample, double sampleRate,
                  std::vector<LevelSlot>* replacement = nullptr)
    {
        const auto slotCount = slotCountFor (endSample - beginSample, sampleRate);
        if (replacement != nullptr && replacement->size() == slotCount && slots.size() != slotCount)
        {
            slots.swap (*replacement);
        }
        else if (slots.size() != slotCount)
        {
            HeldLockWork::note (HeldLockWork::Kind::resize, "level slots");
            slots.resize (slotCount, LevelSlot { -1.0, -1.0, -1.0, -1.0 });
        }
        startSample = beginSample;
    }

    /** setSpan() in `storage`, sized before the lock for the new span's slot count and filled
        with empty slots (-1): the slots that stay are copied into it and it is taken by
        exchange, left with the slots before (to be freed after the lock). Storage of another
        count is not used. [audio thread kept out] Never allocates with storage of the new count. */
    void setSpanInStorage (std::int64_t beginSample, std::int64_t endSample, double sampleRate, std::vector<LevelSlot>& storage)
    {
        const auto slotCount = slotCountFor (endSample - beginSample, sampleRate);
        if (storage.size() == slotCount && slots.size() != slotCount)
            std::copy_n (slots.begin(), std::min (slots.size(), slotCount), storage.begin());
        setSpan (beginSample, endSample, sampleRate, &storage);
    }

    /** Accumulates the frames of `block`, whose first frame lies at host sample
        `firstSample` (the play position less the chain's latency). Frames before the side's
        start count nowhere; a run that does not continue the last frame starts afresh at the
        next slot boundary; a completed slot inside the side is stored. [audio thread] Never
        allocates. */
    void accumulate (const StereoBlock& block, std::int64_t firstSample) noexcept
    {
        if (slotLength <= 0)
            return;

        for (int i = 0; i < block.count; ++i)
        {
            const std::int64_t s = firstSample + i - startSample;
            if (s < 0)
                continue;

            const std::int64_t slot = s / slotLength;
            if (s != lastSample + 1)
            {
                lastSample = slot * slotLength - 1;
                restartSlot();
                if (s != slot * slotLength)
                    continue;
            }

            for (std::size_t c = 0; c < 2; ++c)
            {
                const double v = block[i][c];
                sumSquares[c] += v * v;
                peak[c] = std::max (peak[c], std::abs (v));
            }

            if (++count >= slotLength)
            {
                if (slot < (std::int64_t) slots.size())
                    slots[(std::size_t) slot] = { peak[0], peak[1], sumSquares[0] / slotLength, sumSquares[1] / slotLength };
                restartSlot();
            }
            lastSample = s;
        }
    }

    /** Forgets the open slot; completed slots and the start stay. [audio stopped] */
    void restart() noexcept
    {
        lastSample = -1;
        restartSlot();
    }

private:
    void restartSlot() noexcept
    {
        sumSquares[0] = sumSquares[1] = 0.0;
        count = 0;
        peak[0] = peak[1] = 0.0;
    }
};
