/*
 * Paints the buttons, toggles, labels, combo boxes and knobs that depart from the custom look,
 * each class replacing a few JUCE drawing callbacks and leaving the rest to its base. A callback
 * reads the component's state, text and colours, takes its sizes from the inherited scale or the
 * component's own height, and paints back to front, so that shadows and rims lie under texts and
 * faces. Text labels go through drawLabelText, which reuses finished pictures held in the
 * inherited labelPictures; symbol labels, buttons and toggles are drawn afresh. Icon buttons set
 * the colour first and then let their subclass fill the icon. The knob classes only choose a mode
 * for the shared knob drawing.
 */
#include "ui/theme/LookAndFeelVariants.h"

#include "ui/rendering/ContentKey.h"
#include "ui/theme/ColourLookup.h"
#include "ui/theme/ColourScheme.h"
#include "ui/theme/PathResource.h"
#include "ui/theme/TypefaceStore.h"

#include "BinaryData.h"

namespace
{
// Both are private-use code points that show as symbols only in the icon font, so
// LookAndFeelList::drawToggleButton must select that font before drawing them.
constexpr int tickGlyph = 0xf00c;
constexpr int circleGlyph = 0xf111;

// JUCE reports a component as disabled when one of its parents is, so a label is also dimmed by
// its panel.
float labelAlpha (const juce::Component& c) { return c.isEnabled() ? 1.0f : 0.5f; }

const ColourLookup& labelTextColour()
{
    // Built on the first call and then shared by the labels of every look-and-feel here; only the
    // lookup is kept, and the colour itself is asked for at each paint.
    static const ColourLookup lookup { juce::Label::textColourId };
    return lookup;
}

/** 255 - (255 - channel) / factor on red, green and blue: a colour brightened towards white. */
juce::Colour towardsWhite (juce::Colour c, float factor)
{
    // The cast cuts the fraction off: 100 with factor 1.2 gives 255 - 155 / 1.2 = 125.8, so 125. A
    // factor of 1 changes nothing, 255 stays 255, and a factor below 1 could push the result under
    // 0, outside what the cast can hold.
    const auto channel = [factor] (juce::uint8 v) { return (juce::uint8) (255.0f - (255.0f - (float) v) / factor); };
    return juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha());
}

/** Each channel divided by `factor` (1.2: darkened), alpha kept. */
juce::Colour towardsBlack (juce::Colour c, float factor)
{
    // 200 with factor 1.2 gives 166.7, cut to 166. The factor must be at least 1, or bright
    // channels would pass 255.
    const auto channel = [factor] (juce::uint8 v) { return (juce::uint8) ((float) v / factor); };
    return juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha());
}

/** A label's text with an optional dark shadow copy first. */
struct LabelText
{
    // The drawLabel methods fill this struct by position in braces, so a reordered or inserted
    // field changes the meaning of their values.
    juce::Font font;
    juce::Rectangle<int> area;
    // 1 forbids squeezing, so text that is too wide is cut with an ellipsis; a lower value lets
    // JUCE narrow the glyphs that far first.
    float minimumHorizontalScale = 1.0f;
    float shadowAlpha = 0.0f;        // alpha of the black copy, before the label's dimming; 0 for none
    juce::Point<int> shadowOffset;
};

/** Draws a label's text with its shadow, from the picture `pictures` keep of it while the
    label shows the same text alike. */
void drawLabelText (juce::Graphics& g, juce::Label& label, const LabelText& text, rendering::KeptPictures& pictures)
{
    const float a = labelAlpha (label);
    // The label's dimming applies to the shadow too: a shadow of 0.5 on a disabled label is drawn
    // at 0.25.
    const auto shadowColour = juce::Colours::black.withAlpha (text.shadowAlpha * a);
    const auto textColour = labelTextColour().of (label).withMultipliedAlpha (a);
    const auto labelText = label.getText();
    if (labelText.isEmpty())
        return;
    const auto justification = label.getJustificationType();

    // The key must cover whatever the painting below depends on. A new property that changes the
    // picture but is left out here would leave labels showing an old picture. Colours enter with
    // their dimming already applied, so enabling or disabling a label changes its key as well.
    rendering::ContentKey key;
    key.add ((juce::uint64) labelText.hashCode64())
        .add ((juce::uint64) text.font.getTypefaceName().hashCode64())
        .add ((double) text.font.getHeight())
        .add ((juce::uint64) text.font.getTypefaceStyle().hashCode64()) // the style itself: its flags are parsed from it
        .add ((juce::uint64) text.font.isUnderlined())
        .add ((double) text.font.getHorizontalScale())
        .add ((double) text.font.getExtraKerningFactor())
        .add (text.area)
        .add (label.getLocalBounds())
        .add ((double) text.minimumHorizontalScale)
        .add ((juce::uint64) justification.getFlags())
        .add ((juce::uint64) textColour.getARGB());
    // Without a shadow its colour and offset have no effect on the picture, so they stay out of
    // the key.
    if (text.shadowAlpha > 0.0f)
        key.add ((juce::uint64) shadowColour.getARGB()).add (text.area + text.shadowOffset);

    // The lambda captures by reference, locals included, so it may run only during this call and
    // must not be stored.
    pictures.paint (g, label, key.get(), [&] (juce::Graphics& pg)
    {
        // Laid out here, once for the shadow and the text: a moving value's text changes every
        // frame, so JUCE's cache of laid-out texts would look it up, lay it out and drop another.
        // As there, a text without room draws nothing.
        if (text.area.isEmpty())
            return;
        juce::GlyphArrangement glyphs;
        const auto area = text.area.toFloat();
        glyphs.addFittedText (text.font, labelText, area.getX(), area.getY(), area.getWidth(), area.getHeight(), justification, 1,
                              text.minimumHorizontalScale);
        // The same glyphs are drawn twice, the shadow first so that the text covers it.
        if (text.shadowAlpha > 0.0f)
        {
            pg.setColour (shadowColour);
            glyphs.draw (pg, juce::AffineTransform::translation (text.shadowOffset.toFloat()));
        }
        pg.setColour (textColour);
        glyphs.draw (pg);
    });
}

/** The area of a label inside its border: (left, 1, W - 2 left, H - 2 top). */
juce::Rectangle<int> insideBorder (juce::Label& label)
{
    // The left border serves for both sides and the top border for the height: a 100 × 20 label
    // with borders of 5 and 1 gives (5, 1, 90, 18). A label smaller than its borders gives a zero
    // or negative size, which drawLabelText treats as empty and draws nothing.
    const auto border = label.getBorderSize();
    return { border.getLeft(), 1, label.getWidth() - 2 * border.getLeft(), label.getHeight() - 2 * border.getTop() };
}

// Fits the icon into the area with its proportions kept, in the colour already set on the graphics
// context. The early return matters because JUCE answers an empty area with an identity transform,
// which would paint the icon at its own size and place.
void fillIcon (juce::Graphics& g, const juce::Path& icon, juce::Rectangle<int> area)
{
    if (area.isEmpty() || icon.isEmpty())
        return;
    g.fillPath (icon, icon.getTransformToScaleToFit (area.toFloat(), true));
}
} // namespace

//==============================================================================
LookAndFeelNakedButton::LookAndFeelNakedButton()
{
    // The base constructor has already run, so these colours replace the ones it set.
    applyColourScheme (*this, lookAndFeelNakedButtonScheme());
}

// JUCE calls this before drawButtonText; the empty body is what leaves the text without a box.
void LookAndFeelNakedButton::drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool)
{
}

void LookAndFeelNakedButton::drawNakedButtonText (juce::Graphics& g, juce::TextButton& button, const juce::Font& font,
                                                  juce::Colour colour)
{
    const int height = button.getHeight();
    // Top and bottom indent grow with the button up to 4 pixels: height 10 gives 3, height 20
    // would give 6 and is held at 4.
    const int indent = std::min ((int) std::round (0.3f * (float) height), 4);
    g.setFont (font);
    g.setColour (colour);
    g.drawFittedText (button.getButtonText(), 1, indent, button.getWidth() - 2, height - 2 * indent,
                      juce::Justification::right, 2);
}

void LookAndFeelNakedButton::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // Takes the "on" text colour whatever the toggle state, hover or press, so the text does not
    // react to the mouse.
    drawNakedButtonText (g, button, TypefaceStore::getRegularFont (14.0f), button.findColour (juce::TextButton::textColourOnId));
}

void LookAndFeelNakedButton::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    drawArrowOnlyComboBox (g, width, height, box);
}

void LookAndFeelNakedButton::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // Uses the label's full bounds, not the area inside its border, so a border set on the label
    // does not move this text.
    drawLabelText (g, label, { TypefaceStore::getBoldFont (15.5f * scale), label.getLocalBounds(), 1.0f, 0.5f,
                               { truncScaled (1.5f), truncScaled (1.5f) } }, labelPictures);
}

juce::Label* LookAndFeelNakedButton::createSliderTextBox (juce::Slider& slider)
{
    // The slider takes ownership of the returned label, so each call has to hand over a new one.
    return makeSliderTextBox (slider, TypefaceStore::getRegularFont (14.0f * scale), juce::Justification::left,
                              truncScaled (50.5f), false);
}

void LookAndFeelNakedButtonSymbol::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isHighlighted, bool isDown)
{
    // Hover and press select the "on" colour; the toggle state plays no part.
    const auto colourId = isHighlighted || isDown ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId;
    // The glyph follows the button's height alone: 24 pixels give a font height of 20.
    drawNakedButtonText (g, button, TypefaceStore::getIconFont ((float) button.getHeight() / 1.2f), button.findColour (colourId));
}

//==============================================================================
void LookAndFeelCustomSymbol::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isHighlighted, bool isDown)
{
    // The height limits the glyph on low buttons and the scale on tall ones: at scale 1 a 36-pixel
    // button gives 15, and from about 41 pixels the font stays at 17.
    g.setFont (TypefaceStore::getIconFont (std::min (17.0f * scale, (float) button.getHeight() / 2.4f)));
    // A pressed button moves its glyph down but not sideways; the shadow is derived from the same
    // area and moves along.
    const int offset = isDown ? truncScaled (1.5f) : 0;
    const juce::Rectangle<int> area (truncScaled (1.5f), truncScaled (1.5f) + offset, button.getWidth() - truncScaled (4.5f),
                                     button.getHeight() - truncScaled (8.5f));
    const auto text = button.getButtonText();

    if (buttonTextHasShadow (button, isHighlighted, isDown))
    {
        g.setColour (juce::Colour (buttonTextShadow));
        g.drawFittedText (text, area.translated (1, 1), juce::Justification::centred, 2);
    }
    g.setColour (buttonTextColour (button, isHighlighted, isDown));
    g.drawFittedText (text, area, juce::Justification::centred, 2);
}

void LookAndFeelCustomSymbol::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool isHighlighted, bool isDown)
{
    const int width = button.getWidth();
    const int height = button.getHeight();
    const bool enabled = button.isEnabled();

    auto on = button.findColour (juce::TextButton::buttonOnColourId);
    auto off = button.findColour (juce::TextButton::buttonColourId);
    // Taken before the shading below, because dimming can round a faint alpha down to nothing: 2 ×
    // 0.2 becomes 0. The flag comes from the "on" colour even while the button is off, so the
    // outline and glyph size do not change when it is toggled.
    const bool onIsInvisible = on.getAlpha() == 0;
    // Press wins over hover. Both helpers keep alpha, so a transparent colour stays transparent in
    // either case.
    if (isDown)
    {
        on = towardsBlack (on, 1.2f);
        off = towardsBlack (off, 1.2f);
    }
    else if (isHighlighted)
    {
        on = towardsWhite (on, 1.2f);
        off = towardsWhite (off, 1.2f);
    }
    if (! enabled)
    {
        on = on.withMultipliedAlpha (0.2f);
        off = off.withMultipliedAlpha (0.2f);
    }
    const auto state = button.getToggleState() ? on : off;
    const auto corner = (float) (height / 2);

    // Three pills, each inset one pixel further: a translucent black outline, a lighter rim and
    // the face. They share one corner size because JUCE limits it to half the shape's height: at
    // height 24 the corner of 12 becomes 11 for the rim and 10 for the face, so the ends stay
    // round.
    g.setColour (juce::Colours::black.withAlpha (onIsInvisible ? 0.0f : 0.3f));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, corner);
    g.setColour (towardsWhite (state, 1.1f));
    g.fillRoundedRectangle (1.0f, 1.0f, (float) width - 2.0f, (float) height - 2.0f, corner);
    g.setColour (state);
    g.fillRoundedRectangle (2.0f, 2.0f, (float) width - 4.0f, (float) height - 4.0f, corner);

    // Without a pill the glyph stands alone and is larger: at height 24 it is 15 instead of 12.
    g.setFont (TypefaceStore::getIconFont (onIsInvisible ? (float) height / 1.6f : (float) height * 0.5f));
    const auto text = button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                                 : juce::TextButton::textColourOffId);
    // A copy one pixel lower sets the glyph off from the face: black at 0.2 under bright text,
    // white at 0.5 under dark text. When disabled these drop to 0.04 and 0.1, while the glyph
    // itself keeps 0.3.
    const auto contrast = text.getPerceivedBrightness() >= 0.5f ? juce::Colours::black : juce::Colours::white;
    const bool contrastIsDark = contrast == juce::Colours::black;
    g.setColour (contrast.withMultipliedAlpha ((contrastIsDark ? 0.2f : 0.5f) * (enabled ? 1.0f : 0.2f)));
    g.drawFittedText (button.getButtonText(), 1, 1, width - 2, height, juce::Justification::centred, 2);
    g.setColour (text.withMultipliedAlpha (enabled ? 1.0f : 0.3f));
    g.drawFittedText (button.getButtonText(), 1, 0, width - 2, height, juce::Justification::centred, 2);
}

void LookAndFeelCustomSymbol::drawLabel (juce::Graphics& g, juce::Label& label)
{
    const int left = label.getBorderSize().getLeft();
    // The glyph fills the label except for 4 scaled units: a 20-pixel label at scale 1 gets a
    // height of 16.
    g.setFont (TypefaceStore::getIconFont ((float) label.getHeight() - 4.0f * scale));
    g.setColour (labelTextColour().of (label).withMultipliedAlpha (labelAlpha (label)));
    g.drawText (label.getText(), left, 0, label.getWidth() - 2 * left, label.getHeight() - truncScaled (2.5f),
                label.getJustificationType(), true);
}

juce::Font LookAndFeelCustomSymbol::getLabelFont (juce::Label&)
{
    // drawLabel sizes its own font and does not use this one; JUCE asks for it elsewhere, such as
    // when it opens the label's text editor.
    return juce::Font (TypefaceStore::getIconTypeface());
}

//==============================================================================
void LookAndFeelIconButton::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isHighlighted, bool isDown)
{
    const int width = button.getWidth();
    const int height = button.getHeight();
    const int offset = isDown ? truncScaled (1.5f) : 0;
    const int inset = truncScaled (9.5f);
    const int h = height - 2 * inset;
    const juce::Rectangle<int> caption (truncScaled (40.5f) + truncScaled (1.5f), truncScaled (1.5f) + offset,
                                        width - truncScaled (36.5f), height - truncScaled (8.5f));
    const auto text = button.getButtonText();
    // Set once for both captions, so a drawIcon override must leave the font as it finds it.
    g.setFont (TypefaceStore::getSemiBoldFont (15.0f * scale));

    if (buttonTextHasShadow (button, isHighlighted, isDown))
    {
        // The colour has to be set before drawIcon, which fills with the current one, and it must
        // survive that call because the caption uses it next.
        g.setColour (juce::Colour (buttonTextShadow));
        drawIcon (g, { inset + 1, inset + 1 + offset, h - truncScaled (8.5f), h - truncScaled (4.5f) });
        g.drawFittedText (text, caption.translated (1, 1), juce::Justification::left, 2);
    }

    g.setColour (buttonTextColour (button, isHighlighted, isDown));
    drawIcon (g, { inset, inset + offset, h - truncScaled (8.5f), h - truncScaled (6.5f) });
    g.drawFittedText (text, caption, juce::Justification::left, 2);
}

void LookAndFeelMicroscopeIconButton::drawIcon (juce::Graphics& g, juce::Rectangle<int> area)
{
    // Loaded at the first paint and then shared by all objects of this class, so repaints do not
    // load the icon again.
    static const auto icon = loadPathResource (BinaryData::microscopeIcon_path, BinaryData::microscopeIcon_pathSize);
    fillIcon (g, icon, area);
}

void LookAndFeelDiscIconButton::drawIcon (juce::Graphics& g, juce::Rectangle<int> area)
{
    static const auto icon = loadPathResource (BinaryData::discIcon_path, BinaryData::discIcon_pathSize);
    fillIcon (g, icon, area);
}

//==============================================================================
void LookAndFeelList::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const float s = scale;
    const int width = button.getWidth();
    const int height = button.getHeight();
    // Centres the box vertically; on a row lower than the box the result is negative and the box
    // is clipped at top and bottom.
    const int y0 = (height - truncScaled (20.5f)) / 2;
    const bool isRadio = button.getRadioGroupId() > 0;
    const juce::Rectangle<float> box (0.0f, (float) y0, 20.0f * s, 20.0f * s);

    // The cast selects the overload that takes 0 to 255; 76 of 255 is about 30 %. It replaces the
    // colour's own alpha and is the same for disabled buttons.
    g.setColour (button.findColour (juce::TextButton::buttonColourId).withAlpha ((juce::uint8) 0x4c));
    // JUCE limits the corner to half the box, so a radio box becomes a circle once the row is at
    // least as high as the box: at scale 1 and height 30 the corner of 15 is held at 10.
    g.fillRoundedRectangle (box, isRadio ? (float) height / 2.0f : 5.0f * s);

    const float a = button.isEnabled() ? 1.0f : 0.3f;
    if (button.getToggleState())
    {
        // Factor 2 halves the distance to white, so the mark is lighter than the caption: a
        // channel of 100 becomes 177.
        g.setColour (towardsWhite (button.findColour (juce::ToggleButton::textColourId), 2.0f).withMultipliedAlpha (a));
        // The mark follows the row height while the box follows the scale: at height 30 the circle
        // is 8.4 high and the tick 12.6.
        g.setFont (TypefaceStore::getIconFont ((isRadio ? 0.28f : 0.42f) * (float) height));
        g.drawText (juce::String::charToString ((juce::juce_wchar) (isRadio ? circleGlyph : tickGlyph)), box,
                    juce::Justification::centred, false);
    }

    const int x = truncScaled (30.5f);
    const juce::Rectangle<int> caption (x, 0, width - x, height);
    g.setFont (TypefaceStore::getBoldFont (15.0f * s));
    // When disabled the shadow is halved to 0.1, while the caption falls to 0.3 of its alpha.
    g.setColour (juce::Colours::black.withAlpha (0.2f * labelAlpha (button)));
    g.drawFittedText (button.getButtonText(), caption + juce::Point<int> (truncScaled (1.5f), truncScaled (1.5f)),
                      juce::Justification::centredLeft, 1);
    g.setColour (button.findColour (juce::ToggleButton::textColourId).withMultipliedAlpha (a));
    g.drawFittedText (button.getButtonText(), caption, juce::Justification::centredLeft, 1);
}

void LookAndFeelList::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    drawArrowOnlyComboBox (g, width, height, box);
}

void LookAndFeelList::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The text label covers the whole box, arrow included. The justification set here is what
    // drawLabelText reads later; the font is not, since drawLabel below brings its own.
    label.setBounds (0, 0, box.getWidth(), box.getHeight());
    label.setFont (getComboBoxFont (box));
    label.setJustificationType (juce::Justification::left);
}

void LookAndFeelList::drawLabel (juce::Graphics& g, juce::Label& label)
{
    drawLabelText (g, label, { TypefaceStore::getBoldFont (15.5f * scale), insideBorder (label), 1.0f, 0.2f,
                               { truncScaled (1.5f), truncScaled (1.5f) } }, labelPictures);
}

juce::Label* LookAndFeelList::createSliderTextBox (juce::Slider& slider)
{
    return makeSliderTextBox (slider, TypefaceStore::getBoldFont (15.0f * scale), juce::Justification::left,
                              truncScaled (50.5f), false);
}

//==============================================================================
void LookAndFeelHugeLabel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // A shadow alpha of 0 skips the shadow pass, so the empty offset is never used. The text may
    // fill the whole label, border included.
    drawLabelText (g, label, { TypefaceStore::getBoldFont (100.0f * scale), label.getLocalBounds(), 1.0f, 0.0f, {} }, labelPictures);
}

void LookAndFeelLargeLabel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    drawLabelText (g, label, { TypefaceStore::getBoldFont (17.0f * scale), insideBorder (label), 1.0f, 0.0f, {} }, labelPictures);
}

void LookAndFeelSmallLabel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // Text 120 wide in an area of 100 is squeezed to 0.83 and fits; text 150 wide would need 0.67,
    // so it stops at 0.75 and is then cut.
    drawLabelText (g, label, { TypefaceStore::getBoldFont (15.0f * scale), insideBorder (label), 0.75f, 0.2f,
                               { truncScaled (1.5f), truncScaled (1.5f) } }, labelPictures);
}

//==============================================================================
void LookAndFeelInvertedSlider::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                                  float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    // Position and angles are passed on unchanged; the inversion rests on the mode alone, so
    // callers must not flip the value themselves.
    drawRotaryKnob (g, x, y, width, height, sliderPos, rotaryStartAngle, rotaryEndAngle, slider, KnobMode::inverted);
}

void LookAndFeelGRSlider::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                            float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    // Differs from the inverted knob only in the mode, so changes to the shared drawing reach
    // both.
    drawRotaryKnob (g, x, y, width, height, sliderPos, rotaryStartAngle, rotaryEndAngle, slider, KnobMode::gainReduction);
}
