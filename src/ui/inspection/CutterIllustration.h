#pragma once

#include "ui/theme/ScalableComp.h"

/** A schematic front view of a stereo cutter head above the lacquer: two drive coils with their
    amplifier boxes, two drive arms, the stylus carriage and the stylus tip, moved by the groove's
    excursion and width at the play head. Every paint also stamps the stylus into a trail image,
    so the cut groove builds up in the lacquer as the play head moves; a new layout or a press in
    the lower half clears the trail. [message thread] */
class CutterIllustration : public ScalableComp
{
public:
    void paint (juce::Graphics&) override;
    /** Replaces the trail by a new, cleared image (none while it would be empty). */
    void resized() override;
    /** Clears the trail and repaints where it lies. */
    void clearTrail();

    /** A press below the middle clears the trail; other presses do nothing. */
    void mouseDown (const juce::MouseEvent&) override;

    /** Sideways (P) and downwards (Q) stylus offsets in pixels at the current excursion and
        width: 1.4 pixels per 10 μm of excursion at scale 1, half as much per unit of width. */
    juce::Point<float> stylusOffset() const noexcept;

    /** The area the owner repaints when the excursion or the width changed. */
    juce::Rectangle<int> movingPartsArea() const noexcept;

    /** Where the trail image lies in the illustration (its top-left corner and size). */
    juce::Rectangle<float> trailArea() const noexcept;

    const juce::Image& getTrail() const noexcept { return trail; }

    double grooveWidth = 0.0;  // metres, at the play head; written by the owner
    double excursion = 0.0;    // metres, at the play head; written by the owner

private:
    int r (float length) const noexcept { return scaled (length); }

    juce::Image trail;
};
