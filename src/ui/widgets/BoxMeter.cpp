/*
 * Shows one number or a pair in a rounded box with an optional title and a unit, and in a second
 * kind adds a thermometer. Setters store the numbers and call startRanges only after a change; the
 * text methods turn numbers into label text and choose its colour. Both kinds share the title
 * placement, the bottom value strip and the key of the box picture. The thermometer's outline
 * belongs to that keyed picture, while its column is drawn over it in each paint that gets past
 * the visibility test.
 */
#include "framework/parameters/ParameterText.h"
#include "ui/theme/PathResource.h"
#include "ui/theme/ThemePalette.h"
#include "ui/widgets/GenericMeter.h"
#include "ui/widgets/WidgetSupport.h"

#include "BinaryData.h"
#include "ui/rendering/ContentKey.h"

#include <algorithm>

BoxMeter::BoxMeter()
{
    titleLabel.setJustificationType (juce::Justification::centredBottom);
    titleLabel.setColour (juce::Label::textColourId, ThemePalette::lightGrey);
    valueLabel.setBorderSize ({});
    valueLabel.setJustificationType (juce::Justification::bottomRight);
    unitLabel.setLookAndFeel (&smallLabelLookAndFeel);
    unitLabel.setBorderSize ({});
    unitLabel.setJustificationType (juce::Justification::bottomLeft);
}

// The look-and-feels take the scale first, so a layout started by the base call already finds them
// at the new size.
void BoxMeter::setScale (float newScale)
{
    scaleLookAndFeels (newScale);
    ScalableComp::setScale (newScale);
}

// Sets the base colour as well as the shown one. With colour zones present it lasts only until the
// next setValueText, which replaces textColour.
void BoxMeter::setValueColour (juce::Colour colour)
{
    textColour = colour;
    showValueIn (colour);
}

// shownValueColour mirrors the label's text colour. Changing that colour on the label directly
// would leave the mirror stale, and a later call here could return without setting anything.
void BoxMeter::showValueIn (juce::Colour colour)
{
    if (shownValueColour == colour)
        return; // a label's colour is a named property: setting it looks its name up each time
    shownValueColour = colour;
    valueLabel.setColour (juce::Label::textColourId, colour);
}

void BoxMeter::setValue (float value)
{
    if (replaceValue (0, value))
        startRanges();
}

void BoxMeter::setValues (float first, float second)
{
    // Both results are taken before the test: with the calls inside the ||, a change of the first
    // value would skip storing the second.
    const bool firstChanged = replaceValue (0, first);
    const bool secondChanged = replaceValue (1, second);
    if (firstChanged || secondChanged)
        startRanges();
}

void BoxMeter::setValueText (float value)
{
    if (colourZones != nullptr)
        textColour = colourZones->colourFor (value);
    showValueIn (textColour);
    valueLabel.setText (formatValue (value, decimals), juce::dontSendNotification);
}

void BoxMeter::setValuesText (float first, float second)
{
    // One value at the limit is enough for the alarm. The pink goes to the label only and
    // textColour stays as it was, so the normal colour returns once both values are below
    // pairLimit.
    const bool alarm = first >= pairLimit || second >= pairLimit;
    showValueIn (alarm ? ThemePalette::accentPink : textColour);
    // A negative decimals counts as 0 for a pair.
    const int shown = std::max (0, decimals);
    valueLabel.setText (ParameterText::formatFixed (first, shown) + "  " + ParameterText::formatFixed (second, shown),
                        juce::dontSendNotification);
}

void BoxMeter::paint (juce::Graphics& g)
{
    if (! widgets::isVisibleUpTheChain (*this))
        return;
    box.paint (g, *this, boxKey(), [this] (juce::Graphics& bg) { paintBox (bg); });
}

// Holds what the box picture depends on, the scale and the bounds. Anything else paintBox or the
// thermometer face comes to depend on must be added, or an old picture could stay in use.
juce::int64 BoxMeter::boxKey() const
{
    return rendering::ContentKey().add ((double) scale).add (getLocalBounds()).get();
}

void BoxMeter::paintBox (juce::Graphics& g) const
{
    g.setColour (ThemePalette::fieldBackground);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 3.0f * scale);
}

// An empty title gets a label of zero height. The result tells the caller whether the top strip is
// taken.
bool BoxMeter::placeTitle()
{
    const bool titled = titleLabel.getText().isNotEmpty();
    titleLabel.setBounds (titled ? juce::Rectangle<int> (0, widgets::scaled (3.0f, scale), getWidth(), widgets::scaled (16.0f, scale))
                                 : juce::Rectangle<int> (0, 0, getWidth(), 0));
    return titled;
}

juce::Rectangle<int> BoxMeter::bottomValueArea() const
{
    const auto S = [this] (float x) { return widgets::scaled (x, scale); };
    // Leaves S(36) at the right for the unit: at scale 1 a box 100 wide gives the value x 0 to 64
    // and the unit 68 to 88. The strip ends S(6) above the bottom edge.
    return { 0, getHeight() - S (26), getWidth() - S (20) - S (16), S (20) };
}

void BoxMeter::resized()
{
    const auto S = [this] (float x) { return widgets::scaled (x, scale); };
    auto value = bottomValueArea();
    // Without a title the value moves to the top edge, and the unit follows because it is placed
    // from the same rectangle.
    if (! placeTitle())
        value.setY (0);
    valueLabel.setBounds (value);
    unitLabel.setBounds (value.getRight() + S (4), value.getY(), S (20), S (20));
}

//==============================================================================
void TempBoxMeter::resized()
{
    const auto S = [this] (float x) { return widgets::scaled (x, scale); };
    placeTitle();
    const auto value = bottomValueArea();
    valueLabel.setBounds (value);
    unitLabel.setBounds (value.getRight() + S (4), value.getY() + S (2), S (20), S (18));
}

void TempBoxMeter::setValue (float value)
{
    // The old value is read before the base call overwrites it. The negated == also counts NaN as
    // a change.
    const float before = values[0];
    BoxMeter::setValue (value);
    if (! (values[0] == before))
        repaintArea (getThermometerArea());
}

void TempBoxMeter::setValues (float first, float second)
{
    const auto before = values;
    BoxMeter::setValues (first, second);
    if (! (values[0] == before[0] && values[1] == before[1]))
        repaintArea (getThermometerArea());
}

juce::Rectangle<int> TempBoxMeter::getThermometerArea() const noexcept
{
    const auto S = [this] (float x) { return widgets::scaled (x, scale); };
    // At scale 1 this covers x 25 to 46 and y 20 to 73, which holds the moving parts: the column
    // (x 40 to 43, top no higher than 29) and the bulb (x 37 to 46, y 55.5 to 64.5).
    return { S (25), S (20), S (21), S (53) };
}

float TempBoxMeter::getColumnHeight() const noexcept
{
    // A limit of 0 or below would divide by zero: the column stays empty.
    if (! (limit > 0.0f))
        return 0.0f;
    // Only the first value moves the column, clamped to between empty and full: at scale 1, 50
    // against a limit of 100 gives 14 pixels, and 120 gives the full 28.
    return 28.0f * scale * juce::jlimit (0.0f, 1.0f, values[0] / limit);
}

juce::Colour TempBoxMeter::getColumnColour() const noexcept
{
    // Either value reaching the limit turns column and bulb pink, though the second has no column
    // of its own.
    return values[0] >= limit || values[1] >= limit ? ThemePalette::accentPink : textColour;
}

void TempBoxMeter::paint (juce::Graphics& g)
{
    if (! widgets::isVisibleUpTheChain (*this))
        return;
    const float s = scale;
    face.paint (g, *this, boxKey(), [this, s] (juce::Graphics& fg)
    {
        paintBox (fg);
        static const auto outline = loadPathResource (BinaryData::thermometer_path, BinaryData::thermometer_pathSize);
        fg.setColour (ThemePalette::darkGrey);
        fg.fillPath (outline, outline.getTransformToScaleToFit (34.0f * s, 20.0f * s, 21.0f * s, 53.0f * s, true));
    });

    g.setColour (getColumnColour());
    g.fillEllipse (37.0f * s, 55.5f * s, 9.0f * s, 9.0f * s);
    const float h = getColumnHeight();
    // The lower end stays at 61 * s, inside the bulb, and only the top rises with h. At h = 0 the
    // remaining stub of 4 * s is hidden by the bulb, which has the same colour.
    g.fillRoundedRectangle (40.0f * s, 57.0f * s - h, 3.0f * s, 4.0f * s + h, s);
}
