/*
 * Checks how the view's texture images are loaded and converted into the byte order used for
 * OpenGL. Small hand-made images pin down the order of channels and rows, and an embedded image is
 * loaded with and without its caption to measure what the caption adds. The last test decodes the
 * embedded images on a second thread while the first measures and draws text; two atomics carry
 * the stop signal and the number of finished loads between them.
 */
#include "framework/resources/EmbeddedResources.h"
#include "support/GuiSnapshot.h"
#include "ui/theme/TypefaceStore.h"
#include "ui/view3d/ViewTexture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// Decodes the resource directly instead of through loadTextureImage, so the image comes without a
// caption.
juce::Image embeddedImage (const char* name)
{
    int size = 0;
    const char* data = findEmbeddedResource (name, size);
    return juce::ImageFileFormat::loadFrom (data, (size_t) size);
}

std::vector<juce::uint8> bytes (std::initializer_list<int> values)
{
    std::vector<juce::uint8> result;
    for (auto v : values)
        result.push_back ((juce::uint8) v);
    return result;
}
} // namespace

TEST (ViewTexturePixels, FourColoursLandAsBlueGreenRedAlphaWithTheRowsReversed)
{
    // All twelve colour values differ, so a swapped channel, a mirrored row or a wrong row order
    // each changes the expected bytes.
    juce::Image image (juce::Image::ARGB, 2, 2, true);
    image.setPixelAt (0, 0, juce::Colour::fromRGBA (10, 20, 30, 255));
    image.setPixelAt (1, 0, juce::Colour::fromRGBA (40, 50, 60, 255));
    image.setPixelAt (0, 1, juce::Colour::fromRGBA (70, 80, 90, 255));
    image.setPixelAt (1, 1, juce::Colour::fromRGBA (100, 110, 120, 255));

    // The image's bottom row comes first.
    EXPECT_EQ (convertToGlPixels (image), bytes ({ 90, 80, 70, 255, 120, 110, 100, 255, 30, 20, 10, 255, 60, 50, 40, 255 }));
}

TEST (ViewTexturePixels, RgbGetsAlpha255AndASingleChannelIsCopiedIntoEveryByte)
{
    // One pixel per row: at three bytes a pixel, padding at the end of a row would end up in the
    // result if the conversion ignored the line stride.
    juce::Image rgb (juce::Image::RGB, 1, 2, false);
    rgb.setPixelAt (0, 0, juce::Colour::fromRGB (1, 2, 3));
    rgb.setPixelAt (0, 1, juce::Colour::fromRGB (4, 5, 6));
    EXPECT_EQ (convertToGlPixels (rgb), bytes ({ 6, 5, 4, 255, 3, 2, 1, 255 }));

    juce::Image single (juce::Image::SingleChannel, 2, 1, true);
    // A single-channel image keeps only the alpha of the colour set, so 77 is what gets stored and
    // the zeros are dropped.
    single.setPixelAt (0, 0, juce::Colour::fromRGBA (0, 0, 0, 77));
    single.setPixelAt (1, 0, juce::Colour::fromRGBA (0, 0, 0, 200));
    EXPECT_EQ (convertToGlPixels (single), bytes ({ 77, 77, 77, 77, 200, 200, 200, 200 }));

    EXPECT_TRUE (convertToGlPixels ({}).empty());
}

TEST (ViewTextureImages, TheCaptionChangesOnlyTheLowerHalfAtAlpha25)
{
    int size = 0;
    const char* data = findEmbeddedResource ("environmentFarWall_jpg", size);
    // An ASSERT, because the pointer and size go straight into both loaders below.
    ASSERT_NE (data, nullptr);
    const auto plain = juce::ImageFileFormat::loadFrom (data, (size_t) size);
    const auto captioned = loadTextureImage (data, size);
    ASSERT_EQ (captioned.getBounds(), plain.getBounds());

    int changedAbove = 0, changedBelow = 0, tooStrong = 0, strongest = 0;
    for (int y = 0; y < plain.getHeight(); ++y)
        for (int x = 0; x < plain.getWidth(); ++x)
        {
            const auto before = plain.getPixelAt (x, y), after = captioned.getPixelAt (x, y);
            if (before == after)
                continue;
            (y < plain.getHeight() / 2 ? changedAbove : changedBelow) += 1;
            // White over the wall at up to 25/255 coverage: never more than that share of the way
            // to white.
            const int room = 255 - before.getGreen();
            const int added = after.getGreen() - before.getGreen();
            // Expresses the change as a coverage out of 255. Green raised from 204 to 209 has room
            // 51, and 255 * 5 / 51 gives 25. The jmax keeps a pixel already at 255 from dividing
            // by zero.
            strongest = juce::jmax (strongest, juce::roundToInt (255.0 * added / juce::jmax (1, room)));
            // The limit is 25/255 of the room, rounded up, plus one level for rounding. With room
            // 51 that is 5 + 1, so a rise of 6 passes and 7 counts as too strong; a darker pixel
            // counts as well.
            tooStrong += (added < 0 || added > (room * 25 + 254) / 255 + 1) ? 1 : 0;
        }
    EXPECT_EQ (changedAbove, 0);
    EXPECT_GT (changedBelow, 300);
    EXPECT_EQ (tooStrong, 0);
    // With a room of 100, one level of green is worth 2.55 on this scale, so rounding alone can
    // move the peak by nearly the tolerance.
    EXPECT_NEAR (strongest, 25, 3);

    // A second load draws the caption once again, not over the first one.
    EXPECT_TRUE (testsupport::imagesEqual (loadTextureImage (data, size), captioned));
    testsupport::writeArtefact (captioned.rescaled (512, 512), {}, "captionedFarWall");
}

TEST (ViewTextureImages, BytesThatDoNotDecodeGiveAnInvalidImage)
{
    const char garbage[] = "not an image at all";
    EXPECT_FALSE (loadTextureImage (garbage, (int) sizeof (garbage)).isValid());
    EXPECT_FALSE (loadTextureImage (nullptr, 0).isValid());
}

TEST (ViewTextureImages, TheEmbeddedImagesHaveTheirSizesAndTheLabelItsShape)
{
    struct Expected
    {
        const char* name;
        int size;
    };
    for (const auto& e : { Expected { "environmentWalls_jpg", 1024 }, Expected { "environmentFarWall_jpg", 1024 },
                           Expected { "environmentCeiling_jpg", 1024 }, Expected { "environmentFloor_jpg", 1024 },
                           Expected { "reflectivityWalls_png", 256 }, Expected { "reflectivityFloor_png", 256 },
                           Expected { "label_png", 2048 } })
    {
        SCOPED_TRACE (e.name);
        const auto image = embeddedImage (e.name);
        // A failure here leaves the whole test, so the remaining images and the label's shape go
        // unchecked.
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), e.size);
        EXPECT_EQ (image.getHeight(), e.size);
        testsupport::writeArtefact (e.size > 512 ? image.rescaled (512, 512) : image, {}, e.name);
    }

    const auto label = embeddedImage ("label_png");
    // Without an alpha channel each pixel would read as opaque, and the transparency checks would
    // fail for that reason alone.
    EXPECT_TRUE (label.hasAlphaChannel());
    // Transparent corners and centre hole; opaque from just outside the hole to the edge.
    for (const auto& [x, y] : { std::pair { 0, 0 }, { 2047, 0 }, { 0, 2047 }, { 2047, 2047 }, { 1024, 1024 }, { 1024 + 70, 1024 } })
        EXPECT_EQ (label.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;
    // Together with the points above, this places the rim of the hole between 70 and 100 px from
    // the centre, and carries the opaque part to within 4 px of the top, left and right sides.
    for (const auto& [x, y] : { std::pair { 1024 + 100, 1024 }, { 1024, 4 }, { 4, 1024 }, { 2043, 1024 }, { 1024, 1600 } })
        EXPECT_EQ (label.getPixelAt (x, y).getAlpha(), 255) << x << ", " << y;
}

TEST (ViewTextureImages, TheOpenGLThreadsLoadSharesNoFaceOrGlyphWithTheMessageThreadsText)
{
    // A store made afresh: no face has loaded a glyph yet, so both threads add glyphs while the
    // other works. Under ThreadSanitizer this shows any face, glyph cache entry or image cache
    // the two share (no suppression covers glyphs).
    TypefaceStore::deleteInstance();

    // The thread captures both atomics by reference, so they have to outlive it. Nothing between
    // its start and the join may leave the function, since destroying a joinable std::thread
    // terminates the program; the checks in the loop are therefore EXPECT and not ASSERT.
    std::atomic<bool> loading { true };
    std::atomic<int> loads { 0 };
    std::thread openGlThread ([&] {
        while (loading)
        {
            const auto images = ViewTextureImages::decodeEmbedded();
            // Only a load with a valid label and a valid third environment image counts, and the
            // text loop does not end before two have been counted.
            loads += images.label.isValid() && images.environment[2].isValid() ? 1 : 0;
        }
    });

    // Menu texts measured and painted as the message thread's menus and labels do, in every face
    // but the view's own pair, with new characters in every round until the loads are through.
    juce::Image canvas (juce::Image::ARGB, 300, 30, true);
    juce::Graphics g (canvas);
    for (int round = 0; round < 40 || loads.load() < 2; ++round)
    {
        juce::String text ("Inspect last 18.0 sec ");
        // Appends twelve characters and moves on by twelve each round, wrapping after 94. Even
        // rounds draw from 0x21 to 0x7e, odd ones from 0xa1 to 0xfe: round 0 gives 0x21 to 0x2c,
        // round 1 gives 0xad to 0xb8.
        for (int k = 0; k < 12; ++k)
            text += juce::String::charToString ((juce::juce_wchar) (0x21 + (round * 12 + k) % 0x5e + (round % 2 == 0 ? 0 : 0x80)));
        for (int face = 0; face < TypefaceStore::numFaces; ++face)
        {
            if (face == TypefaceStore::viewBold || face == TypefaceStore::viewBoldItalic)
                continue;
            // The height cycles through 13 to 17, so characters that come round again may do so at
            // another size.
            const auto font = TypefaceStore::getFontOnFace (face, 13.0f + (float) (round % 5));
            EXPECT_GT (font.getStringWidthFloat (text), 0.0f);
            g.setFont (font);
            g.drawText (text, canvas.getBounds(), juce::Justification::centredLeft, false);
        }
    }
    // Has to come before the join, which would otherwise wait for a loop that never stops. A load
    // already under way is still finished and counted.
    loading = false;
    openGlThread.join();
    EXPECT_GE (loads.load(), 2);
}
