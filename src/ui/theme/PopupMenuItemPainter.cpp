/*
 * Paints and measures popup menu rows, keeping nothing between calls. drawItem cuts one rectangle
 * down: the icon column comes off the left, the submenu arrow and a gap off the right, and text
 * and shortcut share the rest. The colour and opacity set first stay in the graphics context for
 * the later steps.
 */
#include "ui/theme/PopupMenuItemPainter.h"

#include <cmath>

namespace popupmenuitem
{
void drawSeparator (juce::Graphics& g, juce::Rectangle<int> area, int sideInset, juce::Colour dark, juce::Colour light)
{
    auto r = area.reduced (std::min (sideInset, area.getWidth() / 2), 0);
    // The clamp covers thin areas: a height of 10 skips 4 rows, while a height of 1 skips none and
    // shows only the dark row.
    r.removeFromTop (juce::jlimit (0, r.getHeight(), r.getHeight() / 2 - 1));
    g.setColour (dark);
    g.fillRect (r.removeFromTop (1));
    g.setColour (light);
    g.fillRect (r.removeFromTop (1));
}

void drawItem (juce::Graphics& g, juce::LookAndFeel& lookAndFeel, const Style& style, juce::Rectangle<int> area, bool isActive,
               bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
               const juce::String& shortcutKeyText, const juce::Drawable* icon, const juce::Colour* textColour)
{
    const auto colour = textColour != nullptr ? *textColour : lookAndFeel.findColour (juce::PopupMenu::textColourId);
    auto r = area.reduced (1);

    if (isHighlighted)
    {
        g.setColour (lookAndFeel.findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
        // A caller's textColour applies to unhighlighted rows only.
        g.setColour (lookAndFeel.findColour (juce::PopupMenu::highlightedTextColourId));
    }
    else
    {
        g.setColour (colour);
    }

    // This must follow setColour, which would reset the opacity.
    if (! isActive)
        g.setOpacity (0.3f);

    g.setFont (style.textFont);

    // The column is taken even without an icon or tick, so texts line up across rows of equal
    // height. If r is 20 high, it is 25 wide.
    const auto iconArea = r.removeFromLeft (std::min (r.getWidth(), (r.getHeight() * 5) / 4)).reduced (style.iconInset).toFloat();
    if (icon != nullptr)
    {
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
    }
    else if (isTicked)
    {
        const auto tick = lookAndFeel.getTickShape (1.0f);
        g.fillPath (tick, tick.getTransformToScaleToFit (iconArea, true));
    }

    if (hasSubMenu)
    {
        // An ascent of 10 makes a 6, giving a triangle 6 tall and 3.6 wide.
        const float a = style.arrowAscent * 0.6f;
        const auto x = (float) r.removeFromRight (std::min (r.getWidth(), (int) a)).getX();
        const auto cy = (float) (r.getY() + r.getHeight() / 2);
        juce::Path arrow;
        arrow.addTriangle (x, cy - a * 0.5f, x, cy + a * 0.5f, x + 0.6f * a, cy);
        g.fillPath (arrow);
    }

    r.removeFromRight (std::min (r.getWidth(), style.rightGap));
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        g.setFont (style.shortcutFont);
        g.drawText (shortcutKeyText, r.toFloat(), juce::Justification::centredRight, true);
    }
}

void idealSize (const juce::Font& font, const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 2 : 10;
        return;
    }

    idealHeight = juce::roundToInt (font.getHeight() * 1.5f);
    // A font 14 high gives a height of 21, so a text 50.2 wide needs 51 + 42 = 93.
    idealWidth = (int) std::ceil (font.getStringWidthFloat (text)) + 2 * idealHeight;
}
} // namespace popupmenuitem
