/*
 * Ties a slider to a Parameter through normalised values and lets it move either freely or between
 * the parameter's detents. attachToParameter sets up the range, interval and wheel step; the mouse
 * handlers record the button and modifiers, which snapValue reads when the base class asks it for
 * a value during a drag. Wheel events go through detentStep or continuousStep instead, are limited
 * to the range and are set within one gesture. A text editor that does not repaint on mouse
 * activity is defined as well.
 */
#include "ui/widgets/BetterSlider.h"

#include "framework/parameters/Parameter.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
/** A wheel's smooth (trackpad) delta in notches. */
constexpr double smoothDeltaToNotches = 25.6;
} // namespace

BetterSlider::BetterSlider (const juce::String& name) : juce::Slider (name)
{
    setRepaintsOnMouseActivity (false);
    setOpaque (false);
    setBufferedToImage (true);
}

//==============================================================================
void BetterSlider::attachToParameter (Parameter* newParameter, int index)
{
    parameter = newParameter;
    parameterIndex = index;
    if (parameter == nullptr)
        return;

    // For an inverted parameter the active high end supplies the lower normalised bound, so that
    // hi > lo can hold.
    const bool inverted = (parameter->getFlags() & Parameter::Inverted) != 0;
    double lo = parameter->valueToNormalised (inverted ? parameter->getActiveHigh() : parameter->getActiveLow());
    double hi = parameter->valueToNormalised (inverted ? parameter->getActiveLow() : parameter->getActiveHigh());
    // A collapsed active range (or a broken one from a stored state) would make a slider
    // without a range: the slider then spans the whole range.
    if (! (hi > lo))
    {
        lo = 0.0;
        hi = 1.0;
    }

    const int steps = parameter->getNumSteps();
    // Positions are spread evenly over 0 to 1: 5 steps give an interval of 0.25. With fewer than 2
    // steps the interval is 0, which makes the slider continuous.
    setRange (lo, hi, steps >= 2 ? 1.0 / (steps - 1) : 0.0);
    // Set after the range, because setValue limits to it, and without notification, so that
    // attaching reports no change to listeners.
    setValue (snapValue (parameter->getNormalisedValue(), notDragging), juce::dontSendNotification);
    wheelFactor = parameter->getWheelStep (true);
    setDoubleClickReturnValue (true, parameter->valueToNormalised (parameter->getRangeDefault()), juce::ModifierKeys::altModifier);

    if (steps == 0)
        setTextBoxIsEditable (true);
}

juce::String BetterSlider::getTextFromValue (double normalised)
{
    if (parameter == nullptr)
        return juce::String (normalised, 2);
    return parameter->normalisedToTextWithUnit ((float) normalised);
}

double BetterSlider::getValueFromText (const juce::String& text)
{
    float normalised = 0.0f;
    if (parameter != nullptr && parameter->textWithUnitToNormalised (text, normalised))
        return normalised;
    // Text that cannot be converted yields the present value, so a mistyped entry changes nothing.
    return getValue();
}

//==============================================================================
bool BetterSlider::hasDetents() const
{
    return parameter != nullptr && ! parameter->getDetents().isEmpty();
}

float BetterSlider::nearestSnapPosition (float value) const
{
    // The search starts from 0 and a candidate has to be strictly nearer, so at equal distance the
    // earlier one wins: with a detent at 0.5, 0.25 goes to 0. Callers check hasDetents first, as
    // the parameter is used without a test.
    float best = 0.0f;
    float bestDistance = std::abs (value);
    const auto consider = [&] (float candidate)
    {
        const float distance = std::abs (candidate - value);
        if (distance < bestDistance)
        {
            best = candidate;
            bestDistance = distance;
        }
    };
    for (const double detent : parameter->getDetents())
        consider (parameter->valueToNormalised (detent));
    consider (1.0f);
    return best;
}

double BetterSlider::snapValue (double attemptedValue, DragMode)
{
    const bool snappingModifier = lastMouseMods.isCtrlDown() || lastMouseMods.isRightButtonDown();
    // Snapping needs detents, a held button and exactly one of the modifier and steppedMode: Ctrl
    // or the right button turns snapping on in normal mode and off in stepped mode.
    if (! hasDetents() || ! mouseIsDown || snappingModifier == steppedMode)
        return attemptedValue;
    return nearestSnapPosition ((float) attemptedValue);
}

//==============================================================================
void BetterSlider::mouseDown (const juce::MouseEvent& e)
{
    mouseIsDown = true;
    lastMouseMods = e.mods;
    juce::Slider::mouseDown (e);
}

void BetterSlider::mouseDrag (const juce::MouseEvent& e)
{
    mouseIsDown = true;
    lastMouseMods = e.mods;
    if (isEnabled())
        juce::Slider::mouseDrag (e);
}

void BetterSlider::mouseUp (const juce::MouseEvent& e)
{
    juce::Slider::mouseUp (e);
    // Cleared last, so a snapValue call made while the base class ends the drag still sees the
    // button as held.
    mouseIsDown = false;
}

bool BetterSlider::stepsAgainstTheWheel() const
{
    return steppedMode && parameter != nullptr && (parameter->getFlags() & Parameter::Inverted) != 0;
}

double BetterSlider::detentStep (double current, const juce::MouseWheelDetails& wheel) const
{
    // The stops in ascending order without repeats: 0, the detents' positions and 1. A notch
    // moves to the next stop in its direction, so it never moves the value against the wheel;
    // a smooth event only settles on the nearest stop.
    std::vector<float> stops { 0.0f, 1.0f };
    for (const double detent : parameter->getDetents())
        stops.push_back (parameter->valueToNormalised (detent));
    std::sort (stops.begin(), stops.end());
    stops.erase (std::unique (stops.begin(), stops.end()), stops.end());

    const auto cur = (float) current;
    const float nearest = nearestSnapPosition (cur);
    auto i = (int) (std::find (stops.begin(), stops.end(), nearest) - stops.begin());

    int d = wheel.isSmooth ? 0 : (wheel.deltaY > 0.0f ? 1 : -1);
    if (stepsAgainstTheWheel())
        d = -d;
    if (wheel.isReversed)
        d = -d;

    // The nearest stop may already lie in the wheel's direction, and then it is the target. With
    // stops 0, 0.5 and 1, a notch up from 0.4 goes to 0.5, but from 0.6, whose nearest stop is
    // also 0.5, it goes on to 1.
    if (d > 0 && cur >= stops[(size_t) i])
        ++i;
    else if (d < 0 && stops[(size_t) i] >= cur)
        --i;
    i = juce::jlimit (0, (int) stops.size() - 1, i);
    return stops[(size_t) i];
}

double BetterSlider::continuousStep (double current, const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) const
{
    const double notch = wheel.deltaY > 0.0f ? 1.0 : -1.0;
    const double interval = getInterval();
    double step = 0.0;

    if (interval == 0.0)
    {
        // A smooth delta of 0.05 counts as 1.28 notches; a plain wheel event counts as one notch
        // whatever its size.
        step = (wheel.isSmooth ? (double) wheel.deltaY * smoothDeltaToNotches : notch) * wheelFactor;
        if (e.mods.isShiftDown() && ! e.mods.isCommandDown())
            step *= 0.1;
    }
    else if (! wheel.isSmooth)
    {
        step = notch * interval;
    }

    if (stepsAgainstTheWheel())
        step = -step;
    if (wheel.isReversed)
        step = -step;
    return current + step;
}

void BetterSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // A purely horizontal scroll has to stop here, as the step functions take a delta that is not
    // above 0 as downwards.
    if (wheel.deltaY == 0.0f)
        return;

    const double current = getValue();
    const bool detentStepping = hasDetents() && e.mods.isCtrlDown() != steppedMode;
    const double next = detentStepping ? detentStep (current, wheel) : continuousStep (current, e, wheel);
    // detentStep offers 0 and 1 as stops even when the active range is narrower, so the limit is
    // needed.
    const double clamped = juce::jlimit (getMinimum(), getMaximum(), next);

    // One change gesture around the step, as a click would make.
    const ScopedDragNotification gesture (*this);
    // The notification is synchronous so that listeners get the value before the gesture closes at
    // the end of the scope.
    setValue (snapValue (clamped, notDragging), juce::sendNotificationSync);
}

//==============================================================================
void BetterSlider::paintOverChildren (juce::Graphics& g)
{
    juce::Slider::paint (g);
}

void BetterSlider::resized()
{
    juce::Slider::resized();
}

//==============================================================================
BetterTextEditor::BetterTextEditor (const juce::String& name) : juce::TextEditor (name, 0)
{
    setRepaintsOnMouseActivity (false);
}

void BetterTextEditor::focusGained (FocusChangeType cause)
{
    juce::TextEditor::focusLost (cause);
}

void BetterTextEditor::focusLost (FocusChangeType cause)
{
    juce::TextEditor::focusLost (cause);
}
