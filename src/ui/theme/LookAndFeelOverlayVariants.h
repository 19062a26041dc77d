#pragma once

#include "ui/theme/LookAndFeelOverlay.h"

/** Looks of particular overlay widgets. The first four change a few methods and colours of the
    overlay look; the last two draw only the widgets they are made for and leave everything else
    to JUCE's V4 look. [message thread] */

/** Text fields of the settings pages: a flat light field without outline or bevel; labels may
    be squeezed to their own minimum horizontal scale; label text at 15 × scale. */
class LfTextEditor : public LookAndFeelOverlay
{
public:
    LfTextEditor();

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;
};

/** The text field of the help bubble: white, without outline; its labels are always black with
    a one-pixel black frame, whatever their own colours say. */
class LfBubbleTextEditor : public LookAndFeelOverlay
{
public:
    LfBubbleTextEditor();

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;
};

/** Tick boxes drawn as raised button boxes with a check-mark glyph. */
class LookAndFeelOverlayCheckbox : public LookAndFeelOverlay
{
public:
    LookAndFeelOverlayCheckbox();

    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked,
                      bool isEnabled, bool isHighlighted, bool isDown) override;
};

/** Buttons and toggles whose texts are FontAwesome glyphs. */
class LookAndFeelOverlaySymbol : public LookAndFeelOverlay
{
public:
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isHighlighted, bool isDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isHighlighted, bool isDown) override;
};

/** Flat embossed bold texts: buttons without a box (whatever their state), toggles without a
    tick box that turn black under the mouse or when on, labels without a frame. */
class LookAndFeelOverlayButton : public ScalableLookAndFeel
{
public:
    LookAndFeelOverlayButton();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool isHighlighted, bool isDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isHighlighted, bool isDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isHighlighted, bool isDown) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;
};

/** Large embossed bold labels in near-black at 24 × scale. */
class LookAndFeelBigLabel : public ScalableLookAndFeel
{
public:
    void drawLabel (juce::Graphics&, juce::Label&) override;
};
