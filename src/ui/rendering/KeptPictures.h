#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <unordered_map>

/** Pictures kept between paints: the own drawing of a component whose children change while it
    stays the same, and drawings that come back unchanged from paint to paint.

    A picture is drawn as a tiled image fill of its rectangle, which JUCE's software renderer
    copies rectangle by rectangle through the region being repainted. Drawn as an image it would
    first build an edge table of the whole picture and cut every gap of that region out of it,
    which costs more the larger the picture and the more scattered the repainted parts (meters
    moving all over a window). A picture is kept only where it lands pixel for pixel where the
    drawing would: at a whole number of pixels per unit, with no turn, stretch or part-pixel shift
    between its component and the window. Elsewhere (a display at 125 or 150 %, a turned
    component) the drawing is drawn straight, as JUCE draws it. [message thread] */
namespace rendering
{
/** A component's own drawing (not its children's), kept in an image at the display's pixel
    density. The owner paints through it; the drawing runs again only for another size, pixel
    density or content key. */
class OwnLayer
{
public:
    /** Draws the kept picture over `owner`'s bounds, after drawing it anew with `draw` (in the
        owner's coordinates) when it is missing or anything it depends on changed. `contentKey`
        stands for the owner's state that the drawing shows. An opaque `backdrop` makes an opaque
        picture drawn over that colour, which is copied rather than blended. */
    void paint (juce::Graphics& g, const juce::Component& owner, juce::int64 contentKey, const std::function<void (juce::Graphics&)>& draw,
                juce::Colour backdrop = {});

    /** How often the picture was drawn anew. */
    int getRedrawCount() const noexcept { return redraws; }

private:
    juce::Image image;
    juce::int64 keptKey = 0;
    int redraws = 0;
};

/** Pictures of drawings that come back unchanged from paint to paint (a label's text repainted
    because something beside it moves), found by a key of what they show. The key stands for
    everything the drawing depends on but the display's pixel density and its area's size (a
    change of either draws the picture anew); so a changed drawing simply has another key, and
    the least recently used pictures go beyond `capacity`. A drawing is kept once its key comes
    again within `capacity` paints: before that, and for keys that come back only now and then
    (a value that moves to and fro), it is drawn straight into the graphics, which costs less
    than making a picture that goes before it is used. */
class KeptPictures
{
public:
    explicit KeptPictures (size_t capacity) noexcept : maxPictures (std::max<size_t> (1, capacity)) {}

    /** As OwnLayer::paint, for the picture under `contentKey`; while the key is not kept,
        `draw` draws into `g` itself (in the owner's coordinates). */
    void paint (juce::Graphics& g, const juce::Component& owner, juce::int64 contentKey, const std::function<void (juce::Graphics&)>& draw);

    /** How often a picture was drawn anew. */
    int getRedrawCount() const noexcept { return redraws; }
    size_t size() const noexcept { return pictures.size(); }

private:
    struct Picture
    {
        OwnLayer layer;
        std::uint64_t lastUse = 0;
    };
    /** Forgets the sightings too old to make a picture. */
    void forgetOldSightings();

    std::unordered_map<juce::int64, Picture> pictures;
    /** Keys drawn straight, by the paint that drew them last. */
    std::unordered_map<juce::int64, std::uint64_t> sightings;
    size_t maxPictures;
    std::uint64_t uses = 0;
    int redraws = 0;
};

} // namespace rendering
