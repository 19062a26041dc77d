#pragma once

#include "ui/view3d/InspectionRecords.h"

/** The colours in which the page's histogram and waveform strip draw a heat-map ramp: the
    normal colour lightened (brighter by 0.5, each channel 255 - (255 - c) * 2/3 truncated), and
    the cold and hot colours, each of which falls back to the lightened normal colour where the
    ramp gives it the normal colour. */
struct HeatMapColours
{
    explicit HeatMapColours (const HeatMapRamp& ramp) noexcept
        : normal (ramp.normal.brighter (0.5f)),
          cold (ramp.cold == ramp.normal ? normal : ramp.cold),
          hot (ramp.hot == ramp.normal ? normal : ramp.hot),
          hotIsNormal (ramp.hot == ramp.normal)
    {
    }

    /** The colour of value v in the ramp's units: cold below t0, blending into normal up to t1,
        normal up to t3, blending into hot up to t4, hot above (t2 is not used). */
    juce::Colour colourOf (const HeatMapRamp& ramp, float v) const noexcept
    {
        if (v < ramp.t0)
            return cold;
        if (v < ramp.t1)
            return cold.interpolatedWith (normal, (v - ramp.t0) / (ramp.t1 - ramp.t0));
        if (v <= ramp.t3)
            return normal;
        if (v <= ramp.t4)
            return normal.interpolatedWith (hot, (v - ramp.t3) / (ramp.t4 - ramp.t3));
        return hot;
    }

    juce::Colour normal, cold, hot;
    bool hotIsNormal;
};

/** A value scale that divides: 0 counts as 1, so an unset normaliser never divides by zero. */
inline float usableValueScale (float valueScale) noexcept
{
    return valueScale == 0.0f ? 1.0f : valueScale;
}
