#include "ui/rendering/KeptPictures.h"

#include "ui/rendering/PaintingSwitches.h"

#include <algorithm>
#include <cmath>

namespace rendering
{
namespace
{
/** The pixel size of a picture of `area` at the display's density, never empty. */
juce::Rectangle<int> pixelBounds (juce::Rectangle<int> area, float pixelScale)
{
    const auto bounds = area.withZeroOrigin() * pixelScale;
    return { std::max (1, bounds.getWidth()), std::max (1, bounds.getHeight()) };
}

/** Whether a picture of `owner` made at `pixelScale` lands pixel for pixel where its drawing
    would: a whole number of pixels per unit, and between the owner and its window no transform
    but whole-number scales and shifts. Elsewhere the picture would be resampled: blurred, and its
    edges blended with the opposite ones by the tiled fill. */
bool landsOnWholePixels (const juce::Component& owner, float pixelScale)
{
    const auto whole = [] (float value) { return std::abs (value - std::round (value)) < 1.0e-4f; };
    if (! whole (pixelScale))
        return false;
    for (auto* component = &owner; component != nullptr; component = component->getParentComponent())
    {
        if (! component->isTransformed())
            continue;
        const auto t = component->getTransform();
        if (t.mat01 != 0.0f || t.mat10 != 0.0f || ! whole (t.mat00) || ! whole (t.mat11) || ! whole (t.mat02) || ! whole (t.mat12))
            return false;
    }
    return true;
}

/** The drawing itself, as the owner would draw it without a picture. */
void drawStraight (juce::Graphics& g, const juce::Component& owner, const std::function<void (juce::Graphics&)>& draw,
                   juce::Colour backdrop = {})
{
    if (backdrop.isOpaque())
    {
        g.setColour (backdrop);
        g.fillRect (owner.getLocalBounds());
    }
    draw (g);
}

/** Draws `image`, made at the display's pixel density for `area` (the component's bounds), over
    `area`. */
void drawKept (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area)
{
    if (image.isNull() || area.isEmpty())
        return;

    const juce::Graphics::ScopedSaveState state (g);
    g.addTransform (juce::AffineTransform::scale ((float) area.getWidth() / (float) image.getWidth(),
                                                  (float) area.getHeight() / (float) image.getHeight())
                        .translated ((float) area.getX(), (float) area.getY()));
    g.setTiledImageFill (image, 0, 0, 1.0f);
    g.fillRect (image.getBounds());
}
} // namespace

//==============================================================================
void OwnLayer::paint (juce::Graphics& g, const juce::Component& owner, juce::int64 contentKey, const std::function<void (juce::Graphics&)>& draw,
                      juce::Colour backdrop)
{
    const float pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (! paintingSwitches().keptPictures || ! landsOnWholePixels (owner, pixelScale))
    {
        drawStraight (g, owner, draw, backdrop);
        return;
    }
    const auto area = owner.getLocalBounds();
    const auto size = pixelBounds (area, pixelScale);
    const bool opaque = backdrop.isOpaque();

    if (image.isNull() || image.getBounds() != size || contentKey != keptKey || opaque != (image.getFormat() == juce::Image::RGB))
    {
        image = juce::Image (opaque ? juce::Image::RGB : juce::Image::ARGB, size.getWidth(), size.getHeight(), true);
        juce::Graphics imageGraphics (image);
        if (opaque)
            imageGraphics.fillAll (backdrop);
        imageGraphics.addTransform (juce::AffineTransform::scale (pixelScale));
        draw (imageGraphics);
        keptKey = contentKey;
        ++redraws;
    }

    drawKept (g, image, area);
}

//==============================================================================
void KeptPictures::paint (juce::Graphics& g, const juce::Component& owner, juce::int64 contentKey, const std::function<void (juce::Graphics&)>& draw)
{
    if (! paintingSwitches().keptPictures || ! landsOnWholePixels (owner, g.getInternalContext().getPhysicalPixelScaleFactor()))
    {
        drawStraight (g, owner, draw);
        return;
    }
    ++uses;
    auto found = pictures.find (contentKey);
    if (found == pictures.end())
    {
        const auto seen = sightings.find (contentKey);
        if (seen == sightings.end() || uses - seen->second > maxPictures)
        {
            sightings[contentKey] = uses;
            forgetOldSightings();
            drawStraight (g, owner, draw);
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
    const int before = picture.layer.getRedrawCount();
    picture.layer.paint (g, owner, contentKey, draw);
    redraws += picture.layer.getRedrawCount() - before;
}

void KeptPictures::forgetOldSightings()
{
    if (sightings.size() <= 4 * maxPictures)
        return;
    for (auto it = sightings.begin(); it != sightings.end();)
        it = uses - it->second > maxPictures ? sightings.erase (it) : std::next (it);
}
} // namespace rendering
