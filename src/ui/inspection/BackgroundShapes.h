#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A toggle button that draws only a dark tab: the whole button in the panel colour with its two
    top corners rounded. Its text and its toggled, hovered and pressed states are not drawn; the
    owner shows a selection by other means (a BackgroundRect under the selected tab).
    [message thread] */
class BackgroundButton : public juce::TextButton
{
public:
    using juce::TextButton::TextButton;

    /** Corner size of the top corners for a tab `width` pixels wide. */
    static float cornerSizeForWidth (float width) noexcept { return width / 82.0f * 5.0f; }

    void paintButton (juce::Graphics&, bool isHighlighted, bool isDown) override;
};

/** A rectangle filled with the panel colour: a background or a selection bar. Owners make it
    ignore mouse clicks. [message thread] */
class BackgroundRect : public juce::Component
{
public:
    void paint (juce::Graphics&) override;
};

/** A filled circle in one colour (transparent until the owner sets one); it ignores mouse
    clicks. [message thread] */
class ColourCircle : public juce::Component
{
public:
    ColourCircle() { setInterceptsMouseClicks (false, false); }

    void paint (juce::Graphics&) override;

    juce::Colour colour { 0x00000000 };
};
