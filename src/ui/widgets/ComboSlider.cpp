#include "ui/widgets/ComboSlider.h"

ComboSlider::ComboSlider() : juce::ComboBox (juce::String())
{
    setRepaintsOnMouseActivity (false);
    setBufferedToImage (false);
}

void ComboSlider::stepTo (int itemIndex)
{
    setSelectedId (getItemId (itemIndex), juce::sendNotificationAsync);
}

bool ComboSlider::step (int direction)
{
    const auto current = getSelectedItemIndex();
    if (direction > 0 ? current + 1 >= getNumItems() : current <= 0)
        return false;
    stepTo (current + direction);
    return true;
}

void ComboSlider::mouseDown (const juce::MouseEvent& e)
{
    // The base class is not asked: a press never opens the list.
    if (e.mods.isAltDown())
    {
        stepTo (defaultItemIndex);
        altClicked = true;
    }
    popupShown = false;
    dragged = false;
    dragAnchor = e.getEventRelativeTo (this).getPosition();
}

void ComboSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;

    const auto position = e.getEventRelativeTo (this).getPosition();
    const auto dy = position.y - dragAnchor.y;
    const auto direction = dy >= dragStepPixels ? 1 : dy <= -dragStepPixels ? -1 : 0;
    if (direction != 0 && step (direction))
    {
        // Travel beyond one step in a single event is not carried over.
        dragAnchor = position;
        dragged = true;
    }
}

void ComboSlider::mouseUp (const juce::MouseEvent& e)
{
    if (dragged || popupShown || altClicked)
    {
        popupShown = false;
        altClicked = false;
        return;
    }
    juce::ComboBox::mouseDown (e);  // opens the list unless disabled or a pop-up-menu click
    popupShown = true;
    altClicked = false;
}

void ComboSlider::mouseExit (const juce::MouseEvent&)
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused != this && ! isParentOf (focused))
        popupShown = false;
}

void ComboSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Only wheel movement over the text label steps the box: the label passes it up to here.
    // The same movement also reaches this box as the label's mouse listener; that copy, with
    // the label as its event component, is not counted a second time.
    const bool passedUpFromChild = e.eventComponent == this && e.originalComponent != this;
    if (! isEnabled() || wheel.deltaY == 0.0f || ! passedUpFromChild || wheel.isSmooth)
        return;

    auto direction = wheel.deltaY > 0.0f ? 1 : -1;
    if (! wheel.isReversed)
        direction = -direction;
    step (direction);
}
