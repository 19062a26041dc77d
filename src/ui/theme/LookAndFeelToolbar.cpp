/*
 * Draws the toolbar's buttons, fields, menus and tooltips, building the raised boxes from a single
 * base colour per widget. Buttons, toggles and combo boxes go through drawButtonBox first and put
 * their text on top, over a shadow in the case of buttons and toggles. The symbol, A/B and B/A
 * looks replace the toggle drawing and reuse the same box. `scale` is shared by the text sizes and
 * many distances. The look's popup background colour is shared state as well: painting a combo box
 * writes it and drawPopupMenuBackground reads it.
 */
#include "ui/theme/LookAndFeelToolbar.h"

#include "ui/theme/ColourScheme.h"
#include "ui/theme/PopupMenuItemPainter.h"
#include "ui/theme/TypefaceStore.h"

namespace
{
// Alpha 0x55 is 85 of 255, a third; the glyph shadow's 0x99 is 153 of 255, or 60 per cent, so
// symbols get the stronger shadow.
constexpr juce::uint32 textShadow = 0x55000000;
constexpr juce::uint32 glyphShadow = 0x99000000;

/** A vertical gradient between two colours from y0 to y1. */
juce::ColourGradient vertical (juce::Colour top, float y0, juce::Colour bottom, float y1)
{
    // Both points have x = 0, so the colour changes with y alone; the final false selects a linear
    // gradient, not a radial one.
    return juce::ColourGradient (top, 0.0f, y0, bottom, 0.0f, y1, false);
}
} // namespace

LookAndFeelToolbar::LookAndFeelToolbar()
{
    scale = 1.0f;
    applyColourScheme (*this, lookAndFeelToolbarScheme());
}

//==============================================================================
void LookAndFeelToolbar::drawButtonBox (juce::Graphics& g, bool isDown, bool isEnabled, juce::Colour base, float width, float height)
{
    // Despite its name it darkens here, as every factor passed to it is at most 1.
    const auto brighter = [] (juce::Colour c, float k) { return c.withMultipliedBrightness (k); };
    // A pressed box is darkened to 70 per cent. The face normally runs from 0.64 to 0.36 of the
    // base brightness, and when pressed from 0.448 to 0.252. The top stop of layer 2 takes c3
    // directly, because c3 is already 0.70 of the base.
    const float pressed = isDown ? 0.7f : 1.0f;
    const auto c1 = brighter (base, 0.52f), c2 = brighter (base, 0.34f), c3 = brighter (base, 0.70f),
               c4 = brighter (base, 0.64f), c5 = brighter (base, 0.36f);

    // Layer 1 (rim right and bottom), layer 2 (rim top and left), layer 3 (face).
    juce::Colour stops[3][2] = {
        { brighter (c1, pressed), brighter (c2, pressed) },
        { isDown ? c3 : base, brighter (c3, pressed) },
        { brighter (c4, pressed), brighter (c5, pressed) },
    };
    if (! isEnabled)
    {
        stops[0][0] = stops[0][0].withMultipliedAlpha (0.5f);
        // The loop goes over pointers so that the stops are changed in place; copies would leave
        // the array as it was.
        for (auto* c : { &stops[0][1], &stops[1][0], &stops[1][1], &stops[2][0], &stops[2][1] })
            *c = brighter (*c, 0.5f);
    }

    const float corner = 3.0f * scale;
    // Each layer covers most of the one before, so the order makes the rim. For a box of 100 × 30,
    // layer 1 spans x 1 to 99 and y 1 to 30, layer 2 x 1 to 97 and y 1 to 29, and the face x 2 to
    // 98 and y 2 to 29. That leaves one pixel of layer 1 at the right and bottom, and one of layer
    // 2 at the left and top.
    g.setGradientFill (vertical (stops[0][0], 1.0f, stops[0][1], height - 1.0f));
    g.fillRoundedRectangle (1.0f, 1.0f, width - 2.0f, height - 1.0f, corner);
    g.setGradientFill (vertical (stops[1][0], 1.0f, stops[1][1], height - 3.0f));
    g.fillRoundedRectangle (1.0f, 1.0f, width - 4.0f, height - 2.0f, corner);
    g.setGradientFill (vertical (stops[2][0], 2.0f, stops[2][1], height - 3.0f));
    g.fillRoundedRectangle (2.0f, 2.0f, width - 4.0f, height - 3.0f, corner);
}

void LookAndFeelToolbar::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool isDown)
{
    // The box takes its base from buttonColourId and not from the colour JUCE passes in, so a
    // separate "on" colour has no effect on it. Mouse-over is not shown either.
    drawButtonBox (g, isDown, button.isEnabled(), button.findColour (juce::TextButton::buttonColourId),
                   (float) button.getWidth(), (float) button.getHeight());
}

// drawButtonText takes the typeface from this font but sets the height itself, so changing the 14
// here does not resize the text it draws.
juce::Font LookAndFeelToolbar::getButtonFont (juce::TextButton&)
{
    return TypefaceStore::getRegularFont (14.0f);
}

// The caller must set the font first, since this method sets colours but no font. Shadow and text
// use rectangles of equal size, which makes both wrap and squeeze alike; the shadow's is one pixel
// further right and down, so it must be drawn first.
void LookAndFeelToolbar::drawShadowedButtonText (juce::Graphics& g, juce::Button& button, juce::Colour shadow)
{
    const int width = button.getWidth();
    const int height = button.getHeight();
    const int yIndent = buttonTextIndent (height);
    const auto text = button.getButtonText();

    g.setColour (shadow);
    g.drawFittedText (text, 2, yIndent + 1, width - 2, height - 2 * yIndent, juce::Justification::centred, 2);
    g.setColour (buttonTextColour (button));
    g.drawFittedText (text, 1, yIndent, width - 2, height - 2 * yIndent, juce::Justification::centred, 2);
}

void LookAndFeelToolbar::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (getButtonFont (button).withHeight (14.0f * scale));
    drawShadowedButtonText (g, button, juce::Colour (textShadow));
}

void LookAndFeelToolbar::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool isDown)
{
    const DimmedUnlessEnabled dimming (g, button.isEnabled());
    // A toggle that is on looks like a button held down. This is how its state is shown, as
    // drawTickBox draws nothing.
    drawButtonBox (g, isDown || button.getToggleState(), button.isEnabled(), button.findColour (juce::TextButton::buttonColourId),
                   (float) button.getWidth(), (float) button.getHeight());
    // Keeps the typeface already set in the graphics context and changes its height alone.
    g.setFont (g.getCurrentFont().withHeight (14.0f * scale));
    drawShadowedButtonText (g, button, juce::Colour (textShadow));
}

void LookAndFeelToolbar::changeToggleButtonWidthToFitText (juce::ToggleButton& button)
{
    fitToggleWidthToText (button);
}

// Empty because drawToggleButton shows the state through the box.
void LookAndFeelToolbar::drawTickBox (juce::Graphics&, juce::Component&, float, float, float, float, bool, bool, bool, bool) {}

//==============================================================================
void LookAndFeelToolbar::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 2.0f);
}

void LookAndFeelToolbar::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // A disabled field gets neither outline nor bevel, just its filled background.
    if (! editor.isEnabled())
        return;

    // Passing true counts focus held by a child component too. A read-only editor can have the
    // focus but keeps the unfocused look, which signals that typing has no effect.
    const bool focused = editor.hasKeyboardFocus (true) && ! editor.isReadOnly();
    g.setColour (editor.findColour (focused ? juce::TextEditor::focusedOutlineColourId : juce::TextEditor::outlineColourId));
    g.drawRect (0, 0, width, height, focused ? 2 : 1);
    g.setOpacity (1.0f);
    const auto shadow = editor.findColour (juce::TextEditor::shadowColourId).withMultipliedAlpha (focused ? 0.75f : 1.0f);
    // The bevel is two pixels taller than the field, so its two lowest rows fall below the bottom
    // edge. Unfocused, with a thickness of 3, one row remains visible there against three at the
    // top. The bevel fades inwards, so the bottom edge also looks fainter.
    juce::LookAndFeel_V2::drawBevel (g, 0, 0, width, height + 2, focused ? 4 : 3, shadow, shadow, true, true);
}

//==============================================================================
void LookAndFeelToolbar::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // Read from the look itself, where drawComboBox stores the colour of the box it painted.
    g.setColour (findColour (juce::PopupMenu::backgroundColourId));
    g.fillRect (0, 0, width, height);
    g.setColour (juce::Colour (0x33000000));
    g.drawRect (0, 0, width, height, 1);
    // The light lines go over the dark frame, so the top and left edges end up lighter than the
    // other two. The left line starts at y = 1 to keep the two translucent whites from adding up
    // in the corner.
    g.setColour (juce::Colour (0x33ffffff));
    g.drawLine (0.0f, 0.0f, (float) width, 0.0f, 1.0f);
    g.drawLine (0.0f, 1.0f, 0.0f, (float) height - 1.0f, 1.0f);
}

void LookAndFeelToolbar::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                            const juce::Colour* textColour)
{
    // Separators carry no text, tick or icon, so they are finished before the fonts for an item
    // are fetched.
    if (isSeparator)
    {
        popupmenuitem::drawSeparator (g, area, truncScaled (15.5f), juce::Colour (0x33000000), juce::Colour (0x22ffffff));
        return;
    }

    // The ascent comes from getPopupMenuFont, the font that getIdealPopupMenuItemSize measures
    // with, and not from the item font built beside it. A change to one of these fonts should be
    // checked against the other.
    const popupmenuitem::Style style { TypefaceStore::getRegularFont (14.0f * scale), getPopupMenuFont().getAscent(),
                                       truncScaled (4.5f), truncScaled (3.5f), TypefaceStore::getRegularFont (11.0f * scale) };
    popupmenuitem::drawItem (g, *this, style, area, isActive, isHighlighted, isTicked, hasSubMenu, text, shortcutKeyText, icon,
                             textColour);
}

void LookAndFeelToolbar::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                                    int& idealWidth, int& idealHeight)
{
    popupmenuitem::idealSize (getPopupMenuFont(), text, isSeparator, standardMenuItemHeight, idealWidth, idealHeight);
}

//==============================================================================
void LookAndFeelToolbar::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    // The box is passed as not down whatever the mouse does, and the button rectangle from JUCE is
    // ignored, so no arrow is drawn here.
    drawButtonBox (g, false, box.isEnabled(), box.findColour (juce::TextButton::buttonColourId), (float) width, (float) height);
    // Painting a box changes the look for everything that uses it: menus take the colour of the
    // combo box painted last. A box that needs its own menu colour must therefore have it set on
    // itself, because otherwise findColour falls back to its look's current value.
    setColour (juce::PopupMenu::backgroundColourId, box.findColour (juce::PopupMenu::backgroundColourId));
}

juce::Font LookAndFeelToolbar::getComboBoxFont (juce::ComboBox&)
{
    return TypefaceStore::getRegularFont (14.0f * scale);
}

// Leaves one pixel free above and below the label so that its text stays within the box's rim. The
// label gets the same font as getComboBoxFont returns, which keeps the text in step with `scale`.
void LookAndFeelToolbar::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (truncScaled (8.5f), 1, box.getWidth() - truncScaled (16.5f), box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}

void LookAndFeelToolbar::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));
    // The background is already filled at this point, so a label being edited shows it behind its
    // editor.
    if (label.isBeingEdited())
        return;

    const float alpha = label.isEnabled() ? 1.0f : 0.5f;
    const auto font = getLabelFont (label);
    g.setFont (font);
    // Counts the whole lines that fit: a height of 30 with a font height of 14 gives 2. The lower
    // bound of 1 keeps text in labels shorter than one line.
    const int lines = std::max (1, (int) ((float) label.getHeight() / font.getHeight()));
    const auto bounds = label.getLocalBounds();

    // The cast selects the withAlpha overload that takes 0 to 255; a float argument would be read
    // as a proportion from 0 to 1. 85 is the same alpha as in textShadow.
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) juce::roundToInt (85.0f * alpha)));
    g.drawFittedText (label.getText(), bounds, label.getJustificationType(), lines, label.getMinimumHorizontalScale());
    g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
    g.drawFittedText (label.getText(), bounds, label.getJustificationType(), lines, label.getMinimumHorizontalScale());
}

//==============================================================================
juce::TextLayout LookAndFeelToolbar::layoutTooltipText (const juce::String& text, juce::Colour colour)
{
    return balancedTextLayout (text, TypefaceStore::getRegularFont (13.0f * scale), colour, juce::Justification::centred,
                               (float) truncScaled (360.5f));
}

juce::Rectangle<int> LookAndFeelToolbar::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                           juce::Rectangle<int>)
{
    // Measures with the same layout method that supplies the tooltip's text, so bounds and text
    // agree on the line breaks. The colour does not affect the size, so black will do.
    const auto layout = layoutTooltipText (tipText, juce::Colours::black);
    // The tip is placed right of and below the given screen position by this offset, and the
    // parent area plays no part in the result.
    const int offset = truncScaled (10.5f);
    // The layout size is cut to whole pixels before the padding is added, so a text width of 120.8
    // counts as 120 and the padding has to cover the lost fraction.
    return { screenPos.x + offset, screenPos.y + offset, (int) layout.getWidth() + truncScaled (16.5f),
             (int) layout.getHeight() + truncScaled (8.5f) };
}

//==============================================================================
float LookAndFeelToolbarSymbol::glyphHeight (const juce::String& text) const
{
    // Compares the whole text with each glyph, so a glyph followed by another character does not
    // match and gets the default height, as does an empty text.
    const auto is = [&text] (std::initializer_list<juce::juce_wchar> glyphs)
    {
        for (auto glyph : glyphs)
            if (text == juce::String::charToString (glyph))
                return true;
        return false;
    };
    // The sizes even out glyphs of different shape. At scale 2 this group is 20 high, the next one
    // 26, and all others 24.8.
    if (is ({ 0xf060, 0xf061, 0xf062, 0xf063, 0xf0d7, 0xf0d8, 0xf004 }))
        return 10.0f * scale;
    if (is ({ 0xf27e }))
        return 13.0f * scale;
    return 12.4f * scale;
}

void LookAndFeelToolbarSymbol::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool isDown)
{
    const DimmedUnlessEnabled dimming (g, button.isEnabled());
    // Unlike the plain toolbar toggle, the box follows the mouse button alone; being switched on
    // does not press it in.
    drawButtonBox (g, isDown, button.isEnabled(), button.findColour (juce::TextButton::buttonColourId), (float) button.getWidth(),
                   (float) button.getHeight());
    g.setFont (TypefaceStore::getIconFont (glyphHeight (button.getButtonText())));
    drawShadowedButtonText (g, button, juce::Colour (glyphShadow));
}

//==============================================================================
namespace
{
/** The letters A and B of the A/B buttons, 5.5 × scale left and right of the centre, each over
    its shadow; the bright one in white (half alpha when disabled), the dim one at alpha 0x7f
    (0x40 when disabled). The dim A of the B/A button has its shadow straight below it. */
void drawLetterPair (juce::Graphics& g, juce::Button& button, int offset, bool aIsBright)
{
    const bool enabled = button.isEnabled();
    const auto bright = juce::Colours::white.withMultipliedAlpha (enabled ? 1.0f : 0.5f);
    // The cast again picks the 0 to 255 overload, so 0x7f means about half alpha.
    const auto dim = juce::Colours::white.withAlpha ((juce::uint8) (enabled ? 0x7f : 0x40));
    // Both letters are centred in rectangles of this width, moved apart by the offset. With a
    // button 40 wide and an offset of 5, the width is 38: A starts at -4 and is centred on 15, B
    // starts at 6 and is centred on 25, five pixels either side of the middle at 20.
    const int width = button.getWidth() - 2;
    const int yIndent = LookAndFeelToolbar::buttonTextIndent (button.getHeight());
    const int height = button.getHeight() - 2 * yIndent;

    const auto letter = [&] (const char* text, int x, int y, juce::Colour colour)
    {
        g.setColour (colour);
        g.drawFittedText (text, x, y, width, height, juce::Justification::centred, 2);
    };
    const juce::Colour shadow (textShadow);
    // Each shadow is drawn before its letter, which would otherwise be darkened by it.
    letter ("A", aIsBright ? 2 - offset : 1 - offset, yIndent + 1, shadow);
    letter ("A", 1 - offset, yIndent, aIsBright ? bright : dim);
    letter ("B", offset + 2, yIndent + 1, shadow);
    letter ("B", offset + 1, yIndent, aIsBright ? dim : bright);
}
} // namespace

void LookAndFeelToolbar::drawLetterPairButton (juce::Graphics& g, juce::Button& button, bool isDown, bool aIsBright)
{
    const DimmedUnlessEnabled dimming (g, button.isEnabled());
    drawButtonBox (g, isDown, button.isEnabled(), button.findColour (juce::TextButton::buttonColourId), (float) button.getWidth(),
                   (float) button.getHeight());
    // drawLetterPair sets no font, so the height must be set before it is called. The letters are
    // fixed, and the button's own text is not drawn.
    g.setFont (g.getCurrentFont().withHeight (14.0f * scale));
    drawLetterPair (g, button, truncScaled (5.5f), aIsBright);
}

void LookAndFeelToolbarAB::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool isDown)
{
    // The bright letter depends on which look the button has, not on its toggle state. Here it is
    // A.
    drawLetterPairButton (g, button, isDown, true);
}

void LookAndFeelToolbarBA::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool isDown)
{
    // Same box and letter positions as the A/B look, with B as the bright letter.
    drawLetterPairButton (g, button, isDown, false);
}
