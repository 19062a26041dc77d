#pragma once

#include "ui/view3d/InspectionRecords.h"

/** A heat-map ramp with thresholds t0 to t4 and its cold, normal and hot colours. */
inline HeatMapRamp rampOf (float t0, float t1, float t2, float t3, float t4, juce::uint32 cold, juce::uint32 normal, juce::uint32 hot)
{
    HeatMapRamp ramp;
    ramp.t0 = t0;
    ramp.t1 = t1;
    ramp.t2 = t2;
    ramp.t3 = t3;
    ramp.t4 = t4;
    ramp.cold = juce::Colour (cold);
    ramp.normal = juce::Colour (normal);
    ramp.hot = juce::Colour (hot);
    return ramp;
}
