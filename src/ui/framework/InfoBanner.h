#pragma once

#include "ui/framework/AbstractOverlay.h"

/** A one-line notice laid over the editor's toolbar strip: a bar in a lightened colour with an
    embossed message and a close glyph at its right end. It closes itself (by its change
    message) when its timer runs out, when its close button is pressed, or, without an action,
    when it is clicked; with an action a click sends the action and the banner stays. The
    rightmost 34 pixels belong to the close button: a click there that misses it does nothing.
    The creator starts the timer for a limited notice. [message thread] */
class InfoBanner : public AbstractOverlay, public juce::Timer
{
public:
    InfoBanner (juce::Colour colour, const juce::String& message, const juce::String& action);
    ~InfoBanner() override;

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    /** The close button closes the banner, unless the desktop is animating components. */
    void buttonClicked (juce::Button*) override;
    /** As the base; the close glyph takes the scale, changed or not. */
    void setScale (float newScale) override;
    /** Closes the banner: stops the timer and asks to be closed. */
    void timerCallback() override;

    /** The bar's colour: each of red, green and blue two thirds of the way to white. */
    static juce::Colour lightened (juce::Colour);

    juce::Button& getCloseButton() noexcept { return closeButton; }
    const juce::String& getMessage() const noexcept { return messageText; }
    const juce::String& getAction() const noexcept { return actionString; }
    juce::Colour getColour() const noexcept { return bannerColour; }

private:
    LookAndFeelOverlaySymbol closeGlyphLookAndFeel;
    juce::ToggleButton closeButton;
    juce::Colour bannerColour;
    juce::String actionString;
    juce::String messageText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoBanner)
};
