/*
 * Draws buttons, toggles, alert boxes, text fields, combo boxes, sliders and title bars as light,
 * softly shadowed shapes, and builds the alert windows, slider text boxes and close button that go
 * with them. JUCE calls the overrides while it paints or lays out a component; button and combo
 * box faces meet in drawButtonBox, labels in drawFramedLabel. Painting reads the shared `scale`
 * afresh, so a change shows at the next repaint, while objects already created keep the sizes they
 * were given.
 */
#include "ui/theme/LookAndFeelOverlay.h"

#include "ui/theme/ColourScheme.h"
#include "ui/theme/TypefaceStore.h"

namespace
{
constexpr juce::uint32 shadowColour = 0x33000000;

struct FaceGradient
{
    juce::uint32 start, end;
};

/** The vertical face gradient of button boxes and tick boxes, from (0, 2) to (0, height - 4)
    in the context's coordinates. */
juce::ColourGradient faceGradient (FaceGradient colours, float height)
{
    return juce::ColourGradient (juce::Colour (colours.start), 0.0f, 2.0f, juce::Colour (colours.end), 0.0f, height - 4.0f, false);
}

// Also the face of a tick box that is neither down nor highlighted, so a change here reaches more
// than pressed buttons.
constexpr FaceGradient pressedFace { 0xffe7e7e7, 0xffd9d9d9 };
constexpr FaceGradient highlightedFace { 0xfff9f9f9, 0xffebebeb };
constexpr FaceGradient plainFace { 0xffeaeaea, 0xffdddddd };

// Stops nested insets from going negative on tiny components: a 3 px wide button less 4 px gives
// 0, an empty fill, instead of -1.
float nonNegative (float v) { return std::max (0.0f, v); }

void drawHorizontalLine (juce::Graphics& g, juce::uint32 colour, float y, float x0, float x1)
{
    g.setColour (juce::Colour (colour));
    // A line of thickness 1 reaches half a pixel to each side of y, so y = 34.5 fills exactly row
    // 34, while a whole number would blur over two rows.
    g.drawLine (x0, y, x1, y, 1.0f);
}
} // namespace

LookAndFeelOverlay::LookAndFeelOverlay()
{
    scale = 1.0f;
    applyColourScheme (*this, lookAndFeelOverlayScheme());
}

std::unique_ptr<juce::DropShadower> LookAndFeelOverlay::createDropShadowerForComponent (juce::Component&)
{
    // Zero offset spreads the shadow evenly. The radius is fixed when the shadower is made, so a
    // later scale change needs a new one.
    return std::make_unique<juce::DropShadower> (juce::DropShadow (juce::Colour (0xff000000), truncScaled (1.5f), { 0, 0 }));
}

//==============================================================================
juce::Font LookAndFeelOverlay::getButtonFont (juce::TextButton&)
{
    return TypefaceStore::getRegularFont (14.0f * scale);
}

void LookAndFeelOverlay::drawButtonBox (juce::Graphics& g, float x, float y, float width, float height,
                                        bool isHighlighted, bool isDown, bool isEnabled)
{
    const float s = scale;
    const DimmedUnlessEnabled dimming (g, isEnabled);

    // A raised box gives up its last row to the second, half-pixel shifted shadow; a pressed one
    // fills it. At height 24 the raised face ends at y = 21 and the pressed one at y = 22.
    const float h = isDown ? height : height - 1.0f;
    g.setColour (juce::Colour (shadowColour));
    g.fillRoundedRectangle (x, y, nonNegative (width), nonNegative (h), 3.0f * s);
    if (! isDown)
        g.fillRoundedRectangle (x + 0.5f, y + 0.5f, nonNegative (width), nonNegative (h), 4.0f * s);

    g.setColour (juce::Colours::white);
    // The face fill must follow this one: it covers all but a white rim one pixel wide. The insets
    // stay in whole pixels while the corner radii grow with the scale.
    g.fillRoundedRectangle (x + 1.0f, y + 1.0f, nonNegative (width - 2.0f), nonNegative (h - 2.0f), 3.0f * s);

    g.setGradientFill (faceGradient (isDown ? pressedFace : isHighlighted ? highlightedFace : plainFace, height));
    g.fillRoundedRectangle (x + 2.0f, y + 2.0f, nonNegative (width - 4.0f), nonNegative (h - 4.0f), 3.0f * s);
}

void LookAndFeelOverlay::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                               bool isHighlighted, bool isDown)
{
    drawButtonBox (g, 0.0f, 0.0f, (float) button.getWidth(), (float) button.getHeight(), isHighlighted, isDown, button.isEnabled());
}

void LookAndFeelOverlay::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool isDown)
{
    drawEmbossedButtonText (g, button, getButtonFont (button), isDown, 0);
}

void LookAndFeelOverlay::drawEmbossedButtonText (juce::Graphics& g, juce::TextButton& button, const juce::Font& font,
                                                 bool isDown, int shift)
{
    const DimmedUnlessEnabled dimming (g, button.isEnabled());
    g.setFont (font);
    const int width = button.getWidth();
    const int height = button.getHeight();
    const int yIndent = buttonTextIndent (height);
    // With an indent of 4 and no shift, a raised button has y = 4, so the white copy starts at 3
    // and the coloured one at 2; pressing moves both down by one.
    const int y = yIndent + (isDown ? 1 : 0) + shift;
    const auto text = button.getButtonText();

    // The white copy goes first and one pixel lower, so it shows as a light edge under the
    // letters; drawn second it would cover them.
    g.setColour (juce::Colours::white);
    g.drawFittedText (text, 1, y - 1, width - 2, height - 2 * yIndent, juce::Justification::centred, 2);
    g.setColour (buttonTextColour (button));
    g.drawFittedText (text, 1, y - 2, width - 2, height - 2 * yIndent, juce::Justification::centred, 2);
}

void LookAndFeelOverlay::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool isDown)
{
    const float s = scale;
    const float t = 15.0f * s;
    const DimmedUnlessEnabled dimming (g, button.isEnabled());

    // Passing true for highlighted gives the box its light face whenever it is not down, with or
    // without the mouse over it.
    drawTickBox (g, button, 0.0f, 2.0f, t, t, button.getToggleState(), button.isEnabled(), true, isDown);

    g.setFont (TypefaceStore::getRegularFont (14.0f * s));
    const int textX = (int) t + truncScaled (3.5f);
    const int left = textX + truncScaled (4.5f);
    const int width = button.getWidth() - textX;

    g.setColour (juce::Colours::white);
    g.drawFittedText (button.getButtonText(), left, 0, width, button.getHeight(), juce::Justification::centredLeft, 10);
    g.setColour (button.findColour (juce::ToggleButton::textColourId));
    g.drawFittedText (button.getButtonText(), left, 1, width, button.getHeight(), juce::Justification::centredLeft, 10);
}

void LookAndFeelOverlay::changeToggleButtonWidthToFitText (juce::ToggleButton& button)
{
    // The text is measured at 60 % of the height but at most 13: a height of 20 gives 12, a height
    // of 24 gives 13.
    const juce::Font font (std::min (13.0f, 0.6f * (float) button.getHeight()));
    const int textWidth = (int) std::ceil (font.getStringWidthFloat (button.getButtonText()));
    const int extra = (int) (scale * ((float) std::min (24, button.getHeight()) + 0.5f)) + truncScaled (8.5f);
    button.setSize (textWidth + extra, button.getHeight());
}

void LookAndFeelOverlay::drawTickBox (juce::Graphics& g, juce::Component&, float x, float y, float w, float h,
                                      bool ticked, bool, bool isHighlighted, bool isDown)
{
    const float s = scale;
    // The box is drawn larger than asked and one scaled unit lower: 15 px at y = 2 and scale 1
    // become 17 px at Y = 3, with a 10 px face. The enabled flag is ignored, so a caller must dim
    // the context itself, as drawToggleButton does.
    const float Y = y + s, W = w + 2.0f * s, H = h + 2.0f * s;

    g.setColour (juce::Colour (0x22000000));
    g.fillRect (x + 1.5f, Y + 2.0f, nonNegative (W - 2.0f), nonNegative (H - 2.0f));
    g.fillRect (x + 2.5f, Y + 3.0f, nonNegative (W - 4.0f), nonNegative (H - 4.0f));
    g.setColour (juce::Colours::white);
    g.fillRect (x + 2.0f, Y + 2.0f, nonNegative (W - 4.0f), nonNegative (H - 4.0f));

    g.setGradientFill (faceGradient (isDown ? pressedFace : isHighlighted ? highlightedFace : pressedFace, h));
    g.fillRect (x + 3.5f, Y + 3.5f, nonNegative (W - 7.0f), nonNegative (H - 7.0f));

    if (ticked)
    {
        // The mark is a square inset by 6 scaled units on each side: 17 - 12 leaves 5 px at scale
        // 1. Its shadow lies one pixel down and right.
        const float size = 12.0f * s;
        g.setColour (juce::Colour (0x22000000));
        g.fillRect (x + 6.0f * s + 1.0f, Y + 6.0f * s + 1.0f, nonNegative (W - size), nonNegative (H - size));
        g.setColour (juce::Colours::black);
        g.fillRect (x + 6.0f * s, Y + 6.0f * s, nonNegative (W - size), nonNegative (H - size));
    }
}

//==============================================================================
juce::AlertWindow* LookAndFeelOverlay::createAlertWindow (const juce::String& title, const juce::String& message,
                                                          const juce::String& button1, const juce::String& button2,
                                                          const juce::String& button3, juce::MessageBoxIconType iconType,
                                                          int numButtons, juce::Component* associatedComponent)
{
    auto* window = new juce::AlertWindow (title, message, iconType, associatedComponent);
    // drawAlertBox leaves the window's outer edge and rounded corners unpainted, so the window
    // must not claim to be opaque. The caller takes ownership of it.
    window->setOpaque (false);

    const juce::KeyPress escape (juce::KeyPress::escapeKey);
    const juce::KeyPress enter (juce::KeyPress::returnKey);

    if (numButtons == 1)
    {
        window->addButton (button1, 0, escape, enter);
        return window;
    }

    const juce::KeyPress shortcut1 (button1.toLowerCase()[0]);
    juce::KeyPress shortcut2 (button2.toLowerCase()[0]);
    // With labels such as Save and Skip both shortcuts would be s, so the second button gives its
    // letter up and the key stays with the first.
    if (shortcut2 == shortcut1)
        shortcut2 = {};

    if (numButtons == 2)
    {
        window->addButton (button1, 1, enter, shortcut1);
        window->addButton (button2, 0, escape, shortcut2);
    }
    else if (numButtons == 3)
    {
        // With three choices Return is bound to none of them. The last button holds Escape and
        // result 0, as it does with two, so cancelling reads the same to the caller.
        window->addButton (button1, 1, shortcut1);
        window->addButton (button2, 2, shortcut2);
        window->addButton (button3, 0, escape);
    }
    return window;
}

void LookAndFeelOverlay::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                                       juce::TextLayout& textLayout)
{
    const float s = scale;
    const auto w = (float) alert.getWidth();
    const auto h = (float) alert.getHeight();

    g.setColour (juce::Colour (0x22000000));
    g.fillRoundedRectangle (1.0f, 2.0f, w - 2.0f, h - 2.0f, 6.0f * s);
    g.setColour (juce::Colours::white);
    g.fillRoundedRectangle (2.0f, 2.0f, w - 4.0f, h - 4.0f, 5.0f * s);
    g.setColour (juce::Colour (0xffeeeeee));
    g.fillRoundedRectangle (3.0f, 3.0f, w - 6.0f, h - 6.0f, 4.0f * s);

    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xffeeeeee), (float) (truncScaled (6.5f) + 2),
                                                       juce::Colour (0xffd1d1d1), (float) (truncScaled (32.5f) + 2)));
    g.fillRoundedRectangle (3.0f, 3.0f, w - 6.0f, (float) truncScaled (40.5f), 4.0f * s);
    g.setColour (juce::Colour (0xffeeeeee));
    // This flat fill over the lower part of the title band gives it a straight edge and hides its
    // rounded bottom corners; at scale 1 it starts at y = 35.
    g.fillRect (3.5f, 33.0f * s + 2.0f, w - 6.0f, 40.0f * s);

    const float lineY = 32.0f * s + 2.5f;
    const float right = w - 3.5f;
    // Just a scale of exactly 1 takes the four-row shadow; other scales get a fifth row and a
    // softer tail.
    if (s == 1.0f)
    {
        for (const auto& [colour, row] : { std::pair { 0x99000000u, 0 }, { 0x55000000u, 1 }, { 0x22000000u, 2 }, { 0x11000000u, 3 } })
            drawHorizontalLine (g, colour, lineY + (float) row, 3.0f, right);
    }
    else
    {
        for (const auto& [colour, row] : { std::pair { 0x99000000u, 0 }, { 0x55000000u, 1 }, { 0x22000000u, 2 },
                                           { 0x15000000u, 3 }, { 0x10000000u, 4 } })
            drawHorizontalLine (g, colour, lineY + (float) row, 3.0f, right);
    }
    // Must come last: it shares the row of the first dark line and covers it, reaching a little
    // further at both ends, while the fading rows below stay visible.
    drawHorizontalLine (g, 0xffffffff, lineY, 2.5f, w - 2.5f);

    g.setColour (juce::Colours::black);
    textLayout.draw (g, textArea.withY (textArea.getY() + truncScaled (0.5f)).toFloat());
}

// No window style flags: the alert box gets no native title bar, taskbar entry or system shadow.
int LookAndFeelOverlay::getAlertBoxWindowFlags() { return 0; }
int LookAndFeelOverlay::getAlertWindowButtonHeight() { return truncScaled (22.5f); }
juce::Font LookAndFeelOverlay::getAlertWindowMessageFont() { return TypefaceStore::getRegularFont (14.0f * scale); }
juce::Font LookAndFeelOverlay::getAlertWindowFont() { return TypefaceStore::getRegularFont (14.0f * scale); }

//==============================================================================
void LookAndFeelOverlay::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    g.setColour (juce::Colour (0xffe0e0e0));
    g.fillRect (0, 0, width, height);
}

void LookAndFeelOverlay::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    if (! editor.isEnabled())
        return;

    // A read-only editor keeps the weaker outline even with the focus, so the strong colour marks
    // fields that take typing.
    if (editor.hasKeyboardFocus (true) && ! editor.isReadOnly())
        g.setColour (editor.findColour (juce::TextEditor::focusedOutlineColourId));
    else
        g.setColour (editor.findColour (juce::TextEditor::outlineColourId).withMultipliedAlpha (0.75f));

    g.drawRect (0, 0, width, height, 1);
    g.setOpacity (1.0f);
    const auto shadow = editor.findColour (juce::TextEditor::shadowColourId);
    // The bevel is one row taller than the editor, which puts its strongest bottom line below the
    // bounds; the fainter inner one lands on the last row.
    juce::LookAndFeel_V2::drawBevel (g, 0, 0, width, height + 1, 2, shadow, shadow, true, true);
}

//==============================================================================
void LookAndFeelOverlay::drawPopupMenuBackground (juce::Graphics& g, int, int)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
}

void LookAndFeelOverlay::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                                    int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = truncScaled (50.5f);
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 2 : 10;
        return;
    }

    auto font = getPopupMenuFont();
    // Keeps room for line spacing: a standard height of 13 caps the font at 10. Without a standard
    // height the row follows the font instead: 14 * 1.3 = 18.2, so 18 at scale 1.
    if (standardMenuItemHeight > 0 && font.getHeight() > (float) standardMenuItemHeight / 1.3f)
        font.setHeight ((float) standardMenuItemHeight / 1.3f);

    idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight : juce::roundToInt (font.getHeight() * 1.3f);
    // Needs idealHeight first, because two row heights are added to the text width: 36 px for an
    // 18 px row.
    idealWidth = (int) std::ceil (font.getStringWidthFloat (text)) + 2 * idealHeight;
}

//==============================================================================
void LookAndFeelOverlay::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                                       int, int, juce::ComboBox& box)
{
    drawButtonBox (g, (float) buttonX, (float) buttonY, (float) width, (float) height, false, isButtonDown, box.isEnabled());
}

juce::Font LookAndFeelOverlay::getComboBoxFont (juce::ComboBox& box)
{
    // Follows the box, not `scale`: a height of 16 gives 13.6, and from 18 up the limit of 15
    // holds.
    return TypefaceStore::getRegularFont (std::min (15.0f, 0.85f * (float) box.getHeight()));
}

void LookAndFeelOverlay::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    const int i = truncScaled (2.5f);
    label.setBounds (1, 1, box.getWidth() - i, box.getHeight() - i);
    label.setFont (getComboBoxFont (box));
}

//==============================================================================
void LookAndFeelOverlay::drawLabel (juce::Graphics& g, juce::Label& label)
{
    drawFramedLabel (g, label, 1.0f);
}

void LookAndFeelOverlay::drawFramedLabel (juce::Graphics& g, juce::Label& label, float minimumHorizontalScale)
{
    // JUCE's alert windows lay a label with transparent text, background and outline over their
    // message, for screen readers only: it must stay invisible, frame included.
    if (label.findColour (juce::Label::textColourId).isTransparent()
        && label.findColour (juce::Label::backgroundColourId).isTransparent()
        && label.findColour (juce::Label::outlineColourId).isTransparent())
        return;

    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    if (! label.isBeingEdited())
    {
        const auto font = getLabelFont (label);
        g.setFont (font);
        g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (label.isEnabled() ? 1.0f : 0.5f));
        // As many lines as fit whole, but at least one: a 40 px label with a 14 px font gets 2,
        // and a 10 px label still gets 1.
        g.drawFittedText (label.getText(), 0, 0, label.getWidth(), label.getHeight(), label.getJustificationType(),
                          std::max (1, (int) ((float) label.getHeight() / font.getHeight())), minimumHorizontalScale);
        // Sets the colour of the frame below, which is black around a label at rest, whatever its
        // outline colour.
        g.setColour (juce::Colours::black);
    }
    else if (label.isEnabled())
    {
        g.setColour (label.findColour (juce::Label::outlineColourId));
    }

    g.drawRect (0, 0, label.getWidth(), label.getHeight(), 1);
}

void LookAndFeelOverlay::drawLinearSlider (juce::Graphics& g, int, int, int width, int height, float, float, float,
                                           juce::Slider::SliderStyle, juce::Slider& slider)
{
    // Just a frame is painted: the position arguments are ignored, so nothing drawn here shows the
    // value.
    g.setColour (slider.findColour (juce::TextEditor::focusedOutlineColourId));
    g.drawRect (0, 0, width, height, 2);
    g.setOpacity (1.0f);
    const auto shadow = slider.findColour (juce::TextEditor::shadowColourId).withMultipliedAlpha (0.75f);
    // Two extra rows push the two strongest of the four bottom lines below the bounds, so the
    // bottom edge starts at half strength.
    juce::LookAndFeel_V2::drawBevel (g, 0, 0, width, height + 2, 4, shadow, shadow, true, true);
}

juce::Label* LookAndFeelOverlay::createSliderTextBox (juce::Slider& slider)
{
    auto* label = new juce::Label();
    // A LinearBar slider lays its text box over the bar, so the resting label has no background
    // and its editor is 70 % opaque; with other styles the slider's background colour fills both.
    const bool bar = slider.getSliderStyle() == juce::Slider::LinearBar;
    const auto background = slider.findColour (juce::Slider::textBoxBackgroundColourId);

    label->setFont (TypefaceStore::getRegularFont (14.0f));
    label->setJustificationType (juce::Justification::centred);
    label->setSize (50, 20);
    label->setColour (juce::Label::textColourId, slider.findColour (juce::Label::textColourId));
    label->setColour (juce::Label::backgroundColourId, bar ? juce::Colours::transparentBlack : background);
    label->setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    // Editor colours are set on the label because it copies its own colours to the editor it
    // opens.
    label->setColour (juce::TextEditor::textColourId, slider.findColour (juce::Slider::textBoxTextColourId));
    label->setColour (juce::TextEditor::backgroundColourId, background.withAlpha (bar ? 0.7f : 1.0f));
    label->setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    return label;
}

//==============================================================================
juce::TextLayout LookAndFeelOverlay::layoutTooltipText (const juce::String& text, juce::Colour colour)
{
    return balancedTextLayout (text, TypefaceStore::getRegularFont (14.0f * scale), colour, juce::Justification::left,
                               (float) truncScaled (300.5f));
}

juce::Rectangle<int> LookAndFeelOverlay::getTooltipBounds (const juce::String& tipText, juce::Point<int>, juce::Rectangle<int>)
{
    // Measuring with the layout that drawTooltip paints keeps size and text in step; the colour
    // has no effect on the size. The origin stays at (0, 0), whatever the mouse position.
    const auto layout = layoutTooltipText (tipText, juce::Colours::black);
    return { 0, 0, (int) layout.getWidth(), (int) layout.getHeight() };
}

//==============================================================================
void LookAndFeelOverlay::drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                                     int titleSpaceX, int, const juce::Image*, bool)
{
    const float s = scale;
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::white, (float) truncScaled (6.5f),
                                                       juce::Colour (0xffd1d1d1), (float) truncScaled (32.5f)));
    g.fillRect (0, 0, w, 2 * h);
    g.setColour (juce::Colour (0xffeeeeee));
    g.fillRect (0.5f, 33.0f * s + 0.5f, (float) w - 2.0f, 2.0f * (float) h);

    g.setFont (TypefaceStore::getBoldFont (16.0f * s));
    const int x = titleSpaceX + truncScaled (10.5f);
    g.setColour (juce::Colours::white);
    g.drawText (window.getName(), x, 1, w, h, juce::Justification::centredLeft, true);
    g.setColour (juce::Colour (0xff111111));
    g.drawText (window.getName(), x, 0, w, h, juce::Justification::centredLeft, true);
}

juce::Button* LookAndFeelOverlay::createDocumentWindowButton (int buttonType)
{
    // JUCE accepts null for a minimise or maximise button, and the title bar then shows the close
    // cross alone.
    if (buttonType != juce::DocumentWindow::closeButton)
        return nullptr;

    const juce::Colour cross (0xff050505);
    auto* button = new juce::ShapeButton ("close", cross, cross, cross);
    juce::Path shape;
    // Two diagonals in a unit square. The button fits the shape to its bounds and keeps its
    // proportions, so just the ratio of thickness to length matters, here 0.1 to about 0.7.
    shape.addLineSegment ({ 0.25f, 0.25f, 0.75f, 0.75f }, 0.1f);
    shape.addLineSegment ({ 0.75f, 0.25f, 0.25f, 0.75f }, 0.1f);
    button->setShape (shape, true, true, false);
    return button;
}

void LookAndFeelOverlay::positionDocumentWindowButtons (juce::DocumentWindow&, int titleBarX, int titleBarY, int titleBarW,
                                                        int titleBarH, juce::Button*, juce::Button*, juce::Button* closeButton, bool)
{
    if (closeButton == nullptr)
        return;
    // A 32 px title bar gives a button 28 wide and 12 high, 11 px below the bar's top. A quarter
    // of its width, 7 px, and a scaled margin stay free on its right, whichever side the caller
    // asks for.
    const int bw = titleBarH - titleBarH / 8;
    const int bh = (int) ((float) titleBarH / 2.6f);
    closeButton->setBounds (titleBarX + titleBarW - bw - bw / 4 - truncScaled (3.5f), titleBarY + bh - 1, bw, bh);
}
