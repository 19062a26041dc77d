#pragma once

#include "support/RecordingGraphics.h"
#include "ui/theme/LookAndFeelCustom.h"

#include <optional>

namespace testsupport
{
/** The angular extent (degrees, clockwise from 12 o'clock) of the outer arc of a pie segment
    drawn on `area`: the points of the path on the area's ellipse. */
inline juce::Range<float> outerArcDegrees (const juce::Path& path, juce::Rectangle<float> area)
{
    const auto centre = area.getCentre();
    const float rx = area.getWidth() / 2.0f;
    juce::Range<float> range;
    bool first = true;
    for (juce::Path::Iterator it (path); it.next();)
    {
        const juce::Point<float> p (it.x1, it.y1);
        if (std::abs (p.getDistanceFrom (centre) - rx) > 0.01f)
            continue;
        const float degrees = juce::radiansToDegrees (std::atan2 (p.x - centre.x, centre.y - p.y));
        range = first ? juce::Range<float> (degrees, degrees) : range.getUnionWith (degrees);
        first = false;
    }
    return range;
}

/** A rotary slider from 0 to 1 drawn by a look-and-feel of the custom family. */
template <typename LookAndFeel = LookAndFeelCustom>
struct Knob
{
    LookAndFeel lookAndFeel;
    juce::Slider slider { juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox };
    juce::Colour fill { 0xfffe8fb5 };

    Knob (double value, float s = 1.0f)
    {
        lookAndFeel.scale = s;
        slider.setRange (0.0, 1.0);
        slider.setValue (value, juce::dontSendNotification);
        slider.setColour (juce::Slider::rotarySliderFillColourId, fill);
        slider.setLookAndFeel (&lookAndFeel);
    }
    ~Knob() { slider.setLookAndFeel (nullptr); }

    juce::Colour dark() const { return fill.withBrightness (0.38f).withMultipliedSaturation (0.48f); }

    RecordedPaint paint (LookAndFeelCustom::KnobMode mode, int size = 80)
    {
        return recordPaint (size, size, [&] (juce::Graphics& g)
        { lookAndFeel.drawRotaryKnob (g, 0, 0, size, size, 0.0f, 0.0f, 0.0f, slider, mode); });
    }

    /** Drawn as JUCE draws it, through drawRotarySlider. */
    RecordedPaint paintAsSlider (int size = 80)
    {
        return recordPaint (size, size, [&] (juce::Graphics& g)
        { lookAndFeel.drawRotarySlider (g, 0, 0, size, size, 0.0f, 0.0f, 0.0f, slider); });
    }
};

/** The value arc (in the dark colour) and the wedge (in the fill colour), as angle ranges;
    an empty optional when the painter drew none. */
struct KnobArcs
{
    std::optional<juce::Range<float>> arc, wedge;
};

template <typename LookAndFeel>
KnobArcs readArcs (const Knob<LookAndFeel>& knob, const std::vector<RecordedFill>& fills, juce::Rectangle<float> K)
{
    KnobArcs arcs;
    for (const auto& f : fills)
        if (f.kind == RecordedFill::Kind::path && f.fill.isColour())
        {
            if (f.fill.colour == knob.dark())
                arcs.arc = outerArcDegrees (f.path, K);
            else if (f.fill.colour == knob.fill)
                arcs.wedge = outerArcDegrees (f.path, K);
        }
    return arcs;
}
} // namespace testsupport
