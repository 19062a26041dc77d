// JUCE's X11 declarations (its display and the X lock) come with its GUI header only when asked
// for before the header's first inclusion; after them Xlib's macros (Bool, None, Status) are defined.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include "window/ActiveWindow.h"

#include "ui/framework/MessagePump.h"

namespace testsupport
{
void handleWaitingXEvents()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr)
        return;

    const auto waiting = [display]
    {
        juce::XWindowSystemUtilities::ScopedXLock xLock;
        return XEventsQueued (display, QueuedAfterReading) > 0;
    };
    // Handling an event may make another round trip and leave more behind. Bounded, so that a
    // steady stream of events cannot hold the caller.
    constexpr int maximumTurns = 100;
    for (int turn = 0; turn < maximumTurns && waiting(); ++turn)
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (ConnectionNumber (display));
}

bool activate (juce::Component& window, int limitMs)
{
    // Asked once: the window manager answers every request by raising the window again, and a
    // raise handled after a menu opened shuts it.
    window.toFront (true);
    const bool active = messagepump::pumpUntil (
        [&]
        {
            handleWaitingXEvents();
            auto* peer = window.getPeer();
            return peer != nullptr && juce::Process::isForegroundProcess() && peer->isFocused();
        },
        limitMs);
    // The window manager frames, maps and raises a window before it focuses it: whatever of that
    // the last look at the focus left in Xlib's queue is handled now, before a menu opens.
    handleWaitingXEvents();
    return active;
}
} // namespace testsupport
