#include "window/ActiveWindow.h"

#include "ui/framework/MessagePump.h"

// After JUCE: Xlib defines macros (Bool, None, Status) that JUCE's names would take.
#include <X11/Xlib.h>

namespace testsupport
{
namespace
{
/** Sends a client message that JUCE does not know (and so ignores) to `window`, and waits until
    the server has passed it on. */
bool sendWakeUp (juce::Component& window)
{
    const auto handle = (Window) (juce::pointer_sized_int) window.getWindowHandle();
    if (handle == 0)
        return false;

    struct Connection
    {
        Display* display = XOpenDisplay (nullptr);
        ~Connection()
        {
            if (display != nullptr)
                XCloseDisplay (display);
        }
    };
    static Connection connection;
    if (connection.display == nullptr)
        return false;

    XEvent wake {};
    wake.xclient.type = ClientMessage;
    wake.xclient.window = handle;
    wake.xclient.message_type = XInternAtom (connection.display, "ORVANE_TEST_WAKE_UP", False);
    wake.xclient.format = 32;
    XSendEvent (connection.display, handle, False, NoEventMask, &wake);
    XSync (connection.display, False);
    return true;
}
} // namespace

void handleWaitingXEvents (juce::Component& window)
{
    // The server may write the message to JUCE's connection a moment after its answer to ours.
    constexpr int deliveryMs = 10;
    if (sendWakeUp (window))
        messagepump::pumpFor (deliveryMs);
}

bool activate (juce::Component& window, int limitMs)
{
    constexpr juce::uint32 wakeIntervalMs = 100;
    window.toFront (true);
    auto lastWake = juce::Time::getMillisecondCounter();
    const bool active = messagepump::pumpUntil (
        [&]
        {
            auto* peer = window.getPeer();
            if (peer != nullptr && juce::Process::isForegroundProcess() && peer->isFocused())
                return true;
            if (juce::Time::getMillisecondCounter() - lastWake >= wakeIntervalMs)
            {
                handleWaitingXEvents (window);
                lastWake = juce::Time::getMillisecondCounter();
            }
            return false;
        },
        limitMs);
    // The window manager frames, maps and raises a window before it focuses it: whatever of that
    // still waits in Xlib's queue is handled now, before a menu opens.
    handleWaitingXEvents (window);
    return active;
}
} // namespace testsupport
