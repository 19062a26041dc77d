/*
 * Draws a horizontal meter: one or two bars under a tick scale, each with a marker at its value
 * and, if wanted, a band over its channel's range. A new value follows one path: a snapshot of
 * what is shown, the change to values and ranges, then a comparison in repaintChanges that
 * repaints the differing columns or the whole bar. Ticks, labels, bands and markers share one
 * mapping, margin + (value - scaleStart) * pixels per unit, so the tick paths are rebuilt after a
 * change of size or scale. Equal scale ends mean that there is no scale, and then neither ticks
 * nor bars are drawn.
 */
#include "ui/theme/ThemePalette.h"
#include "ui/theme/TypefaceStore.h"
#include "ui/widgets/GenericMeter.h"
#include "ui/widgets/WidgetSupport.h"

LinearMeter::LinearMeter() = default;

// The snapshot and `started` are read before anything changes, because shownOn works on the live
// values and ranges. NaN never equals itself, so a repeated NaN passes the first test and runs the
// whole path.
void LinearMeter::setValue (float value)
{
    if (values[0] == value)
        return;
    const auto before = shownOn (0, bar1);
    const bool started = rangesStarted;
    values[0] = value;
    widen (ranges[0], value);
    startRanges();
    repaintChanges (0, bar1, before, started);
}

void LinearMeter::setValues (float first, float second)
{
    const std::array<Shown, 2> before { shownOn (0, bar1), shownOn (1, bar2) };
    const bool started = rangesStarted;
    // Two separate calls, so that the second channel is updated even when the first has changed;
    // calls joined directly with || would skip it.
    const bool firstChanged = replaceValue (0, first);
    const bool secondChanged = replaceValue (1, second);
    if (! (firstChanged || secondChanged))
        return;

    startRanges();
    if (firstChanged)
        repaintChanges (0, bar1, before[0], started);
    // Both bars take their colour from the first value.
    if (secondChanged || shownOn (1, bar2).colour != before[1].colour)
        repaintChanges (1, bar2, before[1], started);
}

// Extends a range without moving the marker. The channel is clamped, so 5 means the second bar,
// and a range that comes out equal repaints nothing.
void LinearMeter::widenRange (int channel, float value)
{
    const auto c = (size_t) juce::jlimit (0, 1, channel);
    const auto bar = getBar ((int) c);
    const auto before = shownOn (c, bar);
    const auto range = ranges[c];
    widen (ranges[c], value);
    if (ranges[c] != range)
        repaintChanges (c, bar, before, rangesStarted);
}

// Gathers the geometry and colour that paint uses for the current state. The partial repaints are
// right only while this matches what paint fills.
LinearMeter::Shown LinearMeter::shownOn (size_t channel, juce::Rectangle<int> bar) const
{
    return { bandArea (channel, bar), markerArea (channel, bar), colourZones != nullptr ? colourZones->colourFor (values[0]) : barColour };
}

// Call this after the state has changed: `before` is the caller's snapshot, and the new state is
// computed here.
void LinearMeter::repaintChanges (size_t channel, juce::Rectangle<int> bar, const Shown& before, bool rangesWereStarted)
{
    const auto after = shownOn (channel, bar);
    const auto finite = [] (juce::Rectangle<float> r)
    { return std::isfinite (r.getX()) && std::isfinite (r.getY()) && std::isfinite (r.getWidth()) && std::isfinite (r.getHeight()); };
    // Column differences are not enough for ranges that had not started or for a new colour, which
    // alters pixels that did not move. Coordinates that are not finite must not reach the
    // conversions to int below.
    if (! rangesWereStarted || after.colour != before.colour || ! finite (before.band) || ! finite (after.band) || ! finite (before.marker)
        || ! finite (after.marker))
    {
        repaintArea (bar);
        return;
    }

    // The columns between two x positions, a pixel wider on each side for the smoothed edges.
    const auto repaintColumns = [&] (float x1, float x2)
    {
        if (x1 == x2)
            return;
        const int left = (int) std::floor (std::min (x1, x2)) - 1, right = (int) std::ceil (std::max (x1, x2)) + 1;
        repaintArea ({ left, bar.getY(), right - left, bar.getHeight() });
    };
    // The old marker has to be erased and the new one drawn: a move from 100..105 to 110..115
    // repaints 99..106 and 109..116.
    repaintColumns (before.marker.getX(), before.marker.getRight());
    repaintColumns (after.marker.getX(), after.marker.getRight());
    // An empty band may sit at x = 0, so comparing edges would repaint from there to the other
    // band. Each band is repainted by itself instead, and the empty one costs nothing.
    if (before.band.isEmpty() || after.band.isEmpty())
    {
        repaintColumns (before.band.getX(), before.band.getRight());
        repaintColumns (after.band.getX(), after.band.getRight());
        return;
    }
    // Between two real bands only the edges differ: 80..120 growing to 80..130 skips the left edge
    // and repaints 119..131 on the right.
    repaintColumns (before.band.getX(), after.band.getX());
    repaintColumns (before.band.getRight(), after.band.getRight());
}

void LinearMeter::setValueText (float value)
{
    valueLabel.setText (formatValue (value, 1), juce::dontSendNotification);
}

void LinearMeter::setValuesText (float first, float second)
{
    valueLabel.setText (formatValue (first, 1) + "  " + formatValue (second, 1), juce::dontSendNotification);
}

void LinearMeter::setStereo (bool shouldBeStereo)
{
    GenericMeter::setStereo (shouldBeStereo);
    repaintArea (bar2);
}

// Derives the scale ends from the outermost ticks, in the direction in which the ticks run. With
// no ticks at all both ends stay 0, which switches the scale off.
void LinearMeter::setScaleTicks (const juce::Array<float>& minor, const juce::Array<float>& major,
                                 const juce::Array<float>& positions, const juce::StringArray& texts)
{
    float start = 0.0f, end = 0.0f;

    if (! (minor.isEmpty() && major.isEmpty()))
    {
        const auto& leading = major.isEmpty() ? minor : major;
        const bool rising = leading.getLast() > leading.getFirst();

        if (minor.isEmpty())
        {
            start = major.getFirst();
            end = major.getLast();
        }
        else
        {
            // Without major ticks their ends count as 0 (Array::getFirst of an empty array).
            const float firsts[] = { minor.getFirst(), major.getFirst() };
            const float lasts[] = { minor.getLast(), major.getLast() };
            // Rising, with minor ticks -60..0 and major ticks -50..-10, this gives -60 to 0. On a
            // falling scale the larger first tick is the start and the smaller last tick the end.
            start = rising ? juce::jmin (firsts[0], firsts[1]) : juce::jmax (firsts[0], firsts[1]);
            end = rising ? juce::jmax (lasts[0], lasts[1]) : juce::jmin (lasts[0], lasts[1]);
        }
    }

    setScaleTicks (minor, major, positions, texts, start, end);
}

void LinearMeter::setScaleTicks (const juce::Array<float>& minor, const juce::Array<float>& major,
                                 const juce::Array<float>& positions, const juce::StringArray& texts,
                                 float start, float end)
{
    minorTicks = minor;
    majorTicks = major;
    labelPositions = positions;
    labelTexts = texts;
    scaleStart = start;
    scaleEnd = end;
    // The next changed value then finds the ranges not started and repaints its whole bar.
    rangesStarted = false;
    rebuildTickPaths();
    repaint();
}

// Negative on a falling scale, where value - scaleStart is negative too, so positions still run
// from left to right. The 0 for equal ends avoids a division by zero.
float LinearMeter::pixelsPerUnit() const noexcept
{
    return scaleStart == scaleEnd ? 0.0f : (float) (getWidth() - 2 * margin) / (scaleEnd - scaleStart);
}

void LinearMeter::resized()
{
    const float s = scale;
    const auto S = [s] (float x) { return widgets::scaled (x, s); };
    const int w = getWidth(), h = getHeight();

    markerWidth = 5.0f * s;
    margin = S (18);
    scaleArea = { 0, S (3), w, S (26) };

    // The bar reaches about half a marker beyond the scale at both ends, so that a marker at
    // either end fits. With a margin of 18 and a marker 5 wide, x is 18 - 2 = 16.
    const int x = margin - (int) (markerWidth * 0.5f - 0.5f);
    const int y = S (26) + S (3) + S (4);
    const int width = S (5) + w - 2 * margin;

    if (stereo)
    {
        // Two bars and the gap fill the height of a single one: a barHeight of 20 gives 9 + 2 + 9
        // at scale 1.
        const int barH = S ((float) (barHeight / 2 - 1));
        bar1 = { x, y, width, barH };
        bar2 = { x, y + barH + S (2), width, barH };
    }
    else
    {
        bar1 = { x, y, width, S ((float) barHeight) };
    }

    const int third = (w - 2 * margin) / 3;
    titleLabel.setBounds (S (10), h - S (24), S (40) + third, S (20));
    valueLabel.setBounds (S (30) + third, h - S (25), S (50) + third, S (20));
    unitLabel.setBounds (w - third - S (10), h - S (24), third, S (20));

    // Comes last, because the paths depend on the margin and scaleArea set above.
    rebuildTickPaths();
}

void LinearMeter::rebuildTickPaths()
{
    minorTickPath.clear();
    majorTickPath.clear();
    if (scaleStart == scaleEnd)
        return;

    const float p = pixelsPerUnit();
    const float baseLine = (float) scaleArea.getBottom();
    const auto addTicks = [&] (juce::Path& path, const juce::Array<float>& ticks, float length)
    {
        for (const auto v : ticks)
        {
            // Cut to a whole pixel, so that the 1-pixel tick is not smeared over two columns:
            // 24.67 becomes 24.
            const auto x = (float) (int) ((float) margin + (v - scaleStart) * p);
            path.addRectangle (x, baseLine - length, 1.0f, length);
        }
    };
    addTicks (minorTickPath, minorTicks, 2.0f * scale);
    addTicks (majorTickPath, majorTicks, 4.0f * scale);
}

void LinearMeter::paint (juce::Graphics& g)
{
    if (! widgets::isVisibleUpTheChain (*this))
        return;

    // The scale above the bars is drawn only when its part is repainted, not for a moving marker.
    const bool scaleRepainted = g.clipRegionIntersects (juce::Rectangle<int> (0, 0, getWidth(), scaleArea.getBottom()));
    if (scaleRepainted)
    {
        g.setColour (ThemePalette::white.withMultipliedBrightness (0.3f));
        g.fillPath (minorTickPath);
        g.setColour (ThemePalette::white);
        g.fillPath (majorTickPath);
    }

    if (scaleStart == scaleEnd)
        return;

    const float p = pixelsPerUnit();
    if (scaleRepainted)
    {
        g.setFont (TypefaceStore::getSemiBoldFont (15.0f * scale));
        const int baseline = widgets::scaled (17.0f, scale);
        for (int i = 0; i < labelPositions.size(); ++i)
        {
            // Positions beyond the texts draw an empty text, that is nothing.
            const int x = margin + (int) ((labelPositions[i] - scaleStart) * p);
            g.drawSingleLineText (labelTexts[i], x, baseline, juce::Justification::horizontallyCentred);
        }
    }

    g.setColour (ThemePalette::fieldBackground);
    g.fillRect (bar1);
    if (stereo)
        g.fillRect (bar2);

    // Stored in the member because paintChannel draws with it; shownOn also falls back on it when
    // there are no zones.
    if (colourZones != nullptr)
        barColour = colourZones->colourFor (values[0]);

    const auto paintChannel = [&] (size_t channel, juce::Rectangle<int> bar)
    {
        const auto shown = shownOn (channel, bar);
        g.setColour (barColour.withMultipliedAlpha (0.1f));
        g.fillRect (shown.band);
        g.setColour (barColour);
        g.fillRect (shown.marker);
    };
    // A marker at the start of the scale can stick out of the bar by a fraction of a pixel, which
    // this clip cuts off.
    g.reduceClipRegion (bar1.getX(), bar1.getY(), bar1.getWidth(), 2 * bar1.getHeight() + widgets::scaled (4.0f, scale));
    paintChannel (0, bar1);
    if (stereo)
        paintChannel (1, bar2);
}

// Does not clamp: a value outside the scale gives an x outside it, and the callers limit the
// result.
float LinearMeter::scaleX (float value) const noexcept
{
    return (float) margin + (value - scaleStart) * pixelsPerUnit();
}

juce::Rectangle<float> LinearMeter::bandArea (size_t channel, juce::Rectangle<int> bar) const
{
    if (! showBand || scaleStart == scaleEnd)
        return {};

    const auto area = bar.toFloat();
    const float xa = scaleX (ranges[channel].getStart()), xb = scaleX (ranges[channel].getEnd());
    // The ends are sorted because a falling scale swaps them. Half a marker on each side makes the
    // band of a single value as wide as the marker.
    const float left = juce::jmin (xa, xb) - markerWidth * 0.5f, right = juce::jmax (xa, xb) + markerWidth * 0.5f;
    // constrainedWithin moves a band that sticks out and shrinks it only if it is wider than the
    // bar: 10..40 on a bar starting at 16 becomes 16..46.
    return juce::Rectangle<float> (left, area.getY(), right - left, area.getHeight()).constrainedWithin (area);
}

// NaN has no position and gives an empty marker. Other values are clamped to the scale, so 5 on a
// scale of -60..0 is marked at 0; the limits are sorted first because jlimit needs the lower one
// first.
juce::Rectangle<float> LinearMeter::markerArea (size_t channel, juce::Rectangle<int> bar) const
{
    if (std::isnan (values[channel]) || scaleStart == scaleEnd)
        return {};
    const float value = juce::jlimit (juce::jmin (scaleStart, scaleEnd), juce::jmax (scaleStart, scaleEnd), values[channel]);
    return { scaleX (value) - markerWidth * 0.5f, (float) bar.getY(), markerWidth, (float) bar.getHeight() };
}
