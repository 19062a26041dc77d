#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Whether the component and every parent are visible: what the widgets mean by "showing".
    Unlike juce::Component::isShowing it does not ask for a window on screen, so that pictures of
    a detached editor (the headless snapshot) show the widgets too. [message thread] */
inline bool isShownInItsParents (const juce::Component& component)
{
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (! c->isVisible())
            return false;
    return true;
}
