#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>

/** Calls `notify` on every listener of `listeners` from the newest to the oldest. After each call
    the index is clamped to the list's size then, so a listener may remove itself or others; the
    walk stops when `owner` was deleted during a call. [message thread] */
template <typename ListenerType, typename Notify>
void callListenersNewestFirst (juce::Component& owner, const juce::Array<ListenerType*>& listeners, Notify&& notify)
{
    const juce::Component::BailOutChecker checker (&owner);
    for (int i = listeners.size(); --i >= 0;)
    {
        notify (*listeners.getUnchecked (i));
        if (checker.shouldBailOut())
            return;
        i = std::min (i, listeners.size());
    }
}
