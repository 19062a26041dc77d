#pragma once

#include "core/HeldLockWork.h"
#include "dsp/AlignedMemory.h"
#include "dsp/StereoFrame.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <cstring>

/** The extremum of the last W values at the cost of one group of 8 comparisons per level.

    Level 0 is a ring of the W values (the leaves), padded to a multiple of 8 with a neutral
    filler. Each further level holds one entry per group of 8 entries of the level below, the
    extremum of that group, again padded to a multiple of 8; levels are added while the last one
    has 16 entries or more, so the last one has 8, and the root after it holds their extremum.
    A push rewrites one leaf and the one group above it on every level, so it costs
    ceil(log8 W) groups of 8 comparisons whatever the window. All levels live in one 16-byte
    aligned array, one after the other, then the root.

    `Order` gives the value type (`Value`), the neutral filler (`filler()`, the value that never
    wins) and the pairwise extremum (`pick`). The accessors run on any thread and never
    allocate.
*/
template <typename Order>
class SlidingTree
{
public:
    using Value = typename Order::Value;

    /** Number of entries whose extremum forms one entry of the level above. */
    static constexpr std::uint32_t fanOut = 8;

    /** Window 0: one entry, 0, that every push overwrites. May allocate. */
    SlidingTree() { storeLayout (0); }

    /** Sets the window to `window` values, all 0 as if W zeros had been pushed; an unchanged
        window keeps the contents. When memory runs out the tree stays as it was.
        [message thread, or audio thread between blocks] May allocate. */
    void prepare (std::uint32_t window)
    {
        if (window == windowSize && entries.data() != nullptr)
            return;
        storeLayout (window);
    }

    /** Every leaf, every real upper entry and the root become `value`, and the next push
        overwrites leaf 0. Only the last level and the root are written here: a group of 8 of
        any level below is written when the push that first reaches it comes, before it reads
        the group, so a fill costs the same for any window and every push and extremum is what
        a tree written whole would give. [audio thread] Never allocates. */
    void fill (Value value) noexcept
    {
        position = 0;
        if (windowSize < 2)
        {
            entries[0] = value;
            fillPending = false;
            return;
        }

        std::uint32_t start = 0, size = leafLevelSize, real = windowSize;
        while (size >= 16)
        {
            start += size;
            real = size / fanOut;
            size = roundUp (real);
        }
        std::fill (entries.data() + start, entries.data() + start + real, value);
        entries[rootIndex] = value;

        pendingValue = value;
        fillPending = leafLevelSize >= 16;
    }

    /** Stores `value` over the oldest leaf and updates the groups above it up to the root,
        stopping at the first group whose extremum stays as it was (bit for bit), since nothing
        above it changes then. [audio thread] Never allocates. */
    void push (Value value) noexcept
    {
        std::uint32_t i = position;
        if (fillPending && (i & (fanOut - 1)) == 0)
            writePendingGroups (i);
        entries[i] = value;
        if (++position >= windowSize)
        {
            position = 0;
            fillPending = false;
        }

        if (windowSize < 2)
            return;

        Value* level = entries.data();
        std::uint32_t size = leafLevelSize;
        for (;;)
        {
            const Value extremum = groupExtremum (level + (i & ~(fanOut - 1)));
            Value& above = level[size + i / fanOut];
            if (std::memcmp (&above, &extremum, sizeof (Value)) == 0)
                break;
            above = extremum;

            if (size < 16)
                break;
            level += size;
            i /= fanOut;
            size = roundUp (size / fanOut);
        }
    }

    /** The extremum of the last W values pushed; the zeros written by prepare count as values
        until W values have been pushed. [audio thread] Never allocates. */
    Value extremum() const noexcept { return entries[rootIndex]; }

    /** The window W. */
    std::uint32_t getWindow() const noexcept { return windowSize; }
    /** Index of the root entry: the number of level entries below it. */
    std::uint32_t getRootIndex() const noexcept { return rootIndex; }
    /** All entries, level 0 first, then the upper levels and the root (16-byte aligned). */
    const Value* getEntries() const noexcept { return entries.data(); }
    /** The leaf that the next push overwrites. */
    std::uint32_t getPosition() const noexcept { return position; }

private:
    /** Writes the pending fill into the groups that the push at leaf `leaf` (the first of its
        group) is the first to reach: its own group of leaves and, on each level above but the
        last, the group that its path enters at its first entry. Filler entries are never
        written after the layout, so only the real entries of a group are. */
    void writePendingGroups (std::uint32_t leaf) noexcept
    {
        std::uint32_t start = 0, size = leafLevelSize, real = windowSize, i = leaf;
        while (size >= 16)
        {
            std::fill (entries.data() + start + i, entries.data() + start + std::min (i + fanOut, real), pendingValue);
            if ((i / fanOut) % fanOut != 0)
                return;
            start += size;
            i /= fanOut;
            real = size / fanOut;
            size = roundUp (real);
        }
    }

    /** The extremum of 8 entries in pairs: the same entry as picking them in order (the first
        of equal ones, a NaN only from the first), in three steps instead of seven. */
    static Value groupExtremum (const Value* group) noexcept
    {
        const Value first = Order::pick (Order::pick (group[0], group[1]), Order::pick (group[2], group[3]));
        const Value second = Order::pick (Order::pick (group[4], group[5]), Order::pick (group[6], group[7]));
        return Order::pick (first, second);
    }

    static constexpr std::uint32_t roundUp (std::uint32_t count) noexcept
    {
        return (count + fanOut - 1) / fanOut * fanOut;
    }

    void storeLayout (std::uint32_t window)
    {
        HeldLockWork::note (HeldLockWork::Kind::resize, "sliding tree");
        std::uint32_t total = 0;
        if (window >= 2)
            for (std::uint32_t size = roundUp (window);; size = roundUp (size / fanOut))
            {
                total += size;
                if (size < 16)
                    break;
            }

        AlignedArray<Value, 16> fresh;
        if (! fresh.allocate (roundUp (total + 1)))
            return;

        entries = std::move (fresh);
        windowSize = window;
        leafLevelSize = roundUp (window);
        rootIndex = total;

        // The whole layout once: the filler entries keep these values for good.
        if (window >= 2)
            for (std::uint32_t start = 0, size = leafLevelSize, real = window;;)
            {
                std::fill (entries.data() + start, entries.data() + start + real, Value {});
                std::fill (entries.data() + start + real, entries.data() + start + size, Order::filler());
                if (size < 16)
                    break;
                start += size;
                real = size / fanOut;
                size = roundUp (real);
            }
        entries[rootIndex] = Value {};
        position = 0;
        fillPending = false;
    }

    std::uint32_t windowSize = 0;
    AlignedArray<Value, 16> entries;
    std::uint32_t rootIndex = 0;
    std::uint32_t position = 0;
    std::uint32_t leafLevelSize = 0;
    /** A fill whose value lower groups have yet to take (see fill()). */
    bool fillPending = false;
    Value pendingValue {};
};

/** Ordering of the running maximum of doubles. */
struct RunningMaximum
{
    using Value = double;
    static constexpr double filler() noexcept { return -DBL_MAX; }
    static double pick (double a, double b) noexcept { return std::max (a, b); }
};

/** Ordering of the running minimum of doubles. */
struct RunningMinimum
{
    using Value = double;
    static constexpr double filler() noexcept { return DBL_MAX; }
    static double pick (double a, double b) noexcept { return std::min (a, b); }
};

/** Ordering of the running minimum of stereo frames, each channel on its own. */
struct RunningStereoMinimum
{
    using Value = StereoFrame;
    static constexpr StereoFrame filler() noexcept { return { DBL_MAX, DBL_MAX }; }
    static StereoFrame pick (const StereoFrame& a, const StereoFrame& b) noexcept
    {
        return { std::min (a[0], b[0]), std::min (a[1], b[1]) };
    }
};

/** Sliding maximum of doubles (filler -DBL_MAX). */
using SlidingMaxTree = SlidingTree<RunningMaximum>;
/** Sliding minimum of doubles (filler DBL_MAX). */
using SlidingMinTree = SlidingTree<RunningMinimum>;
/** Sliding minimum of stereo frames per channel (filler DBL_MAX in both channels). */
using LookaheadTree = SlidingTree<RunningStereoMinimum>;
