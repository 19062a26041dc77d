#pragma once

#include "ui/theme/LookAndFeelOpenSans.h"

/** The look of the framework's overlays, dialogs and message boxes: light grey panels, raised
    rounded button boxes, embossed texts (a white copy one pixel beside the text), flat text
    fields, alert boxes with a gradient title band, a document-window title bar with a single
    close cross, and tooltips laid out at the origin of their parent area. [message thread] */
class LookAndFeelOverlay : public LookAndFeelOpenSans
{
public:
    LookAndFeelOverlay();

    std::unique_ptr<juce::DropShadower> createDropShadowerForComponent (juce::Component&) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool isHighlighted, bool isDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isHighlighted, bool isDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isHighlighted, bool isDown) override;
    void changeToggleButtonWidthToFitText (juce::ToggleButton&) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked,
                      bool isEnabled, bool isHighlighted, bool isDown) override;

    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                          const juce::String& button1, const juce::String& button2,
                                          const juce::String& button3, juce::MessageBoxIconType iconType,
                                          int numButtons, juce::Component* associatedComponent) override;
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea, juce::TextLayout&) override;
    int getAlertBoxWindowFlags() override;
    int getAlertWindowButtonHeight() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    void drawLabel (juce::Graphics&, juce::Label&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;

    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;

    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int w, int h, int titleSpaceX,
                                     int titleSpaceW, const juce::Image* icon, bool drawTitleTextOnLeft) override;
    juce::Button* createDocumentWindowButton (int buttonType) override;
    void positionDocumentWindowButtons (juce::DocumentWindow&, int titleBarX, int titleBarY, int titleBarW, int titleBarH,
                                        juce::Button* minimiseButton, juce::Button* maximiseButton,
                                        juce::Button* closeButton, bool positionTitleBarButtonsOnLeft) override;

    //==============================================================================
    /** The font of button texts: Open Sans Regular at 14 × scale. */
    virtual juce::Font getButtonFont (juce::TextButton&);

    /** The raised button box: two soft shadow layers (one when down), a white rim and a grey
        gradient face; at half opacity when disabled. */
    virtual void drawButtonBox (juce::Graphics&, float x, float y, float width, float height,
                                bool isHighlighted, bool isDown, bool isEnabled);

    /** Tooltip text: left-aligned, wrapped by word, balanced lines at most 300 × scale wide. */
    juce::TextLayout layoutTooltipText (const juce::String& text, juce::Colour colour) override;

protected:
    /** The button's text, centred on at most two lines inside its vertical indent, in its text
        colour over a white copy one pixel below; one pixel lower while it is down, `shift`
        pixels lower always; at half opacity when the button is disabled. */
    void drawEmbossedButtonText (juce::Graphics&, juce::TextButton&, const juce::Font&, bool isDown, int shift);

    /** The label in `getLabelFont` (never wrapped beyond the lines that fit its height) and a
        one-pixel frame: black while it is not edited, its outline colour while it is. */
    void drawFramedLabel (juce::Graphics&, juce::Label&, float minimumHorizontalScale);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeelOverlay)
};
