// JUCE's X11 declarations (its display and the X lock) come with its GUI header only when asked
// for before the header's first inclusion; after them Xlib's macros (Bool, None, Status) are defined.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include "window/ActiveWindow.h"

#include "core/MessagePump.h"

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
    // The window manager may still be busy with an earlier test's window, and hand the focus
    // elsewhere after this one had it: the window counts as active once it kept the focus this
    // long. The raise is asked for again only when the focus went, because the window manager
    // answers every request by raising the window, and a raise handled after a menu opened shuts it.
    constexpr juce::uint32 steadyMs = 300;
    const auto isActive = [&window]
    {
        handleWaitingXEvents();
        auto* peer = window.getPeer();
        return peer != nullptr && juce::Process::isForegroundProcess() && peer->isFocused();
    };
    window.toFront (true);
    bool wasActive = false;
    juce::uint32 activeSince = 0;
    return messagepump::pumpUntil (
        [&]
        {
            const auto now = juce::Time::getMillisecondCounter();
            if (! isActive())
            {
                if (wasActive)
                    window.toFront (true);
                wasActive = false;
                return false;
            }
            if (! wasActive)
            {
                wasActive = true;
                activeSince = now;
            }
            return now - activeSince >= steadyMs;
        },
        limitMs);
}
} // namespace testsupport
