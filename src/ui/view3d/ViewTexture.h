#pragma once

#include <juce_opengl/juce_opengl.h>

#include <array>
#include <vector>

/** Pixels as GL takes them from the 3D view's images: width x height 32-bit pixels with the
    bytes blue, green, red, alpha and the rows reversed (GL's first row is the bottom one).
    RGB pixels get alpha 255, ARGB pixels are copied as they are (premultiplied), a single-
    channel pixel's value goes into all four bytes. An invalid image gives no pixels.
    [any thread] */
std::vector<juce::uint8> convertToGlPixels (const juce::Image& image);

/** One GL texture of the 3D view: its name (0 while none), its power-of-two size and the
    context that was current when it was made, which alone may delete it.
    [OpenGL thread, with a context current]
*/
class ViewTexture
{
public:
    /** Uploads one face (0 +X, 1 -X, 2 +Y, 3 -Y, 4 +Z, 5 -Z) of a cube map, made on first use
        with linear filtering and edges clamped. An image whose size is a power of two in both
        directions fills its face in one glTexImage2D; another is placed at the top of a face of
        the next powers of two. An invalid image makes an empty face. GL errors are cleared,
        not reported. */
    void loadCubeFace (const juce::Image& image, int face);

    /** Uploads a 2D texture the same way, made on first use with linear magnification and
        repeated edges, then makes its mipmaps and minifies through them. */
    void load2D (const juce::Image& image);

    /** Deletes the texture when the context current on this thread is the one that made it,
        and forgets its name and size; otherwise does nothing. */
    void release();

    GLuint getName() const noexcept { return name; }
    int getWidth() const noexcept { return width; }
    int getHeight() const noexcept { return height; }

private:
    /** Uploads the converted image to `target` of the bound texture, sized to powers of two. */
    void upload (GLenum target, const juce::Image& image, const std::vector<juce::uint8>& pixels);

    GLuint name = 0;
    int width = 0;
    int height = 0;
    juce::OpenGLContext* owner = nullptr;
};

/** Decodes one of the embedded images (an invalid image when the bytes do not decode) and,
    when it is valid and the environment caption is not empty, draws the caption on it: white at
    alpha 25/255, at a height of the image height / 40, centred in the lower half. The caption is
    set in the view's own bold face and filled as a path, so that the OpenGL thread shares no
    face, glyph cache or image cache with the message thread's painting. [any one thread at a
    time: the OpenGL thread] */
juce::Image loadTextureImage (const void* data, int size);

/** Decodes an image without JUCE's image cache (which belongs to the message thread) and
    without a caption; an invalid image when the bytes do not decode. [any thread] */
juce::Image decodeTextureImage (const void* data, int size);

/** The view's images as the OpenGL thread loads them into its textures. */
struct ViewTextureImages
{
    /** The environment cube's faces in cube-map order (+X, -X, +Y, -Y, +Z, -Z), captioned. */
    std::array<juce::Image, 6> environment;
    /** The reflectivity cube's faces in the same order. */
    std::array<juce::Image, 6> reflectivity;
    juce::Image label;

    /** Decodes every image from the embedded resources. [the OpenGL thread] */
    static ViewTextureImages decodeEmbedded();
};
