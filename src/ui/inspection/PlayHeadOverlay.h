#pragma once

#include "ui/theme/ScalableComp.h"
#include "ui/view3d/InspectionRecords.h"

/** The play head over the statistics waveform strip: a thin orange line in a translucent dark
    band that the user clicks or drags along the strip. Position changes that notify reach the
    listeners later on the message thread, with the position as it stands then. The owner writes
    `zoom`, `viewStart` and `length` and calls refreshPlayHead. [message thread] */
class PlayHeadOverlay : public ScalableComp
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void playHeadOverlayMoved (double positionSec, PositionOrigin origin) = 0;
    };

    ~PlayHeadOverlay() override = default;

    /** Moves the play head to `seconds` clamped to [0, length] (a non-finite time counts as 0),
        repaints what changed and, with `notify`, posts a notification. */
    void setPositionSec (double seconds, bool notify, PositionOrigin origin);

    /** Recomputes the play-head rectangle and repaints the old and the new one. */
    void refreshPlayHead();

    void addListener (Listener* l) { listeners.addIfNotAlreadyThere (l); }
    void removeListener (Listener* l) { listeners.removeFirstMatchingValue (l); }

    void paint (juce::Graphics&) override;
    void resized() override;
    using ScalableComp::setScale;
    /** The next refresh repaints the whole overlay; a changed scale lays it out again. */
    void setScale (float newScale) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    double getPositionSec() const noexcept { return position; }
    juce::Rectangle<float> getPlayHeadRectangle() const noexcept { return playHeadRect; }

    juce::Component* wheelTarget = nullptr;  // receives the overlay's wheel events
    double zoom = 1.0;       // the strip shows length / zoom seconds
    double viewStart = 0.0;  // seconds at the strip's left edge
    double length = 0.0;     // seconds of the inspected time line

private:
    juce::Rectangle<float> computePlayHeadRectangle() const;
    void moveToPointer (const juce::MouseEvent&, PositionOrigin origin);
    void repaintRounded (juce::Rectangle<float> area);

    juce::Rectangle<float> lastDrawnRect, playHeadRect;
    double position = -1.0;
    juce::Array<Listener*> listeners;
};
