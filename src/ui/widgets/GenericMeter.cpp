/*
 * Holds what the reading meters share: zone colours, label setup, click forwarding, value text and
 * a running minimum and maximum per channel. A new value goes through replaceValue(), which widens
 * the channel's range by the value being replaced, so the range trails the current value by one
 * step. startRanges() collapses the ranges once and resetMinMax() on demand; both use the stored
 * values, so a reading has to be stored first for a range to start from it.
 */
#include "ui/widgets/GenericMeter.h"

#include "framework/parameters/ParameterText.h"
#include "ui/theme/ThemePalette.h"
#include "ui/widgets/WidgetSupport.h"

#include <algorithm>

// Each division runs only for a value inside its blend band, so equal band ends never divide by
// zero. With lowEnd -20 and lowBlendEnd -10, a value of -15 gives 5 / 10 = 0.5, an even mix. A NaN
// fails all four tests and falls through to the high colour.
juce::Colour MeterColourZones::colourFor (float v) const
{
    if (v < lowEnd)
        return lowColour;
    if (v < lowBlendEnd)
        return lowColour.interpolatedWith (midColour, (v - lowEnd) / (lowBlendEnd - lowEnd));
    if (v <= midEnd)
        return midColour;
    if (v <= highBlendEnd)
        return midColour.interpolatedWith (highColour, (v - midEnd) / (highBlendEnd - midEnd));
    return highColour;
}

//==============================================================================
GenericMeter::GenericMeter()
{
    titleLabel.setLookAndFeel (&listLookAndFeel);
    unitLabel.setLookAndFeel (&listLookAndFeel);
    valueLabel.setLookAndFeel (&largeLabelLookAndFeel);

    titleLabel.setText ("-", juce::dontSendNotification);
    titleLabel.setColour (juce::Label::textColourId, ThemePalette::white);
    unitLabel.setText ("-", juce::dontSendNotification);
    unitLabel.setColour (juce::Label::textColourId, ThemePalette::grey);
    unitLabel.setJustificationType (juce::Justification::right);
    valueLabel.setColour (juce::Label::textColourId, ThemePalette::white);
    valueLabel.setJustificationType (juce::Justification::centred);

    for (auto* label : std::initializer_list<juce::Label*> { &titleLabel, &unitLabel, &valueLabel })
    {
        // Clicks on a label go through to the meter, whose mouse handlers would otherwise miss
        // them.
        label->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (label);
    }
}

GenericMeter::~GenericMeter()
{
    // The look-and-feels are members of the meter too, so the labels drop their pointers before
    // any member is destroyed.
    for (auto* label : std::initializer_list<juce::Label*> { &titleLabel, &unitLabel, &valueLabel })
        label->setLookAndFeel (nullptr);
}

void GenericMeter::mouseDown (const juce::MouseEvent& event)
{
    if (! event.mods.isRightButtonDown())
        return;
    // If a listener deletes the meter, the checker ends the loop before the next listener is
    // called.
    juce::Component::BailOutChecker checker (this);
    listeners.callChecked (checker, [&] (Listener& l) { l.meterRightClicked (event, this); });
}

void GenericMeter::mouseUp (const juce::MouseEvent& event)
{
    // On release the modifiers still include the button that was let go.
    if (! event.mods.isLeftButtonDown())
        return;
    juce::Component::BailOutChecker checker (this);
    listeners.callChecked (checker, [&] (Listener& l) { l.meterClicked (this); });
}

void GenericMeter::setScale (float newScale)
{
    scale = newScale;
    resized();
    scaleLookAndFeels (newScale);
}

void GenericMeter::scaleLookAndFeels (float newScale)
{
    for (auto* labelLook : std::initializer_list<ScalableLookAndFeel*> { &listLookAndFeel, &largeLabelLookAndFeel, &smallLabelLookAndFeel })
        labelLook->scale = newScale;
}

void GenericMeter::setStereo (bool shouldBeStereo)
{
    stereo = shouldBeStereo;
    resized();
}

void GenericMeter::resetMinMax (bool repaintNow)
{
    for (size_t c = 0; c < 2; ++c)
        ranges[c] = { values[c], values[c] };
    if (repaintNow)
        repaint();
}

void GenericMeter::widenRange (int channel, float value)
{
    // A channel of 5 widens channel 1 and -1 widens channel 0, so the index stays inside the
    // array.
    auto& range = ranges[(size_t) juce::jlimit (0, 1, channel)];
    const auto before = range;
    widen (range, value);
    if (range != before)
        repaint();
}

void GenericMeter::setLabelTexts (const juce::String& title, const juce::String& unit)
{
    titleLabel.setText (title, juce::dontSendNotification);
    unitLabel.setText (unit, juce::dontSendNotification);
}

void GenericMeter::setScaleTicks (const juce::Array<float>&, const juce::Array<float>&, const juce::Array<float>&,
                                  const juce::StringArray&)
{
}

void GenericMeter::setScaleTicks (const juce::Array<float>&, const juce::Array<float>&, const juce::Array<float>&,
                                  const juce::StringArray&, float, float)
{
}

juce::String GenericMeter::formatValue (float value, int decimals) const
{
    if (specialTextEnabled && value == specialValue)
        return specialText;

    // A negative number of decimals is taken as none.
    return ParameterText::formatFixedUnsignedZero (value, std::max (0, decimals));
}

bool GenericMeter::replaceValue (size_t channel, float value)
{
    if (values[channel] == value)
        return false;
    // With a range of 3 to 3 and a value of 3, storing 8 leaves the range as it is; storing 5
    // after that widens it to 3 to 8.
    widen (ranges[channel], values[channel]);
    values[channel] = value;
    return true;
}

void GenericMeter::startRanges()
{
    if (rangesStarted)
        return;
    // Ranges are built as 0 to 0, and that zero would otherwise stay in the minimum or maximum of
    // readings that never reach it.
    resetMinMax (false);
    rangesStarted = true;
}

void GenericMeter::widen (juce::Range<float>& range, float value)
{
    range.setStart (juce::jmin (value, range.getStart()));
    range.setEnd (juce::jmax (value, range.getEnd()));
}

void GenericMeter::repaintArea (juce::Rectangle<int> area)
{
    const auto inside = area.getIntersection (getLocalBounds());
    if (! inside.isEmpty())
        requestRepaint (inside);
}

void GenericMeter::requestRepaint (juce::Rectangle<int> area)
{
    repaint (area);
}
