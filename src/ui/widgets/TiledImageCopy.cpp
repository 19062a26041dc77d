#include "ui/widgets/TiledImageCopy.h"

#include "ui/widgets/SoftwareRendererState.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace layers
{
namespace
{
/** One row of the fill from one row of the source: `count` pixels blended as JUCE's tiled fill
    blends them. The common cases (an opaque picture, or a picture copied at full opacity into
    the window's 32-bit pixels) skip the general blend. */
template <class DestPixel, class SrcPixel>
void blendRow (juce::uint8* dest, int destStride, const juce::uint8* src, int srcStride, int count, juce::uint32 extraAlpha) noexcept
{
    constexpr bool intoArgb = std::is_same_v<DestPixel, juce::PixelARGB>;
    if (extraAlpha >= 0xfe && intoArgb && destStride == 4)
    {
        auto* out = reinterpret_cast<juce::uint32*> (dest);
        if constexpr (std::is_same_v<SrcPixel, juce::PixelRGB>)
        {
            if (srcStride == 3) // an RGB pixel blended onto ARGB sets it, opaque
            {
                int i = 0;
               #if JUCE_LITTLE_ENDIAN && ! (JUCE_MAC || JUCE_ANDROID) // pixels stored blue, green, red
                // Blue, green and red read as one word with the next pixel's blue on top, which the
                // alpha replaces; the run's last pixel is read bytewise, so no read passes its end.
                for (; i < count - 1; ++i, src += 3)
                {
                    juce::uint32 bgr;
                    std::memcpy (&bgr, src, sizeof (bgr));
                    out[i] = bgr | 0xff000000u;
                }
               #endif
                for (; i < count; ++i, src += 3)
                    out[i] = reinterpret_cast<const juce::PixelRGB*> (src)->getNativeARGB();
                return;
            }
        }
        else if constexpr (std::is_same_v<SrcPixel, juce::PixelARGB>)
        {
            if (srcStride == 4)
            {
                const auto* in = reinterpret_cast<const juce::PixelARGB*> (src);
                const auto copyPixel = [in, out] (int i) // premultiplied: an opaque pixel replaces, a clear one leaves
                {
                    const auto alpha = in[i].getAlpha();
                    if (alpha == 0xff)
                        out[i] = in[i].getNativeARGB();
                    else if (alpha != 0)
                        reinterpret_cast<juce::PixelARGB*> (out + i)->blend (in[i]);
                };
                int i = 0;
               #if defined(__SSE2__)
                // Four at a time: most fours of a kept picture are all opaque or all clear.
                const auto alphaBits = _mm_set1_epi32 ((int) 0xff000000u);
                for (; i + 4 <= count; i += 4)
                {
                    const auto four = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (in + i));
                    const auto alphas = _mm_and_si128 (four, alphaBits);
                    if (_mm_movemask_epi8 (_mm_cmpeq_epi32 (alphas, alphaBits)) == 0xffff)
                        _mm_storeu_si128 (reinterpret_cast<__m128i*> (out + i), four);
                    else if (_mm_movemask_epi8 (_mm_cmpeq_epi32 (alphas, _mm_setzero_si128())) != 0xffff)
                        for (int k = i; k < i + 4; ++k)
                            copyPixel (k);
                }
               #endif
                for (; i < count; ++i)
                    copyPixel (i);
                return;
            }
        }
    }

    for (int i = 0; i < count; ++i, dest += destStride, src += srcStride)
    {
        auto& destPixel = *reinterpret_cast<DestPixel*> (dest);
        const auto& srcPixel = *reinterpret_cast<const SrcPixel*> (src);
        if (extraAlpha >= 0xfe)
            destPixel.blend (srcPixel);
        else
            destPixel.blend (srcPixel, extraAlpha);
    }
}

/** Asks for a source row's bytes ahead of their use. A frame copies short rows from all over a
    large picture, each row from memory the cache has lost: asked for a few rows ahead, their
    loads overlap instead of each waiting in turn. */
inline void prefetch (const juce::uint8* first, int bytes) noexcept
{
   #if defined(__GNUC__)
    constexpr int cacheLine = 64;
    for (int offset = 0; offset < bytes; offset += cacheLine)
        __builtin_prefetch (first + offset);
    __builtin_prefetch (first + bytes - 1);
   #else
    juce::ignoreUnused (first, bytes);
   #endif
}

/** One rectangle of the fill: each row from its source row, the source column of its first
    pixel found once per row and wrapped at the image's right edge. */
template <class DestPixel, class SrcPixel>
void copyRectangle (const juce::Image::BitmapData& dest, const juce::Image::BitmapData& src, juce::Rectangle<int> area,
                    juce::Point<int> imageOrigin, juce::uint32 extraAlpha)
{
    constexpr int rowsAhead = 4;
    const int firstColumn = juce::negativeAwareModulo (area.getX() - imageOrigin.x, src.width);
    const int firstRun = std::min (area.getWidth(), src.width - firstColumn);
    const auto sourceRowOf = [&] (int y) { return juce::negativeAwareModulo (y - imageOrigin.y, src.height); };
    const auto prefetchRow = [&] (int y) { prefetch (src.getPixelPointer (firstColumn, sourceRowOf (y)), firstRun * src.pixelStride); };

    for (int y = area.getY(); y < std::min (area.getY() + rowsAhead, area.getBottom()); ++y)
        prefetchRow (y);

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        if (y + rowsAhead < area.getBottom())
            prefetchRow (y + rowsAhead);
        auto* destPixels = dest.getPixelPointer (area.getX(), y);
        const int sourceRow = sourceRowOf (y);
        int column = firstColumn;
        for (int left = area.getWidth(); left > 0;)
        {
            const int run = std::min (left, src.width - column);
            blendRow<DestPixel, SrcPixel> (destPixels, dest.pixelStride, src.getPixelPointer (column, sourceRow), src.pixelStride, run, extraAlpha);
            destPixels += run * dest.pixelStride;
            left -= run;
            column = 0;
        }
    }
}

template <class DestPixel>
bool copyRectangles (const juce::Image::BitmapData& dest, const juce::Image::BitmapData& src, const juce::RectangleList<int>& area,
                     juce::Point<int> imageOrigin, juce::uint32 extraAlpha)
{
    const auto copyEach = [&] (auto srcPixelType)
    {
        using SrcPixel = decltype (srcPixelType);
        for (const auto& rectangle : area)
            copyRectangle<DestPixel, SrcPixel> (dest, src, rectangle, imageOrigin, extraAlpha);
        return true;
    };
    switch (src.pixelFormat)
    {
        case juce::Image::ARGB: return copyEach (juce::PixelARGB {});
        case juce::Image::RGB: return copyEach (juce::PixelRGB {});
        case juce::Image::SingleChannel:
        case juce::Image::UnknownFormat:
        default: return false;
    }
}
} // namespace

bool copyTiledFill (juce::Graphics& g, juce::Rectangle<int> area)
{
    auto* state = renderer::stateOf (g);
    if (state == nullptr || ! state->fillType.isTiledImage() || state->transform.isRotated)
        return false;
    if (state->clip == nullptr)
        return true; // nothing of it shows

    auto* clip = renderer::rectangleClipOf (*state);
    if (clip == nullptr)
        return false;

    // Where JUCE's fill would land: the area in device pixels, within the clip.
    const auto target = state->transform.isOnlyTranslated ? state->transform.translated (area) : state->transform.transformed (area);
    auto covered = clip->clip;
    covered.clipTo (clip->getClipBounds().getIntersection (target));
    if (covered.isEmpty())
        return true;

    // Drawn unresampled only when the image lands on whole pixels, as JUCE decides it.
    const auto placement = state->transform.getTransformWith (state->fillType.transform);
    if (! renderer::SavedState::isOnlyTranslationAllowingError (placement, 0.002f))
        return false;
    auto x = (int) (placement.getTranslationX() * 256.0f);
    auto y = (int) (placement.getTranslationY() * 256.0f);
    if (state->interpolationQuality != juce::Graphics::lowResamplingQuality && ((x | y) & 224) != 0)
        return false;
    const juce::Point<int> imageOrigin ((x + 128) >> 8, (y + 128) >> 8);

    const auto& image = state->fillType.image;
    if (image.isNull())
        return true;
    const juce::Image::BitmapData dest (state->image, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData src (image, juce::Image::BitmapData::readOnly);
    const auto extraAlpha = (juce::uint32) state->fillType.colour.getAlpha() + 1;
    switch (dest.pixelFormat)
    {
        case juce::Image::ARGB: return copyRectangles<juce::PixelARGB> (dest, src, covered, imageOrigin, extraAlpha);
        case juce::Image::RGB: return copyRectangles<juce::PixelRGB> (dest, src, covered, imageOrigin, extraAlpha);
        case juce::Image::SingleChannel:
        case juce::Image::UnknownFormat:
        default: return false;
    }
}
} // namespace layers
