#pragma once

#include "ui/theme/ScalableComp.h"
#include "ui/view3d/InspectionRecords.h"

#include <functional>

/** The histogram of one statistic: one bar per bin standing on the bottom edge, a bin of 1 as
    high as the component, each bar coloured by the heat-map ramp at the bin's value. The owner
    sets the three members and repaints; nothing is drawn without data, ramp or bins. It ignores
    mouse clicks. [message thread] */
class HistogramComponent : public juce::Component
{
public:
    HistogramComponent() { setInterceptsMouseClicks (false, false); }

    void paint (juce::Graphics&) override;

    const HistogramData* data = nullptr;  // not owned
    const HeatMapRamp* ramp = nullptr;    // not owned; never changed here
    /** Turns a histogram value into the units of the ramp's thresholds (0 counts as 1). */
    float valueScale = 1.0f;
};

/** The strip under the histogram: the threshold as a line in the low colour left of it and the
    high colour right of it, with end ticks, and an arrow that glides to the value at the play
    head (and a lighter one at the hovered value). Positions are fractions 0 to 1 of the strip,
    which is inset by `margin` units on both sides. The owner writes the members and repaints; a
    33 ms timer moves the arrow. It ignores mouse clicks. [message thread] */
class HistogramMarker : public ScalableComp, private juce::Timer
{
public:
    HistogramMarker();
    ~HistogramMarker() override;

    void paint (juce::Graphics&) override;

    /** One animation step: the elapsed time counts from the first tick, capped at one second
        (after the first second every tick moves 1 - 2^-rate of the remaining distance, at most
        the maximum step); repaints when the arrow moved. An arrow at rest stops the timer. */
    void timerCallback() override;

    /** Gives the arrow a new target; a changed target starts the animation's timer again. */
    void moveTo (double target);
    /** Whether the animation ticks. */
    using juce::Timer::isTimerRunning;

    float thresholdPosition = -1.0f;
    float lastValue = -1.0f;  // the owner's last target value, kept to notice a change
    float hoverPosition = -1.0f;
    bool hover = false;
    juce::Colour lowColour { 0x00000000 }, highColour { 0x00000000 };
    AnimatedValue position;  // the arrow; the owner moves it with moveTo
    int margin = 8;          // units of the UI scale on each side

    /** The millisecond clock of the animation (high resolution); tests replace it. */
    std::function<double()> clockMs = [] { return juce::Time::getMillisecondCounterHiRes(); };

private:
    void fillArrow (juce::Graphics&, float fraction, float stripLength, juce::Colour) const;

    double animationStartMs = 0.0;
};
