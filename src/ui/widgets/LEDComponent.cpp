/*
 * Draws a lamp button from embedded image strips whose frames are stacked downwards, the dark lamp
 * first and then one lit frame per colour. The setters store a changed level or colour and ask for
 * a repaint; paintButton() picks the strip for the current scale and lays the lit frame over the
 * dark one.
 */
#include "ui/widgets/LEDComponent.h"

#include "BinaryData.h"

void ScalableButton::setScale (float newScale)
{
    if (! (newScale == scale))
    {
        scale = newScale;
        resized();
    }
}

LEDComponent::LEDComponent() : ScalableButton (juce::String()) {}

void LEDComponent::setLevel (float newLevel)
{
    if (newLevel != level)
    {
        level = newLevel;
        repaint();
    }
}

void LEDComponent::setColourIndex (int newColourIndex)
{
    if (newColourIndex != colourIndex)
    {
        colourIndex = newColourIndex;
        repaint();
    }
}

juce::Image LEDComponent::lampStrip (float uiScale, int& frameSize)
{
    // Exact comparisons: the strips are drawn for these three scales only.
    if (uiScale == 1.0f)
    {
        frameSize = 26;
        // The image cache shares the decoded strip, so asking for it in every paint is cheap.
        return juce::ImageCache::getFromMemory (BinaryData::lampStrip26_png, BinaryData::lampStrip26_pngSize);
    }
    if (uiScale == 1.25f)
    {
        frameSize = 32;
        return juce::ImageCache::getFromMemory (BinaryData::lampStrip32_png, BinaryData::lampStrip32_pngSize);
    }
    if (uiScale == 1.5f)
    {
        frameSize = 39;
        return juce::ImageCache::getFromMemory (BinaryData::lampStrip39_png, BinaryData::lampStrip39_pngSize);
    }
    frameSize = 0;
    return {};
}

void LEDComponent::paintButton (juce::Graphics& g, bool, bool)
{
    if (! isVisible())
        return;

    int f = 0;
    const auto strip = lampStrip (scale, f);
    if (! strip.isValid())
        return;

    // The dark lamp goes down at full opacity, so a level of 0.5 shows an even mix of dark and
    // lit.
    g.drawImage (strip, 0, 0, f, f, 0, 0, f, f);
    // A colour index outside the strip's lit frames shows the dark lamp alone.
    if (level > 0.01f && colourIndex >= 0 && colourIndex <= white)
    {
        g.setOpacity (level);
        // Frame 0 is the dark lamp, hence the + 1: green (2) in the 26-pixel strip starts at 26 *
        // 3 = 78.
        g.drawImage (strip, 0, 0, f, f, 0, f * (colourIndex + 1), f, f);
    }
}
