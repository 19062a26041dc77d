#include "ui/framework/MouseToggleButton.h"

#include "ui/theme/TypefaceStore.h"

namespace
{
/** A rectangle with corners rounded by cubic curves of `radius`, clockwise on the screen or,
    for a hole in a non-zero filled path, anticlockwise. */
void addRoundedBox (juce::Path& path, juce::Rectangle<float> r, float radius, bool clockwise)
{
    const float k = radius * 0.5523f; // the cubic's handle length for a quarter circle
    const float x0 = r.getX(), y0 = r.getY(), x1 = r.getRight(), y1 = r.getBottom();

    if (clockwise)
    {
        path.startNewSubPath (x0 + radius, y0);
        path.lineTo (x1 - radius, y0);
        path.cubicTo (x1 - radius + k, y0, x1, y0 + radius - k, x1, y0 + radius);
        path.lineTo (x1, y1 - radius);
        path.cubicTo (x1, y1 - radius + k, x1 - radius + k, y1, x1 - radius, y1);
        path.lineTo (x0 + radius, y1);
        path.cubicTo (x0 + radius - k, y1, x0, y1 - radius + k, x0, y1 - radius);
        path.lineTo (x0, y0 + radius);
        path.cubicTo (x0, y0 + radius - k, x0 + radius - k, y0, x0 + radius, y0);
    }
    else
    {
        path.startNewSubPath (x0 + radius, y0);
        path.cubicTo (x0 + radius - k, y0, x0, y0 + radius - k, x0, y0 + radius);
        path.lineTo (x0, y1 - radius);
        path.cubicTo (x0, y1 - radius + k, x0 + radius - k, y1, x0 + radius, y1);
        path.lineTo (x1 - radius, y1);
        path.cubicTo (x1 - radius + k, y1, x1, y1 - radius + k, x1, y1 - radius);
        path.lineTo (x1, y0 + radius);
        path.cubicTo (x1, y0 + radius - k, x1 - radius + k, y0, x1 - radius, y0);
    }
    path.closeSubPath();
}
} // namespace

MouseToggleButton::MouseToggleButton()
{
    setRepaintsOnMouseActivity (true);
}

juce::Path MouseToggleButton::makeMouseShape()
{
    juce::Path shape;
    shape.setUsingNonZeroWinding (true);

    // The body: an upright egg, wider at the palm than at the buttons.
    shape.startNewSubPath (127.36f, 96.0f);
    shape.cubicTo (200.0f, 96.0f, 254.36f, 150.0f, 254.36f, 250.0f);
    shape.lineTo (254.36f, 340.0f);
    shape.cubicTo (254.36f, 420.0f, 200.0f, 474.73f, 127.36f, 474.73f);
    shape.cubicTo (54.72f, 474.73f, 0.36f, 420.0f, 0.36f, 340.0f);
    shape.lineTo (0.36f, 250.0f);
    shape.cubicTo (0.36f, 150.0f, 54.72f, 96.0f, 127.36f, 96.0f);
    shape.closeSubPath();

    // The cable, leaving the top in a gentle S.
    shape.startNewSubPath (122.36f, 98.0f);
    shape.cubicTo (122.36f, 60.0f, 150.0f, 50.0f, 150.0f, 25.0f);
    shape.lineTo (150.0f, -0.02f);
    shape.lineTo (160.0f, -0.02f);
    shape.lineTo (160.0f, 25.0f);
    shape.cubicTo (160.0f, 56.0f, 132.36f, 66.0f, 132.36f, 98.0f);
    shape.closeSubPath();

    // Holes: the slit between the two buttons above and below the wheel, the wheel's well with
    // the wheel in it, and the seam between the buttons and the palm.
    addRoundedBox (shape, { 124.36f, 100.0f, 6.0f, 40.0f }, 3.0f, false);
    addRoundedBox (shape, { 109.36f, 142.0f, 36.0f, 76.0f }, 18.0f, false);
    addRoundedBox (shape, { 117.36f, 150.0f, 20.0f, 60.0f }, 10.0f, true);
    addRoundedBox (shape, { 2.36f, 236.0f, 250.0f, 7.0f }, 3.5f, false);
    return shape;
}

void MouseToggleButton::paintButton (juce::Graphics& g, bool, bool)
{
    const int w = getWidth(), h = getHeight();
    g.setFont (TypefaceStore::getRegularFont ((float) (h / 4)));
    const int baseline = h / 3;

    const bool on = getToggleState();
    const juce::String leftWord (on ? "Continuous" : "Stepped");
    const juce::String rightWord (on ? "Stepped" : "Continuous");
    const int leftEnd = (int) ((float) w * 0.3f);
    const int rightStart = (int) ((float) w * 0.7f);

    for (const auto& [colour, y] : { std::pair { juce::Colour (0xffffffff), baseline - 1 }, std::pair { juce::Colour (0xff000000), baseline } })
    {
        g.setColour (colour);
        g.drawSingleLineText (leftWord, leftEnd, y, juce::Justification::right);
        g.drawSingleLineText (rightWord, rightStart, y, juce::Justification::left);
    }

    g.setColour (juce::Colour (0xff202020));
    const juce::Rectangle<float> area ((float) (int) ((float) w * 0.2f), 0.0f, (float) (int) ((float) w * 0.6f), (float) h);
    const auto bounds = mouseShape.getBounds();
    const bool fits = ! area.isEmpty() && ! bounds.isEmpty();
    g.fillPath (mouseShape, fits ? mouseShape.getTransformToScaleToFit (area, true, juce::Justification::centred)
                                 : juce::AffineTransform());
}
