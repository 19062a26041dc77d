/*
 * Paints flat shapes in the panel colour or an owner's colour, each filling its component's
 * bounds, so the owner's layout alone decides their size.
 */
#include "ui/inspection/BackgroundShapes.h"

#include "ui/theme/ThemePalette.h"

void BackgroundButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto bounds = getLocalBounds().toFloat();
    // The corner grows with the width: 82 pixels give 5, 164 give 10.
    const auto corner = cornerSizeForWidth (bounds.getWidth());

    juce::Path tab;
    tab.addRoundedRectangle (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(), corner, corner,
                             true, true, false, false);
    g.setColour (ThemePalette::panelBackground);
    g.fillPath (tab);
}

void BackgroundRect::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::panelBackground);
}

void ColourCircle::paint (juce::Graphics& g)
{
    g.setColour (colour);
    g.fillEllipse (getLocalBounds().toFloat());
}
