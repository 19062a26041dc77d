#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The picture button of the preferences' "Sliders" page: a computer mouse between the words
    "Continuous" and "Stepped", naming how a control moves when it is dragged with the mouse
    button on that side. On: "Continuous" left; off: "Stepped" left. A click toggles it.
    [message thread] */
class MouseToggleButton : public juce::ToggleButton
{
public:
    MouseToggleButton();

    void resized() override {}
    /** The two words (black on a white edge one pixel higher) at 30 % and 70 % of the width,
        the mouse fitted into the middle 60 % at full height. */
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    /** The mouse drawing: about 254 × 475 units, six sub-paths (body, cable, the slits between
        the buttons and the wheel, the wheel), non-zero winding. */
    static juce::Path makeMouseShape();

    const juce::Path mouseShape { makeMouseShape() };
};
