#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace testsupport
{
/** A mouse event on `component` from the main mouse source, as JUCE would deliver it: at
    `position`, pressed at `downPosition`, with `mods` (modifier keys and buttons). Needs no
    display. */
inline juce::MouseEvent mouseEventOn (juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods,
                                      juce::Point<float> downPosition, int clicks = 1, bool dragged = false)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, mods, juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &component, &component, now,
             downPosition, now, clicks, dragged };
}
} // namespace testsupport
