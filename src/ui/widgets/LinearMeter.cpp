#include "ui/theme/ThemePalette.h"
#include "ui/theme/TypefaceStore.h"
#include "ui/widgets/GenericMeter.h"
#include "ui/widgets/WidgetSupport.h"

LinearMeter::LinearMeter() = default;

void LinearMeter::setValue (float value)
{
    if (values[0] == value)
        return;
    values[0] = value;
    widen (ranges[0], value);
    startRanges();
    repaintArea (bar1);
}

void LinearMeter::setValues (float first, float second)
{
    const bool firstChanged = replaceValue (0, first);
    const bool secondChanged = replaceValue (1, second);
    if (! (firstChanged || secondChanged))
        return;

    startRanges();
    if (firstChanged)
        repaintArea (bar1);
    if (secondChanged)
        repaintArea (bar2);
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
    rangesStarted = false;
    rebuildTickPaths();
    repaint();
}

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

    const int x = margin - (int) (markerWidth * 0.5f - 0.5f);
    const int y = S (26) + S (3) + S (4);
    const int width = S (5) + w - 2 * margin;

    if (stereo)
    {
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

    if (colourZones != nullptr)
        barColour = colourZones->colourFor (values[0]);

    paintBand (g, 0, bar1);
    g.reduceClipRegion (bar1.getX(), bar1.getY(), bar1.getWidth(), 2 * bar1.getHeight() + widgets::scaled (4.0f, scale));
    paintMarker (g, 0, bar1);

    if (stereo)
    {
        paintBand (g, 1, bar2);
        paintMarker (g, 1, bar2);
    }
}

float LinearMeter::scaleX (float value) const noexcept
{
    return (float) margin + (value - scaleStart) * pixelsPerUnit();
}

void LinearMeter::paintBand (juce::Graphics& g, size_t channel, juce::Rectangle<int> bar) const
{
    if (! showBand)
        return;

    const auto area = bar.toFloat();
    const float xa = scaleX (ranges[channel].getStart()), xb = scaleX (ranges[channel].getEnd());
    const float left = juce::jmin (xa, xb) - markerWidth * 0.5f, right = juce::jmax (xa, xb) + markerWidth * 0.5f;
    g.setColour (barColour.withMultipliedAlpha (0.1f));
    g.fillRect (juce::Rectangle<float> (left, area.getY(), right - left, area.getHeight()).constrainedWithin (area));
}

void LinearMeter::paintMarker (juce::Graphics& g, size_t channel, juce::Rectangle<int> bar) const
{
    if (std::isnan (values[channel]))
        return;
    const float value = juce::jlimit (juce::jmin (scaleStart, scaleEnd), juce::jmax (scaleStart, scaleEnd), values[channel]);
    g.setColour (barColour);
    g.fillRect (juce::Rectangle<float> (scaleX (value) - markerWidth * 0.5f, (float) bar.getY(), markerWidth, (float) bar.getHeight()));
}
