#pragma once

#include "ui/theme/ScalableComp.h"

/** The line drawing of a statistics panel's category: the sideways swing of the groove
    (excursion), its widening (width), the slope of the modulation (velocity) and the wall
    between two grooves (land). Vector paths over 74 × 47 design units from the top-left corner,
    whatever the icon's size. [message thread] */
class PanelIcon : public ScalableComp
{
public:
    void paint (juce::Graphics&) override;

    /** 0 excursion, 1 width, 2 velocity, 3 land (the statistic categories); others draw nothing. */
    int iconKind = 0;
};
