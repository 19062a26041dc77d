#pragma once

#include <juce_graphics/juce_graphics.h>

namespace testsupport
{
/** The pixels of an area of the X screen as the display shows them now (windows, their frames
    and whatever a window has not drawn yet), not as a component would paint itself; an empty
    image when the display cannot be read. Call after the message queue ran, so that JUCE's
    drawing has reached the server. */
juce::Image grabScreen (juce::Rectangle<int> area);
} // namespace testsupport
