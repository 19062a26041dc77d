#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace testsupport
{
/** A mouse event as JUCE would hand it to `receiver`: at `position` (in the coordinates of
    `receiver`), first received by `original` (the receiver itself when null). For calling mouse
    handlers directly, without a window. */
inline juce::MouseEvent mouseEvent (juce::Component& receiver, juce::Point<float> position,
                                    juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                                    juce::Component* original = nullptr)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &receiver, original != nullptr ? original : &receiver,
                             now, position, now, 1, false);
}

/** One notch of an ordinary wheel (`deltaY` positive turns it up), or a trackpad scroll. */
inline juce::MouseWheelDetails wheelNotch (float deltaY, bool smooth = false, bool reversed = false)
{
    juce::MouseWheelDetails wheel;
    wheel.deltaX = 0.0f;
    wheel.deltaY = deltaY;
    wheel.isReversed = reversed;
    wheel.isSmooth = smooth;
    wheel.isInertial = false;
    return wheel;
}
} // namespace testsupport
