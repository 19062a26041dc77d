#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace testsupport
{
/** Has JUCE handle the X events waiting in Xlib's queue.

    A round trip to the X server (JUCE makes them when it asks whether a window shows or has the
    focus) reads the events waiting on the connection into Xlib's own queue. JUCE's event loop
    only looks at that queue when the connection has something new to read, so on a quiet test
    display those events can wait indefinitely: a focus change the application never learns of,
    or a window manager's move of a frame that reaches JUCE only after the test opened a menu,
    and shuts the menu. This runs JUCE's handler for the X connection while that queue holds any. */
void handleWaitingXEvents();

/** Brings `window` (a component on the desktop) to the front with the keyboard focus, as a
    user's click on it would, and waits until it has the focus and JUCE counts the application
    active, and both have lasted a moment; false when that has not happened after `limitMs`.

    A popup menu shuts itself within a twentieth of a second while JUCE counts the application
    inactive, and at once when the window manager moves the frame of the window it belongs to:
    a test that opens a menu calls this first. The window manager need not focus a new window of
    its own accord (it leaves undecorated ones alone). */
bool activate (juce::Component& window, int limitMs);
} // namespace testsupport
