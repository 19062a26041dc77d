/*
 * Turns embedded pictures into GL textures for the 3D view. Decoding yields juce images, some with
 * a faint caption drawn in; a load call converts one to bottom-up BGRA bytes, binds the texture,
 * generating its name on first use, and passes both to upload, which pads the size to powers of
 * two. Loading and releasing make GL calls and so need a current context, while decoding and
 * conversion touch no GL state. Images that fail to decode travel the same path and end as
 * textures of size 0.
 */
#include "ui/view3d/ViewTexture.h"

#include "framework/resources/EmbeddedResources.h"
#include "ui/theme/TypefaceStore.h"
#include "ui/view3d/ViewCaption.h"

using namespace juce::gl;

namespace
{
/** The smallest power of two not below `size`; 0 for 0. */
int powerOfTwoAtLeast (int size)
{
    if (size <= 0)
        return 0;
    // Doubling from 1 keeps a size that is already a power of two: 512 gives 512, while 600 passes
    // 512 and gives 1024.
    int power = 1;
    while (power < size)
        power *= 2;
    return power;
}

void clearGlErrors()
{
    while (glGetError() != GL_NO_ERROR)
    {
    }
}
} // namespace

std::vector<juce::uint8> convertToGlPixels (const juce::Image& image)
{
    if (! image.isValid())
        return {};

    const int imageWidth = image.getWidth();
    const int imageHeight = image.getHeight();
    std::vector<juce::uint8> pixels ((size_t) imageWidth * (size_t) imageHeight * 4);
    const juce::Image::BitmapData source (image, juce::Image::BitmapData::readOnly);
    const auto format = image.getFormat();

    for (int y = 0; y < imageHeight; ++y)
    {
        // Source row 0 goes to the last output row: in an image 4 rows high, y = 0 writes row 3
        // and y = 3 writes row 0.
        auto* out = pixels.data() + (size_t) (imageHeight - 1 - y) * (size_t) imageWidth * 4;
        const auto* in = source.getLinePointer (y);
        for (int x = 0; x < imageWidth; ++x, out += 4, in += source.pixelStride)
        {
            // JUCE keeps RGB and ARGB pixels in memory as blue, green, red (, alpha).
            if (format == juce::Image::RGB)
            {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
                out[3] = 255;
            }
            else if (format == juce::Image::ARGB)
            {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
                out[3] = in[3];
            }
            else
            {
                out[0] = out[1] = out[2] = out[3] = in[0];
            }
        }
    }
    return pixels;
}

void ViewTexture::upload (GLenum target, const juce::Image& image, const std::vector<juce::uint8>& pixels)
{
    clearGlErrors();
    // The rows in `pixels` follow one another without padding. With an alignment of 8 left set
    // from elsewhere, GL would expect padding after rows of odd width.
    glPixelStorei (GL_UNPACK_ALIGNMENT, 1);
    clearGlErrors();

    // No pixels means an invalid image: both sizes become 0, the comparison below holds, and an
    // empty level is defined from a null pointer.
    const int imageWidth = pixels.empty() ? 0 : image.getWidth();
    const int imageHeight = pixels.empty() ? 0 : image.getHeight();
    width = powerOfTwoAtLeast (imageWidth);
    height = powerOfTwoAtLeast (imageHeight);

    if (width == imageWidth && height == imageHeight)
    {
        glTexImage2D (target, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.empty() ? nullptr : pixels.data());
    }
    else
    {
        // The image takes the top rows of the face (GL's rows run upwards).
        glTexImage2D (target, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        // A 600 x 400 image gets a 1024 x 512 level and starts at row 112, so that it ends at the
        // top edge. The storage was allocated without data, so the texels outside the image are
        // undefined.
        glTexSubImage2D (target, 0, 0, height - imageHeight, imageWidth, imageHeight, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    }
    clearGlErrors();
}

void ViewTexture::loadCubeFace (const juce::Image& image, int face)
{
    if (face < 0 || face > 5)
        return;

    const auto pixels = convertToGlPixels (image);
    owner = juce::OpenGLContext::getCurrentContext();
    if (name == 0)
    {
        clearGlErrors();
        glGenTextures (1, &name);
    }
    // upload works on whatever is bound, so the binding has to come first. The six faces share
    // this one name; width and height describe the face loaded last.
    glBindTexture (GL_TEXTURE_CUBE_MAP, name);
    glTexParameteri (GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri (GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri (GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri (GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri (GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    upload ((GLenum) (GL_TEXTURE_CUBE_MAP_POSITIVE_X + (GLenum) face), image, pixels);
}

void ViewTexture::load2D (const juce::Image& image)
{
    const auto pixels = convertToGlPixels (image);
    owner = juce::OpenGLContext::getCurrentContext();
    if (name == 0)
    {
        glGenTextures (1, &name);
        glBindTexture (GL_TEXTURE_2D, name);
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    else
    {
        glBindTexture (GL_TEXTURE_2D, name);
    }
    // Level 0 has to be in place before the mipmaps are made, as they are computed from it.
    upload (GL_TEXTURE_2D, image, pixels);

    // JUCE's function table loads glGenerateMipmap with the context.
    if (glGenerateMipmap != nullptr)
        glGenerateMipmap (GL_TEXTURE_2D);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    clearGlErrors();
}

void ViewTexture::release()
{
    // Names are plain numbers that another context may use for its own texture, so deleting under
    // the wrong one could destroy an unrelated texture. The name is kept then, and a later call
    // under the right context can still delete it.
    if (name == 0 || owner == nullptr || owner != juce::OpenGLContext::getCurrentContext())
        return;
    glDeleteTextures (1, &name);
    name = 0;
    width = 0;
    height = 0;
}

juce::Image decodeTextureImage (const void* data, int size)
{
    if (data == nullptr || size <= 0)
        return {};
    return juce::ImageFileFormat::loadFrom (data, (size_t) size);
}

juce::Image loadTextureImage (const void* data, int size)
{
    auto image = decodeTextureImage (data, size);
    const auto caption = viewcaption::environmentCaption();
    if (! image.isValid() || caption.isEmpty())
        return image;

    // As Graphics::drawText lays out one line, but filled as a path: drawn text would go through
    // the software renderer's process-wide glyph cache, which the message thread paints with.
    const auto font = TypefaceStore::getFontOnFace (TypefaceStore::viewBold, (float) (image.getHeight() / 40));
    const juce::Rectangle<float> area (0.0f, (float) (image.getHeight() / 2), (float) image.getWidth(), (float) (image.getHeight() / 2));
    juce::GlyphArrangement glyphs;
    // The line is laid out from the origin, cut off without an ellipsis if wider than the image,
    // and only then moved into place by justifyGlyphs.
    glyphs.addCurtailedLineOfText (font, caption, 0.0f, 0.0f, area.getWidth(), false);
    glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                          juce::Justification::centred);
    juce::Path path;
    glyphs.createPath (path);

    juce::Graphics g (image);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 25));
    g.fillPath (path);
    return image;
}

ViewTextureImages ViewTextureImages::decodeEmbedded()
{
    const auto embedded = [] (const char* name, bool captioned) {
        int size = 0;
        const char* data = findEmbeddedResource (name, size);
        return captioned ? loadTextureImage (data, size) : decodeTextureImage (data, size);
    };

    ViewTextureImages images;
    // Decoded and captioned once, then used for three faces: copies of a juce::Image share the
    // same pixels.
    const auto walls = embedded ("environmentWalls_jpg", true);
    // In this order the ceiling is +Z and the floor -Z, so the cube's vertical axis is Z and the
    // far wall lies on +Y.
    images.environment = { walls, walls, embedded ("environmentFarWall_jpg", true), walls,
                           embedded ("environmentCeiling_jpg", true), embedded ("environmentFloor_jpg", true) };
    const auto reflectiveWalls = embedded ("reflectivityWalls_png", false);
    images.reflectivity = { reflectiveWalls, reflectiveWalls, reflectiveWalls, reflectiveWalls, reflectiveWalls,
                            embedded ("reflectivityFloor_png", false) };
    images.label = embedded ("label_png", false);
    return images;
}
