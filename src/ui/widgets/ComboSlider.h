#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A combo box that is also worked like a slider: a vertical drag steps through the items (one
    per 51 pixels, later items downwards), the wheel over its text steps one item per notch,
    Alt-click selects `defaultItemIndex`, and only a plain click opens the item list. Item
    changes it makes are sent asynchronously, as a choice from the list is. [message thread] */
class ComboSlider : public juce::ComboBox
{
public:
    ComboSlider();

    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override {}
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    /** The item that Alt-click selects. */
    int defaultItemIndex = 0;

    /** Travel in pixels for one drag step. */
    static constexpr int dragStepPixels = 51;

private:
    void stepTo (int itemIndex);
    /** Steps to the next (+1) or the previous (-1) item when there is one; true if it did. */
    bool step (int direction);

    juce::Point<int> dragAnchor;
    bool dragged = false, popupShown = false, altClicked = false;
};
