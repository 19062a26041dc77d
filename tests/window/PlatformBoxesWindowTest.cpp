// The desktop's message boxes as the preferences page asks for them: each answers once, with
// the button the user chose (run under tests/window/with-display).
#include "core/MessagePump.h"
#include "ui/framework/PlatformServices.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
juce::AlertWindow* openBox (const juce::String& title)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* box = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)); box != nullptr && box->getName() == title)
            return box;
    return nullptr;
}

/** Shows a box with `buttons`, clicks button `choice` once it is on the screen and returns what
    the box answered. */
std::optional<bool> answer (const juce::StringArray& buttons, int choice)
{
    const juce::String title ("Box " + juce::String (juce::Random::getSystemRandom().nextInt()));
    std::optional<bool> answered;
    int calls = 0;
    PlatformServices::system().showBox ({ juce::MessageBoxIconType::QuestionIcon, title, "Message", buttons, nullptr },
                                        [&] (bool first) {
                                            answered = first;
                                            ++calls;
                                        });
    EXPECT_FALSE (answered.has_value()) << "a box answers later";
    EXPECT_TRUE (messagepump::pumpUntil ([&] { return openBox (title) != nullptr && openBox (title)->isShowing(); }, 10000));

    auto* box = openBox (title);
    if (box == nullptr)
        return std::nullopt;
    juce::Array<juce::Button*> shown;
    for (auto* child : box->getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
            shown.add (button);
    EXPECT_EQ (shown.size(), buttons.size());
    EXPECT_EQ (shown[choice]->getButtonText(), buttons[choice]);
    shown[choice]->triggerClick();

    EXPECT_TRUE (messagepump::pumpUntil ([&] { return answered.has_value() && openBox (title) == nullptr; }, 10000));
    EXPECT_EQ (calls, 1);
    return answered;
}
} // namespace

TEST (PlatformBoxes, AnswerWithTheChosenButton)
{
    EXPECT_EQ (answer ({ "Yes, totally!", "Cancel" }, 0), std::optional<bool> (true));
    EXPECT_EQ (answer ({ "Yes", "Cancel" }, 1), std::optional<bool> (false));
    EXPECT_EQ (answer ({ "OK" }, 0), std::optional<bool> (true));
}
