#pragma once

#include "ui/theme/LookAndFeelOpenSans.h"

/** The look of the editor's popup menus and tooltips: white menus with black text, a light
    grey highlight, items one and a half times as tall as their font (Open Sans Regular at
    14 × scale), bold section headers, solid submenu arrows and thin two-tone separators.
    Buttons, combo boxes and labels given this look draw only their texts, if anything.
    Tooltips sit at the origin of their parent area. [message thread] */
class LookAndFeelContextMenu : public LookAndFeelOpenSans
{
public:
    LookAndFeelContextMenu();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override {}
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isHighlighted, bool isDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isHighlighted, bool isDown) override;
    void changeToggleButtonWidthToFitText (juce::ToggleButton&) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float, float, float, float, bool, bool, bool, bool) override {}
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area, const juce::String& sectionName) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    void drawComboBox (juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&) override {}
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    void drawLabel (juce::Graphics&, juce::Label&) override {}
    juce::Font getLabelFont (juce::Label&) override;
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;

    /** Open Sans Regular at 14, unscaled. */
    virtual juce::Font getButtonFont (juce::TextButton&);

private:
    /** A popup-menu item's font, no taller than `itemHeight` / 1.3 when that is above 0. */
    juce::Font fittedMenuFont (int itemHeight);
    /** Tooltip text: centred, wrapped by word, balanced lines at most 200 wide, at 14. */
    juce::TextLayout layoutTooltipText (const juce::String& text, juce::Colour colour) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeelContextMenu)
};
