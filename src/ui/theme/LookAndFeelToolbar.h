#pragma once

#include "ui/theme/LookAndFeelOpenSans.h"

/** The look of the editor's toolbar: dark grey raised button boxes made of three stacked
    vertical gradients, white texts over a translucent black shadow one pixel right and down, a
    dark popup menu, Open Sans Regular at 14 × scale, and tooltips beside the mouse.
    A combo box drawn with it copies its popup background colour into the look-and-feel, so
    that its menu (and every later menu of this look-and-feel) has that background.
    [message thread] */
class LookAndFeelToolbar : public LookAndFeelOpenSans
{
public:
    LookAndFeelToolbar();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool isHighlighted, bool isDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isHighlighted, bool isDown) override;
    /** A boxed button that looks pressed while held or on; at half opacity when disabled. */
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isHighlighted, bool isDown) override;
    void changeToggleButtonWidthToFitText (juce::ToggleButton&) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked,
                      bool isEnabled, bool isHighlighted, bool isDown) override;
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;
    /** Right of and below the mouse by 10.5 × scale, whatever the screen's edges. */
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;

    /** Open Sans Regular at 14, unscaled: drawButtonText sizes it. */
    virtual juce::Font getButtonFont (juce::TextButton&);

    /** The raised box in (0, 0, width, height): a rim along the right and bottom (layer 1), one
        along the top and left (layer 2) and the face (layer 3), each a vertical gradient of
        `baseColour` at other brightnesses; darker while down; dimmed when disabled. */
    void drawButtonBox (juce::Graphics&, bool isDown, bool isEnabled, juce::Colour baseColour, float width, float height);

    /** Tooltip text: centred, wrapped by word, balanced lines at most 360 × scale wide, at
        13 × scale. */
    juce::TextLayout layoutTooltipText (const juce::String& text, juce::Colour colour) override;

protected:
    /** The button's text twice, centred on at most two lines inside its vertical indent: in
        `shadow` one pixel right and down, then in its on or off text colour. */
    void drawShadowedButtonText (juce::Graphics&, juce::Button&, juce::Colour shadow);

    /** The A/B buttons' box, pressed only while held, with the letters A and B. */
    void drawLetterPairButton (juce::Graphics&, juce::Button&, bool isDown, bool aIsBright);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeelToolbar)
};

/** Toolbar buttons whose text is one FontAwesome glyph, pressed only while held. */
class LookAndFeelToolbarSymbol : public LookAndFeelToolbar
{
public:
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isHighlighted, bool isDown) override;

    /** The glyph height by the button's text: arrows and carets are smaller, the comment glyph
        larger. */
    float glyphHeight (const juce::String& buttonText) const;
};

/** The A/B buttons: the letters A and B side by side whatever the button's text, pressed only
    while held; in LookAndFeelToolbarAB A is bright and B dim, in LookAndFeelToolbarBA the other
    way round. */
class LookAndFeelToolbarAB : public LookAndFeelToolbar
{
public:
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isHighlighted, bool isDown) override;
};

class LookAndFeelToolbarBA : public LookAndFeelToolbar
{
public:
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isHighlighted, bool isDown) override;
};
