#include "ui/widgets/MeterBackground.h"

#include "ui/widgets/LayerImage.h"

GRMeterBackground::GRMeterBackground()
{
    layers::bufferToImage (*this);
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
