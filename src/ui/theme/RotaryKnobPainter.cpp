// The rotary knob of LookAndFeelCustom and its variants.
#include "ui/theme/LookAndFeelCustom.h"

#include "ui/theme/TypefaceStore.h"

namespace
{
constexpr float sweepEndDegrees = 140.0f;
constexpr float ringStepRadians = 0.05f;
constexpr float knobInnerProportion = 0.87f;
constexpr float glowInnerProportion = 0.82f;

float radians (float degrees) { return juce::degreesToRadians (degrees); }

/** The knob's angle for a value: 0 at -140 degrees, 1 at +140 degrees, not clamped. */
float valueAngleDegrees (double value) { return (float) (280.0 * value - 140.0); }

float startAngleDegrees (LookAndFeelCustom::KnobMode mode)
{
    switch (mode)
    {
        case LookAndFeelCustom::KnobMode::inverted:      return sweepEndDegrees;
        case LookAndFeelCustom::KnobMode::gainReduction: return 0.0f;
        case LookAndFeelCustom::KnobMode::normal:        break;
    }
    return -sweepEndDegrees;
}

/** The point at `angle` (clockwise from 12 o'clock) on the ellipse of centre c and radii r. */
juce::Point<float> onEllipse (juce::Point<float> centre, float rx, float ry, float angle)
{
    return { centre.x + rx * std::sin (angle), centre.y - ry * std::cos (angle) };
}

/** The 280 degree ring between the full radii and 0.87 of them. */
juce::Path trackRing (juce::Point<float> centre, float rx, float ry)
{
    const float end = radians (sweepEndDegrees);
    const float inner = knobInnerProportion;
    juce::Path ring;
    ring.startNewSubPath (onEllipse (centre, rx, ry, -end));
    for (float a = -end; a < end; a += ringStepRadians)
        ring.lineTo (onEllipse (centre, rx, ry, a));
    ring.lineTo (onEllipse (centre, rx, ry, end));
    for (float a = end; a > -end; a -= ringStepRadians)
        ring.lineTo (onEllipse (centre, inner * rx, inner * ry, a));
    ring.lineTo (onEllipse (centre, inner * rx, inner * ry, -end));
    ring.closeSubPath();
    return ring;
}

void fillPieSegment (juce::Graphics& g, juce::Rectangle<float> area, float fromDegrees, float toDegrees, float innerProportion)
{
    juce::Path segment;
    segment.addPieSegment (area, radians (fromDegrees), radians (toDegrees), innerProportion);
    g.fillPath (segment);
}
} // namespace

void LookAndFeelCustom::drawRotaryKnob (juce::Graphics& g, int x, int y, int width, int height, float, float, float,
                                        juce::Slider& slider, KnobMode mode)
{
    const float s = scale;
    const int inset = truncScaled (4.5f);
    const juce::Rectangle<int> knob (x + inset, y + inset, std::max (width - 2 * inset, 0), std::max (height - 2 * inset, 0));
    const auto K = knob.toFloat();
    const float kx = K.getX(), ky = K.getY(), kw = K.getWidth(), kh = K.getHeight();

    // A knob without area draws only its name: every gradient below needs two distinct points.
    if (! knob.isEmpty())
    {
        const juce::Point<float> centre (kx + kw / 2.0f, ky + kh / 2.0f);
        const float rx = kw / 2.0f, ry = kh / 2.0f;

        g.setGradientFill (juce::ColourGradient (juce::Colour (0x40000000), kx, ky + 0.7f * kh,
                                                 juce::Colour (0x00050505), kx, ky + 0.9f * kh, false));
        g.fillEllipse (kx + 0.08f * kw, ky + 0.08f * kw, std::max (kw - 0.16f * kw, 0.0f), std::max (kh - 0.16f * kw, 0.0f));

        const juce::Rectangle<float> cap (kx + 0.1f * kw, ky + 0.1f * kw, std::max (kw - 0.2f * kw, 0.0f), std::max (kh - 0.2f * kw, 0.0f));
        drawKnobCap (g, cap, true);

        g.setColour (slider.findColour (juce::Slider::trackColourId));
        g.fillPath (trackRing (centre, rx, ry));

        const auto fill = slider.findColour (juce::Slider::rotarySliderFillColourId);
        const auto dark = fill.withBrightness (0.38f).withMultipliedSaturation (0.48f);
        const int j = (int) (0.1f * kw);
        const juce::Rectangle<float> glowArea (kx + (float) j, ky + (float) j, std::max (kw - 2.0f * (float) j, 0.0f),
                                               std::max (kh - 2.0f * (float) j, 0.0f));
        juce::ColourGradient glow (fill.withAlpha ((juce::uint8) 0), glowArea.getCentre(),
                                   fill.withAlpha ((juce::uint8) 0x99), glowArea.getBottomRight(), true);
        glow.addColour (0.55, fill.withAlpha ((juce::uint8) 0));

        const float value = valueAngleDegrees (slider.getValue());
        const float start = startAngleDegrees (mode);
        if (value != start)
        {
            g.setColour (dark);
            fillPieSegment (g, K, start, value, knobInnerProportion);
            g.setGradientFill (glow);
            fillPieSegment (g, glowArea, start, value, glowInnerProportion);
        }

        const float wedgeFrom = std::max (-sweepEndDegrees, value - 4.0f);
        const float wedgeTo = std::min (sweepEndDegrees, value + 4.0f);
        g.setColour (fill);
        fillPieSegment (g, K, wedgeFrom, wedgeTo, knobInnerProportion);
        g.setGradientFill (glow);
        fillPieSegment (g, glowArea, wedgeFrom, wedgeTo, glowInnerProportion);

        drawKnobCap (g, cap, false);
    }

    // The name above the centre; a name with line breaks stands on several lines, lifted by one
    // line so that its last line lands about where a one-line name sits. The lift of such a name
    // is scaled once: scaling it twice, as the one-line offset is, would push the first line out
    // of the knob's top at the larger UI scales.
    const auto lines = juce::StringArray::fromLines (slider.getName());
    if (slider.getName().isNotEmpty())
    {
        const int lineStep = truncScaled (24.5f);
        const int nameOffset = truncScaled (7.5f);
        const int lift = lines.size() > 1 ? (int) (-(float) (lineStep + nameOffset) + 0.5f)
                                          : (int) ((-(float) nameOffset + 0.5f) * s);
        const int baseline = knob.getY() + knob.getHeight() / 2 + lift;
        g.setColour (slider.findColour (juce::Slider::thumbColourId));
        g.setFont (TypefaceStore::getBoldFont (17.0f * s));
        for (int i = 0; i < lines.size(); ++i)
            g.drawSingleLineText (lines[i], knob.getX() + knob.getWidth() / 2, baseline + i * lineStep,
                                  juce::Justification::horizontallyCentred);
    }
}

void LookAndFeelCustom::drawKnobCap (juce::Graphics& g, juce::Rectangle<float> area, bool withBody)
{
    const float w = area.getWidth();
    if (w <= 0.0f || area.getHeight() <= 0.0f)
        return;

    // The gradients' points are in the context's coordinates, not offset by the area's position.
    if (withBody)
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x30ffffff), 0.23f * w, 0.23f * w,
                                                 juce::Colour (0x00ffffff), 0.55f * w, 0.55f * w, true));
        g.fillEllipse (area);
    }

    juce::Path rim;
    rim.addPieSegment (area, 0.0f, juce::MathConstants<float>::twoPi, 1.0f - 2.0f / w);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x99ffffff), 0.0f, 0.0f,
                                             juce::Colour (0x00ffffff), 0.5f * w, 0.5f * w, false));
    g.fillPath (rim);
}
