/*
 * Draws the gain-reduction panel through its own look-and-feel, whose scale is set before the base
 * applies its own.
 */
#include "ui/widgets/MeterBackground.h"

GRMeterBackground::GRMeterBackground()
{
    setBufferedToImage (true);
}

void GRMeterBackground::setScale (float newScale)
{
    panelLookAndFeel.scale = newScale;
    MeterBackground::setScale (newScale);
}

void GRMeterBackground::paint (juce::Graphics& g)
{
    panelLookAndFeel.drawPanelFrame (g, getWidth(), getHeight(), frameEnabled);
}
