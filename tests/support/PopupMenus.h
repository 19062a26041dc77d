#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace testsupport
{
/** The window of a popup menu that is showing on the desktop; null when there is none. */
inline juce::Component* findPopupMenuWindow()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* c = desktop.getComponent (i); c != nullptr && c->isShowing() && c->getName() == "menu")
            return c;
    return nullptr;
}

/** The alert window with `title` among the top-level windows; null when there is none. */
inline juce::AlertWindow* findAlertWindow (const juce::String& title)
{
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            if (alert->getName() == title)
                return alert;
    return nullptr;
}
} // namespace testsupport
