/*
 * Shows gain reduction as bars hanging from the zero line, for one or two channels, and draws the
 * scale that belongs to them. A new value passes from setValue to redraw, which works out the bar
 * and mark rectangles and requests a repaint of the strip that changed; paint only fills those
 * rectangles. Listeners are told at intervals while a reduction exceeds the range. The scale
 * places its rows from the same pixels per unit, range maximum and top margin.
 */
#include "ui/widgets/GRMeter.h"

#include "ui/theme/ThemePalette.h"
#include "ui/theme/TypefaceStore.h"
#include "ui/widgets/WidgetSupport.h"

GRMeter::GRMeter() = default;

// A gain of -6 is kept as 6; with a rangeMaximum of 0, a gain of +2 is cut to 0.
void GRMeter::setValue (int channel, float gain)
{
    // The reduction as a positive number; adding 0 turns -0 into 0.
    const float reduction = -juce::jmin (gain, rangeMaximum) + 0.0f;

    // The comparison is with the stored value, not the last one received, so a slow drift still
    // shows once it adds up to more than 0.01.
    if (std::abs (reduction - getValue (channel)) > 0.01f)
    {
        MeterBase::setValue (channel, reduction);
        redraw();
    }

    // Checked on each call, even when the value has not moved, so a steady overrange keeps
    // notifying.
    if (isOverRange())
    {
        const int calls = notifyCounter++;
        // The first overrange call after one in range notifies at once, as the counter then stands
        // at notifyPeriod. Later notices come every notifyPeriod + 1 calls: with a period of 10,
        // at calls 1, 12 and 23. Calls for either channel count.
        if (calls >= notifyPeriod)
        {
            // Reset before the listeners run, so a setValue made from a listener counts from 0 and
            // does not notify again at once.
            notifyCounter = 0;
            widgets::callListenersNewestFirst (*this, listeners, [this] (Listener& l) { l.grMeterOverRange (this); });
        }
    }
    else
    {
        notifyCounter = notifyPeriod;
    }
}

bool GRMeter::isOverRange() const noexcept
{
    return getValue (0) > rangeSpan || (stereo && getValue (1) > rangeSpan);
}

void GRMeter::setStereo (bool shouldBeStereo)
{
    if (stereo == shouldBeStereo)
        return;
    stereo = shouldBeStereo;
    redraw();
}

int GRMeter::stereoGap() const noexcept
{
    return widgets::roundHalfUp (2.0f * scale);
}

float GRMeter::halfWidth() const noexcept
{
    // A width of 42 at scale 1 leaves two halves of 20 around a gap of 2. The result is negative
    // when the component is narrower than the gap.
    return ((float) getWidth() - (float) stereoGap()) * 0.5f;
}

void GRMeter::redraw()
{
    const float k = getPixelsPerUnit();
    const float markHeight = (float) widgets::roundHalfUp (4.0f * scale);
    // The y of zero reduction, which lies below the top margin when the range reaches above 0.
    const float zeroLine = rangeMaximum * k + marginTop;
    const float w = (float) getWidth();

    const auto place = [&] (size_t channel, float x, float width)
    {
        const float length = k * getValue ((int) channel);
        const float previous = previousBars[channel].getHeight();
        bars[channel] = { x, zeroLine, width, length };
        marks[channel] = { x, zeroLine + length - markHeight * 0.5f, width, markHeight };

        // Only the stretch between the old and the new bar end is repainted, widened by the mark
        // and 3 pixels at both ends. With a mark of 4, going from length 20 to 32 covers 15 to 37
        // below the zero line.
        const juce::Rectangle<float> strip (x - 1.0f, zeroLine + juce::jmin (length, previous) - markHeight * 0.5f - 3.0f,
                                            juce::jmax (width + 2.0f, 0.0f), std::abs (length - previous) + markHeight + 6.0f);
        requestRepaint (strip.toNearestIntEdges());
    };

    if (stereo)
    {
        const float hw = halfWidth();
        place (0, 0.0f, hw);
        place (1, (float) stereoGap() + hw, hw);
    }
    else
    {
        place (0, 0.0f, w);
    }

    // Kept for the next call, whose strips start from these lengths; without it the old mark would
    // not be wiped.
    previousBars = bars;
}

void GRMeter::paint (juce::Graphics& g)
{
    if (! isVisible())
        return;

    const auto dark = barColour.withMultipliedBrightness (0.3f);
    const auto drawBar = [&] (size_t channel)
    {
        g.setColour (dark);
        g.fillRect (bars[channel]);
        g.setColour (barColour);
        g.fillRect (marks[channel]);
    };

    if (! stereo)
    {
        g.setColour (ThemePalette::fieldBackground);
        g.fillRect (contentArea);
        // Cuts off a bar that runs past the range, since redraw does not limit its length.
        g.reduceClipRegion (contentArea.toNearestInt());
        drawBar (0);
        return;
    }

    g.reduceClipRegion (contentArea.toNearestInt());
    // Keeps the fill width from going negative in a component narrower than the gap.
    const float hw = juce::jmax (halfWidth(), 0.0f);
    const float halves[] = { contentArea.getX(), (float) stereoGap() + halfWidth() + contentArea.getX() };

    for (size_t channel = 0; channel < 2; ++channel)
    {
        g.setColour (ThemePalette::fieldBackground);
        g.fillRect (halves[channel], contentArea.getY(), hw, contentArea.getHeight());
        drawBar (channel);
    }
}

//==============================================================================
GRMeterScale::GRMeterScale()
{
    // Clicks pass through to whatever lies beneath the scale.
    setInterceptsMouseClicks (false, false);
}

void GRMeterScale::paint (juce::Graphics& g)
{
    const float k = getPixelsPerUnit();
    // Written as a negation so that NaN is refused along with 0 and below; k is a divisor further
    // down.
    if (! isVisible() || ! (k > 0.0f))
        return;

    const float s = scale;
    const float w = (float) getWidth();
    const int h = getHeight();

    // Below one pixel per dB every row lands on the top line: more rows than pixels draw nothing
    // new, and the cap keeps a huge span from running away.
    const int rows = (int) juce::jmin ((float) h / k + 1.0f, (float) h + 1.0f);
    const int spanInt = (int) rangeSpan;
    // Labels fall on every third, every second or every row, whichever divides the span: 24 gives
    // 3, 20 gives 2, 25 gives 1.
    int labelEvery = spanInt % 3 == 0 ? 3 : (spanInt % 2 == 0 ? 2 : 1);
    int sub = 0;

    if (k >= 14.0f * s)
    {
        const float r = k - 14.0f * s;
        // At scale 1, rows 30 pixels apart (r = 16) get two faint ticks and rows 45 apart (r = 31)
        // get four.
        if (r > (float) widgets::roundHalfUp (30.0f * s))
            sub = 4;
        else if (r > (float) widgets::roundHalfUp (10.0f * s))
            sub = 2;
    }
    else
    {
        // Tight rows get half as many labels: a span of 24 is then labelled every 6.
        labelEvery *= 2;
    }

    const auto tick = [&] (int y, float length)
    { g.drawRect (juce::Rectangle<float> (w - length * s, (float) y, length * s, s), 1.0f); };

    g.setFont (TypefaceStore::getRegularFont (14.0f * s));
    const int textRight = getWidth() - widgets::roundHalfUp (8.0f * s);

    for (int i = 0; i < rows; ++i)
    {
        const int y = i * (int) k + (int) marginTop;

        if (sub > 0)
        {
            g.setColour (tickColour.withAlpha ((juce::uint8) 0x7f));
            // The tick for j = 0 lies on the row itself, under the full-colour tick drawn after
            // it.
            for (int j = 0; j < sub; ++j)
                tick (y + j * (int) (k / (float) sub), 2.0f);
        }

        g.setColour (tickColour);

        if (i % labelEvery == 0)
        {
            // Skips a label whose baseline would fall below the component; its tick is still
            // drawn.
            if (widgets::roundHalfUp (4.0f * s) + y < h)
            {
                const double value = (double) (rangeMaximum - (float) i) + 0.0;
                g.drawSingleLineText (juce::String (value), textRight, (int) (4.0f * s + (float) y), juce::Justification::right);
            }
            tick (y, 3.0f);
        }
        else if (! (i % 2 == 1 && k < 4.0f * s))
        {
            tick (y, 2.0f);
        }
    }
}
