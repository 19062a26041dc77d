#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A button with a UI scale: the juce::Button counterpart of ScalableComp. [message thread] */
class ScalableButton : public juce::Button
{
public:
    explicit ScalableButton (const juce::String& name) : juce::Button (name) {}

    /** Stores a changed scale and lays the button out again; an equal scale changes nothing (a
        NaN counts as a change). */
    virtual void setScale (float newScale);
    float getScale() const noexcept { return scale; }

protected:
    float scale = 1.0f;
};

/** A small lamp: dark, or lit in one of five colours with a variable intensity, drawn from the
    embedded lamp strips of the UI scales 1, 1.25 and 1.5 (at any other scale it draws nothing).
    [message thread] */
class LEDComponent : public ScalableButton
{
public:
    enum ColourIndex
    {
        blue = 0,
        pink = 1,
        green = 2,
        orange = 3,
        white = 4
    };

    LEDComponent();

    /** Opacity of the lit lamp, 0 ... 1; at 0.01 and below the lamp is dark. Repaints on a change. */
    void setLevel (float newLevel);
    /** Which lit lamp (ColourIndex); outside 0 ... 4 only the dark lamp shows. Repaints on a change. */
    void setColourIndex (int newColourIndex);

    float getLevel() const noexcept { return level; }
    int getColourIndex() const noexcept { return colourIndex; }

    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;

    /** The lamp strip of a UI scale and its frame size, or an invalid image for other scales. */
    static juce::Image lampStrip (float uiScale, int& frameSize);

private:
    float level = 0.0f;
    int colourIndex = blue;
};
