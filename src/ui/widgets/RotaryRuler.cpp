#include "ui/widgets/RotaryRuler.h"

#include "ui/theme/ThemePalette.h"

namespace
{
/** The wedge's depth and half width at scale 1, in pixels. */
constexpr float wedgeLength = 6.0f;
constexpr float wedgeHalfWidth = 3.0f;
} // namespace

juce::Path RotaryRuler::markerShape() const
{
    juce::Path wedge;
    const auto* slider = dynamic_cast<const juce::Slider*> (getParentComponent());
    if (slider == nullptr || ! slider->isRotary() || ! (marker >= 0.0f && marker <= 1.0f))
        return wedge;

    // The knob's square as the slider's look lays it out, in the ruler's coordinates.
    auto& look = slider->getLookAndFeel();
    const auto layout = look.getSliderLayout (const_cast<juce::Slider&> (*slider));
    const auto knob = layout.sliderBounds.toFloat().translated ((float) -getX(), (float) -getY());
    const float radius = juce::jmin (knob.getWidth(), knob.getHeight()) * 0.5f;
    if (radius <= 0.0f)
        return wedge;

    const auto rotary = slider->getRotaryParameters();
    const float angle = rotary.startAngleRadians + marker * (rotary.endAngleRadians - rotary.startAngleRadians);
    const float length = wedgeLength * scale, halfWidth = wedgeHalfWidth * scale;
    // The base on the sweep's outer edge, the tip pointing in across the ring.
    wedge.addTriangle (-halfWidth, -radius, halfWidth, -radius, 0.0f, -radius + length);
    wedge.applyTransform (juce::AffineTransform::rotation (angle).translated (knob.getCentre()));
    return wedge;
}

juce::Rectangle<int> RotaryRuler::areaOf (const juce::Path& wedge)
{
    return wedge.isEmpty() ? juce::Rectangle<int>() : wedge.getBounds().getSmallestIntegerContainer().expanded (1);
}

void RotaryRuler::setMarker (float newMarker)
{
    if (newMarker == marker)
        return;
    repaint (drawnArea);
    marker = newMarker;
    repaint (areaOf (markerShape()));
}

void RotaryRuler::paint (juce::Graphics& g)
{
    const auto wedge = markerShape();
    drawnArea = areaOf (wedge);
    if (wedge.isEmpty())
        return;
    g.setColour (ThemePalette::accentOrange);
    g.fillPath (wedge);
}
