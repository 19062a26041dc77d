#pragma once

#include "ui/theme/ScalableComp.h"

/** What the looks of the overlays, the toolbar and the popup menus share: every text in the
    shared Open Sans Regular face, popup-menu items and labels at 14 × scale, a combo box's text
    in a plain label, and tooltips filled with their background colour under the look's own
    layout of the text. [message thread] */
class LookAndFeelOpenSans : public ScalableLookAndFeel
{
public:
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;
    juce::Font getPopupMenuFont() override;
    juce::Font getLabelFont (juce::Label&) override;
    juce::Label* createComboBoxTextBox (juce::ComboBox&) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    /** A tooltip's text in `colour`, laid out as the look draws it; its size gives the
        tooltip's. */
    virtual juce::TextLayout layoutTooltipText (const juce::String& text, juce::Colour colour) = 0;
};
