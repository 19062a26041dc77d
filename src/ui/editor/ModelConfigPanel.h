#pragma once

#include "ui/theme/LookAndFeelVariants.h"
#include "ui/theme/ScalableComp.h"

/** A small floating panel over the lathe page that holds a group of rarely changed settings:
    a rounded dark frame with a shadow, an icon, a title and a close button.

    The controls inside belong to the main editor, which adds them as children and places them.
    Each panel has an opener, the editor's toggle button that shows it; the close button hides
    the panel and switches the opener off without notifying anyone. [message thread] */
class ModelConfigPanel : public ScalableComp,
                         public juce::Button::Listener
{
public:
    /** Builds the title, icon and close button; texts and the opener are set by the owner. */
    ModelConfigPanel();
    ~ModelConfigPanel() override = default;

    /** Takes no action: a press on the panel's frame stays with the panel. */
    void mouseDown (const juce::MouseEvent&) override {}
    void paint (juce::Graphics&) override;
    void resized() override;
    /** Writes the scale into both look-and-feels, then applies the ScalableComp rule. */
    void setScale (float newScale) override;
    using ScalableComp::setScale;
    /** The close button hides the panel and switches the opener off; other buttons are ignored. */
    void buttonClicked (juce::Button*) override;

    /** The frame's rectangle inside a panel of `bounds` at `uiScale`: inset by [4] on every side,
        never negative. */
    static juce::Rectangle<int> frameArea (juce::Rectangle<int> bounds, float uiScale);

    LookAndFeelLargeLabel titleLookAndFeel;
    LookAndFeelCustomSymbol symbolLookAndFeel;
    juce::Label titleLabel;
    juce::Label iconLabel;
    juce::TextButton closeButton;
    /** The owner's toggle button that opens this panel; not owned, null until the owner sets it. */
    juce::Button* opener = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModelConfigPanel)
};
