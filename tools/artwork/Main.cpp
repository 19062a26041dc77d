// orvane_artwork: draws the editor's bitmap artwork and writes it as PNG files, and the emblem
// and lettering of the editor's background as JUCE path data.
//
//     orvane_artwork OUTPUT_FOLDER
//
// Every picture comes from a fixed seed, so a run writes the same files again. The files are
// committed under resources/images/ and compiled into the plug-in; run this after changing a
// drawing and commit the result.

#include "ui/theme/TypefaceStore.h"

#include <juce_graphics/juce_graphics.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdio>
#include <functional>

namespace
{
constexpr float twoPi = juce::MathConstants<float>::twoPi;

/** A picture filled pixel by pixel: shade (x, y) returns the grey level 0..255 of the pixel. */
juce::Image greyImage (int width, int height, const std::function<float (int x, int y)>& shade)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto level = (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (shade (x, y)));
            pixels.setPixelColour (x, y, juce::Colour (level, level, level));
        }
    return image;
}

/** Light along a diagonal line through the picture: 1 on the line at `position` (0 at the
    top-left corner, 1 at the bottom-right), falling off as a bell of `width`. */
float diagonalBand (float u, float v, float position, float width)
{
    const auto distance = (u + v) * 0.5f - position;
    return std::exp (-(distance * distance) / (2.0f * width * width));
}

/** Normalised elliptical radius of a pixel in a picture stretched over an ellipse: 0 at the
    centre, 1 on the inscribed ellipse. */
float ellipticalRadius (int x, int y, int width, int height)
{
    const auto u = ((float) x + 0.5f) / (float) width * 2.0f - 1.0f;
    const auto v = ((float) y + 0.5f) / (float) height * 2.0f - 1.0f;
    return std::sqrt (u * u + v * v);
}

/** Noise that stays the same along a circle and changes from one ring to the next: the
    scratches of a surface turned or brushed on a lathe. */
class RingNoise
{
public:
    RingNoise (juce::int64 seed, int rings) : values ((size_t) rings + 1)
    {
        juce::Random random (seed);
        for (auto& value : values)
            value = random.nextFloat() * 2.0f - 1.0f;
    }

    float at (float radius) const
    {
        const auto position = juce::jlimit (0.0f, 1.0f, radius / 1.5f) * (float) (values.size() - 2);
        const auto index = (size_t) position;
        const auto fraction = position - (float) index;
        return values[index] + fraction * (values[index + 1] - values[index]);
    }

private:
    std::vector<float> values;
};

juce::Image discBaseTexture()
{
    juce::Random random (0x0d15cba5e);
    return greyImage (255, 118, [&] (int x, int y)
    {
        const auto fineGrain = (float) ((x * 7 + y * 13) % 5) - 2.0f;
        return 20.0f + fineGrain + random.nextFloat() * 6.0f - 3.0f;
    });
}

juce::Image grooveTexture()
{
    juce::Random random (0x6700be);
    const RingNoise scratches (0x6700bf, 150);
    constexpr int width = 510, height = 236;
    return greyImage (width, height, [&] (int x, int y)
    {
        const auto r = ellipticalRadius (x, y, width, height);
        const auto u = (float) x / width, v = (float) y / height;
        const auto grooves = std::sin (r * 45.0f * twoPi) * 6.0f + scratches.at (r) * 5.0f;
        const auto light = diagonalBand (u, v, 0.28f, 0.05f) + diagonalBand (u, v, 0.74f, 0.07f);
        return 58.0f + grooves + light * 55.0f + random.nextFloat() * 4.0f - 2.0f;
    });
}

juce::Image smoothTexture()
{
    juce::Random random (0x5300e4);
    constexpr int width = 510, height = 236;
    return greyImage (width, height, [&] (int x, int y)
    {
        const auto u = (float) x / width, v = (float) y / height;
        const auto sheen = diagonalBand (u, v, 0.35f, 0.12f);
        return 14.0f + sheen * 14.0f + random.nextFloat() * 2.0f - 1.0f;
    });
}

juce::Image platterTexture()
{
    juce::Random random (0x91a77e);
    const RingNoise brushing (0x91a77f, 500);
    constexpr int width = 510, height = 236;
    return greyImage (width, height, [&] (int x, int y)
    {
        const auto r = ellipticalRadius (x, y, width, height);
        const auto u = (float) x / width, v = (float) y / height;
        const auto light = diagonalBand (u, v, 0.22f, 0.06f) + 0.8f * diagonalBand (u, v, 0.68f, 0.09f);
        return 150.0f + brushing.at (r) * 12.0f + light * 70.0f + random.nextFloat() * 8.0f - 4.0f;
    });
}

//==============================================================================
// The editor's background, designed at 1096 x 664 and drawn at the scales 1, 1.25 and 1.5: dark
// smooth gradients with soft lights, dithered by a 4 x 4 ordered pattern so that the steps of
// the dark greys do not show as rings while the pictures still compress small.
constexpr int editorWidth = 1096, editorHeight = 664;

/** A grey picture of a design size at a scale; `shade` takes design coordinates. */
juce::Image ditheredGrey (int width, int height, float scale, const std::function<float (float x, float y)>& shade)
{
    static constexpr float bayer[4][4] = { { 0, 8, 2, 10 }, { 12, 4, 14, 6 }, { 3, 11, 1, 9 }, { 15, 7, 13, 5 } };
    return greyImage (juce::roundToInt ((float) width * scale), juce::roundToInt ((float) height * scale), [&] (int x, int y)
    {
        const auto dither = (bayer[y & 3][x & 3] + 0.5f) / 16.0f - 0.5f;
        return shade (((float) x + 0.5f) / scale, ((float) y + 0.5f) / scale) + dither;
    });
}

/** The common ground: from 0x24 at the top to 0x18 at the bottom, a little darker in the last
    24 units. */
float editorGround (float y)
{
    const auto t = juce::jlimit (0.0f, 1.0f, y / (float) editorHeight);
    const auto foot = juce::jlimit (0.0f, 1.0f, (y - (float) (editorHeight - 24)) / 24.0f);
    return (36.0f + (24.0f - 36.0f) * t) * (1.0f - 0.19f * foot);
}

/** A soft round light: `strength` grey levels at the centre, none from `radius` on. */
float softLight (float x, float y, float cx, float cy, float radius, float strength)
{
    const auto d = std::hypot (x - cx, y - cy) / radius;
    return d >= 1.0f ? 0.0f : strength * (1.0f - d) * (1.0f - d) * (1.0f + 2.0f * d);
}

juce::Image mainArtwork (float scale)
{
    // Light over the turntable and, quieter, over the meters.
    return ditheredGrey (editorWidth, editorHeight, scale, [] (float x, float y)
    { return editorGround (y) + softLight (x, y, 250.0f, 390.0f, 340.0f, 14.0f) + softLight (x, y, 800.0f, 420.0f, 280.0f, 7.0f); });
}

juce::Image inspectionArtwork (float scale)
{
    auto image = ditheredGrey (editorWidth, editorHeight, scale, [] (float, float y) { return editorGround (y); });
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    const juce::Rectangle<float> view (16.0f, 80.0f, (float) editorWidth - 32.0f, (float) editorHeight - 104.0f);
    g.setColour (juce::Colour (0xff131313));
    g.fillRoundedRectangle (view, 8.0f);
    g.setColour (juce::Colour (0x12ffffff));
    g.drawRoundedRectangle (view.reduced (0.5f), 8.0f, 1.0f);
    return image;
}

/** The right end of the picture when the processor is shown alone. */
juce::Image stripArtwork (float scale)
{
    return ditheredGrey (20, editorHeight, scale, [] (float x, float y)
    {
        const auto edge = x >= 19.0f ? -8.0f : (x >= 18.0f ? 3.0f : 0.0f);
        return editorGround (y) + edge;
    });
}

/** The product's emblem: a disc in perspective with its label and spindle hole, and a cutting
    stylus coming down onto it (even-odd filling). */
juce::Path emblem()
{
    juce::Path p;
    p.setUsingNonZeroWinding (false);
    p.addEllipse (0.0f, 12.0f, 43.0f, 23.0f);
    p.addEllipse (3.0f, 13.8f, 37.0f, 19.4f);
    p.addEllipse (14.5f, 19.5f, 14.0f, 8.0f);
    p.addEllipse (20.0f, 22.5f, 3.0f, 2.0f);
    juce::Path stylus;
    stylus.addTriangle (33.0f, 0.0f, 40.0f, 0.0f, 30.0f, 17.5f);
    p.addPath (stylus);
    return p;
}

/** A line of text in Open Sans Bold as an outline. */
juce::Path lettering (const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (TypefaceStore::getBoldFont (100.0f), text, 0.0f, 0.0f);
    juce::Path path;
    glyphs.createPath (path);
    return path;
}

bool writePath (const juce::Path& path, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);
    if (stream.failedToOpen())
    {
        std::fprintf (stderr, "cannot write %s\n", file.getFullPathName().toRawUTF8());
        return false;
    }
    path.writePathToStream (stream);
    std::printf ("%s path\n", file.getFullPathName().toRawUTF8());
    return true;
}

/** One lamp of `size` pixels: a dark bezel and a glass lens, dark when `light` is transparent,
    otherwise glowing in that colour with a highlight. */
void drawLamp (juce::Graphics& g, float size, juce::Colour light)
{
    const juce::Point<float> centre (size * 0.5f, size * 0.5f);
    const auto bezelRadius = size * 0.40f, lensRadius = size * 0.29f;
    const auto circle = [&centre] (float radius) { return juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre); };

    if (! light.isTransparent())
    {
        // A halo around the bezel, fading out before the frame's edge.
        juce::ColourGradient halo (light.withAlpha (0.55f), centre.x, centre.y, light.withAlpha (0.0f), centre.x, centre.y + size * 0.5f, true);
        g.setGradientFill (halo);
        g.fillEllipse (circle (size * 0.5f));
    }

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff5a5a5e), centre.x, centre.y - bezelRadius,
                                             juce::Colour (0xff141416), centre.x, centre.y + bezelRadius, false));
    g.fillEllipse (circle (bezelRadius));
    g.setColour (juce::Colour (0xff0c0c0d));
    g.fillEllipse (circle (lensRadius + size * 0.035f));

    const auto lensTop = light.isTransparent() ? juce::Colour (0xff4a4a4e) : light.interpolatedWith (juce::Colours::white, 0.65f);
    const auto lensEdge = light.isTransparent() ? juce::Colour (0xff18181a) : light;
    g.setGradientFill (juce::ColourGradient (lensTop, centre.x - lensRadius * 0.3f, centre.y - lensRadius * 0.35f,
                                             lensEdge, centre.x + lensRadius, centre.y + lensRadius, true));
    g.fillEllipse (circle (lensRadius));

    // The reflection of a window on the glass.
    g.setColour (juce::Colours::white.withAlpha (light.isTransparent() ? 0.18f : 0.6f));
    g.fillEllipse (juce::Rectangle<float> (lensRadius * 0.9f, lensRadius * 0.55f)
                       .withCentre (centre.translated (-lensRadius * 0.3f, -lensRadius * 0.5f)));
}

/** A vertical strip of six square lamps of `frame` pixels: dark, then lit in blue, pink, green,
    orange and white. */
juce::Image lampStrip (int frame)
{
    const juce::Colour lights[] = { juce::Colour (0x00000000), juce::Colour (0xff5aa8ff), juce::Colour (0xffff6fa8),
                                    juce::Colour (0xff5ee07a), juce::Colour (0xffffa53c), juce::Colour (0xfff4f4f4) };
    juce::Image strip (juce::Image::ARGB, frame, frame * 6, true);
    juce::Graphics g (strip);
    for (int i = 0; i < 6; ++i)
    {
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (0, i * frame);
        g.reduceClipRegion (0, 0, frame, frame);
        drawLamp (g, (float) frame, lights[i]);
    }
    return strip;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    const bool written = ! stream.failedToOpen() && png.writeImageToStream (image, stream);
    if (written)
        std::printf ("%s %d x %d\n", file.getFullPathName().toRawUTF8(), image.getWidth(), image.getHeight());
    else
        std::fprintf (stderr, "cannot write %s\n", file.getFullPathName().toRawUTF8());
    return written;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: orvane_artwork OUTPUT_FOLDER\n");
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    if (! folder.createDirectory())
    {
        std::fprintf (stderr, "cannot create %s\n", argv[1]);
        return 2;
    }

    const std::pair<const char*, juce::Image> pictures[] = {
        { "discBaseTexture.png", discBaseTexture() },
        { "grooveTexture.png", grooveTexture() },
        { "smoothTexture.png", smoothTexture() },
        { "platterTexture.png", platterTexture() },
        { "mainArtwork100.png", mainArtwork (1.0f) },
        { "mainArtwork125.png", mainArtwork (1.25f) },
        { "mainArtwork150.png", mainArtwork (1.5f) },
        { "inspectionArtwork100.png", inspectionArtwork (1.0f) },
        { "inspectionArtwork125.png", inspectionArtwork (1.25f) },
        { "inspectionArtwork150.png", inspectionArtwork (1.5f) },
        { "stripArtwork100.png", stripArtwork (1.0f) },
        { "stripArtwork125.png", stripArtwork (1.25f) },
        { "stripArtwork150.png", stripArtwork (1.5f) },
        { "lampStrip26.png", lampStrip (26) },
        { "lampStrip32.png", lampStrip (32) },
        { "lampStrip39.png", lampStrip (39) },
    };
    const std::pair<const char*, juce::Path> paths[] = {
        { "emblem.path", emblem() },
        { "productLettering.path", lettering ("ZEM Orvane") },
        { "subtitleLettering.path", lettering ("VINYL CUTTING LATHE") },
    };

    bool allWritten = true;
    for (const auto& [name, image] : pictures)
        allWritten = writePng (image, folder.getChildFile (name)) && allWritten;
    for (const auto& [name, path] : paths)
        allWritten = writePath (path, folder.getChildFile (name)) && allWritten;
    return allWritten ? 0 : 1;
}
