#pragma once

#include "ui/framework/HelpDesktop.h"
#include "ui/theme/LookAndFeelOverlayVariants.h"

/** The bubble of the inline help: a rounded white box with a bold title and the description
    below it, a soft shadow, and a small arrow pointing at the control it explains. It lives in
    a window of its own, always on top, so that it can reach beyond the plug-in window, and it
    ignores the mouse and the keyboard.

    The help layer owns it and writes its fields: the title, the description (the text editor's
    text), the control's rectangle and placement group, the width limit, the scale. The window
    is the bubble grown by a 14-pixel margin on every side, which holds the shadow and the
    arrow. Sizes are design units times `scale`, rounded. [message thread] */
class DynamicHelpTip : public juce::Component
{
public:
    /** Where the bubble sits beside the region. */
    enum Group
    {
        automatic = -1, ///< one of below, left, above, right, chosen from where the region lies in its window
        below = 0,
        left = 1,
        above = 2,
        right = 3,
        belowCentre = 4 ///< centred horizontally, its top below the region's vertical centre
    };

    explicit DynamicHelpTip (HelpDesktop& desktop = HelpDesktop::system());
    ~DynamicHelpTip() override;

    void paint (juce::Graphics&) override;
    void resized() override {}

    /** The bubble's rectangle in the owner's coordinates, without the margin: at least 180 and
        at most `maxWidth` design units wide, as high as the text needs, g = 14 units beside the
        region on the group's side. A bubble that would leave the displays' usable areas flips
        to the other side or slides along the screen edge; `offset` keeps that slide so that
        the arrow still points at the control. Also places the text editor inside the tip. */
    juce::Rectangle<int> computeBounds();

    /** The design length `k` at the tip's scale, rounded to the nearest integer. */
    int scaled (float k) const noexcept;

    /** The slide last applied to keep the bubble on the screen. */
    juce::Point<int> offset;
    LfBubbleTextEditor bubbleLookAndFeel;
    /** Shows the description. */
    juce::TextEditor textEditor;
    juce::String titleText;
    int group = automatic;
    /** The region, in the owner's coordinates. */
    juce::Rectangle<int> area;
    /** The widest bubble, in design units. */
    int maxWidth = 300;
    /** The help layer, whose coordinates `area` uses; not owned. */
    juce::Component* owner = nullptr;
    float scale = 1.0f;

private:
    /** The group that `automatic` stands for, from the region's place in its top-level window. */
    int automaticGroup() const;
    juce::Rectangle<int> toScreen (juce::Rectangle<int> local) const;

    HelpDesktop& desktop;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DynamicHelpTip)
};
