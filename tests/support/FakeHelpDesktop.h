#pragma once

#include "ui/framework/DynamicHelpOverlay.h"
#include "ui/framework/HelpDesktop.h"

#include <vector>

namespace testsupport
{
/** A desktop for the inline help without a display: the mouse, the focus, the counters and the
    displays' usable areas are fields that the test sets; windows and message boxes are only
    recorded. */
struct FakeHelpDesktop : HelpDesktop
{
    struct MessageBox
    {
        juce::String title, message;
        juce::Component* associated;
        bool closed = false;
    };

    juce::Point<float> mouse { -1000.0f, -1000.0f };
    bool buttonDown = false;
    bool focused = true;
    int clicks = 0, wheels = 0;
    juce::Array<juce::Rectangle<int>> userAreas { juce::Rectangle<int> (0, 0, 1920, 1080) };
    std::vector<MessageBox> messageBoxes;
    std::vector<std::pair<juce::Component*, int>> windows;

    juce::Point<float> getMousePosition() override { return mouse; }
    bool isMouseButtonDown() override { return buttonDown; }
    bool isWindowFocused (const juce::Component&) override { return focused; }
    int getMouseClickCounter() override { return clicks; }
    int getMouseWheelCounter() override { return wheels; }
    juce::Array<juce::Rectangle<int>> getUserAreas() override { return userAreas; }
    void addToDesktop (juce::Component& component, int styleFlags) override { windows.emplace_back (&component, styleFlags); }
    void showMessageBoxAsync (const juce::String& title, const juce::String& message, juce::Component* associated) override
    {
        messageBoxes.push_back ({ title, message, associated });
    }
    /** The title of the tip the user sees once the mouse, coming from far away, has rested at
        `screenPosition` long enough (the overlay's timer ticked by hand); "<no tip>" when no tip
        or a transparent one (a blind region's) shows. */
    juce::String shownTipTitle (DynamicHelpOverlay& overlay, juce::Point<int> screenPosition)
    {
        overlay.stopTimer();
        mouse = (screenPosition + juce::Point<int> (5000, 5000)).toFloat();
        for (int i = 0; i < 4; ++i)
            overlay.timerCallback();
        mouse = screenPosition.toFloat();
        for (int i = 0; i < 7; ++i)
            overlay.timerCallback();
        const auto& tip = overlay.getTip();
        return tip.isVisible() && tip.getAlpha() > 0.0f ? tip.titleText : juce::String ("<no tip>");
    }

    /** Boxes closed with their component stay on the list, marked closed. */
    void closeMessageBoxes (const juce::Component* associated) override
    {
        for (auto& box : messageBoxes)
            box.closed = box.closed || box.associated == associated;
    }
};
} // namespace testsupport
