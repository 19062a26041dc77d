/*
 * Keeps drawings as images so that unchanged content is copied instead of drawn again. OwnLayer
 * holds one picture and renews it when its size, content key or opacity changes. KeptPictures
 * holds several such layers by content key: a key is drawn directly at first, earns a picture when
 * it comes back soon enough, and the least recently used picture makes room for a new one. With
 * the keptPictures switch off, both draw directly and leave their stored state alone.
 */
#include "ui/widgets/LayerImage.h"

#include "ui/rendering/PaintingSwitches.h"

#include <algorithm>

namespace layers
{
namespace
{
/** The pixel size of a picture of `area` at the display's density, never empty. */
juce::Rectangle<int> pixelBounds (juce::Rectangle<int> area, float pixelScale)
{
    const auto bounds = area.withZeroOrigin() * pixelScale;
    // An image needs at least one pixel each way, even for an empty area.
    return { std::max (1, bounds.getWidth()), std::max (1, bounds.getHeight()) };
}

/** Draws `image`, made at the display's pixel density for `area` (the component's bounds), over
    `area`. */
void drawKept (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area)
{
    if (image.isNull() || area.isEmpty())
        return;

    const juce::Graphics::ScopedSaveState state (g);
    // Maps image pixels onto the area: a 125-pixel picture of a 100-wide area is scaled by 0.8,
    // which a display density of 1.25 turns back into one image pixel per screen pixel.
    g.addTransform (juce::AffineTransform::scale ((float) area.getWidth() / (float) image.getWidth(),
                                                  (float) area.getHeight() / (float) image.getHeight())
                        .translated ((float) area.getX(), (float) area.getY()));
    g.setTiledImageFill (image, 0, 0, 1.0f);
    g.fillRect (image.getBounds());
}
} // namespace

//==============================================================================
void OwnLayer::paint (juce::Graphics& g, juce::Rectangle<int> area, juce::int64 contentKey, const std::function<void (juce::Graphics&)>& draw,
                      juce::Colour backdrop)
{
    const bool opaque = backdrop.isOpaque();
    if (! paintingSwitches().keptPictures)
    {
        const juce::Graphics::ScopedSaveState saved (g);
        // Clip and origin give `draw` the same coordinates and the same cut-off edges as drawing
        // into an image would.
        g.reduceClipRegion (area);
        g.setOrigin (area.getPosition());
        if (opaque)
            g.fillAll (backdrop);
        draw (g);
        return;
    }
    const float pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto size = pixelBounds (area, pixelScale);

    // Of the backdrop only its opacity is compared, so a change from one opaque colour to another
    // has to show in contentKey.
    if (image.isNull() || image.getBounds() != size || contentKey != keptKey || opaque != (image.getFormat() == juce::Image::RGB))
    {
        image = juce::Image (opaque ? juce::Image::RGB : juce::Image::ARGB, size.getWidth(), size.getHeight(), true);
        juce::Graphics imageGraphics (image);
        if (opaque)
            imageGraphics.fillAll (backdrop);
        // The image is in screen pixels while `draw` works in component units.
        imageGraphics.addTransform (juce::AffineTransform::scale (pixelScale));
        draw (imageGraphics);
        keptKey = contentKey;
        ++redraws;
    }

    drawKept (g, image, area);
}

//==============================================================================
void KeptPictures::paint (juce::Graphics& g, juce::Rectangle<int> area, juce::int64 contentKey, const std::function<void (juce::Graphics&)>& draw)
{
    if (! paintingSwitches().keptPictures)
    {
        draw (g);
        return;
    }
    ++uses;
    auto found = pictures.find (contentKey);
    if (found == pictures.end())
    {
        // A picture pays off only for content that returns. With a maxPictures of 8, a key last
        // seen at use 10 gets its picture up to use 18; at use 19 it counts as new again.
        const auto seen = sightings.find (contentKey);
        if (seen == sightings.end() || uses - seen->second > maxPictures)
        {
            sightings[contentKey] = uses;
            forgetOldSightings();
            draw (g);
            return;
        }
        sightings.erase (seen);
        if (pictures.size() >= maxPictures)
            pictures.erase (std::min_element (pictures.begin(), pictures.end(),
                                              [] (const auto& a, const auto& b) { return a.second.lastUse < b.second.lastUse; }));
        found = pictures.emplace (contentKey, Picture {}).first;
    }
    auto& picture = found->second;
    picture.lastUse = uses;
    // The layer may also redraw for a new size, so the total grows by the difference in its own
    // count.
    const int before = picture.layer.getRedrawCount();
    picture.layer.paint (g, area, contentKey, draw);
    redraws += picture.layer.getRedrawCount() - before;
}

void KeptPictures::forgetOldSightings()
{
    if (sightings.size() <= 4 * maxPictures)
        return;
    // Drops the sightings too old to earn a picture. Each use records at most one key, so no more
    // than maxPictures + 1 entries remain.
    for (auto it = sightings.begin(); it != sightings.end();)
        it = uses - it->second > maxPictures ? sightings.erase (it) : std::next (it);
}
} // namespace layers
