// Cube-map faces and the 2D texture uploaded to Mesa and read back with glGetTexImage.
#include "framework/resources/EmbeddedResources.h"
#include "support/GuiSnapshot.h"
#include "ui/view3d/ViewTexture.h"
#include "window/GlTestView.h"

using namespace juce::gl;

namespace
{
using ViewTextureGlTest = testsupport::GlTest;

/** An image whose every pixel differs from its neighbours. */
juce::Image pattern (juce::Image::PixelFormat format, int width, int height)
{
    // The image is created without clearing because the loops set each pixel. The channels wrap at
    // 256, so the pattern repeats every 256 pixels in both directions: a shift by one row is seen,
    // a shift by exactly 256 is not.
    juce::Image image (format, width, height, false);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) x, (juce::uint8) y, (juce::uint8) (x * 7 + y * 3), (juce::uint8) 255));
    return image;
}

// The sizes start at -1, so a size of 0 can only be GL's own answer. The test for an empty face
// depends on that.
struct Level
{
    GLint width = -1, height = -1;
    std::vector<juce::uint8> pixels;
};

/** Level `level` of `target` of the bound texture as blue, green, red, alpha bytes. */
Level readBack (GLenum target, int level = 0)
{
    Level result;
    glGetTexLevelParameteriv (target, level, GL_TEXTURE_WIDTH, &result.width);
    glGetTexLevelParameteriv (target, level, GL_TEXTURE_HEIGHT, &result.height);
    result.pixels.resize ((size_t) juce::jmax (0, result.width * result.height * 4));
    // Pack alignment is context state and may have been left at another value. With 1 the rows
    // follow each other without padding, whereas an alignment of 8 would stretch a one-pixel row
    // from 4 bytes to 8 and overrun the vector.
    glPixelStorei (GL_PACK_ALIGNMENT, 1);
    if (! result.pixels.empty())
        glGetTexImage (target, level, GL_BGRA, GL_UNSIGNED_BYTE, result.pixels.data());
    return result;
}

// GL numbers the six face targets consecutively as +X, -X, +Y, -Y, +Z, -Z, so face 2 is the
// positive Y side.
GLenum faceTarget (int face) { return (GLenum) (GL_TEXTURE_CUBE_MAP_POSITIVE_X + (GLenum) face); }

/** Rows [firstRow, firstRow + rows) of a face, `width` pixels wide from its left edge. */
std::vector<juce::uint8> rowsOf (const Level& level, int firstRow, int rows, int width)
{
    std::vector<juce::uint8> out;
    for (int row = firstRow; row < firstRow + rows; ++row)
    {
        // Rows are stepped by the level's full width but copied only `width` pixels wide. For a
        // 1000-pixel image in a 1024-pixel face that means steps of 4096 bytes and copies of 4000.
        // Row 0 is GL's first row, the bottom one.
        const auto* start = level.pixels.data() + (size_t) (row * level.width * 4);
        out.insert (out.end(), start, start + width * 4);
    }
    return out;
}

/** A picture of one face as read back, for a person: GL's first row at the bottom. */
juce::Image faceImage (const Level& level)
{
    // An empty level still gives a valid one-pixel transparent image, since the loops below then
    // do not run.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, level.width), juce::jmax (1, level.height), true);
    for (int y = 0; y < level.height; ++y)
        for (int x = 0; x < level.width; ++x)
        {
            // Image row 0 is taken from the last GL row, height - 1. The bytes lie as blue, green,
            // red, alpha, which is why the colour is built from p[2], p[1], p[0].
            const auto* p = level.pixels.data() + (size_t) (((level.height - 1 - y) * level.width + x) * 4);
            image.setPixelAt (x, y, juce::Colour (p[2], p[1], p[0], p[3]));
        }
    return image;
}

juce::Image embeddedEnvironmentImage (const char* name)
{
    int size = 0;
    const char* data = findEmbeddedResource (name, size);
    return loadTextureImage (data, size);
}
} // namespace

TEST_F (ViewTextureGlTest, APowerOfTwoFaceFillsItsFaceAndAnotherSizeTakesItsTopRows)
{
    const auto full = pattern (juce::Image::RGB, 1024, 1024);
    const auto smaller = pattern (juce::Image::RGB, 1000, 1000);
    view->runOnGlThread ([&] {
        ViewTexture texture;
        texture.loadCubeFace (full, 0);
        texture.loadCubeFace (smaller, 2);
        // An ASSERT inside the lambda leaves only the lambda, not the test.
        ASSERT_NE (texture.getName(), 0u);
        // readBack reads whichever texture is bound to the target, so the binding has to come
        // first.
        glBindTexture (GL_TEXTURE_CUBE_MAP, texture.getName());

        const auto first = readBack (faceTarget (0));
        EXPECT_EQ (first.width, 1024);
        EXPECT_EQ (first.height, 1024);
        EXPECT_TRUE (first.pixels == convertToGlPixels (full));

        const auto placed = readBack (faceTarget (2));
        EXPECT_EQ (placed.width, 1024);
        EXPECT_EQ (placed.height, 1024);
        // The width reported after loading the 1000-pixel image is that of the face, rounded up to
        // a power of two, and not that of the image.
        EXPECT_EQ (texture.getWidth(), 1024);
        // The image's rows run from GL row 24 (its bottom row) to 1023 (its top row).
        EXPECT_TRUE (rowsOf (placed, 24, 1000, 1000) == convertToGlPixels (smaller));
        texture.release();
        EXPECT_EQ (texture.getName(), 0u);
    });
}

TEST_F (ViewTextureGlTest, RgbArrivesOpaqueAndASingleChannelKeepsItsValueAsAlpha)
{
    auto single = juce::Image (juce::Image::SingleChannel, 4, 4, true);
    // A single-channel image stores only the alpha of a colour, so 99 is the pixel's whole value
    // and the zeros are dropped.
    single.setPixelAt (1, 1, juce::Colour::fromRGBA (0, 0, 0, 99));
    const auto rgb = pattern (juce::Image::RGB, 4, 4);
    view->runOnGlThread ([&] {
        ViewTexture texture;
        texture.loadCubeFace (rgb, 4);
        texture.loadCubeFace (single, 5);
        glBindTexture (GL_TEXTURE_CUBE_MAP, texture.getName());

        const auto opaque = readBack (faceTarget (4));
        // Alpha is the fourth byte of each pixel, so the check starts at 3 and goes on in steps of
        // 4.
        for (size_t i = 3; i < opaque.pixels.size(); i += 4)
            EXPECT_EQ (opaque.pixels[i], 255);

        // Image row 1 is GL row 2 of four.
        const auto grey = readBack (faceTarget (5));
        // Row 2, column 1 of a face four pixels wide is byte (2 * 4 + 1) * 4 = 36. All four
        // channels there hold 99, not the alpha alone, and the untouched pixel at the start stays
        // fully transparent.
        const auto* p = grey.pixels.data() + (2 * 4 + 1) * 4;
        EXPECT_EQ (std::vector<juce::uint8> (p, p + 4), std::vector<juce::uint8> (4, 99));
        EXPECT_EQ (grey.pixels[3], 0);
        texture.release();
    });
}

TEST_F (ViewTextureGlTest, TheEnvironmentCubeMapTakesOneImageForThreeFaces)
{
    // The wall picture is decoded once, and the faces that use it share its pixels, since a
    // juce::Image is a reference to them.
    const auto walls = embeddedEnvironmentImage ("environmentWalls_jpg");
    const juce::Image faces[6] = { walls, walls, embeddedEnvironmentImage ("environmentFarWall_jpg"), walls,
                                   embeddedEnvironmentImage ("environmentCeiling_jpg"), embeddedEnvironmentImage ("environmentFloor_jpg") };
    // The levels are read while the context is current and compared afterwards on the test's
    // thread. This relies on runOnGlThread returning only once its function has finished.
    std::vector<Level> levels;
    view->runOnGlThread ([&] {
        ViewTexture environment;
        for (int face = 0; face < 6; ++face)
            environment.loadCubeFace (faces[face], face);
        glBindTexture (GL_TEXTURE_CUBE_MAP, environment.getName());
        for (int face = 0; face < 6; ++face)
            levels.push_back (readBack (faceTarget (face)));
        environment.release();
    });

    // Stops here if the read-back did not deliver all six levels, because the loop indexes them
    // without a check.
    ASSERT_EQ (levels.size(), 6u);
    for (int face = 0; face < 6; ++face)
    {
        EXPECT_EQ (levels[(size_t) face].width, 1024) << face;
        EXPECT_TRUE (levels[(size_t) face].pixels == convertToGlPixels (faces[face])) << face;
        testsupport::writeArtefact (faceImage (levels[(size_t) face]).rescaled (256, 256), {}, "face" + juce::String (face));
    }
    EXPECT_TRUE (levels[1].pixels == levels[0].pixels && levels[3].pixels == levels[0].pixels);
    EXPECT_FALSE (levels[2].pixels == levels[0].pixels);
}

TEST_F (ViewTextureGlTest, AnImageThatDidNotDecodeMakesAnEmptyFace)
{
    view->runOnGlThread ([&] {
        ViewTexture texture;
        texture.loadCubeFace (pattern (juce::Image::RGB, 8, 8), 0);
        // A null image must not disturb the face loaded before it: face 1 becomes 0 by 0 while
        // face 0 keeps its width of 8.
        texture.loadCubeFace ({}, 1);
        glBindTexture (GL_TEXTURE_CUBE_MAP, texture.getName());
        const auto empty = readBack (faceTarget (1));
        EXPECT_EQ (empty.width, 0);
        EXPECT_EQ (empty.height, 0);
        EXPECT_EQ (readBack (faceTarget (0)).width, 8);
        texture.release();
    });
}

TEST_F (ViewTextureGlTest, TheLabelGetsMipmapsDownToOnePixel)
{
    int size = 0;
    const char* data = findEmbeddedResource ("label_png", size);
    const auto label = juce::ImageFileFormat::loadFrom (data, (size_t) size);
    ASSERT_TRUE (label.isValid());

    view->runOnGlThread ([&] {
        ViewTexture texture;
        texture.load2D (label);
        glBindTexture (GL_TEXTURE_2D, texture.getName());
        GLint minFilter = 0, wrap = 0;
        glGetTexParameteriv (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        glGetTexParameteriv (GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
        // This filter samples between mipmap levels, so the texture is only complete when the
        // whole chain exists. The level sizes are checked below for that reason.
        EXPECT_EQ (minFilter, (GLint) GL_LINEAR_MIPMAP_LINEAR);
        EXPECT_EQ (wrap, (GLint) GL_REPEAT);

        const auto base = readBack (GL_TEXTURE_2D, 0);
        EXPECT_EQ (base.width, 2048);
        EXPECT_TRUE (base.pixels == convertToGlPixels (label));
        EXPECT_EQ (readBack (GL_TEXTURE_2D, 1).width, 1024);
        // Each level halves the one before, so level n is 2048 >> n wide: 1024 at level 1, 256 at
        // level 3 and 1 at level 11, the last of the chain.
        EXPECT_EQ (readBack (GL_TEXTURE_2D, 11).width, 1);

        // The mipmap halfway down shows the round label on its transparent corners.
        testsupport::writeArtefact (faceImage (readBack (GL_TEXTURE_2D, 3)), {}, "labelLevel3");
        texture.release();
    });
}

TEST_F (ViewTextureGlTest, AReleaseUnderAnotherContextDeletesNothing)
{
    testsupport::GlTestView other (32, 32);
    if (const auto reason = other.waitForContext(); reason.isNotEmpty())
        FAIL() << "no second context: " << reason;

    // Declared outside the lambdas because it is used under two contexts in turn. It has to be
    // released under the first one before it goes.
    ViewTexture texture;
    view->runOnGlThread ([&] { texture.loadCubeFace (pattern (juce::Image::RGB, 16, 16), 0); });
    const auto name = texture.getName();
    ASSERT_NE (name, 0u);

    // A texture name has meaning only in its own context, and the same number could belong to
    // another texture here. The release therefore has to leave both the GL texture and the
    // object's name and size alone.
    other.runOnGlThread ([&] { texture.release(); });
    EXPECT_EQ (texture.getName(), name);
    EXPECT_EQ (texture.getWidth(), 16);

    view->runOnGlThread ([&] {
        // Only the owning context can tell whether the texture survived, so the question is put
        // there. The release that follows then succeeds because the object still knows its name.
        EXPECT_EQ (glIsTexture (name), GL_TRUE);
        texture.release();
        EXPECT_EQ (glIsTexture (name), GL_FALSE);
    });
    EXPECT_EQ (texture.getName(), 0u);
}
