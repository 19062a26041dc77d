#pragma once

#include <array>
#include <cmath>
#include <cstdint>

/** The three most extreme values offered along a run of data points, no two of them within a
    given distance of each other: the hotspots of a disc side or of the recent groove.

    Entries are kept most extreme first. An empty entry has position -1 and value 0. A value is
    better than another when it is strictly greater (a maximum tracker) or strictly smaller (a
    minimum tracker); an entry is near a position when it is filled and at most the distance away.
*/
struct ExtremeTracker
{
    struct Entry
    {
        double value = 0.0;
        std::int64_t position = -1;

        bool isFilled() const noexcept { return position >= 0; }
    };

    explicit ExtremeTracker (bool keepsMaxima = false) noexcept : findMaximum (keepsMaxima) {}

    /** Every entry empty; the direction stays. */
    void clear() noexcept { entries = {}; }

    /** Offers `value` at `position`; entries within `distance` of a better one give way.
        [any thread, on a tracker of its own] Never allocates. */
    static void update (ExtremeTracker& tracker, std::int64_t position, std::int64_t distance, double value) noexcept;

    /** The resolutions at which hotspot values are offered: distances to 0.1 µm (in metres),
        velocities to 1 mm/s (in metres per second). */
    static constexpr double distanceStep = 1.0e-7, velocityStep = 0.001;

    bool findMaximum = false;
    std::array<Entry, 3> entries {};
};

/** `value` rounded half away from zero to a multiple of `step`. */
inline double roundToStep (double value, double step) noexcept
{
    return std::round (value / step) * step;
}
