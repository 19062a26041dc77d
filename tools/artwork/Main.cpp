// orvane_artwork: draws the editor's bitmap artwork and writes it as PNG files.
//
//     orvane_artwork OUTPUT_FOLDER
//
// Every picture comes from a fixed seed, so a run writes the same files again. The files are
// committed under resources/images/ and compiled into the plug-in; run this after changing a
// drawing and commit the result.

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
    };

    bool allWritten = true;
    for (const auto& [name, image] : pictures)
        allWritten = writePng (image, folder.getChildFile (name)) && allWritten;
    return allWritten ? 0 : 1;
}
