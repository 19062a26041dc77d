/*
 * Paints and lays out the editor's widgets: buttons, toggles, menus, combo boxes, labels, sliders
 * and panel frames. Depth comes from stacking plain or gradient rounded rectangles, each covering
 * all but a thin edge of the one beneath, so the order of the fills is part of the look. Many
 * sizes follow the scale set in the constructor, while others are fixed pixels. Colours come
 * mostly from the widget itself, which falls back on the scheme applied in the constructor. The
 * sizing methods for menu rows and sliders have to agree with the methods that draw them.
 */
#include "ui/theme/LookAndFeelCustom.h"

#include "ui/rendering/ContentKey.h"
#include "ui/theme/ColourScheme.h"
#include "ui/theme/ThemePalette.h"
#include "ui/theme/TypefaceStore.h"

namespace
{
// Both code points lie in Unicode's private use area, so they mean something only in the icon
// typeface; drawToggleButton selects it before drawing them.
constexpr int tickGlyph = 0xf00c;
constexpr int circleGlyph = 0xf111;
// In pixels and not scaled. The toggle's text starts at 30, which leaves a gap of 10 beside the
// box.
constexpr int toggleBoxSize = 20;

/** Adds k to each of red, green and blue, clamped to 0 ... 255; the alpha stays. */
juce::Colour offset (juce::Colour c, int k)
{
    // The sum is made as an int and clamped before it is narrowed, so it cannot wrap round: 250 +
    // 30 gives 255, and 3 - 18 gives 0.
    const auto channel = [k] (juce::uint8 v) { return (juce::uint8) juce::jlimit (0, 255, (int) v + k); };
    return juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha());
}

/** Fills a rounded rectangle with one colour, or with a vertical gradient from `top` at its top
    edge to `bottom` at its bottom edge. Sizes below zero are taken as zero. */
void fillLayer (juce::Graphics& g, float x, float y, float w, float h, float corner, juce::Colour top, juce::Colour bottom)
{
    // Callers subtract fixed margins from a widget's size, which goes below zero for very small
    // widgets.
    w = std::max (w, 0.0f);
    h = std::max (h, 0.0f);
    // Equal colours need no gradient, and at zero height its two ends would fall on the same
    // point.
    if (top == bottom || h <= 0.0f)
        g.setColour (top);
    else
        g.setGradientFill (juce::ColourGradient::vertical (top, y, bottom, y + h));
    g.fillRoundedRectangle (x, y, w, h, corner);
}

juce::Colour withAlphaScaled (juce::uint32 argb, float factor)
{
    const juce::Colour c (argb);
    // Rounded and capped at 255. An alpha of 0x70, which is 112, times 0.3 is 33.6 and becomes 34.
    return c.withAlpha ((juce::uint8) std::min (255, juce::roundToInt ((float) c.getAlpha() * factor)));
}

bool isBarStyle (juce::Slider::SliderStyle style)
{
    return style == juce::Slider::LinearBar || style == juce::Slider::LinearBarVertical;
}
} // namespace

LookAndFeelCustom::LookAndFeelCustom()
{
    scale = 1.0f;
    // With no offset the shadow spreads evenly to all sides.
    shadowEffect.setShadowProperties (juce::DropShadow (juce::Colour (0x90000000), 4, { 0, 0 }));
    applyColourScheme (*this, lookAndFeelCustomScheme());
}

LookAndFeelCustom::~LookAndFeelCustom() = default;

juce::Typeface::Ptr LookAndFeelCustom::getTypefaceForFont (const juce::Font& font)
{
    return sharedRegularTypeface (font);
}

std::unique_ptr<juce::DropShadower> LookAndFeelCustom::createDropShadowerForComponent (juce::Component&)
{
    // An empty pointer means that the component gets no shadower.
    return {};
}

//==============================================================================
void LookAndFeelCustom::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                              bool, bool isDown)
{
    const float s = scale;
    const bool toggledOn = button.getToggleState();
    const bool enabled = button.isEnabled();
    // A disabled button takes the plain colour even when it is on. Its gradients below still use
    // the steeper steps of a button that is on.
    const auto base = button.findColour (toggledOn && enabled ? juce::TextButton::buttonOnColourId
                                                              : juce::TextButton::buttonColourId);
    const auto size = button.getLocalBounds();

    // The key has to cover everything that the drawing below reads: scale, size, base colour and
    // the three states. Anything new read in the lambda must be added here, or a picture made for
    // other values could be shown. The states share one number, bit by bit: enabled and pressed
    // but not on is 2 + 4 = 6. Hovering is not part of it because the background does not depend
    // on it.
    rendering::ContentKey key;
    key.add ((double) s).add (size).add ((juce::uint64) base.getARGB()).add ((juce::uint64) (toggledOn ? 1 : 0) | (enabled ? 2 : 0) | (isDown ? 4 : 0));
    // Captures by reference, so the lambda must not outlive this call. It draws into its own
    // context `pg`, not into `g`.
    buttonPictures.paint (g, button, key.get(), [&] (juce::Graphics& pg)
    {
        // JUCE's darker divides each channel by 1 + 1.2, so the scheme's button grey of 0x70, or
        // 112, comes out at about 50. The layers below are lighter or darker steps from this
        // colour.
        const auto c = base.darker (1.2f).withMultipliedSaturation (0.81f);

        // At scale 1 a button of 100 by 30 gets an inset of 2 and an inner size of 94 by 24.
        const float ix = std::floor (2.0f * s);
        const float iw = std::ceil ((float) size.getWidth() - 4.0f * s) - ix;
        const float ih = std::ceil ((float) size.getHeight() - 4.0f * s) - ix;
        // A pressed button's face moves down by one scaled pixel.
        const float d = isDown ? s : 0.0f;

        // For that button the body starts at 1.5 and is 22 high; pressed, it starts at 2.5 and is
        // 21 high. The bottom edge stays at 23.5 either way, so only the top gives way.
        const juce::Rectangle<float> shadowed (ix + 0.5f, ix + d - 0.5f, std::max (iw - 1.0f, 0.0f), std::max (ih - d - 2.0f, 0.0f));
        juce::Path shadowPath;
        shadowPath.addRoundedRectangle (shadowed, 6.0f);
        // The shadow falls less far when pressed, 1 instead of 2 pixels at scale 1, which makes
        // the button look lower. A disabled button has almost none.
        const juce::DropShadow shadow (juce::Colour (enabled ? 0x26000000u : 0x04000000u), 2,
                                       { (int) s, isDown ? (int) s : (int) (2.5f * s) });

        fillLayer (pg, ix, ix, iw, ih - 1.0f, 6.0f, juce::Colour (0x48000000), juce::Colour (0x48000000));
        shadow.drawForPath (pg, shadowPath);
        fillLayer (pg, shadowed.getX(), shadowed.getY(), shadowed.getWidth(), shadowed.getHeight(), 6.0f,
                   offset (c, -4), offset (c, toggledOn ? -18 : -5));
        // A second coat, now over the body as well. It has to come before the face, which covers
        // its middle.
        shadow.drawForPath (pg, shadowPath);

        // Each of the three face layers lies one scaled pixel inside the one before. In the
        // example they run from 2 to 23, 3 to 22 and 4 to 21, so the lightest stays visible as a
        // thin rim. The last one's size may drop below zero, which fillLayer takes as zero.
        const float h2 = std::max (ih - 3.0f * s, 0.0f);
        fillLayer (pg, ix, ix + d, iw, h2, 4.0f, offset (c, 30), offset (c, toggledOn ? 26 : 10));
        const float h3 = std::max (h2 - 2.0f * s, 0.0f);
        fillLayer (pg, ix + s, ix + d + s, iw - 2.0f * s, h3, 4.0f, offset (c, 12), offset (c, -11));
        fillLayer (pg, ix + 2.0f * s, ix + d + 2.0f * s, iw - 4.0f * s, h3 - 2.0f * s, 3.0f, offset (c, 4), offset (c, -4));
    });
}

bool LookAndFeelCustom::buttonTextHasShadow (juce::Button& button, bool isHighlighted, bool isDown)
{
    // Only a button that is off and not pressed has a text shadow. Hovering removes it, except on
    // a disabled button, which does not react to the mouse.
    return ! button.getToggleState() && ! isDown && (! isHighlighted || ! button.isEnabled());
}

juce::Colour LookAndFeelCustom::buttonTextColour (juce::Button& button, bool isHighlighted, bool isDown)
{
    // The alpha is replaced, not multiplied, so any transparency in the colour itself is lost.
    // Text is opaque when on or pressed, otherwise at about 90 percent while hovered and 35
    // percent at rest.
    if (button.getToggleState() || isDown)
        return button.findColour (juce::TextButton::textColourOnId).withAlpha ((juce::uint8) 0xff);
    return button.findColour (juce::TextButton::textColourOffId).withAlpha ((juce::uint8) (isHighlighted ? 0xe6 : 0x59));
}

void LookAndFeelCustom::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isHighlighted, bool isDown)
{
    g.setFont (TypefaceStore::getBoldFont (15.0f * scale));

    // Pressed text has its own top offset, to go with the face that drawButtonBackground moves
    // down.
    const int y0 = isDown ? truncScaled (2.5f) : 1;
    const juce::Rectangle<int> area (truncScaled (2.5f), y0, button.getWidth() - truncScaled (6.5f),
                                     button.getHeight() - truncScaled (8.5f));
    const auto text = button.getButtonText();

    if (buttonTextHasShadow (button, isHighlighted, isDown))
    {
        // Drawn before the text, which then covers all but the edge one pixel to the right and
        // below.
        g.setColour (juce::Colour (buttonTextShadow));
        g.drawFittedText (text, area.translated (1, 1), juce::Justification::centred, 2, 0.0f);
    }

    g.setColour (buttonTextColour (button, isHighlighted, isDown));
    g.drawFittedText (text, area, juce::Justification::centred, 2, 0.0f);
}

void LookAndFeelCustom::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool isHighlighted, bool isDown)
{
    const int width = button.getWidth();
    const int height = button.getHeight();
    // Centres the box: a button 30 high gives 5. The text area below is cut by the same amount at
    // top and bottom, which makes it as high as the box. Below a height of 20 the value turns
    // negative and the box sticks out.
    const int y0 = (height - toggleBoxSize) / 2;
    // In JUCE a group id of 0 means that the button belongs to no radio group.
    const bool isRadio = button.getRadioGroupId() > 0;
    const juce::Rectangle<int> box (0, y0, toggleBoxSize, toggleBoxSize);

    // Pressed is tested before hovered, since a pressed button is usually both.
    g.setColour (juce::Colour (isDown ? 0x4c282828u : isHighlighted ? 0x4c5f5f5fu : 0x4c303030u));
    // JUCE limits a corner to half the rectangle's side, so a radio button 20 or more high gets a
    // full circle.
    g.fillRoundedRectangle (box.toFloat(), isRadio ? (float) height / 2.0f : 5.0f);

    auto colour = button.findColour (juce::ToggleButton::textColourId);
    // Done before the colour is set, so the mark and the text fade together.
    if (! button.isEnabled())
        colour = colour.withMultipliedAlpha (0.3f);
    g.setColour (colour);

    if (button.getToggleState())
    {
        juce::Font icons (TypefaceStore::getIconTypeface());
        // The mark grows with the button although the box does not: at a height of 30 the tick is
        // 12.6 high and the circle 8.4.
        icons.setHeight ((isRadio ? 0.28f : 0.42f) * (float) height);
        g.setFont (icons);
        g.drawFittedText (juce::String::charToString ((juce::juce_wchar) (isRadio ? circleGlyph : tickGlyph)), box,
                          juce::Justification::centred, 1);
    }

    if (button.getButtonText().isNotEmpty())
    {
        g.setFont (TypefaceStore::getRegularFont (18.0f));
        g.drawFittedText (button.getButtonText(), 30, y0, width - 31, height - 2 * y0, juce::Justification::centredLeft, 1);
    }
}

// Left empty because drawToggleButton paints its box and mark itself.
void LookAndFeelCustom::drawTickBox (juce::Graphics&, juce::Component&, float, float, float, float, bool, bool, bool, bool)
{
}

// No outline is drawn, so the outline colours in the scheme have no effect through this method.
void LookAndFeelCustom::drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&)
{
}

//==============================================================================
void LookAndFeelCustom::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
    // The dark frame goes on all four sides first; the light lines then go over its top and left,
    // which gives a raised edge.
    g.setColour (juce::Colour (0x33000000));
    g.drawRect (0, 0, width, height, 1);
    g.setColour (juce::Colour (0x19ffffff));
    // The line is centred on the coordinate 0, so only half its thickness falls inside the menu
    // and it comes out fainter than its colour.
    g.drawLine (0.0f, 0.0f, (float) width, 0.0f, 1.0f);
    g.drawLine (0.0f, 1.0f, 0.0f, (float) height - 1.0f, 1.0f);
}

void LookAndFeelCustom::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                           bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                           const juce::String& text, const juce::String& shortcutKeyText,
                                           const juce::Drawable* icon, const juce::Colour* textColour)
{
    if (isSeparator)
    {
        const int h = area.getHeight();
        // Finds the middle row: a height of 9 gives row 4, and a height of 10 gives 4.5, which
        // rounds up to 5.
        const int y = std::min ((int) std::round ((float) h / 2.0f - 0.5f), h);
        g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha ((juce::uint8) 0x4c));
        g.fillRect (area.getX() + 5, area.getY() + y, std::max (area.getWidth() - 10, 0), std::min (h - y, 1));
        return;
    }

    // One pixel is left free all round, so the highlight does not touch the neighbouring rows.
    auto r = area.reduced (1);
    const auto colour = textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId);

    // An inactive item never shows the highlight. The text keeps its normal colour on the
    // highlight.
    if (isHighlighted && isActive)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
        // Needed again because the fill has just changed the context's colour; the text, tick and
        // arrow below all use it.
        g.setColour (colour);
    }
    else
    {
        g.setColour (colour.withMultipliedAlpha (isActive ? 1.0f : 0.5f));
    }

    // A twentieth of the width, at most 5: a menu 60 wide gets 3, and one of 100 or more gets 5.
    const int border = std::min (5, area.getWidth() / 20);
    r.removeFromLeft (border);
    r.removeFromRight (border);

    auto font = getPopupMenuFont();
    // A row 24 high leaves 22 here and allows a font of about 16.9; a row of 16 leaves 14 and
    // allows about 10.8.
    const float maxFontHeight = (float) r.getHeight() / 1.3f;
    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);
    g.setFont (font);

    // This column is taken off even without an icon or tick, so that the texts of all rows line
    // up. With 22 left in height it is 17 wide, and the gap that follows is 8.
    const auto iconArea = r.removeFromLeft (std::min ((int) std::round ((float) r.getHeight() / 1.3f), r.getWidth())).toFloat();
    if (icon != nullptr)
    {
        // Large icons are reduced to fit; small ones keep their size. An icon takes precedence
        // over a tick.
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
    }
    else if (isTicked)
    {
        const auto tick = getTickShape (1.0f);
        const auto tickArea = iconArea.reduced (iconArea.getWidth() / 5.0f);
        // The shape is scaled into its area, so the height asked of getTickShape does not matter.
        g.fillPath (tick, tick.getTransformToScaleToFit (tickArea, true));
    }
    r.removeFromLeft ((int) std::round (0.5f * (float) r.getHeight() / 1.3f));

    if (hasSubMenu)
    {
        // The arrow is an open angle drawn as a stroke. For an ascent of 10 its column is 6 wide,
        // and the angle is 3.6 wide and 6 high. Taking the column off `r` keeps the text clear of
        // it.
        const float a = 0.6f * font.getAscent();
        const auto arrowArea = r.removeFromRight (std::min ((int) a, r.getWidth())).toFloat();
        const float x = arrowArea.getX();
        const float cy = arrowArea.getCentreY();
        juce::Path arrow;
        arrow.startNewSubPath (x, cy - a * 0.5f);
        arrow.lineTo (x + 0.6f * a, cy);
        arrow.lineTo (x, cy + a * 0.5f);
        g.strokePath (arrow, juce::PathStrokeType (2.0f));
    }

    r.removeFromRight (3);
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        auto shortcutFont = font;
        shortcutFont.setHeight (font.getHeight() * 0.75f);
        g.setFont (shortcutFont);
        // Text and shortcut share the same rectangle, one from each end, so nothing but the width
        // of the menu keeps them apart.
        g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}

juce::Font LookAndFeelCustom::getPopupMenuFont()
{
    return TypefaceStore::getRegularFont (14.0f * scale);
}

void LookAndFeelCustom::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                                   int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = truncScaled (50.5f);
        // A separator takes half of a given height, so 24 gives 12, and has its own scaled height
        // when none is given.
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 2 : truncScaled (10.5f);
        return;
    }

    // Measured in a larger, bolder font than getPopupMenuFont gives for drawing, so the result has
    // room to spare. At scale 1 the height is 1.5 times 17, rounded to 26, and the width is the
    // text plus 52, out of which the icon column, gaps and arrow are paid. The standard height
    // plays no part for normal items.
    const auto font = TypefaceStore::getBoldFont (17.0f * scale);
    idealHeight = (int) std::round (1.5f * font.getHeight());
    idealWidth = (int) std::ceil (font.getStringWidthFloat (text)) + 2 * idealHeight;
}

void LookAndFeelCustom::drawMenuBarBackground (juce::Graphics& g, int, int, bool, juce::MenuBarComponent& menuBar)
{
    g.fillAll (menuBar.findColour (juce::PopupMenu::backgroundColourId));
}

//==============================================================================
void LookAndFeelCustom::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    const bool enabled = box.isEnabled();
    // The layer fades field and arrow as one picture; faded singly, the field would show through
    // the arrow. Each begin needs its end under the same condition.
    if (! enabled)
        g.beginTransparencyLayer (0.3f);

    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    // Leaves 1.5 free above and below, so a box 24 high has a field of 21.
    g.fillRoundedRectangle (0.0f, 1.5f, (float) box.getWidth(), (float) box.getHeight() - 3.0f, 3.0f * scale);

    drawComboBoxArrow (g, width, height, box);

    if (! enabled)
        g.endTransparencyLayer();
}

void LookAndFeelCustom::drawComboBoxArrow (juce::Graphics& g, int width, int height, juce::ComboBox& box)
{
    const float s = scale;
    // Top edge of the triangle. At scale 1 in a box of 100 by 24 it is 10, and the corners are
    // (88, 10), (94, 10) and (91, 15).
    const float c = ((float) height - 4.0f * s) / 2.0f;
    juce::Path arrow;
    arrow.addTriangle ((float) width - 12.0f * s, c, (float) width - 6.0f * s, c, (float) width - 9.0f * s, c + 5.0f * s);
    // Uses the text colour at half strength, not the combo box's arrow colour.
    g.setColour (box.findColour (juce::ComboBox::textColourId).withMultipliedAlpha (0.5f));
    g.fillPath (arrow);
}

void LookAndFeelCustom::drawArrowOnlyComboBox (juce::Graphics& g, int width, int height, juce::ComboBox& box)
{
    const bool enabled = box.isEnabled();
    if (! enabled)
        g.beginTransparencyLayer (0.3f);
    drawComboBoxArrow (g, width, height, box);
    if (! enabled)
        g.endTransparencyLayer();
}

juce::Font LookAndFeelCustom::getComboBoxFont (juce::ComboBox&)
{
    return TypefaceStore::getRegularFont (14.0f * scale);
}

void LookAndFeelCustom::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (truncScaled (4.5f), 0, box.getWidth(), box.getHeight());
    label.setFont (getComboBoxFont (box));
    label.setJustificationType (juce::Justification::left);
}

//==============================================================================
void LookAndFeelCustom::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // Applies to the text only; the field behind it keeps its full strength.
    const float alpha = label.isEnabled() ? 1.0f : 0.5f;

    // Only labels that can be edited by clicking get a field, which marks them as such.
    if (label.isEditableOnSingleClick() || label.isEditableOnDoubleClick())
    {
        g.setColour (label.findColour (juce::Label::backgroundColourId));
        g.fillRoundedRectangle (label.getLocalBounds().toFloat(), 3.0f * scale);
    }

    g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
    g.setFont (TypefaceStore::getSemiBoldFont (15.0f * scale));
    // One line with no squeezing allowed, so text that is too long is shortened instead.
    g.drawFittedText (label.getText(), truncScaled (4.5f), 0, label.getWidth() - truncScaled (8.5f), label.getHeight(),
                      label.getJustificationType(), 1, 1.0f);
}

juce::Font LookAndFeelCustom::getLabelFont (juce::Label& label)
{
    // JUCE gives this font to the text editor that a label opens, whereas drawLabel always paints
    // with its own semi-bold font.
    return label.getFont();
}

//==============================================================================
void LookAndFeelCustom::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                          float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                          juce::Slider& slider)
{
    // Bar sliders get no track or thumb; getSliderLayout lets their text box cover the whole
    // slider.
    if (isBarStyle (style))
        return;

    g.setColour (slider.findColour (juce::Slider::backgroundColourId));
    g.fillRect (x, y, width, height);
    // The track comes before the thumb, which has to lie on top of it.
    drawLinearSliderBackground (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
    drawLinearSliderThumb (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

void LookAndFeelCustom::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    drawRotaryKnob (g, x, y, width, height, sliderPos, rotaryStartAngle, rotaryEndAngle, slider, KnobMode::normal);
}

int LookAndFeelCustom::getSliderThumbRadius (juce::Slider&)
{
    // Also the margin that getSliderLayout keeps free at the ends of the track.
    return truncScaled (8.5f);
}

juce::Label* LookAndFeelCustom::createSliderTextBox (juce::Slider& slider)
{
    return makeSliderTextBox (slider, TypefaceStore::getSemiBoldFont (15.0f * scale), juce::Justification::centred,
                              truncScaled (64.5f), true);
}

// Returns a new label that the caller owns; JUCE's slider takes it over. Its colours are copied
// from the slider now, and nothing here ties them to later changes.
juce::Label* LookAndFeelCustom::makeSliderTextBox (juce::Slider& slider, const juce::Font& font, juce::Justification justification,
                                                   int width, bool editingColours)
{
    auto* label = new juce::Label();
    const bool bar = slider.getSliderStyle() == juce::Slider::LinearBar;
    const auto boxBackground = slider.findColour (juce::Slider::textBoxBackgroundColourId);
    const auto boxOutline = slider.findColour (juce::Slider::textBoxOutlineColourId);

    label->setFont (font);
    label->setJustificationType (justification);
    label->setColour (juce::Label::textColourId, slider.findColour (juce::Label::textColourId));
    // The box of a horizontal bar lies over the slider, so it must be clear for the slider to show
    // through.
    label->setColour (juce::Label::backgroundColourId, bar ? juce::Colours::transparentBlack : boxBackground);
    label->setColour (juce::Label::outlineColourId, boxOutline);
    // Colours with TextEditor ids are kept on the label for the editor that it opens. Over a bar
    // the editor is slightly see-through.
    label->setColour (juce::TextEditor::backgroundColourId, boxBackground.withAlpha (bar ? 0.7f : 1.0f));
    label->setColour (juce::TextEditor::outlineColourId, boxOutline);

    // With editing colours the editor uses the palette's field and white; without them its text
    // takes the slider's own text box colour.
    if (editingColours)
    {
        label->setColour (juce::Label::textWhenEditingColourId, slider.findColour (juce::Label::textColourId));
        label->setColour (juce::Label::backgroundWhenEditingColourId, ThemePalette::fieldBackground);
        label->setColour (juce::TextEditor::textColourId, ThemePalette::white);
        label->setColour (juce::TextEditor::highlightedTextColourId, ThemePalette::white);
    }
    else
    {
        label->setColour (juce::TextEditor::textColourId, slider.findColour (juce::Slider::textBoxTextColourId));
    }

    label->setSize (width, truncScaled (20.5f));
    return label;
}

juce::Slider::SliderLayout LookAndFeelCustom::getSliderLayout (juce::Slider& slider)
{
    const int width = slider.getWidth();
    const int height = slider.getHeight();
    const auto position = slider.getTextBoxPosition();
    const bool besides = position == juce::Slider::TextBoxLeft || position == juce::Slider::TextBoxRight;

    // A box at the side leaves the slider at least 30 in width, and one above or below is held to
    // 15 less than the height. At scale 1 a slider 80 wide that asks for a box of 64 at its side
    // gets 50. Slider sizes under these reserves give 0, not a negative size.
    const int tw = std::max (0, std::min ({ slider.getTextBoxWidth(), besides ? width - 30 : width, truncScaled (64.5f) }));
    const int th = std::max (0, std::min (slider.getTextBoxHeight(), besides ? height : height - 15));

    juce::Slider::SliderLayout layout;
    layout.sliderBounds = { 0, 0, width, height };

    if (isBarStyle (slider.getSliderStyle()))
    {
        // The text box takes the full area, and the bar itself stays one pixel inside it.
        layout.sliderBounds = { 1, 1, std::max (width - 2, 0), std::max (height - 2, 0) };
        if (position != juce::Slider::NoTextBox)
            layout.textBoxBounds = { 0, 0, width, height };
        return layout;
    }

    if (position != juce::Slider::NoTextBox)
    {
        // Puts the box a little under the middle: a height of 100 with a box of 20 gives 47, where
        // the middle would be 40.
        const int below = (int) (0.59 * (double) (height - th));
        switch (position)
        {
            case juce::Slider::TextBoxLeft:  layout.textBoxBounds = { 0, below, tw, th }; break;
            case juce::Slider::TextBoxRight: layout.textBoxBounds = { width - tw, below, tw, th }; break;
            case juce::Slider::TextBoxAbove: layout.textBoxBounds = { (width - tw) / 2, 0, tw, th }; break;
            case juce::Slider::TextBoxBelow: layout.textBoxBounds = { (width - tw) / 2, below, tw, th }; break;
            case juce::Slider::NoTextBox:    break;
        }

        // A box below takes nothing from the slider, so the two share that part of the area. The
        // other three positions give up the box's width or height.
        if (position == juce::Slider::TextBoxLeft)
            layout.sliderBounds.removeFromLeft (tw);
        else if (position == juce::Slider::TextBoxRight)
            layout.sliderBounds.removeFromRight (tw);
        else if (position == juce::Slider::TextBoxAbove)
            layout.sliderBounds.removeFromTop (th);
    }

    // Shortens the track at both ends so that the thumb still fits when it stands at either limit.
    // Rotary sliders are neither horizontal nor vertical and keep their bounds.
    const int thumb = getSliderThumbRadius (slider);
    if (slider.isHorizontal())
        layout.sliderBounds.reduce (thumb, 0);
    else if (slider.isVertical())
        layout.sliderBounds.reduce (0, thumb);
    return layout;
}

//==============================================================================
void LookAndFeelCustom::drawPanelFrame (juce::Graphics& g, int width, int height, bool enabled)
{
    const float a = enabled ? 1.0f : 0.3f;
    const float s = scale;
    const auto W = (float) width;
    const auto H = (float) height;

    // Listed from the outside in, and each layer covers the middle of those before it. In a frame
    // 100 wide the second reaches from 2 to 99 and the third from 1 to 98, so of the second only a
    // line at the right and bottom remains. Changing the order would hide these edges.
    const struct
    {
        float x, y, w, h, corner;
        juce::uint32 top, bottom;
    } layers[] = {
        { 0.0f, 0.0f, W, H, 9.0f, 0x300c0c0c, 0x700c0c0c },
        { 2.0f, 2.0f, W - 3.0f, H - 3.0f, 8.0f, 0xff333333, 0xff333333 },
        { 1.0f, 1.0f, W - 3.0f, H - 3.0f, 8.0f, 0xff282828, 0xff282828 },
        { 2.0f, 2.0f, W - 4.0f, H - 4.0f, 7.0f, 0xff181818, 0xff181818 },
        { 3.0f, 3.0f, W - 6.0f, H - 6.0f, 6.0f, 0xff1f1f1f, 0xff1f1f1f },
        { 3.0f * s, 3.0f * s, W - 8.0f * s, H - 7.0f * s, 5.0f, 0xff404040, 0xff252525 },
        { 4.0f * s, 4.0f * s, W - 8.0f * s, H - 8.0f * s, 5.0f, 0xff222222, 0xff222222 },
    };
    // A disabled frame has every layer at 0.3 of its alpha, so the background and the lower layers
    // show through.
    for (const auto& layer : layers)
        fillLayer (g, layer.x, layer.y, layer.w, layer.h, layer.corner, withAlphaScaled (layer.top, a), withAlphaScaled (layer.bottom, a));

    const juce::DropShadow inner (withAlphaScaled (0xff0b0b0b, a), truncScaled (6.5f), { 0, 0 });
    // The shadow's rectangle lies 6 inside each edge, 88 by 48 in a frame of 100 by 60, and is
    // kept from going negative in tiny frames.
    inner.drawForRectangle (g, { 6, 6, std::max (width - 12, 0), std::max (height - 12, 0) });
    // Leaves the context at full opacity for whatever the caller draws next.
    g.setOpacity (1.0f);
}
