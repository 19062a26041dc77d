/*
 * Turns a pair of normalised levels into a ring arc over a knob. A level change runs from the
 * setter into the ring update, which rebuilds the path, compares the new ends with those of the
 * previous update and asks to repaint the areas between them; painting then lays the path over the
 * kept face.
 */
#include "ui/widgets/RotaryVUSlider.h"

#include "ui/rendering/ContentKey.h"
#include "ui/theme/ColourLookup.h"
#include "ui/theme/ScalableComp.h"

#include <cmath>
#include <cstdint>

namespace
{
/** A normalised position's angle on the knob's sweep, in radians clockwise from 12 o'clock:
    -140 degrees at 0, +140 degrees at 1. */
float sweepAngle (float position)
{
    // 0.5 gives 0, straight up; 0.25 gives -70 degrees.
    return (position * 280.0f - 140.0f) * 0.0174532924f;
}
} // namespace

RotaryVUSlider::RotaryVUSlider()
{
    setBufferedToImage (false);
}

void RotaryVUSlider::setLevelRange (float a, float b)
{
    if (levelFrom == a && levelTo == b)
        return;
    // The pair 0.8, 0.3 is stored as 0.3 to 0.8, so the arc is built clockwise from its lower end.
    levelFrom = std::min (a, b);
    levelTo = std::max (a, b);
    updateLevelRing();
}

void RotaryVUSlider::setRingColour (juce::Colour colour)
{
    if (colour == ringColour)
        return;
    ringColour = colour;
    repaint();
}

void RotaryVUSlider::setRingThickness (float thickness)
{
    ringThickness = thickness;
    repaint();
}

//==============================================================================
juce::int64 RotaryVUSlider2::faceKey()
{
    rendering::ContentKey key;
    key.add (getValue()).add ((juce::uint64) getName().hashCode64());
    static const ColourLookup faceColours[] { ColourLookup (juce::Slider::trackColourId), ColourLookup (juce::Slider::rotarySliderFillColourId),
                                              ColourLookup (juce::Slider::thumbColourId) };
    for (const auto& colour : faceColours)
        key.add ((juce::uint64) colour.of (*this).getARGB());
    auto& look = getLookAndFeel();
    key.add ((juce::uint64) reinterpret_cast<std::uintptr_t> (&look));
    // The look's address stays the same when its scale changes, so the scale needs its own entry,
    // as a whole number of 1/65536 steps: 1.25 becomes 81920.
    if (const auto* scalable = dynamic_cast<const ScalableLookAndFeel*> (&look))
        key.add ((juce::uint64) std::llround (scalable->scale * 65536.0f));
    return key.get();
}

void RotaryVUSlider2::paint (juce::Graphics& g)
{
    face.paint (g, *this, faceKey(), [this] (juce::Graphics& faceGraphics) { juce::Slider::paint (faceGraphics); });
    if (levelFrom != levelTo)
    {
        g.setColour (ringColour);
        g.fillPath (levelPath);
    }
}

void RotaryVUSlider2::resized()
{
    juce::Slider::resized();
    updateLevelRing();
    repaint();
    updateLevelRing();
}

juce::Rectangle<float> RotaryVUSlider2::ringSquare() const
{
    // The full width, also as the height, whatever the knob's height.
    const auto w = (float) getWidth();
    return { 0.0f, 0.0f, w, w };
}

void RotaryVUSlider2::updateLevelRing()
{
    const auto square = ringSquare();
    const float inner = innerProportion();

    levelPath.clear();
    levelPath.addPieSegment (square, sweepAngle (levelFrom), sweepAngle (levelTo), inner);

    // Each end is handled by itself. When the arc moves from 0.2 to 0.4 up to 0.6 to 0.8, the
    // wedges 0.2 to 0.6 and 0.4 to 0.8 together cover both the old arc and the new one. `last` is
    // a reference, so the stored level moves on for the next update.
    const auto repaintSwept = [&] (float& last, float now)
    {
        if (sweepAngle (now) != sweepAngle (last))
        {
            juce::Path swept;
            swept.addPieSegment (square, sweepAngle (last), sweepAngle (now), inner);
            repaintRingArea (swept.getBounds().getSmallestIntegerContainer());
        }
        last = now;
    };
    repaintSwept (lastFrom, levelFrom);
    repaintSwept (lastTo, levelTo);
}
