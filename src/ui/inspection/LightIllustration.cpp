/*
 * Paints a half circle with two coloured lights and applies the result of the colour menu. Besides
 * size and scale, painting reads only the public fields `selectedChoice` and `lightAngle`, so code
 * that sets them directly must also repaint. A menu result arrives through `menuCallback`, which
 * stores the choice, repaints and then tells the change listeners.
 */
#include "ui/inspection/LightIllustration.h"

#include "ui/theme/TypefaceStore.h"

namespace
{
const juce::Colour arcColour { 0xff404040 };
const juce::Colour glyphColour { 0xffa0a0a0 };
constexpr int stylusGlyph = 0xf188;
} // namespace

LightIllustration::LightIllustration() : ScalableButton ("lightIllustration") {}

const LightColourMenuItem& LightIllustration::getSelectedColours() const noexcept
{
    // The field is public and may hold any number, so the index is clamped on reading too: 5 reads
    // entry 2.
    return colourChoices[(size_t) juce::jlimit (0, numChoices - 1, selectedChoice)];
}

void LightIllustration::paintButton (juce::Graphics& g, bool, bool)
{
    const auto s = scale;
    // The margin of 8 units leaves room for a glow of radius 7. At scale 1, 100 × 60 pixels give
    // radius 42 and centre (50, 52).
    const auto radius = std::max ((float) getWidth() - 16.0f * s, 0.0f) / 2.0f;
    const juce::Point<float> centre { 8.0f * s + radius, std::max ((float) getHeight() - 16.0f * s, 0.0f) + 8.0f * s };
    const juce::PathStrokeType line (s);

    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, -juce::MathConstants<float>::halfPi,
                       juce::MathConstants<float>::halfPi, true);
    g.setColour (arcColour);
    g.strokePath (arc, line);

    const auto lightAt = [&] (float degrees)
    {
        // Angles run clockwise from the top: 90 gives the arc's right end.
        const auto theta = juce::degreesToRadians (degrees);
        return juce::Point<float> (centre.x + radius * std::sin (theta), centre.y - radius * std::cos (theta));
    };
    const auto first = lightAt (-lightAngle), second = lightAt (lightAngle);

    juce::Path rays;
    rays.startNewSubPath (first);
    rays.lineTo (centre);
    rays.lineTo (second);
    g.strokePath (rays, line);

    const auto drawLight = [&] (juce::Point<float> at, juce::Colour colour)
    {
        g.setColour (colour.withMultipliedAlpha (0.3f));
        g.fillEllipse (juce::Rectangle<float> (14.0f * s, 14.0f * s).withCentre (at));
        g.setColour (colour);
        g.fillEllipse (juce::Rectangle<float> (6.0f * s, 6.0f * s).withCentre (at));
    };
    const auto& colours = getSelectedColours();
    // At angle 0 both lights coincide, and the first, drawn last, covers the second.
    drawLight (second, colours.secondColour);
    drawLight (first, colours.firstColour);

    g.setColour (glyphColour);
    drawIconGlyph (g, stylusGlyph, 16.0f * s, juce::Rectangle<float> (16.0f * s, 16.0f * s).withCentre (centre));
}

void LightIllustration::menuCallback (int result, LightIllustration* illustration)
{
    if (illustration == nullptr)
        return;

    illustration->selectedChoice = juce::jlimit (0, numChoices - 1, result - 1);
    illustration->repaint();
    // Delivery is asynchronous, so listeners run after this function has returned.
    illustration->sendChangeMessage();
}

juce::ModalComponentManager::Callback* LightIllustration::makeMenuCallback()
{
    return juce::ModalCallbackFunction::forComponent (menuCallback, this);
}
