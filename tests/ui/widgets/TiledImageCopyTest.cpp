/*
 * Holds layers::copyTiledFill against JUCE's own tiled fill. The first test paints two equal
 * targets under the same clip, transform and fill, one through fillRect and one through the copy,
 * and expects equal pixels. The second test covers the cases the copy turns down: it has to return
 * false and leave the target untouched, so a caller can still let JUCE draw the fill.
 */
#include "support/GuiSnapshot.h"
#include "ui/widgets/TiledImageCopy.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
/** A picture with every kind of pixel a kept picture holds: opaque, clear and partly
    transparent, in a pattern that shows which source pixel lands where. */
juce::Image pattern (juce::Image::PixelFormat format, int width, int height)
{
    juce::Image image (format, width, height, true);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // An RGB picture has no alpha, so it gets 255. Otherwise each fifth pixel along a row
            // is clear and the rest vary: (5, 0) gives 0, (1, 0) gives 37 and (4, 1) gives 148 +
            // 11 = 159.
            const auto alpha = format == juce::Image::RGB ? 255 : (x + 2 * y) % 5 == 0 ? 0 : (x * 37 + y * 11) % 256;
            // The casts wrap at 256, so red at x = 9 is 261 - 256 = 5.
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) (x * 29), (juce::uint8) (y * 53), (juce::uint8) (x * y), (juce::uint8) alpha));
        }
    return image;
}

/** A picture in runs of opaque, clear and mixed pixels, as text and shapes kept as pictures
    are: the copy takes whole fours of opaque or clear pixels at once. */
juce::Image runs (int width, int height)
{
    auto image = pattern (juce::Image::ARGB, width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // Of each 19 pixels, 9 become opaque, 6 clear, and 4 keep the mixed pattern. The runs
            // shift by 3 from row to row and are no multiples of four, so their ends also fall
            // inside a group of four.
            const int inRun = (x + 3 * y) % 19;
            if (inRun < 9)
                image.setPixelAt (x, y, juce::Colour ((juce::uint8) (x * 29), (juce::uint8) (y * 53), (juce::uint8) (x * y)));
            else if (inRun < 15)
                image.setPixelAt (x, y, juce::Colours::transparentBlack);
        }
    return image;
}

/** A target already painted over, so that blending shows. */
juce::Image target (juce::Image::PixelFormat format)
{
    juce::Image image (format, 90, 70, true);
    juce::Graphics g (image);
    // Runs from opaque to half transparent, so an ARGB target also tests blending onto pixels that
    // are not opaque.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff204060), 0.0f, 0.0f, juce::Colour (0x80f0a030), 90.0f, 70.0f, false));
    g.fillAll();
    return image;
}

struct Case
{
    const char* name;
    juce::Image::PixelFormat destFormat, sourceFormat;
    float alpha;
    juce::AffineTransform transform;
    // In coordinates before the transform, as fillRect takes them.
    juce::Rectangle<int> area;
    /** Narrows the clip before the fill. */
    std::function<void (juce::Graphics&)> clip;
    /** The source in runs of opaque and clear pixels instead of the pattern. */
    bool inRuns = false;
};
} // namespace

TEST (TiledImageCopy, FillsEveryPixelAsJucesTiledFillDoes)
{
    // Three holes in an 80 x 60 area break many rows into several pieces, and each piece has to
    // pick up the picture at the right column.
    const auto scattered = [] (juce::Graphics& g)
    {
        g.reduceClipRegion (juce::Rectangle<int> (3, 2, 80, 60));
        g.excludeClipRegion ({ 10, 10, 20, 7 });
        g.excludeClipRegion ({ 40, 0, 3, 70 });
        g.excludeClipRegion ({ 50, 30, 30, 9 });
    };
    const auto none = [] (juce::Graphics&) {};
    // The pictures are 37 x 23, so a 90 x 70 area repeats them, and its start at (-4, -3) begins
    // in the middle of a tile. In the half density case, halving, moving by (6, 9) and doubling
    // add up to a plain move by (12, 18), so pixels still land on whole pixels.
    const Case cases[] = {
        { "opaque picture into a window's pixels", juce::Image::ARGB, juce::Image::RGB, 1.0f, {}, { 0, 0, 37, 23 }, none },
        { "transparent picture", juce::Image::ARGB, juce::Image::ARGB, 1.0f, {}, { 0, 0, 37, 23 }, none },
        { "half opacity", juce::Image::ARGB, juce::Image::ARGB, 0.5f, {}, { 0, 0, 37, 23 }, none },
        { "opaque picture at half opacity", juce::Image::ARGB, juce::Image::RGB, 0.5f, {}, { 0, 0, 37, 23 }, none },
        { "into RGB pixels", juce::Image::RGB, juce::Image::ARGB, 1.0f, {}, { 0, 0, 37, 23 }, none },
        { "RGB into RGB", juce::Image::RGB, juce::Image::RGB, 1.0f, {}, { 0, 0, 37, 23 }, none },
        { "moved, through a scattered clip", juce::Image::ARGB, juce::Image::ARGB, 1.0f, juce::AffineTransform::translation (11.0f, 5.0f),
          { 0, 0, 37, 23 }, scattered },
        { "an area larger than the picture wraps", juce::Image::ARGB, juce::Image::RGB, 1.0f, juce::AffineTransform::translation (-8.0f, 4.0f),
          { -4, -3, 90, 70 }, scattered },
        { "half a pixel density (a picture made at twice the size)", juce::Image::ARGB, juce::Image::ARGB, 1.0f,
          juce::AffineTransform::scale (0.5f).translated (6.0f, 9.0f).scaled (2.0f), { 0, 0, 37, 23 }, scattered },
        { "runs of opaque and clear pixels", juce::Image::ARGB, juce::Image::ARGB, 1.0f, juce::AffineTransform::translation (-5.0f, 2.0f),
          { -4, -3, 90, 70 }, scattered, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto source = c.inRuns ? runs (37, 23) : pattern (c.sourceFormat, 37, 23);
        auto byJuce = target (c.destFormat), copied = target (c.destFormat);
        for (auto* image : { &byJuce, &copied })
        {
            juce::Graphics g (*image);
            // Clipped before the transform is added, so the holes are in target pixels and stay
            // put when a case moves the picture.
            c.clip (g);
            g.addTransform (c.transform);
            g.setTiledImageFill (source, 0, 0, c.alpha);
            if (image == &byJuce)
                g.fillRect (c.area);
            else
                ASSERT_TRUE (layers::copyTiledFill (g, c.area));
        }
        EXPECT_TRUE (testsupport::imagesEqual (copied, byJuce));
    }
}

TEST (TiledImageCopy, LeavesToJuceWhatItCannotCopyPixelForPixel)
{
    const auto source = pattern (juce::Image::ARGB, 37, 23);
    // Each case changes the transform or the clip alone; the fill is one that the first test shows
    // being copied.
    const std::pair<const char*, std::function<void (juce::Graphics&)>> cases[] = {
        { "between whole pixels", [] (juce::Graphics& g) { g.addTransform (juce::AffineTransform::translation (0.5f, 0.0f)); } },
        { "scaled", [] (juce::Graphics& g) { g.addTransform (juce::AffineTransform::scale (1.5f)); } },
        { "turned", [] (juce::Graphics& g) { g.addTransform (juce::AffineTransform::rotation (0.3f)); } },
        { "clipped to a shape", [] (juce::Graphics& g)
          {
              juce::Path disc;
              disc.addEllipse (5.0f, 5.0f, 40.0f, 30.0f);
              g.reduceClipRegion (disc);
          } },
    };
    for (const auto& [name, setUp] : cases)
    {
        SCOPED_TRACE (name);
        const auto before = target (juce::Image::ARGB);
        // A juce::Image shares its pixels when it is assigned. Without a real copy, drawing would
        // change the reference as well and the comparison could not fail.
        auto image = before.createCopy();
        {
            juce::Graphics g (image);
            setUp (g);
            g.setTiledImageFill (source, 0, 0, 1.0f);
            EXPECT_FALSE (layers::copyTiledFill (g, { 0, 0, 37, 23 }));
        }
        EXPECT_TRUE (testsupport::imagesEqual (image, before)) << "nothing is drawn";
    }

    // Other fills are not its to draw.
    auto image = target (juce::Image::ARGB);
    // A plain colour instead of a tiled picture, with no transform or clip that could be the cause
    // of the refusal.
    juce::Graphics g (image);
    g.setColour (juce::Colours::red);
    EXPECT_FALSE (layers::copyTiledFill (g, { 0, 0, 10, 10 }));
}
