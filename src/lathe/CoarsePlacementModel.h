#pragma once

#include "lathe/ExtremeTracker.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <vector>

/** Placement of one 1/195 s slot of a disc side: where the groove centre runs, how wide the
    groove is, how far it swings and how fast the cutter moves (metres, metres per second).

    The walls: inner = radius + negHalfWidth + lateralMin + verticalMin, outer = radius -
    negHalfWidth + lateralMax - verticalMin. A negative vertical excursion cuts deeper and widens
    the groove.
*/
struct GrooveRecord
{
    double radius = 0.0;
    double negHalfWidth = 0.0;
    double lateralMin = 0.0;
    double lateralMax = 0.0;
    double verticalMin = 0.0;
    double verticalMax = 0.0;
    double velocity = 0.0;

    double innerWall() const noexcept { return radius + negHalfWidth + lateralMin + verticalMin; }
    double outerWall() const noexcept { return radius - negHalfWidth + lateralMax - verticalMin; }
    double widestWidth() const noexcept { return -2.0 * (negHalfWidth + verticalMin); }
    double narrowestWidth() const noexcept { return -2.0 * (negHalfWidth + verticalMax); }
};

/** The placement of a whole disc side, slot by slot, with its hotspots and a map of which parts
    have been recorded: the result of GrooveModel::computeDiscStatistics, handed to the editor by
    reference count. */
class CoarsePlacementModel : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<CoarsePlacementModel>;

    /** Bins of the progress map. */
    static constexpr int placementBins = 120;

    /** One record per slot, and one revolution more as working space of the computation. */
    std::vector<GrooveRecord> records;
    /** Records that belong to the side. */
    std::int32_t recordCount = 0;
    /** Per bin: 0 mostly not recorded, 1 mostly recorded earlier, 2 mostly recorded with the
        current settings. */
    std::array<std::int32_t, placementBins> progressMap {};
    double outerRadius = 0.0;
    double innerRadius = 0.0;
    double rpm = 0.0;
    /** Radius of the last record. */
    double endRadius = 0.0;
    /** Hotspots, positions in records, one revolution apart at least. */
    ExtremeTracker minLand { false };
    ExtremeTracker maxExcursion { true };
    ExtremeTracker minWidth { false };
    ExtremeTracker maxWidth { true };
    ExtremeTracker maxVelocity { true };
};

/** The land to keep between neighbouring turns: `land` where the smaller of the two wall
    extents (`outerExtent` and -`innerOffset`) stays below about 3.6 µm, land × (1 - amount)
    where it passes about 4.44 µm, and a smooth step in between. A positive amount narrows the
    land where both walls swing, a negative one widens it; amount 0 returns the land. */
double landSmoothstep (double outerExtent, double innerOffset, double land, double amount) noexcept;
