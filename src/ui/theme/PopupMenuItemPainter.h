#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The popup-menu items of the toolbar and context-menu looks, which differ only in their
    fonts, insets and separator colours. [message thread] */
namespace popupmenuitem
{
/** What a look-and-feel gives the item painter. */
struct Style
{
    juce::Font textFont;       ///< the item's text
    float arrowAscent;         ///< the ascent of the look's popup-menu font, for the submenu arrow
    int iconInset;             ///< inset of the icon or tick inside the icon column
    int rightGap;              ///< pixels kept free right of the text
    juce::Font shortcutFont;   ///< the shortcut key text, right-aligned
};

/** A separator: two one-pixel rows, dark over light, across `area` less `sideInset` on each
    side, at its middle. */
void drawSeparator (juce::Graphics&, juce::Rectangle<int> area, int sideInset, juce::Colour dark, juce::Colour light);

/** An item: the highlight (inactive items too), then everything at opacity 0.3 when inactive;
    an icon column 5/4 of the row high (the icon, or the tick shape of `lookAndFeel` for a
    ticked item without one), a solid arrow for a submenu at the right, the text centred-left on
    one line and the shortcut right-aligned. */
void drawItem (juce::Graphics&, juce::LookAndFeel& lookAndFeel, const Style&, juce::Rectangle<int> area, bool isActive,
               bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
               const juce::String& shortcutKeyText, const juce::Drawable* icon, const juce::Colour* textColour);

/** The ideal size of an item: a separator is 50 wide and half the standard item height (10
    without one); an item is 1.5 times as tall as `font` and as wide as its text plus twice
    that height. */
void idealSize (const juce::Font& font, const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                int& idealWidth, int& idealHeight);
} // namespace popupmenuitem
