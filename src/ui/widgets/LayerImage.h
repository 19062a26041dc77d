#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Pictures kept between paints: a buffered component's image, and the own drawing of a
    component whose children change while it stays the same.

    Both draw their image as a tiled fill of its rectangle. JUCE then copies the picture
    rectangle by rectangle through the region being repainted; drawn as an image it would first
    build an edge table of the whole picture and cut every gap of that region out of it, which
    costs more than the copy the larger the picture and the more scattered the repainted parts
    (meters moving all over a window). The pixels are the same. [message thread] */
namespace layers
{
/** Draws `image`, made at the display's pixel density for `area` (the component's bounds), over
    `area` with `alpha`. */
void drawKept (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area, float alpha = 1.0f);

/** What a component buffered to an image keeps: JUCE's own buffer (setBufferedToImage) drawn
    as above. A repaint of an area draws that area anew; the children are in the picture. */
class BufferedImage : public juce::CachedComponentImage
{
public:
    explicit BufferedImage (juce::Component& buffered) noexcept : owner (buffered) {}

    void paint (juce::Graphics&) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>& area) override;
    void releaseResources() override { image = {}; }

private:
    juce::Component& owner;
    juce::Image image;
    juce::RectangleList<int> validArea;
};

/** Buffers `component` to a BufferedImage (or ends its buffering), in place of
    setBufferedToImage. */
void bufferToImage (juce::Component& component, bool shouldBeBuffered = true);

/** A component's own drawing (not its children's), kept in an image at the display's pixel
    density. The owner paints through it; the drawing runs again only for another size, pixel
    density or content key. */
class OwnLayer
{
public:
    /** Draws the kept picture over `area`, after drawing it anew with `draw` (at the origin,
        in the component's coordinates) when it is missing or anything it depends on changed.
        `contentKey` stands for the owner's state that the drawing shows. An opaque `backdrop`
        makes an opaque picture drawn over that colour, which is copied rather than blended. */
    void paint (juce::Graphics& g, juce::Rectangle<int> area, juce::int64 contentKey, const std::function<void (juce::Graphics&)>& draw,
                juce::Colour backdrop = {});

    /** How often the picture was drawn anew. */
    int getRedrawCount() const noexcept { return redraws; }

private:
    juce::Image image;
    juce::int64 keptKey = 0;
    int redraws = 0;
};
} // namespace layers
