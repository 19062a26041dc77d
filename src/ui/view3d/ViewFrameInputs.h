#pragma once

#include "ui/view3d/InspectionRecords.h"
#include "ui/view3d/ViewAnimation.h"
#include "ui/view3d/ViewLighting.h"

#include <utility>

/** Everything the 3D view's frame reads of the view's state, in one piece: the message thread
    writes it under the view's inputs lock and the frame copies it at its start, so that a frame
    never sees a field while it is being written and waits on nothing but that short lock.
*/
struct ViewFrameInputs
{
    bool grooveMicroscopeMode = true; ///< false: disc statistics mode
    bool wireframe = false;           ///< the groove mesh drawn as lines
    bool skipNextFrame = true;        ///< the next frame shows only the clear colour
    bool staticMeshesDirty = false;   ///< the next frame rebuilds the disc, plate, label, spindle, room
    int magnificationMode = 0;        ///< 0 "Zoom" (the lens narrows), 1 "Dolly" (the camera moves)
    int heatMapCategory = 0;          ///< the StatisticCategory drawn in disc statistics mode
    float zoom = 32.0f;
    float magnification = 1.0f;
    float discRadius = 0.0f;          ///< metres
    int width = 0;                    ///< the component's size in logical pixels
    int height = 0;

    HeatMapRamp velocityRamp, widthRamp, landRamp, excursionRamp;
    ViewLighting lighting;
    ViewAnimation animation;

    /** The ramp of a statistic category (0 excursion, 1 width, 2 velocity, 3 land), or null. */
    HeatMapRamp* rampOfCategory (int category) noexcept
    {
        return const_cast<HeatMapRamp*> (std::as_const (*this).rampOfCategory (category));
    }

    const HeatMapRamp* rampOfCategory (int category) const noexcept
    {
        switch (category)
        {
            case 0: return &excursionRamp;
            case 1: return &widthRamp;
            case 2: return &velocityRamp;
            case 3: return &landRamp;
            default: return nullptr;
        }
    }
};
