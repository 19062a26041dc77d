/*
 * Answers the inline help's questions from JUCE's desktop and keeps track of the message boxes it
 * opens. Each box is stored with the component it was shown for; showMessageBoxAsync adds it, and
 * closeMessageBoxes deletes those of one component. A box can also go away by itself, so entries
 * are weak and forgetClosedBoxes sweeps out the dead ones.
 */
#include "ui/framework/HelpDesktop.h"

#include <algorithm>
#include <vector>

namespace
{
class SystemHelpDesktop final : public HelpDesktop
{
public:
    juce::Point<float> getMousePosition() override { return mainSource().getScreenPosition(); }
    bool isMouseButtonDown() override { return mainSource().isDragging(); }

    bool isWindowFocused (const juce::Component& component) override
    {
        const auto* peer = component.getPeer();
        // A component that is not in a window on the desktop has no peer and counts as unfocused.
        return peer != nullptr && peer->isFocused();
    }

    int getMouseClickCounter() override { return juce::Desktop::getInstance().getMouseButtonClickCounter(); }
    int getMouseWheelCounter() override { return juce::Desktop::getInstance().getMouseWheelMoveCounter(); }

    juce::Array<juce::Rectangle<int>> getUserAreas() override
    {
        juce::Array<juce::Rectangle<int>> areas;
        for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
            areas.add (display.userArea);
        return areas;
    }

    void addToDesktop (juce::Component& component, int styleFlags) override { component.addToDesktop (styleFlags); }

    void showMessageBoxAsync (const juce::String& title, const juce::String& message, juce::Component* associated) override
    {
        // Built as JUCE's asynchronous box builds it, but kept track of so that it can be
        // closed with the component it belongs to.
        auto& look = associated != nullptr ? associated->getLookAndFeel() : juce::LookAndFeel::getDefaultLookAndFeel();
        auto* box = look.createAlertWindow (title, message, "Ok", {}, {}, juce::MessageBoxIconType::NoIcon, 1, associated);
        // Sweeping before each addition keeps the list from growing with boxes closed long ago.
        forgetClosedBoxes();
        boxes.push_back ({ box, associated });
        // The last argument makes the box delete itself when dismissed, so nothing here owns it
        // afterwards.
        box->enterModalState (true, nullptr, true);
    }

    void closeMessageBoxes (const juce::Component* associated) override
    {
        // A box the user has already dismissed reads as null here and is not deleted twice.
        for (auto& shown : boxes)
            if (shown.associated == associated && shown.box != nullptr)
                delete shown.box.getComponent();
        forgetClosedBoxes();
    }

private:
    struct ShownBox
    {
        juce::Component::SafePointer<juce::Component> box;
        // Only compared by address, never dereferenced.
        const juce::Component* associated;
    };

    void forgetClosedBoxes()
    {
        boxes.erase (std::remove_if (boxes.begin(), boxes.end(), [] (const ShownBox& b) { return b.box == nullptr; }), boxes.end());
    }

    std::vector<ShownBox> boxes;

    static juce::MouseInputSource mainSource() { return juce::Desktop::getInstance().getMainMouseSource(); }
};
} // namespace

HelpDesktop& HelpDesktop::system()
{
    // Created on the first call and shared by all callers, so the list of boxes is common to them.
    static SystemHelpDesktop desktop;
    return desktop;
}
