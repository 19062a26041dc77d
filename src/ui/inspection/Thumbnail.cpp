/*
 * Draws the waveform strip from an audio thumbnail, and the rulers around it. makeThumbnail turns
 * samples into a thumbnail, setThumbnail swaps it in and moves the change listener along, and
 * paint draws the visible window with the gradient that setColourRamp left in the fill. The rulers
 * read the thumbnail and the chosen channel through their pointer to the strip, but use their own
 * zoom, view start and one-sided flag, so a change to those has to be written to both.
 */
#include "ui/inspection/Thumbnail.h"

#include "ui/inspection/HeatMapColours.h"
#include "ui/theme/ThemePalette.h"
#include "ui/theme/TypefaceStore.h"

ThumbnailComponent::ThumbnailComponent()
{
    formatManager.registerBasicFormats();
    // Installs an empty thumbnail, since paint and the destructor use the pointer without a null
    // check.
    setThumbnail (nullptr);
}

ThumbnailComponent::~ThumbnailComponent()
{
    thumbnail->removeChangeListener (this);
}

std::unique_ptr<juce::AudioThumbnail> ThumbnailComponent::makeThumbnail (const juce::AudioBuffer<float>& data, double sampleRate)
{
    // The thumbnail keeps references to formatManager and thumbnailCache, so it must not outlive
    // this component.
    auto made = std::make_unique<juce::AudioThumbnail> (1, formatManager, thumbnailCache);
    // With an unusable rate the thumbnail stays without channels, which paint takes as nothing to
    // draw.
    if (sampleRate > 0.0 && std::isfinite (sampleRate))
    {
        made->reset (data.getNumChannels(), sampleRate, data.getNumSamples());
        if (data.getNumSamples() > 0)
            made->addBlock (0, data, 0, data.getNumSamples());
    }
    return made;
}

void ThumbnailComponent::setThumbnail (std::unique_ptr<juce::AudioThumbnail> newThumbnail)
{
    if (thumbnail != nullptr)
        thumbnail->removeChangeListener (this);
    thumbnail = newThumbnail != nullptr ? std::move (newThumbnail) : std::make_unique<juce::AudioThumbnail> (1, formatManager, thumbnailCache);
    thumbnail->addChangeListener (this);
    repaint();
}

void ThumbnailComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == thumbnail.get())
        repaint();
}

void ThumbnailComponent::paint (juce::Graphics& g)
{
    const int numChannels = thumbnail->getNumChannels();
    const double length = thumbnail->getTotalLength();
    if (numChannels == 0 || length == 0.0)
        return;

    // Outside zoom mode a short recording is not stretched: 4 s fill the left 40 % of a 10 s
    // window. In zoom mode 60 s at zoom 4 show 15 s.
    const double visible = zoomMode ? length / zoom : std::max (length, 10.0);
    const double end = viewStart + visible;
    const int w = getWidth(), h = getHeight();

    g.setGradientFill (fill);

    // A single channel with none chosen is drawn as channel 0; otherwise neither branch below
    // would draw it.
    const int chosen = (numChannels == 1 && channel == -1) ? 0 : channel;
    if (chosen >= 0)
    {
        // Twice the height puts the envelope's centre line on the bottom edge, and the lower half
        // falls outside the component. With h = 80 the area is 160 high and its centre lies at 80.
        const auto area = oneSided ? juce::Rectangle<int> (0, 0, w, std::max (2 * h, 0)) : juce::Rectangle<int> (0, 0, w, h);
        thumbnail->drawChannel (g, area, viewStart, end, chosen, verticalZoom);
    }
    else if (numChannels == 2)
    {
        // Leaves 10 pixels between the bands: h = 100 gives 0 to 45 and 55 to 100. The max keeps
        // the band height from going negative in a very low strip.
        const int band = std::max (h / 2, 5) - 5;
        thumbnail->drawChannel (g, { 0, 0, w, band }, viewStart, end, 0, verticalZoom);
        thumbnail->drawChannel (g, { 0, h / 2 + 5, w, band }, viewStart, end, 1, verticalZoom);
    }
}

void ThumbnailComponent::setColourRamp (const HeatMapRamp& ramp, float height, float valueScale)
{
    const HeatMapColours colours (ramp);
    const float scale = usableValueScale (valueScale);
    // Thresholds become gradient positions: t0 = 0.5 at scale 2 gives 0.25.
    const float a0 = ramp.t0 / scale, a4 = ramp.t4 / scale;

    if (a0 > 1.0f)
    {
        const auto lightenedCold = ramp.cold.brighter (0.5f);
        // The min covers a fill that has fewer than two stops.
        for (int i = 0; i < std::min (2, fill.getNumColours()); ++i)
            fill.setColour (i, lightenedCold);
        return;
    }

    const auto inRange = [] (float a) { return a >= 0.0f && a <= 1.0f; };
    // The last index is looked up at each call, because every stop inserted in between moves it.
    const auto setTop = [this] (juce::Colour c) { fill.setColour (fill.getNumColours() - 1, c); };

    fill = juce::ColourGradient (colours.normal, 0.0f, height, colours.normal, 0.0f, 0.0f, false);

    if (a0 > 0.0f)  // and at most 1
        fill.addColour (a0, colours.cold);
    // With the bottom stop cold as well, the colour is even up to a0 and blends into normal above
    // it. This precedes the normal stops because addColour at position 0 replaces the bottom stop,
    // so a normal threshold at 0 wins.
    if (a0 <= 1.0f)
        fill.setColour (0, colours.cold);

    for (const float t : { ramp.t1, ramp.t2, ramp.t3 })
        if (inRange (t / scale))
            fill.addColour (t / scale, colours.normal);

    if (colours.hotIsNormal)
    {
        if (inRange (a4))
            fill.addColour (a4, colours.normal);
        setTop (colours.normal);
    }
    else
    {
        if (inRange (a4))
            fill.addColour (a4, colours.hot);
        // With a4 above 1 the top keeps the normal colour from the gradient's construction: t4 = 3
        // at scale 2 gives 1.5, so no hot shows.
        if (a4 <= 1.0f)
            setTop (colours.hot);
    }
    repaint();
}

//==============================================================================
juce::String ThumbnailRulers::secondsLabel (juce::int64 seconds)
{
    // Splitting the magnitude keeps the sign out of both parts: -75 gives "-01:15", and 3725 gives
    // "62:05".
    const auto magnitude = seconds < 0 ? -seconds : seconds;
    return juce::String (seconds < 0 ? "-" : "") + juce::String (magnitude / 60).paddedLeft ('0', 2) + ":"
           + juce::String (magnitude % 60).paddedLeft ('0', 2);
}

void ThumbnailRulers::paintZeroLines (juce::Graphics& g, int numChannels, int chosenChannel, int stripHeight) const
{
    std::vector<double> levels;
    if (numChannels == 1 || chosenChannel >= 0)
    {
        levels.push_back (oneSided ? stripHeight : stripHeight / 2.0);
    }
    else if (numChannels == 2)
    {
        // The same band geometry as in ThumbnailComponent::paint, and the two must change
        // together. A two-sided strip 100 high has bands of 45 and levels 22.5 and 77.5.
        const int band = stripHeight / 2 - 5;
        const double level = oneSided ? band : band / 2.0;
        levels.push_back (level);
        levels.push_back (stripHeight / 2 + 5 + level);
    }

    g.setColour (juce::Colour (0xff808080));
    for (const auto level : levels)
    {
        // Cutting to a whole pixel and stepping back half makes the line cover exactly one pixel
        // row: 22.5 becomes 21.5, the row from 21 to 22.
        const auto y = (float) (juce::int64) level - 0.5f;
        g.drawLine ((float) leftMargin, y, (float) getWidth(), y, 1.0f);
    }
}

void ThumbnailRulers::paint (juce::Graphics& g)
{
    if (thumbnailComponent == nullptr)
        return;

    const auto& thumbnail = *thumbnailComponent->thumbnail;
    const float s = scale;
    const int width = getWidth(), height = getHeight();
    const double stripWidth = width - leftMargin;
    const int stripHeight = height - rulerHeight;

    // Comes before the length check, so a thumbnail with channels but no samples still gets its
    // zero lines.
    paintZeroLines (g, thumbnail.getNumChannels(), thumbnailComponent->channel, stripHeight);

    const double length = thumbnail.getTotalLength();
    if (length == 0.0)
        return;

    // A 600 pixel strip showing 60 s at zoom 4 has 600 / 15 = 40 pixels per second.
    const double pixelsPerSecond = stripWidth / (length / zoom);
    // The whole part goes into the labels and the fraction shifts the lines: at offset 12.3, k = 1
    // reads "00:13" and stands 0.7 s into the audio.
    const double wholeOffset = std::trunc (timeOffset);
    const auto fraction = (float) (timeOffset - wholeOffset);

    if (revolutionLength > 0.0)
    {
        const double bandWidth = revolutionLength * pixelsPerSecond;
        const auto revolutions = (juce::int64) (length / revolutionLength + 0.5);
        g.setColour (ThemePalette::panelBackground);
        for (juce::int64 i = 0; i <= revolutions; i += 2)
        {
            const double x = (double) i * bandWidth + leftMargin + (-viewStart - fraction) * pixelsPerSecond;
            if (x > width && bandWidth > 0.0)
                break;  // the later bands lie further right
            if (bandWidth + x > 0.0)
                g.fillRect (juce::Rectangle<float> ((float) x, (float) height - 13.0f * s, (float) bandWidth, 13.0f * s));
        }
    }

    g.setFont (TypefaceStore::getSemiBoldFont (15.0f * s));
    const int baseline = height - scaled (2.0f);
    const auto lastSecond = (juce::int64) (length + 0.5);
    for (juce::int64 k = 0; k <= lastSecond; ++k)
    {
        const double x = (double) (juce::int64) (((double) k - fraction - viewStart) * pixelsPerSecond) + leftMargin + 0.5;
        if (x > width && pixelsPerSecond > 0.0)
            break;  // the later seconds lie further right

        // At 40 pixels per second every fifth second is labelled, at 10 every tenth, at 3 every
        // sixtieth. k counts from the offset's whole second, so an offset of 12 gives "00:12" and
        // "01:12" at the widest spacing.
        const bool labelled = pixelsPerSecond >= 70.0 || (pixelsPerSecond >= 35.0 && k % 5 == 0)
                              || (pixelsPerSecond >= 7.0 && k % 10 == 0) || k % 60 == 0;
        if (x <= 0.5 || x < leftMargin || ! labelled)
            continue;

        g.setColour (juce::Colour (0x19d0d0d0));
        g.drawLine ((float) x, 0.0f, (float) x, (float) stripHeight, 1.0f);
        g.setColour (juce::Colour (0xffd0d0d0));
        g.drawSingleLineText (secondsLabel ((juce::int64) wholeOffset + k), (int) x, baseline, juce::Justification::horizontallyCentred);
    }
}
