/*
 * Paints the editor's backdrop from embedded pictures and vector lettering, chosen by the scale
 * and two flags. Background does the drawing, and KeptBackground runs that same drawing through a
 * layer, under a key made from the scale and the flags. MainMeterBackground is a separate
 * container that keeps its frame panel at its own size and scale.
 */
#include "ui/widgets/EditorBackground.h"

#include "ui/theme/PathResource.h"
#include "ui/widgets/WidgetSupport.h"

#include "BinaryData.h"

#include <cmath>

namespace
{
// White at alpha 10 of 255, so the artwork shows through the panels.
const juce::Colour panelFill { 0x0affffff };
const juce::Colour letteringLight { 0xfff0f0f0 };
const juce::Colour letteringDark { 0xff707070 };

/** One picture compiled into the plug-in. */
struct Artwork
{
    const char* data;
    int size;
};

/** A picture at the scales 1, 1.25 and 1.5. */
using ArtworkSizes = std::array<Artwork, 3>;

const ArtworkSizes mainArtwork { { { BinaryData::mainArtwork100_png, BinaryData::mainArtwork100_pngSize },
                                   { BinaryData::mainArtwork125_png, BinaryData::mainArtwork125_pngSize },
                                   { BinaryData::mainArtwork150_png, BinaryData::mainArtwork150_pngSize } } };
const ArtworkSizes inspectionArtwork { { { BinaryData::inspectionArtwork100_png, BinaryData::inspectionArtwork100_pngSize },
                                         { BinaryData::inspectionArtwork125_png, BinaryData::inspectionArtwork125_pngSize },
                                         { BinaryData::inspectionArtwork150_png, BinaryData::inspectionArtwork150_pngSize } } };
const ArtworkSizes stripArtwork { { { BinaryData::stripArtwork100_png, BinaryData::stripArtwork100_pngSize },
                                    { BinaryData::stripArtwork125_png, BinaryData::stripArtwork125_pngSize },
                                    { BinaryData::stripArtwork150_png, BinaryData::stripArtwork150_pngSize } } };

/** The picture of a scale: 1.25 and 1.5 (exactly) have their own, every other scale the first. */
juce::Image atScale (const ArtworkSizes& sizes, float s)
{
    // The exact comparison works because 1.25 and 1.5 have exact float values; a scale of 1.2499
    // takes the first picture.
    const auto& artwork = sizes[s == 1.25f ? 1u : (s == 1.5f ? 2u : 0u)];
    return juce::ImageCache::getFromMemory (artwork.data, artwork.size);
}

// A picture larger than the area gets a negative offset and is cropped evenly: 1096 pixels in an
// area 1000 wide start at -48.
void drawCentred (juce::Graphics& g, const juce::Image& picture, juce::Rectangle<int> area)
{
    g.drawImageAt (picture, area.getX() + (area.getWidth() - picture.getWidth()) / 2,
                   area.getY() + (area.getHeight() - picture.getHeight()) / 2);
}

void fillFitted (juce::Graphics& g, const juce::Path& shape, juce::Rectangle<float> box, juce::Colour colour)
{
    if (shape.isEmpty())
        return;
    // Works on a copy because scaleToFit changes the path itself, and the callers pass static
    // paths that later paints use again. Proportions are kept, so a shape may leave part of its
    // box empty.
    auto fitted = shape;
    fitted.scaleToFit (box.getX(), box.getY(), box.getWidth(), box.getHeight(), true);
    g.setColour (colour);
    g.fillPath (fitted);
}
} // namespace

Background::Background() = default;

juce::Image Background::inspectionPicture (float scale)
{
    return atScale (inspectionArtwork, scale);
}

// With the processor alone the panels sit 130 units higher (209 becomes 79), in step with the lift
// that paint gives the main picture.
std::array<juce::Rectangle<int>, 2> Background::getPanels() const
{
    const auto S = [this] (float x) { return widgets::scaled (x, scale); };
    const int w = S (134), h = S (455);
    if (processorOnly)
        return { { { 0, S (79), w, h }, { S (624), S (79), w, h } } };
    return { { { S (484), S (209), w, h }, { S (1000), S (209), w, h } } };
}

void Background::paint (juce::Graphics& g)
{
    const float s = scale;

    // The inspection page wins over processorOnly and ends here, without panels, emblem or
    // lettering.
    if (inspectionShown)
    {
        drawCentred (g, inspectionPicture (s), getLocalBounds());
        return;
    }

    if (processorOnly)
    {
        // The cast cuts towards zero before the sign is applied, giving -129 at scale 1, -162 at
        // 1.25 and -194 at 1.5.
        const int top = -(int) (130.0f * s - 0.5f);
        g.drawImageAt (atScale (mainArtwork, s), 0, top);
        // Drawn after the main picture, so the strip covers whatever of it reaches past x = 704 *
        // s.
        g.drawImageAt (atScale (stripArtwork, s), widgets::scaled (704.0f, s), top);
    }
    else
    {
        drawCentred (g, atScale (mainArtwork, s), getLocalBounds());
    }

    g.setColour (panelFill);
    for (const auto& panel : getPanels())
        g.fillRect (panel);

    // The three paths are loaded at the first paint that gets this far and then shared by all
    // backgrounds.
    static const auto emblem = loadPathResource (BinaryData::emblem_path, BinaryData::emblem_pathSize);
    static const auto name = loadPathResource (BinaryData::productLettering_path, BinaryData::productLettering_pathSize);
    static const auto subtitle = loadPathResource (BinaryData::subtitleLettering_path, BinaryData::subtitleLettering_pathSize);
    fillFitted (g, emblem, emblemBox (s), letteringLight);
    fillFitted (g, name, nameBox (s), letteringLight);
    fillFitted (g, subtitle, subtitleBox (s), letteringDark);
}

//==============================================================================
KeptBackground::KeptBackground()
{
    // An opaque component has nothing painted behind it, so paint must cover its whole area; the
    // backdrop colour is handed to the layer for that.
    setOpaque (true);
}

void KeptBackground::paint (juce::Graphics& g)
{
    // The picture changes only with the page, the mode and the scale (and the size).
    const auto content = (juce::int64) std::llround (scale * 65536.0f) << 2 | (inspectionShown ? 2 : 0) | (processorOnly ? 1 : 0);
    // The key holds the scale in steps of 1/65536 above two flag bits: scale 1.25 on the
    // inspection page gives 81920 * 4 + 2 = 327682. Any further state that Background::paint reads
    // needs its place in the key, or a change of it would leave the old picture standing.
    layer.paint (g, *this, content, [this] (juce::Graphics& layerGraphics) { Background::paint (layerGraphics); }, backdrop);
}

//==============================================================================
void MainMeterBackground::Background::paint (juce::Graphics& g)
{
    panelLookAndFeel.drawPanelFrame (g, getWidth(), getHeight(), isEnabled());
}

void MainMeterBackground::Background::setScale (float newScale)
{
    // Set before the base call, because drawPanelFrame works with the look-and-feel and not with
    // this component's own scale.
    panelLookAndFeel.scale = newScale;
    ScalableComp::setScale (newScale);
}

MainMeterBackground::MainMeterBackground()
{
    panel.setBufferedToImage (true);
}

void MainMeterBackground::resized()
{
    // The panel has no parent to lay it out, so its size follows the container only through this
    // call.
    panel.setBounds (getLocalBounds());
}

void MainMeterBackground::setScale (float newScale)
{
    panel.setScale (newScale);
    ScalableComp::setScale (newScale);
}
