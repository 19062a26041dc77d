#pragma once

#include "ui/theme/LookAndFeelCustom.h"

/** Variants of the custom look that replace single drawing methods, so that a button, label,
    combo box or knob can take another appearance by being given another look-and-feel object.
    Everything not overridden behaves as in LookAndFeelCustom. [message thread] */

/** A button that is only its text, right-aligned; combo boxes show only their arrow; labels
    without background and with a dark shadow. Applies its own colour scheme over the custom
    one. */
class LookAndFeelNakedButton : public LookAndFeelCustom
{
public:
    LookAndFeelNakedButton();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isHighlighted, bool isDown) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool, int, int, int, int, juce::ComboBox&) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;

protected:
    /** The naked button's text in `font` and `colour`: right-aligned, at most two lines. */
    void drawNakedButtonText (juce::Graphics&, juce::TextButton&, const juce::Font&, juce::Colour);
};

/** A naked button whose text is a FontAwesome glyph. */
class LookAndFeelNakedButtonSymbol : public LookAndFeelNakedButton
{
public:
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isHighlighted, bool isDown) override;
};

/** Buttons, toggles and labels whose texts are FontAwesome glyphs; toggles are pills. */
class LookAndFeelCustomSymbol : public LookAndFeelCustom
{
public:
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isHighlighted, bool isDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isHighlighted, bool isDown) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;
};

/** A bevelled button with an icon at its left and the caption beside it. */
class LookAndFeelIconButton : public LookAndFeelCustom
{
public:
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isHighlighted, bool isDown) override;

    /** Fills the icon into `area` in the current colour. */
    virtual void drawIcon (juce::Graphics&, juce::Rectangle<int> area) = 0;
};

class LookAndFeelMicroscopeIconButton : public LookAndFeelIconButton
{
public:
    void drawIcon (juce::Graphics&, juce::Rectangle<int> area) override;
};

class LookAndFeelDiscIconButton : public LookAndFeelIconButton
{
public:
    void drawIcon (juce::Graphics&, juce::Rectangle<int> area) override;
};

/** The look of list rows: scaled toggle boxes, arrow-only combo boxes, bold labels. */
class LookAndFeelList : public LookAndFeelCustom
{
public:
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isHighlighted, bool isDown) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool, int, int, int, int, juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;
};

/** Labels in a bold 100-unit font, squeezed or cut to fit, never wrapped. */
class LookAndFeelHugeLabel : public LookAndFeelCustom
{
public:
    void drawLabel (juce::Graphics&, juce::Label&) override;
};

/** Labels in a bold 17-unit font. */
class LookAndFeelLargeLabel : public LookAndFeelCustom
{
public:
    void drawLabel (juce::Graphics&, juce::Label&) override;
};

/** Labels in a bold 15-unit font with a dark shadow, squeezed to 75 % before they are cut. */
class LookAndFeelSmallLabel : public LookAndFeelCustom
{
public:
    void drawLabel (juce::Graphics&, juce::Label&) override;
};

/** Knobs whose value arc starts at the maximum end. */
class LookAndFeelInvertedSlider : public LookAndFeelCustom
{
public:
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
};

/** Knobs of gain reduction: the value arc starts at the top. */
class LookAndFeelGRSlider : public LookAndFeelCustom
{
public:
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
};
