#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The scale drawn around a rotary knob, with a marker at a normalised position. Its owner
    writes the scale directly, then lays it out (`resized`) or repaints it, and moves the
    marker through setMarker. [message thread] */
class RotaryRuler : public juce::Component
{
public:
    /** The UI scale. */
    float scale = 1.0f;
    /** Normalised position of the marker, 0 to 1; -1 for no marker. */
    float marker = -1.0f;

    /** The marker: a small wedge from the knob's outer edge pointing in across its sweep, at
        the marker's angle between the parent slider's rotary start and end. Nothing without a
        marker or outside a rotary slider. The ruler covers the slider and takes no clicks. */
    void paint (juce::Graphics&) override;

    /** The marker's wedge in the ruler's coordinates, empty without one. */
    juce::Path markerShape() const;

    /** Moves the marker to `newMarker` (-1 for none) and repaints only the wedge's place where
        it was last drawn and its new place, so the knob under it is drawn again only there. */
    void setMarker (float newMarker);

private:
    /** The pixels a wedge touches, its smoothed edges included; empty without a wedge. */
    static juce::Rectangle<int> areaOf (const juce::Path& wedge);

    /** Where the wedge was last drawn. */
    juce::Rectangle<int> drawnArea;
};
