#include "ui/framework/HelpDesktop.h"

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
        juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                          .withIconType (juce::MessageBoxIconType::NoIcon)
                                          .withTitle (title)
                                          .withMessage (message)
                                          .withButton ("Ok")
                                          .withAssociatedComponent (associated),
                                      nullptr);
    }

private:
    static juce::MouseInputSource mainSource() { return juce::Desktop::getInstance().getMainMouseSource(); }
};
} // namespace

HelpDesktop& HelpDesktop::system()
{
    static SystemHelpDesktop desktop;
    return desktop;
}
