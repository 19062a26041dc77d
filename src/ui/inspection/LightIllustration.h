#pragma once

#include "ui/theme/LookAndFeelVariants.h"
#include "ui/widgets/LEDComponent.h"

#include <array>

/** One choice of light colours for the 3D view's two user lights. It is never shown itself; the
    choice menu lists its name. */
class LightColourMenuItem : public juce::Component
{
public:
    LightColourMenuItem (juce::Colour first, juce::Colour second, const juce::String& choiceName)
        : firstColour (first), secondColour (second), name (choiceName)
    {
    }

    const juce::Colour firstColour, secondColour;
    const juce::String name;
};

/** A button that shows how the 3D view is lit: a half circle with two coloured lights at minus
    and plus the light angle and their rays to the centre, where the stylus glyph sits. A click
    lets the user pick a light colour choice from a menu (shown by the owner with
    `menuLookAndFeel` and `makeMenuCallback`); a new choice is repainted and broadcast as a change
    message. Its highlighted and pressed states look like its normal state. [message thread] */
class LightIllustration : public ScalableButton, public juce::ChangeBroadcaster
{
public:
    static constexpr int numChoices = 3;

    LightIllustration();

    void paintButton (juce::Graphics&, bool isHighlighted, bool isDown) override;

    /** Applies the result of the choice menu (menu ids 1 to numChoices; 0 when dismissed): the
        choice becomes result - 1 clamped to the table, so a dismissed menu selects choice 0;
        repaints and sends a change message. */
    static void menuCallback (int result, LightIllustration* illustration);

    /** The menu's modal callback, bound to this illustration: a result that arrives after the
        illustration is gone does nothing. */
    juce::ModalComponentManager::Callback* makeMenuCallback();

    const LightColourMenuItem& getSelectedColours() const noexcept;

    /** Draws the menu of light colours; the owner sets its colours before showing it. */
    LookAndFeelList menuLookAndFeel;

    const std::array<LightColourMenuItem, numChoices> colourChoices {
        { { juce::Colour (0xfffbe8c2), juce::Colour (0xff6db0f1), "Complementary Colors" },
          { juce::Colour (0xfffbe8c2), juce::Colour (0xfffbe8c2), "Yellow" },
          { juce::Colour (0xff6db0f1), juce::Colour (0xff6db0f1), "Blue" } }
    };

    /** Degrees from the top of the arc to each light; the owner sets it from its light slider. */
    float lightAngle = -2.0f;
    /** Index into colourChoices (0 to numChoices - 1). */
    int selectedChoice = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LightIllustration)
};
