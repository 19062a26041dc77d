/*
 * Draws a level meter of four bars and the dB scale that goes beside it. getBars() gives each bar
 * its place and channels, and bodyTop() and markStrip() turn levels into vertical positions.
 * paint() and redraw() share these helpers: redraw() compares the new strips with those stored at
 * its last call and requests only the parts that differ. A change of geometry therefore belongs in
 * the helpers, or the repainted areas stop matching what is drawn.
 */
#include "ui/widgets/LevelMeter.h"

#include "ui/theme/TypefaceStore.h"
#include "ui/widgets/WidgetSupport.h"

namespace
{
juce::Rectangle<int> wholePixels (juce::Rectangle<float> r)
{
    // Rounds outwards, so partly covered edge pixels are repainted as well.
    return r.getSmallestIntegerContainer();
}
} // namespace

LevelMeterComponent::LevelMeterComponent()
{
    setRange (-36.0f, 6.0f);
    setInterceptsMouseClicks (true, false);
}

void LevelMeterComponent::mouseDown (const juce::MouseEvent& event)
{
    if (! event.mods.isRightButtonDown())
        return;

    widgets::callListenersNewestFirst (*this, listeners, [&] (Listener& l) { l.levelMeterRightClicked (this, event); });
}

// Lists the bars from left to right: outer, inner, inner, outer. Swapping exchanges the widths
// only; channels and the outer flag stay with their places.
std::array<LevelMeterComponent::Bar, 4> LevelMeterComponent::getBars() const noexcept
{
    auto outerWidth = (float) outerBarWidth * scale;
    auto innerWidth = (float) innerBarWidth * scale;
    if (swapBarWidths != 0)
        std::swap (outerWidth, innerWidth);

    // Edges add the unrounded widths; the bars are drawn with the rounded ones.
    const float innerLeft = outerWidth + 1.0f;
    // With an outer width of 10 and an inner width of 6 at scale 1, the bars start at 0, 11, 18
    // and 25, one pixel apart.
    const float innerRight = innerLeft + innerWidth + 1.0f;
    const float outerRight = innerRight + innerWidth + 1.0f;
    const int outerDrawn = widgets::roundHalfUp (outerWidth);
    const int innerDrawn = widgets::roundHalfUp (innerWidth);

    return { { { 0.0f, outerDrawn, 0, 2, true },
               { innerLeft, innerDrawn, 4, 6, false },
               { innerRight, innerDrawn, 5, 7, false },
               { outerRight, outerDrawn, 1, 3, true } } };
}

// The top edge of a bar's body. With a range of -36 to 6, a top margin of 10 and 2 pixels per dB,
// level 0 gives 10 + 6 * 2 = 22, and levels above 6 stay at 10.
float LevelMeterComponent::bodyTop (float level) const noexcept
{
    const float bottom = (float) getHeight() - marginBottom;
    const float v = juce::jlimit (rangeMinimum, rangeMaximum, level);
    const float y = marginTop - (v - rangeMaximum) * getPixelsPerUnit();
    // The inner jmax keeps the limits in order when the view is shorter than its margins.
    return juce::jlimit (marginTop, juce::jmax (marginTop, bottom), y);
}

// Unlike the body, a mark is not held at the range ends but cut at the content area. With 2 pixels
// per dB, a maximum of 6 and a top of 10 at scale 1, level 6.5 leaves one pixel of the mark and
// level 7 none.
juce::Rectangle<float> LevelMeterComponent::markStrip (const Bar& bar, float level) const noexcept
{
    const float y = marginTop - (level - rangeMaximum) * getPixelsPerUnit();
    const float top = juce::jmax (y, contentArea.getY());
    const float bottom = juce::jmin (y + 2.0f * scale, contentArea.getBottom());
    // Written as a negation so that a NaN also gives an empty strip.
    if (! (bottom > top))
        return {};
    return { bar.x, top, (float) bar.width, bottom - top };
}

void LevelMeterComponent::fillMark (juce::Graphics& g, const Bar& bar, float level) const
{
    const auto strip = markStrip (bar, level);
    if (! strip.isEmpty())
        g.fillRect (strip);
}

void LevelMeterComponent::paint (juce::Graphics& g)
{
    const float bottom = (float) getHeight() - marginBottom;

    for (const auto& bar : getBars())
    {
        const auto colour = bar.outer ? outerColour : innerColour;
        const auto w = (float) bar.width;

        g.setColour (backgroundColour);
        g.fillRect (bar.x, marginTop, w, bottom - marginTop);

        const float top = bodyTop (getValue (bar.levelChannel));
        // The body is dimmed so that the marks, drawn last in the full colour, stand out on it.
        g.setColour (colour.withMultipliedSaturation (0.5f).withMultipliedBrightness (0.3f));
        g.fillRect (bar.x, top, w, bottom - top);

        g.setColour (colour);
        fillMark (g, bar, getValue (bar.levelChannel));
        fillMark (g, bar, getValue (bar.heldChannel));
    }
}

void LevelMeterComponent::resized()
{
    ScalableView::resized();
    // The strips stored by redraw() still describe the old layout and catch up at its next call.
    repaint();
}

void LevelMeterComponent::redraw()
{
    const float bottom = (float) getHeight() - marginBottom;
    const auto bars = getBars();

    for (size_t i = 0; i < bars.size(); ++i)
    {
        const auto& bar = bars[i];
        const auto w = (float) bar.width;

        // The body's top edge: the strip between the old and the new top, at least a mark high.
        const float top = bodyTop (getValue (bar.levelChannel));
        auto level = juce::Rectangle<float> (bar.x, top, w, bottom - top).getIntersection (contentArea);
        // A top moving from 30 to 22 gives a strip from 22 to 30. Moving back down, the new strip
        // starts at 30 and the union with the stored one covers the rows between.
        level.setHeight (juce::jmax (std::abs (level.getY() - levelStrips[i].getY()), 2.0f * scale));

        // The strip's height is the size of the last step, so it alone never asks for a
        // repaint: a body whose top edge stayed put has nothing new to show.
        const auto& stored = levelStrips[i];
        if (level.getX() != stored.getX() || level.getY() != stored.getY() || level.getWidth() != stored.getWidth())
        {
            juce::Rectangle<int> area;
            for (const auto& r : { levelStrips[i], level })
                if (! r.isEmpty())
                    area = area.isEmpty() ? wholePixels (r) : area.getUnion (wholePixels (r));
            if (! area.isEmpty())
                requestRepaint (area);
            levelStrips[i] = level;
        }

        const auto held = markStrip (bar, getValue (bar.heldChannel));
        if (held != heldStrips[i])
        {
            // The old and new places are requested separately, since nothing between them changes
            // when a mark jumps.
            for (const auto& r : { heldStrips[i], held })
                if (! r.isEmpty())
                    requestRepaint (wholePixels (r));
            heldStrips[i] = held;
        }
    }
}

//==============================================================================
LevelMeterScale::LevelMeterScale()
{
    setMargins (0.0f, 10.0f, 0.0f, 10.0f);
    setRange (-36.0f, 6.0f);
    setInterceptsMouseClicks (false, false);
}

void LevelMeterScale::paint (juce::Graphics& g)
{
    if (! isVisible())
        return;

    const float s = scale;
    const float w = (float) getWidth();
    const float k = getPixelsPerUnit();

    // The deepest ranges tick every second dB.
    const bool sparse = rangeMinimum == -52.0f || rangeMinimum == -60.0f || rangeMinimum == -70.0f
                        || rangeMinimum == -80.0f;
    // Only these four exact minimums count; a range starting at -65 still ticks every dB.
    const int minorStep = sparse ? 2 : 1;

    g.setColour (tickColour.withMultipliedBrightness (0.3f));
    // Rows count down from the maximum and stop short of the minimum: -36 to 6 gives 42 rows, the
    // last at -35.
    for (int i = 0; i < (int) rangeSpan; i += minorStep)
    {
        const int y = (int) ((float) i * k + 0.5f + marginTop);
        g.drawRect (juce::Rectangle<float> (w - 2.0f * s, (float) y, 2.0f * s, s), 1.0f);
    }

    // Besides turning the labels off, this keeps a zero step out of the remainder below.
    if (labelStep < 1)
        return;

    g.setFont (TypefaceStore::getSemiBoldFont (14.0f * s));
    const int textRight = getWidth() - widgets::roundHalfUp (8.0f * s);
    const int baselineOffset = widgets::roundHalfUp (4.0f * s);

    // Goes through whole dB values, so labels fall on multiples of the step whatever the range
    // ends are: a step of 6 over -36 to 6 labels -36, -30 and so on up to 6.
    for (int d = (int) std::floor (rangeMinimum); d <= (int) std::ceil (rangeMaximum); ++d)
    {
        if (d % labelStep != 0)
            continue;

        // The same mapping as bodyTop(), so equal ranges, margins and heights put a label level
        // with its value on the meter.
        const int y = (int) (marginTop + (rangeMaximum - (float) d) * k + 0.5f);
        // Set again for each label, because the tick below leaves a darker colour behind.
        g.setColour (tickColour);
        g.drawSingleLineText (juce::String ((double) d), textRight, y + baselineOffset, juce::Justification::right);
        g.setColour (tickColour.withMultipliedBrightness (0.9f));
        g.drawRect (juce::Rectangle<float> (w - 3.0f * s, (float) y, 3.0f * s, s), 1.0f);
    }
}
