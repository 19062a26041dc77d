/*
 * Gives overlays their cached painting, scale changes and embossed text, and gives dialogs a
 * layout grid, a shaded panel and button placement. A new scale is stored first, then the layout
 * is computed from it, and the repaint renews the cached image. Dialog lengths go through
 * scaled(), which reads the stored scale, so a size or position computed earlier keeps the old
 * scale until it is computed again.
 */
#include "ui/framework/AbstractOverlay.h"

#include "ui/theme/TypefaceStore.h"

AbstractOverlay::AbstractOverlay()
{
    setBufferedToImage (true);
}

void AbstractOverlay::setScale (float newScale)
{
    if (newScale == scale)
        return;
    scale = newScale;
    // Called directly because a new scale leaves the component's bounds as they are, and JUCE
    // calls resized() by itself only when the size changes.
    resized();
    repaint();
}

void AbstractOverlay::drawShadowedText (juce::Graphics& g, const juce::String& text, int x, int y, int width, int height,
                                        bool bold, juce::Justification justification, bool useColour, juce::Colour colour,
                                        float fontHeight)
{
    // The font height is used as passed; drawShadowedTitle, by contrast, multiplies its own by the
    // scale.
    g.setFont (bold ? TypefaceStore::getBoldFont (fontHeight) : TypefaceStore::getRegularFont (fontHeight));
    const juce::Rectangle<float> area ((float) x, (float) y, (float) width, (float) height);
    g.setColour (juce::Colour (0x7fffffff));
    g.drawText (text, area.translated (0.0f, 1.0f), justification, true);
    g.setColour (useColour ? colour : juce::Colour (0x55000000));
    g.drawText (text, area, justification, true);
}

void AbstractOverlay::drawShadowedTitle (juce::Graphics& g, const juce::String& text, int x, int baselineY, int maxLineWidth,
                                         juce::Colour colour)
{
    g.setFont (TypefaceStore::getRegularFont (14.0f * scale));
    g.setColour (juce::Colour (0x99ffffff));
    g.drawMultiLineText (text, x, baselineY + 1, maxLineWidth, juce::Justification::left);
    g.setColour (colour);
    g.drawMultiLineText (text, x, baselineY, maxLineWidth, juce::Justification::left);
}

//==============================================================================
WindowOverlay::WindowOverlay (const juce::String& titleText) : title (titleText) {}

void WindowOverlay::paint (juce::Graphics& g)
{
    paintWindow (g, title);
}

void WindowOverlay::resized()
{
    // At scale 1 the lengths truncate to 420, 200 and 14, which leaves a content area of 392 ×
    // 172.
    const int nominalWidth = scaled (420.5f);
    const int nominalHeight = scaled (200.5f);
    margin = scaled (14.5f);
    contentX = margin;
    contentY = 0;
    contentWidth = nominalWidth - 2 * margin;
    contentHeight = nominalHeight - 2 * margin;
}

int WindowOverlay::scaled (float length) const noexcept
{
    return truncatedAtScale (length, scale);
}

void WindowOverlay::setScaledSize (float width, float height)
{
    setSize (scaled (width), scaled (height));
}

void WindowOverlay::addDialogButton (juce::Button& button)
{
    button.addListener (this);
    button.setLookAndFeel (&overlayLookAndFeel);
    addAndMakeVisible (button);
}

void WindowOverlay::placeCancelLeftOf (juce::Button& cancel, const juce::Button& confirm)
{
    // The confirm button must have its bounds already. At scale 1, with confirm at x 300, the
    // width is 80 and the gap 2, so cancel starts at 218.
    const int width = scaled (80.5f);
    cancel.setBounds (confirm.getX() - scaled (2.5f) - width, confirm.getY(), width, confirm.getHeight());
}

void WindowOverlay::setScale (float newScale)
{
    // The base lays the overlay out before the two look-and-feels below take the new scale, so a
    // resized() that reads their scale still sees the old one.
    AbstractOverlay::setScale (newScale);
    buttonLookAndFeel.scale = newScale;
    symbolLookAndFeel.scale = newScale;
}

void WindowOverlay::paintWindow (juce::Graphics& g, const juce::String&)
{
    g.fillAll (juce::Colour (0xffeeeeee));

    const auto w = (float) getWidth();
    const auto shade = [&] (juce::uint8 alpha, float y, float fromX)
    {
        g.setColour (juce::Colours::black.withAlpha (alpha));
        // A line one pixel thick centred on y 0.5 fills exactly row 0, so the half values keep
        // each shade on a single row.
        g.drawLine (fromX, y, w - 0.5f, y);
    };
    if (scale == 1.0f)
    {
        for (const auto& [alpha, y] : { std::pair { 0x99, 0.5f }, { 0x55, 1.5f }, { 0x22, 2.5f }, { 0x11, 3.5f } })
            shade ((juce::uint8) alpha, y, 0.0f);
    }
    else
    {
        for (const auto& [alpha, y] : { std::pair { 0x99, 0.5f }, { 0x50, 1.5f }, { 0x20, 2.5f }, { 0x10, 3.5f }, { 0x09, 4.5f } })
            shade ((juce::uint8) alpha, y, 1.0f);
    }

    // Drawn last, this nearly opaque white covers the darkest shade on row 0, so the visible
    // shading begins on row 1.
    g.setColour (juce::Colour (0xeeffffff));
    g.drawLine (0.0f, 0.5f, w, 0.5f);
}
