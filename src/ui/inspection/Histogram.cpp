/*
 * Draws a histogram as coloured bars and, in the strip below it, a threshold line with up to two
 * arrows. Both components read plain members that their owner writes, so a written member shows at
 * the next repaint. The marker alone keeps a running animation: its timer callback advances
 * `position` against the clock, repaints while the arrow moves and stops the timer at rest, and
 * moveTo() starts it again for a new target.
 */
#include "ui/inspection/Histogram.h"

#include "ui/inspection/HeatMapColours.h"

namespace
{
/** The marker's animation steps, in milliseconds. */
constexpr int animationIntervalMs = 33;
} // namespace

void HistogramComponent::paint (juce::Graphics& g)
{
    if (data == nullptr || ramp == nullptr || data->bins.isEmpty())
        return;

    const HeatMapColours colours (*ramp);
    const int n = data->bins.size();
    const float binWidth = (float) getWidth() / (float) n;
    const float height = (float) getHeight();
    const float scale = usableValueScale (valueScale);

    for (int i = 0; i < n; ++i)
    {
        // The colour is that of the bin's lower edge: with low 2, high 10 and 4 bins, bin 1 stands
        // for (10 - 2) * 1 / 4 + 2 = 4, before scaling.
        const float value = ((data->high - data->low) * (float) i / (float) n + data->low) * scale;
        const float bar = data->bins.getUnchecked (i) * height;
        g.setColour (colours.colourOf (*ramp, value));
        g.fillRect (juce::Rectangle<float> ((float) i * binWidth, height - bar, binWidth - 1.0f, bar));
    }
}

//==============================================================================
HistogramMarker::HistogramMarker()
{
    setInterceptsMouseClicks (false, false);
    position.maximumStep = 0.2;
    position.target = 0.07;
    position.settleThreshold = 1.0e-5;
    position.rate = 2.093947573333868;
    startTimer (animationIntervalMs);
}

HistogramMarker::~HistogramMarker()
{
    stopTimer();
}

void HistogramMarker::timerCallback()
{
    const double now = clockMs();
    if (animationStartMs == 0.0)
        animationStartMs = now;

    const double elapsedSeconds = std::min (now - animationStartMs, 1000.0) / 1000.0;
    if (position.step (elapsedSeconds))
        repaint();
    else
        stopTimer();  // at rest: nothing to tick for until the target moves
}

void HistogramMarker::moveTo (double target)
{
    // An unchanged target must not wake the timer of an arrow that is already at rest.
    if (position.target == target)
        return;
    position.target = target;
    if (! isTimerRunning())
        startTimer (animationIntervalMs);
}

void HistogramMarker::fillArrow (juce::Graphics& g, float fraction, float stripLength, juce::Colour colour) const
{
    const auto r = [this] (float c) { return (float) scaled (c); };
    // Rounds the offset to a whole pixel, so the arrow moves in pixel steps: 0.25 of a 202 pixel
    // strip is 50.5 and lands on 51.
    const float x = (float) margin * scale + (float) (int) (fraction * stripLength + 0.5f);

    juce::Path arrow;
    arrow.addArrow ({ x, r (12.0f), x, 1.0f }, r (2.0f), 6.0f * scale, r (7.0f));
    g.setColour (colour);
    g.fillPath (arrow);
}

void HistogramMarker::paint (juce::Graphics& g)
{
    const float s = scale;
    const float left = (float) margin * s;
    const float length = (float) getWidth() - 2.0f * left;
    if (length < 0.0f)
        return;

    const float t = thresholdPosition;
    g.setColour (lowColour);
    g.fillRect (juce::Rectangle<float> (left, 0.0f, t * length, 1.0f));
    g.setColour (highColour);
    g.fillRect (juce::Rectangle<float> (left + t * length, 0.0f, (1.0f - t) * length, 1.0f));

    // A threshold at or below 0 leaves no low part, so the left tick takes the high colour; the
    // right tick mirrors this at 1.
    g.setColour (t > 0.0f ? lowColour : highColour);
    g.fillRect (juce::Rectangle<float> (left, 1.0f, 1.0f, 4.0f * s));
    g.setColour (t < 1.0f ? highColour : lowColour);
    g.fillRect (juce::Rectangle<float> (left + length - 1.0f, 1.0f, 1.0f, 4.0f * s));

    const auto current = (float) position.current;
    if (current >= 0.0f)
        fillArrow (g, current, length, t <= current ? highColour : lowColour);

    if (hover)
        fillArrow (g, hoverPosition, length, (t < hoverPosition ? highColour : lowColour).brighter (0.5f));
}
