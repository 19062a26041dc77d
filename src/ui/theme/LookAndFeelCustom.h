#pragma once

#include "ui/rendering/KeptPictures.h"
#include "ui/theme/ScalableComp.h"

/** The look-and-feel of the editor's own widgets: bevelled text buttons, toggles with a fixed
    20 px box, combo boxes and their popup menus, labels, slider text boxes, rotary knobs and the
    bevelled panel frames behind the meters. Every size is a design length times `scale`,
    except where a fixed pixel size is part of the look (the toggle box, panel-frame borders).
    The owner keeps it alive as long as components use it. [message thread]
*/
class LookAndFeelCustom : public ScalableLookAndFeel
{
public:
    LookAndFeelCustom();
    ~LookAndFeelCustom() override;

    /** Where the value arc of a knob starts. */
    enum class KnobMode
    {
        normal = 0,        // at the minimum end, -140 degrees
        inverted = 1,      // at the maximum end, +140 degrees
        gainReduction = 2  // at the top, 0 degrees
    };

    /** A drop shadow that owners may attach to their components. */
    juce::DropShadowEffect shadowEffect;

    //==============================================================================
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;
    std::unique_ptr<juce::DropShadower> createDropShadowerForComponent (juce::Component&) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isHighlighted, bool isDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isHighlighted, bool isDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isHighlighted, bool isDown) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h,
                      bool ticked, bool isEnabled, bool isHighlighted, bool isDown) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    void drawMenuBarBackground (juce::Graphics&, int width, int height, bool isMouseOverBar,
                                juce::MenuBarComponent&) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    int getSliderThumbRadius (juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

    //==============================================================================
    /** The bevelled frame behind the gain-reduction meters and the main meter block: seven
        rounded layers and a soft inner shadow; disabled, every colour at 30 % of its alpha. */
    void drawPanelFrame (juce::Graphics&, int width, int height, bool enabled);

    /** The knob of a rotary slider whose value runs from 0 to 1 over a fixed 280 degree sweep:
        drop shadow, cap, track ring, value arc from the mode's start, a pointer wedge at the
        value and the slider's name. The position and angle arguments of JUCE's call are not
        used: the painter reads the slider's value. */
    void drawRotaryKnob (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                         float rotaryStartAngle, float rotaryEndAngle, juce::Slider&, KnobMode mode);

    /** The knob's cap: a soft highlight (with `withBody`) and a one-pixel rim. */
    void drawKnobCap (juce::Graphics&, juce::Rectangle<float> area, bool withBody);

    /** How many buttons' backgrounds are kept (see buttonPictures). */
    size_t getKeptButtonCount() const noexcept { return buttonPictures.size(); }

protected:
    /** Whether a button's text gets its faint shadow copy: neither toggled on nor down, and not
        highlighted or disabled. */
    static bool buttonTextHasShadow (juce::Button&, bool isHighlighted, bool isDown);
    /** The text colour of a button: on or down the opaque on colour; otherwise the off colour,
        nearly opaque when highlighted and faint when not. */
    static juce::Colour buttonTextColour (juce::Button&, bool isHighlighted, bool isDown);
    static constexpr juce::uint32 buttonTextShadow = 0x26000000;

    /** The combo box's arrow: a small triangle in its text colour at half alpha. */
    void drawComboBoxArrow (juce::Graphics&, int width, int height, juce::ComboBox&);
    /** A combo box drawn as its arrow only, at 30 % opacity when disabled. */
    void drawArrowOnlyComboBox (juce::Graphics&, int width, int height, juce::ComboBox&);

    /** A slider's text box with the colours taken from the slider. `editingColours`: the
        editing text and background of the custom look; otherwise the editor's text takes the
        slider's text-box text colour. */
    juce::Label* makeSliderTextBox (juce::Slider&, const juce::Font&, juce::Justification, int width, bool editingColours);

    /** The labels' text as kept pictures: a label repainted for what moves around it, with the
        same text, font, colours and area, copies its picture instead of drawing the glyphs. */
    rendering::KeptPictures labelPictures { 64 };
    /** The buttons' backgrounds with their drop shadows as kept pictures, by size, scale,
        colour and state: a button repainted for what moves around it copies its background
        instead of blurring its shadow again. */
    rendering::KeptPictures buttonPictures { 64 };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeelCustom)
};
