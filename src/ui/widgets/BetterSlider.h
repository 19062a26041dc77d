#pragma once

#include "ui/widgets/ParamManagerComponent.h"
#include "ui/widgets/RotaryRuler.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The parameter-bound knob and number box of the editor: a slider that works in the bound
    parameter's normalised space. Drags snap to the parameter's detents when Control (or the
    right button) is held and `steppedMode` is off, or without them when it is on; the wheel
    steps by `wheelFactor`, by the slider's interval, or from detent to detent; the text box
    shows and reads the parameter's texts; a double-click or an Alt-click returns to the
    parameter's factory default. The face is drawn over the slider's children. [message thread]
*/
class BetterSlider : public juce::Slider, public ParamManagerComponent
{
public:
    explicit BetterSlider (const juce::String& name = {});

    void attachToParameter (Parameter* parameter, int index) override;

    /** The parameter's text for a normalised value; unbound, the number with two decimals. */
    juce::String getTextFromValue (double normalised) override;
    /** The normalised value of a text the parameter accepts; otherwise the current value. */
    double getValueFromText (const juce::String& text) override;
    /** A drag value moved onto the nearest of 0, the detents and 1 while the snapping
        modifiers ask for it; anything else unchanged. */
    double snapValue (double attemptedValue, DragMode) override;

    void mouseEnter (const juce::MouseEvent&) override {}
    void mouseExit (const juce::MouseEvent&) override {}
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void visibilityChanged() override {}
    void paint (juce::Graphics&) override {}
    void paintOverChildren (juce::Graphics&) override;
    void modifierKeysChanged (const juce::ModifierKeys&) override {}
    void resized() override;

    /** Normalised change per wheel notch of a continuous parameter; binding sets the
        parameter's wheel step. */
    double wheelFactor = 0.05;
    /** True: a plain drag snaps to the detents and one with Control or the right button does
        not; false: the reverse. */
    bool steppedMode = false;
    /** The UI scale (nothing drawn by the slider itself uses it). */
    float scale = 1.0f;
    /** The scale drawn around the knob. */
    RotaryRuler rotaryRuler;

protected:
    /** Set by a press or a drag, cleared by the release. */
    bool mouseIsDown = false;
    /** The modifiers and buttons of the last press or drag. */
    juce::ModifierKeys lastMouseMods;

private:
    /** The candidate nearest to `value` among 0, the detents' normalised positions (in list
        order) and 1; a tie keeps the earlier one. */
    float nearestSnapPosition (float value) const;
    /** The wheel's next value from detent to detent. */
    double detentStep (double current, const juce::MouseWheelDetails&) const;
    /** The wheel's next value by the interval or the wheel factor. */
    double continuousStep (double current, const juce::MouseEvent&, const juce::MouseWheelDetails&) const;
    bool stepsAgainstTheWheel() const;
    bool hasDetents() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BetterSlider)
};

/** The text field of the preset-name and instance-name dialogs: gaining the focus neither
    selects its text nor starts the caret blinking, and tells the listeners that focus was lost
    (as losing it does). [message thread] */
class BetterTextEditor : public juce::TextEditor
{
public:
    explicit BetterTextEditor (const juce::String& name = {});

    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;
};
