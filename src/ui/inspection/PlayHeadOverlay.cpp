/*
 * Shows a play head over a time line and turns mouse presses and drags into positions in seconds.
 * A pointer event passes through `moveToPointer` to `setPositionSec`, which limits the time,
 * refreshes the bar at once and tells the listeners later. `paint` draws the cached rectangle, so
 * a change to the position, view start, zoom or length shows only after `refreshPlayHead`.
 */
#include "ui/inspection/PlayHeadOverlay.h"

#include "ui/theme/ThemePalette.h"
#include "ui/widgets/WidgetSupport.h"

namespace
{
// The bar is this wide at every UI scale.
constexpr float barWidth = 3.0f;
} // namespace

juce::Rectangle<float> PlayHeadOverlay::computePlayHeadRectangle() const
{
    // Without a time line there is no play head to draw or repaint.
    if (! (length > 0.0))
        return {};
    // With width 201, scale 1, length 100, zoom 2 and view start 25, position 50 gives 200 * 0.5 -
    // 1 = 99.
    const auto x = (float) (((double) getWidth() - (double) scale) * ((position - viewStart) / length * zoom)) - 1.0f;
    return { x, 0.0f, barWidth, (float) getHeight() };
}

void PlayHeadOverlay::resized()
{
    playHeadRect = computePlayHeadRectangle();
}

void PlayHeadOverlay::repaintRounded (juce::Rectangle<float> area)
{
    // Rounds as `paint` does, so the repainted pixels match the drawn ones; a bar outside the view
    // repaints nothing.
    const auto pixels = area.toNearestIntEdges().getIntersection (getLocalBounds());
    if (! pixels.isEmpty())
        repaint (pixels);
}

void PlayHeadOverlay::refreshPlayHead()
{
    playHeadRect = computePlayHeadRectangle();
    // The old place must be repainted as well, or the previous bar would stay visible.
    repaintRounded (lastDrawnRect);
    repaintRounded (playHeadRect);
    lastDrawnRect = playHeadRect;
}

void PlayHeadOverlay::setPositionSec (double seconds, bool notify, PositionOrigin origin)
{
    // NaN would pass through both comparisons below.
    if (! std::isfinite (seconds))
        seconds = 0.0;
    position = seconds < 0.0 ? 0.0 : std::min (seconds, length);
    refreshPlayHead();

    if (! notify)
        return;

    // The listeners hear the position as it stands at delivery; an overlay gone by then is not
    // reached.
    juce::MessageManager::callAsync ([overlay = juce::Component::SafePointer<PlayHeadOverlay> (this), origin]
    {
        if (overlay != nullptr)
            widgets::callListenersNewestFirst (*overlay, overlay->listeners,
                                      [&] (Listener& l) { l.playHeadOverlayMoved (overlay->position, origin); });
    });
}

void PlayHeadOverlay::paint (juce::Graphics& g)
{
    if (length == 0.0)
        return;
    g.setColour (ThemePalette::shade);
    g.fillRect (playHeadRect.toNearestIntEdges());
    // For a bar at x = 99 this rounds to pixel 100, with one shaded pixel on either side.
    const juce::Rectangle<float> line (playHeadRect.getX() + 0.8f, playHeadRect.getY(), std::max (playHeadRect.getWidth() - 1.6f, 0.0f),
                                       std::max (playHeadRect.getHeight(), 0.0f));
    g.setColour (ThemePalette::accentOrange);
    g.fillRect (line.toNearestIntEdges());
}

void PlayHeadOverlay::setScale (float newScale)
{
    // Makes the next `refreshPlayHead` repaint the whole area held before the scale change.
    lastDrawnRect = getLocalBounds().toFloat();
    ScalableComp::setScale (newScale);
}

void PlayHeadOverlay::moveToPointer (const juce::MouseEvent& e, PositionOrigin origin)
{
    // An overlay without width has no time under the pointer.
    if (getWidth() <= 0)
        return;
    // Drags may leave the overlay; `setPositionSec` limits the resulting time.
    setPositionSec ((double) e.position.x / (double) getWidth() * length / zoom + viewStart, true, origin);
}

void PlayHeadOverlay::mouseDown (const juce::MouseEvent& e)
{
    moveToPointer (e, PositionOrigin::mouseDown);
}

void PlayHeadOverlay::mouseDrag (const juce::MouseEvent& e)
{
    moveToPointer (e, PositionOrigin::mouseDrag);
}

void PlayHeadOverlay::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (wheelTarget != nullptr)
        wheelTarget->mouseWheelMove (e, wheel);
}
