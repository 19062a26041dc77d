/*
 * Paints the overlay's special text fields, tick boxes, buttons and labels, called by JUCE while
 * it paints each widget. Where a look has a constructor, that loads a colour scheme, and the draw
 * methods then use either colours looked up on the widget or fixed ones of their own. Font heights
 * are multiplied by `scale` at paint time, so a changed scale shows at the next repaint. Embossed
 * texts depend on paint order: the white copy goes first and the real text then covers most of it.
 */
#include "ui/theme/LookAndFeelOverlayVariants.h"

#include "ui/theme/ColourScheme.h"
#include "ui/theme/TypefaceStore.h"

namespace
{
constexpr int checkGlyph = 0xf00c;

/** A label's text in bold at `fontHeight` on a white copy one pixel below, placed at the
    label's left and top border over its whole size, on one line and never squeezed; nothing
    but the background while it is edited. */
void drawEmbossedLabel (juce::Graphics& g, juce::Label& label, float fontHeight, juce::Colour colour)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));
    // The label's editor shows the text during editing, so drawing it here as well would put a
    // second copy behind the editor.
    if (label.isBeingEdited())
        return;

    const auto border = label.getBorderSize();
    // The border moves the area but does not shrink it. With a left border of 5 and a label 100
    // wide, the area runs from 5 to 105, so centred text sits around 55, not 50.
    const juce::Rectangle<int> area (border.getLeft(), border.getTop(), label.getWidth(), label.getHeight());
    g.setFont (TypefaceStore::getBoldFont (fontHeight));
    g.setColour (juce::Colours::white);
    // One line at a minimum scale of 1.0 means that text too wide for the area is cut short with
    // an ellipsis instead of being squeezed or wrapped.
    g.drawFittedText (label.getText(), area.translated (0, 1), label.getJustificationType(), 1, 1.0f);
    g.setColour (colour);
    g.drawFittedText (label.getText(), area, label.getJustificationType(), 1, 1.0f);
}

// Tells whether the text is exactly one of five glyphs, which drawToggleButton then draws at 10 ×
// scale instead of 11. Longer texts fail the length test even if they begin with such a glyph.
bool isArrowGlyph (const juce::String& text)
{
    if (text.length() != 1)
        return false;
    const auto c = text[0];
    return (c >= 0xf060 && c <= 0xf063) || c == 0xf0d8;
}
} // namespace

//==============================================================================
LfTextEditor::LfTextEditor()
{
    applyColourScheme (*this, lookAndFeelTextEditorScheme());
}

void LfTextEditor::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    g.setColour (juce::Colour (0xffeeeeee));
    g.fillRect (0, 0, width, height);
}

void LfTextEditor::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    // A fully transparent colour leaves no visible pixel, so the override's effect is to keep the
    // inherited outline from being drawn.
    g.setColour (juce::Colours::transparentBlack);
    g.drawRect (0, 0, width, height, 1);
}

void LfTextEditor::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // Passing the label's own minimum scale lets each label decide how far its text may be
    // squeezed before it is cut.
    drawFramedLabel (g, label, label.getMinimumHorizontalScale());
}

juce::Font LfTextEditor::getLabelFont (juce::Label&)
{
    return TypefaceStore::getRegularFont (15.0f * scale);
}

//==============================================================================
LfBubbleTextEditor::LfBubbleTextEditor()
{
    applyColourScheme (*this, lookAndFeelBubbleTextEditorScheme());
}

void LfBubbleTextEditor::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    g.setColour (juce::Colours::white);
    g.fillRect (0, 0, width, height);
}

// Empty on purpose of the look: without this override the inherited outline would appear around
// the white field.
void LfBubbleTextEditor::drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) {}

void LfBubbleTextEditor::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // The frame at the end uses whatever colour was set last: black after the text was drawn, or
    // the outline colour while an enabled label is being edited. Moving the setColour calls
    // therefore changes the frame too.
    if (! label.isBeingEdited())
    {
        const auto font = getLabelFont (label);
        g.setFont (font);
        g.setColour (juce::Colours::black);
        // The line count is the number of whole font heights that fit. A label 40 high with a font
        // height of 15 gives 2 lines; one 12 high gives 0, which is raised to 1 so that the text
        // still appears.
        g.drawFittedText (label.getText(), 0, 0, label.getWidth(), label.getHeight(), label.getJustificationType(),
                          std::max (1, (int) ((float) label.getHeight() / font.getHeight())), label.getMinimumHorizontalScale());
    }
    else if (label.isEnabled())
    {
        g.setColour (label.findColour (juce::Label::outlineColourId));
    }
    g.drawRect (0, 0, label.getWidth(), label.getHeight(), 1);
}

juce::Font LfBubbleTextEditor::getLabelFont (juce::Label&)
{
    return TypefaceStore::getRegularFont (15.0f * scale);
}

//==============================================================================
LookAndFeelOverlayCheckbox::LookAndFeelOverlayCheckbox()
{
    applyColourScheme (*this, lookAndFeelOverlayCheckboxScheme());
}

void LookAndFeelOverlayCheckbox::drawTickBox (juce::Graphics& g, juce::Component& component, float x, float y, float w,
                                              float h, bool ticked, bool, bool isHighlighted, bool isDown)
{
    // The box is drawn three pixels below the position passed in, and this shift does not grow
    // with `scale`. The glyph's area is derived from the shifted box, so both move together.
    const juce::Rectangle<float> box (x, y + 3.0f, w, h);
    drawButtonBox (g, box.getX(), box.getY(), w, h, isHighlighted, isDown, component.isEnabled());

    if (ticked)
    {
        // The glyph gets an area larger than the box, so a small box does not cut it. At scale 1 a
        // 12 × 12 box yields a 32 × 32 area around the same centre. The dark translucent copy then
        // lies one pixel right of and below the black glyph.
        const float grow = 10.0f * scale;
        const juce::Rectangle<float> area (box.getX() - grow, box.getY() - grow, std::max (0.0f, w + 2.0f * grow),
                                           std::max (0.0f, h + 2.0f * grow));
        g.setColour (juce::Colour (0x22000000));
        drawIconGlyph (g, checkGlyph, 13.0f * scale, area.translated (2.0f, -1.0f));
        g.setColour (juce::Colours::black);
        drawIconGlyph (g, checkGlyph, 13.0f * scale, area.translated (1.0f, -2.0f));
    }
}

//==============================================================================
void LookAndFeelOverlaySymbol::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool isDown)
{
    // The glyph sits one pixel lower than the overlay's button text.
    drawEmbossedButtonText (g, button, TypefaceStore::getIconFont (11.0f * scale), isDown, 1);
}

void LookAndFeelOverlaySymbol::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    // A named local lasts until the method returns; as an unnamed temporary it would be destroyed
    // before anything is drawn.
    const DimmedUnlessEnabled dimming (g, button.isEnabled());
    const auto text = button.getButtonText();
    // The text goes straight onto the background, without a box or white copy, and neither the
    // down nor the toggle state changes it.
    g.setFont (TypefaceStore::getIconFont ((isArrowGlyph (text) ? 10.0f : 11.0f) * scale));
    const int height = button.getHeight();
    const int yIndent = buttonTextIndent (height);
    g.setColour (buttonTextColour (button));
    g.drawFittedText (text, 1, yIndent, button.getWidth() - 2, height - 2 * yIndent, juce::Justification::centred, 2);
}

//==============================================================================
LookAndFeelOverlayButton::LookAndFeelOverlayButton()
{
    scale = 1.0f;
    applyColourScheme (*this, lookAndFeelOverlayButtonScheme());
}

// JUCE calls this before drawButtonText, so the empty body leaves the text as the button's whole
// appearance.
void LookAndFeelOverlayButton::drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) {}

void LookAndFeelOverlayButton::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (TypefaceStore::getBoldFont (14.0f * scale));
    const int width = button.getWidth();
    const int height = button.getHeight();
    // The indent comes from the overlay look's static helper, although this class does not derive
    // from that look.
    const int yIndent = LookAndFeelOverlay::buttonTextIndent (height);
    const auto text = button.getButtonText();

    g.setColour (juce::Colours::white);
    g.drawFittedText (text, 1, yIndent + 1, width - 2, height - 2 * yIndent, juce::Justification::centred, 2);
    g.setColour (juce::Colour (0xff111111));
    g.drawFittedText (text, 1, yIndent, width - 2, height - 2 * yIndent, juce::Justification::centred, 2);
}

void LookAndFeelOverlayButton::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool isHighlighted, bool)
{
    g.setFont (TypefaceStore::getBoldFont (16.0f * scale));
    const auto text = button.getButtonText();
    const int width = button.getWidth();
    const int height = button.getHeight();

    g.setColour (juce::Colours::white);
    g.drawFittedText (text, 0, 1, width, height, juce::Justification::centredLeft, 10);
    // The toggle state shows in the text colour alone, since no tick box is drawn: grey when off,
    // black when on or under the mouse.
    g.setColour (isHighlighted || button.getToggleState() ? juce::Colours::black : juce::Colour (0xff999999));
    g.drawFittedText (text, 0, 0, width, height, juce::Justification::centredLeft, 10);
}

void LookAndFeelOverlayButton::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // Half alpha for a disabled label applies to the text colour; drawEmbossedLabel still draws
    // the white copy at full strength.
    const auto colour = label.findColour (juce::Label::textColourId).withMultipliedAlpha (label.isEnabled() ? 1.0f : 0.5f);
    drawEmbossedLabel (g, label, 16.0f * scale, colour);
}

//==============================================================================
void LookAndFeelBigLabel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // The fixed colour means that neither the label's text colour nor its enabled state affects
    // the result.
    drawEmbossedLabel (g, label, 24.0f * scale, juce::Colour (0xff111111));
}
