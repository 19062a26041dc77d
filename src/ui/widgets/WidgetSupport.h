#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Small helpers that the widgets share. [message thread] */
namespace widgets
{
/** x + 0.5 truncated toward zero: the rounding of the widgets' design lengths. */
inline int roundHalfUp (float x) noexcept
{
    return (int) (x + 0.5f);
}

/** A design length at a UI scale, rounded as roundHalfUp. */
inline int scaled (float designLength, float scale) noexcept
{
    return roundHalfUp (designLength * scale);
}

/** Whether the component and every parent are visible: JUCE's isShowing without its question
    to the window, so that a component drawn into an image paints as it would on screen. */
inline bool isVisibleUpTheChain (const juce::Component& component) noexcept
{
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (! c->isVisible())
            return false;
    return true;
}

/** Calls `notify` on every listener, newest first. Stops when `source` was deleted by a
    listener; when a listener removed entries, goes on from the new last entry. */
template <typename ListenerType, typename Notify>
void callListenersNewestFirst (juce::Component& source, juce::Array<ListenerType*>& listeners, Notify&& notify)
{
    const juce::Component::SafePointer<juce::Component> alive (&source);

    for (int i = listeners.size() - 1; i >= 0; --i)
    {
        notify (*listeners.getUnchecked (i));

        if (alive == nullptr)
            return;

        i = juce::jmin (i, listeners.size());
    }
}
} // namespace widgets
