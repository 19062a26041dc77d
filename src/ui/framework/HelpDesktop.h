#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** What the inline help reads from and asks of the desktop: the mouse, the focus of the
    editor's window, the displays' usable areas, the tip's own window and the error box. The
    help layer and its tip reach the desktop only through this, so that tests can stand in for
    it without a display. [message thread] */
class HelpDesktop
{
public:
    virtual ~HelpDesktop() = default;

    /** The main mouse source's position in screen coordinates. */
    virtual juce::Point<float> getMousePosition() = 0;
    /** Whether a button of the main mouse source is held. */
    virtual bool isMouseButtonDown() = 0;
    /** Whether `component` sits in a window that is the focused window of the process. */
    virtual bool isWindowFocused (const juce::Component& component) = 0;
    /** The desktop's counters of mouse clicks and wheel movements; each only grows. */
    virtual int getMouseClickCounter() = 0;
    virtual int getMouseWheelCounter() = 0;
    /** The usable areas of the displays (without menu bars and docks), in screen coordinates. */
    virtual juce::Array<juce::Rectangle<int>> getUserAreas() = 0;
    /** Makes `component` a window of its own with the given JUCE window style flags. */
    virtual void addToDesktop (juce::Component& component, int styleFlags) = 0;
    /** Shows a message box without icon and with one button "Ok", centred over `associated`,
        and returns at once. */
    virtual void showMessageBoxAsync (const juce::String& title, const juce::String& message, juce::Component* associated) = 0;
    /** Closes the boxes shown for `associated` that are still open, before it goes. */
    virtual void closeMessageBoxes (const juce::Component* associated) = 0;

    /** The real desktop of the process. */
    static HelpDesktop& system();
};
