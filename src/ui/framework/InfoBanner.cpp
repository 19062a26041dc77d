/*
 * Shows a short notice as a painted bar with its own close button and lets whoever listens take it
 * away. The expired timer, the close button and a click on a banner without an action all end in
 * timerCallback, so closing has one path. The banner only sends messages and never removes itself.
 */
#include "ui/framework/InfoBanner.h"

namespace
{
constexpr int closeGlyph = 0xf00d;
/** The strip at the right end (not scaled) in which clicks belong to the close button. */
constexpr int closeStripWidth = 34;
} // namespace

InfoBanner::InfoBanner (juce::Colour colour, const juce::String& message, const juce::String& action)
    : closeButton (juce::String::charToString ((juce::juce_wchar) closeGlyph)),
      bannerColour (colour),
      actionString (action),
      messageText (message)
{
    closeButton.setName (closeButton.getButtonText());
    closeButton.setLookAndFeel (&closeGlyphLookAndFeel);
    closeButton.addListener (this);
    addAndMakeVisible (closeButton);
    setOpaque (true);
}

InfoBanner::~InfoBanner()
{
    closeButton.setLookAndFeel (nullptr);
}

juce::Colour InfoBanner::lightened (juce::Colour c)
{
    // In single precision: 0xe7 becomes 0xf7 (in double it would be 0xf6).
    const auto channel = [] (juce::uint8 v) { return (juce::uint8) (int) (255.0f - (float) (255 - v) * 0.33333334f); };
    return juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha());
}

void InfoBanner::paint (juce::Graphics& g)
{
    g.fillAll (lightened (bannerColour));
    drawShadowedText (g, messageText, 6, 3, getWidth() - (int) (40.5f * scale), getHeight() - (int) (6.5f * scale), false,
                      juce::Justification::centredLeft, true, juce::Colours::black, 15.5f * scale);
}

void InfoBanner::resized()
{
    // At scale 1 the button is 20 wide with a margin of 3, so it starts 23 pixels from the right
    // edge and is 6 lower than the banner's height.
    const int b = (int) (20.5f * scale);
    const int m = (int) (3.5f * scale);
    if (closeButton.getParentComponent() == this)
        closeButton.setBounds (getWidth() - b - m, m, b, getHeight() - (int) (6.5f * scale));
}

void InfoBanner::mouseUp (const juce::MouseEvent& e)
{
    // The position of the press counts, not of the release: at width 400 a press at x = 366 or
    // beyond is ignored, even when dragged left.
    if (e.getMouseDownX() >= getWidth() - closeStripWidth)
        return;
    if (actionString.isEmpty())
        timerCallback();
    else
        sendActionMessage (actionString);
}

void InfoBanner::buttonClicked (juce::Button* button)
{
    if (juce::Desktop::getInstance().getAnimator().isAnimating())
        return;
    if (button == &closeButton)
        timerCallback();
}

void InfoBanner::setScale (float newScale)
{
    AbstractOverlay::setScale (newScale);
    closeGlyphLookAndFeel.scale = newScale;
    repaint();
}

void InfoBanner::timerCallback()
{
    // A JUCE timer repeats until stopped; left running, it would ask for closing again.
    stopTimer();
    sendChangeMessage();
}
