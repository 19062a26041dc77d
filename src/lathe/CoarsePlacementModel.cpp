/*
 * Picks the land between turns from how far the facing walls swing.
 */
#include "lathe/CoarsePlacementModel.h"

#include <algorithm>

double landSmoothstep (double outerExtent, double innerOffset, double land, double amount) noexcept
{
    if (amount == 0.0)
        return land;

    static const double low = 4e-6 * 0.9;
    static const double high = 4e-6 / 0.9;

    // The smaller extent decides, so one wall that barely swings keeps the full land.
    const double extent = std::min (-innerOffset, outerExtent);
    if (extent < low)
        return land;
    if (extent > high)
        return land * (1.0 - amount);

    const double t = (extent - low) / (high - low);
    return land * (1.0 - (3.0 - 2.0 * t) * t * t * amount);
}
