/*
 * Draws the floating settings panel and runs its close button. The constructor ties the labels and
 * the button to the panel's own look-and-feels, and setScale feeds both of these before the base
 * class. resized and paint then work from the scaled measures, with frameArea giving the rectangle
 * that paint shadows, fills and outlines. A press on the close button hides the panel and clears
 * its opener.
 */
#include "ui/editor/ModelConfigPanel.h"

#include "ui/theme/ThemePalette.h"

namespace
{
const juce::Colour shadowColour { 0x55000000 };
const juce::Colour frameFill { 0xff343434 };
const juce::Colour frameEdge { 0xff3d3d3d };
/** The icon font's close cross. */
constexpr juce::juce_wchar closeGlyph = 0xf00d;
} // namespace

ModelConfigPanel::ModelConfigPanel()
{
    // The look-and-feels are declared before the labels and the button in the header, so they are
    // destroyed after the components that point to them. Keep that order.
    titleLabel.setLookAndFeel (&titleLookAndFeel);
    titleLabel.setColour (juce::Label::textColourId, ThemePalette::grey);

    iconLabel.setLookAndFeel (&symbolLookAndFeel);
    iconLabel.setColour (juce::Label::textColourId, ThemePalette::grey);

    closeButton.setLookAndFeel (&symbolLookAndFeel);
    closeButton.setButtonText (juce::String::charToString (closeGlyph));
    closeButton.addListener (this);

    addAndMakeVisible (iconLabel);
    addAndMakeVisible (titleLabel);
    addAndMakeVisible (closeButton);
}

void ModelConfigPanel::setScale (float newScale)
{
    titleLookAndFeel.scale = newScale;
    symbolLookAndFeel.scale = newScale;
    ScalableComp::setScale (newScale);
}

void ModelConfigPanel::resized()
{
    const int width = getWidth();
    iconLabel.setBounds (scaled (15), scaled (12), scaled (30), scaled (20));
    // The title reaches to 2 units from the right edge and so runs under the close button, which
    // the constructor adds last to keep it on top and clickable.
    titleLabel.setBounds (scaled (38), scaled (12), width - scaled (40), scaled (20));
    closeButton.setBounds (width - scaled (40), scaled (9), scaled (32), scaled (34));
}

juce::Rectangle<int> ModelConfigPanel::frameArea (juce::Rectangle<int> bounds, float uiScale)
{
    // Only the size of `bounds` counts, not its position. With a margin of 4, 300 by 200 gives 292
    // by 192 at (4, 4), and a width of 6 gives 0, not -2.
    const int margin = scaledLength (4.0f, uiScale);
    return { margin, margin, juce::jmax (0, bounds.getWidth() - 2 * margin), juce::jmax (0, bounds.getHeight() - 2 * margin) };
}

void ModelConfigPanel::paint (juce::Graphics& g)
{
    const auto frame = frameArea (getLocalBounds(), scale).toFloat();
    const float corner = 3.0f * scale;

    juce::Path path;
    path.addRoundedRectangle (frame.getX(), frame.getY(), frame.getWidth(), frame.getHeight(), corner, corner,
                              true, true, true, true);

    juce::DropShadow (shadowColour, scaled (2), {}).drawForPath (g, path);

    g.setColour (frameFill);
    // The face is drawn 2 units above the path that cast the shadow, so the shadow shows below it;
    // the margin of 4 leaves the room at the top.
    g.fillPath (path, juce::AffineTransform::translation (0.0f, -2.0f * scale));

    g.setColour (frameEdge);
    g.strokePath (path, juce::PathStrokeType (scale, juce::PathStrokeType::mitered, juce::PathStrokeType::butt),
                  juce::AffineTransform::translation (0.5f, -2.5f * scale));
}

void ModelConfigPanel::buttonClicked (juce::Button* button)
{
    if (button != &closeButton)
        return;

    setVisible (false);
    if (opener != nullptr)
        opener->setToggleState (false, juce::dontSendNotification);
}
