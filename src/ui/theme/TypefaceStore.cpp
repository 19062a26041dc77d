/*
 * Builds typefaces from font data linked into the program and hands out fonts on them. A font
 * request goes through getSharedFace, which has the holder find or create the store and copies one
 * face reference inside the callback; fontOn then sets the height. The Open Sans faces live in the
 * store and can be released and made again, while the icon typeface is a separate static that
 * releasing the store does not touch.
 */
#include "ui/theme/TypefaceStore.h"

#include "BinaryData.h"

namespace
{
struct FaceData
{
    const char* data;
    int size;
};

// The index is a Face slot, not a position in creationOrder. Both bold pairs point at the same
// bytes, and an unknown index gives null data of size 0.
FaceData embeddedFace (int index)
{
    switch (index)
    {
        case TypefaceStore::light:          return { BinaryData::OpenSansLight_ttf, BinaryData::OpenSansLight_ttfSize };
        case TypefaceStore::lightItalic:    return { BinaryData::OpenSansLightItalic_ttf, BinaryData::OpenSansLightItalic_ttfSize };
        case TypefaceStore::regular:        return { BinaryData::OpenSansRegular_ttf, BinaryData::OpenSansRegular_ttfSize };
        case TypefaceStore::italic:         return { BinaryData::OpenSansItalic_ttf, BinaryData::OpenSansItalic_ttfSize };
        case TypefaceStore::semiBold:       return { BinaryData::OpenSansSemibold_ttf, BinaryData::OpenSansSemibold_ttfSize };
        case TypefaceStore::semiBoldItalic: return { BinaryData::OpenSansSemiboldItalic_ttf, BinaryData::OpenSansSemiboldItalic_ttfSize };
        case TypefaceStore::bold:
        case TypefaceStore::viewBold:       return { BinaryData::OpenSansBold_ttf, BinaryData::OpenSansBold_ttfSize };
        case TypefaceStore::boldItalic:
        case TypefaceStore::viewBoldItalic: return { BinaryData::OpenSansBoldItalic_ttf, BinaryData::OpenSansBoldItalic_ttfSize };
        default:                            return { nullptr, 0 };
    }
}

// A null face falls back to JUCE's default font, so the caller still gets a font of the height
// asked for.
juce::Font fontOn (juce::Typeface::Ptr face, float height)
{
    juce::Font font = face != nullptr ? juce::Font (face) : juce::Font();
    font.setHeight (height);
    return font;
}
} // namespace

TypefaceStore::TypefaceStore()
{
    for (const auto index : creationOrder)
    {
        const auto face = embeddedFace (index);
        faces[(size_t) index] = juce::Typeface::createSystemTypefaceFor (face.data, (size_t) face.size);
    }
}

std::unique_ptr<TypefaceStoreHolder::Store> TypefaceStore::create()
{
    return std::unique_ptr<TypefaceStoreHolder::Store> (new TypefaceStore());
}

TypefaceStore::~TypefaceStore()
{
    // The test runs before the decrement, so the unsigned index takes 9 down to 0 and the body
    // never sees a wrapped value.
    for (auto i = faces.size(); i-- > 0;)
        faces[i] = nullptr;
}

TypefaceStore* TypefaceStore::getInstance()
{
    // The cast relies on the holder's slot containing only what create made.
    return static_cast<TypefaceStore*> (TypefaceStoreHolder::getOrCreate (create));
}

void TypefaceStore::deleteInstance()
{
    TypefaceStoreHolder::release();
}

juce::Typeface::Ptr TypefaceStore::getFace (int index) const
{
    return juce::isPositiveAndBelow (index, numFaces) ? faces[(size_t) index] : nullptr;
}

juce::Typeface::Ptr TypefaceStore::getSharedFace (int index)
{
    juce::Typeface::Ptr face;
    // The callback writes to a local by reference, so it must finish before useStore returns; the
    // copied Ptr then keeps the typeface alive on its own.
    TypefaceStoreHolder::useStore (create, [&face, index] (TypefaceStoreHolder::Store* store)
    {
        if (store != nullptr)
            face = static_cast<TypefaceStore*> (store)->getFace (index);
    });
    return face;
}

juce::Font TypefaceStore::getFontOnFace (int index, float height)
{
    return fontOn (getSharedFace (index), height);
}

juce::Font TypefaceStore::getRegularFont (float height) { return getFontOnFace (regular, height); }
juce::Font TypefaceStore::getSemiBoldFont (float height) { return getFontOnFace (semiBold, height); }
juce::Font TypefaceStore::getBoldFont (float height) { return getFontOnFace (bold, height); }

juce::Typeface::Ptr TypefaceStore::getIconTypeface()
{
    static const juce::Typeface::Ptr icons = juce::Typeface::createSystemTypefaceFor (
        BinaryData::fontawesomewebfont_ttf, (size_t) BinaryData::fontawesomewebfont_ttfSize);
    return icons;
}

juce::Font TypefaceStore::getIconFont (float height)
{
    return fontOn (getIconTypeface(), height);
}

void drawIconGlyph (juce::Graphics& g, int codePoint, float height, juce::Rectangle<float> area)
{
    g.setFont (TypefaceStore::getIconFont (height));
    g.drawText (juce::String::charToString ((juce::juce_wchar) codePoint), area, juce::Justification::centred, false);
}
