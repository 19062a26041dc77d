/*
 * Maintains a three-entry ranking by insertion: each offer is compared from the best entry down,
 * and distance is checked before it takes a place.
 */
#include "lathe/ExtremeTracker.h"

void ExtremeTracker::update (ExtremeTracker& tracker, std::int64_t position, std::int64_t distance, double value) noexcept
{
    const bool maximum = tracker.findMaximum;
    auto better = [maximum, value] (const Entry& e) { return maximum ? value > e.value : value < e.value; };
    auto near = [position, distance] (const Entry& e)
    {
        if (! e.isFilled())
            return false;
        const std::int64_t gap = e.position > position ? e.position - position : position - e.position;
        return gap <= distance;
    };

    auto& e = tracker.entries;
    const Entry offered { value, position };

    if (! e[0].isFilled() || better (e[0]))
    {
        e[2] = e[1];
        e[1] = e[0];
        e[0] = offered;
        // The third entry is tested first, so that whatever moves up when the old best gives way
        // has already passed the distance test.
        if (near (e[2]))
            e[2] = {};
        if (near (e[1]))
        {
            e[1] = e[2];
            e[2] = {};
        }
        return;
    }

    // On a tie the earlier entry stays.
    if (value == e[0].value)
        return;

    if (! e[1].isFilled() || better (e[1]))
    {
        if (near (e[0]))
            return;
        const Entry oldSecond = e[1];
        e[2] = oldSecond;
        e[1] = offered;
        if (near (oldSecond))
            e[2] = {};
        return;
    }

    if (value == e[1].value)
        return;
    if (e[2].isFilled() && ! better (e[2]))
        return;
    if (near (e[0]))
        return;
    if (! near (e[1]))
        e[2] = offered;
}
