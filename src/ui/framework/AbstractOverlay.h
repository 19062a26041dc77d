#pragma once

#include "ui/theme/LookAndFeelOverlayVariants.h"

/** The base of every panel laid over the editor (the help layer, the info banner) and of every
    dialog. An overlay never calls the editor: it asks to be closed with a change message and
    sends commands as action strings, "overlayName_verb". A confirmed dialog sends its action
    first and its change message second, so that the editor carries out the command while the
    dialog still exists and closes it afterwards. Both are delivered asynchronously.

    The overlay paints through a cached image. It owns four look-and-feels for its children,
    which subclasses install and keep at the overlay's scale; it installs none on itself.
    [message thread] */
class AbstractOverlay : public juce::Component,
                        public juce::Button::Listener,
                        public juce::ChangeBroadcaster,
                        public juce::ActionBroadcaster
{
public:
    AbstractOverlay();
    ~AbstractOverlay() override = default;

    void mouseDown (const juce::MouseEvent&) override {}
    void paint (juce::Graphics&) override {}
    void resized() override {}
    void buttonClicked (juce::Button*) override {}

    /** Stores a changed UI scale, lays the overlay out and repaints it; an equal scale does
        nothing (a NaN always counts as a change). */
    virtual void setScale (float newScale);

    /** One line of text on a white emboss one pixel below, shortened with an ellipsis when too
        long; in `colour` when `useColour`, else in a translucent black. */
    virtual void drawShadowedText (juce::Graphics&, const juce::String& text, int x, int y, int width, int height, bool bold,
                                   juce::Justification, bool useColour, juce::Colour colour, float fontHeight);

    /** A message wrapped at `maxLineWidth` and at its line breaks, left-aligned from `x`, its
        first baseline at `baselineY`, on a white emboss one pixel below. */
    virtual void drawShadowedTitle (juce::Graphics&, const juce::String& text, int x, int baselineY, int maxLineWidth,
                                    juce::Colour colour);

    float getScale() const noexcept { return scale; }

protected:
    /** The overlay's own text fields and boxed text buttons. */
    LookAndFeelOverlay overlayLookAndFeel;
    /** Flat text buttons, toggles and labels. */
    LookAndFeelOverlayButton buttonLookAndFeel;
    /** Large labels. */
    LookAndFeelBigLabel bigLabelLookAndFeel;
    /** Buttons whose texts are icon glyphs. */
    LookAndFeelOverlaySymbol symbolLookAndFeel;

    float scale = 1.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AbstractOverlay)
};

/** The base of every dialog: a light grey panel with a shaded top edge, shown as the content of
    a dialog window whose title bar carries `title`, and a layout grid that its subclasses place
    their texts and buttons on. [message thread] */
class WindowOverlay : public AbstractOverlay
{
public:
    explicit WindowOverlay (const juce::String& title);

    void paint (juce::Graphics&) override;
    /** Computes the grid from the nominal 420.5 × 200.5 dialog at the overlay's scale, whatever
        the overlay's own size. */
    void resized() override;
    /** Dialogs place their children from their right edge in the parent's coordinates, so a
        move lays them out again. */
    void moved() override { resized(); }
    /** As the base, then the flat-button and symbol look-and-feels take the scale, changed or
        not. */
    void setScale (float newScale) override;

    /** Paints the panel: light grey with four shading lines under the top edge at scale 1 and
        five otherwise, under a white highlight line. The title is not painted here. */
    virtual void paintWindow (juce::Graphics&, const juce::String& title);

    /** The dialog's title, shown by its window. */
    juce::String title;

    /** The grid: the inner margin and the content area. */
    int margin = 0;
    int contentX = 0, contentY = 0, contentWidth = 0, contentHeight = 0;

protected:
    /** A design length at the overlay's scale, truncated toward zero (truncatedAtScale). */
    int scaled (float length) const noexcept;

    /** Sets the size from design lengths at the overlay's scale; the position stays. */
    void setScaledSize (float width, float height);

    /** A dialog button: the overlay listens to it and it takes the overlay look; it is shown
        as a child. */
    void addDialogButton (juce::Button&);

    /** Places "Cancel" 80 wide just left of the confirm button, on its row. */
    void placeCancelLeftOf (juce::Button& cancel, const juce::Button& confirm);

    /** The right edge of the dialog in its parent's coordinates, from which the dialogs place
        their fields and buttons. */
    int rightEdgeInParent() const noexcept { return getX() + getWidth(); }
};
