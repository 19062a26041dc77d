#pragma once

#include "framework/processor/TypefaceStoreHolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** The editor's typefaces: ten Open Sans faces made from the embedded font data once per
    process and kept in the framework's process-wide slot, and the fonts on them.

    The store is made on the first font request of the process, from any thread (the 3D view
    asks on its OpenGL thread), and released when the last plug-in instance goes; the next
    request makes it again. Fonts handed out hold their own reference to the face, so they stay
    usable after the store is gone. The font functions copy the face's reference under the
    holder's mutex and never keep a pointer to the store.
*/
class TypefaceStore : public TypefaceStoreHolder::Store
{
public:
    /** Slots of the faces. Bold and Bold Italic are made twice from the same data: the second
        pair serves the 3D view. */
    enum Face
    {
        light = 0,
        lightItalic = 1,
        regular = 2,
        italic = 3,
        semiBold = 4,
        semiBoldItalic = 5,
        bold = 6,
        boldItalic = 7,
        viewBold = 8,
        viewBoldItalic = 9,
        numFaces = 10
    };

    /** The order in which the faces are made. */
    static constexpr std::array<int, numFaces> creationOrder { viewBold, viewBoldItalic, bold, boldItalic,
                                                               semiBold, semiBoldItalic, regular, italic,
                                                               light, lightItalic };

    ~TypefaceStore() override;

    /** The store, made when there is none. Null when called from inside the store's own
        construction. The pointer is valid until the last plug-in instance releases the store:
        code that may outlive an instance uses the font functions instead. [any thread] */
    static TypefaceStore* getInstance();

    /** Destroys the store; the next request makes a new one. [any thread] */
    static void deleteInstance();

    /** A face's typeface (null for an index out of range or a face that could not be made). */
    juce::Typeface::Ptr getFace (int index) const;

    /** A font of `height` on face 2, 4 or 6 (Regular, SemiBold, Bold), or on any face.
        Heights are limited to JUCE's 0.1 ... 10000. Without a store (a request from inside its
        construction) the font is JUCE's default font at that height. [any thread] */
    static juce::Font getRegularFont (float height);
    static juce::Font getSemiBoldFont (float height);
    static juce::Font getBoldFont (float height);
    static juce::Font getFontOnFace (int index, float height);

    /** A face of the store (made when there is none), copied under the store's lock; null as
        getFace, or without a store. [any thread] */
    static juce::Typeface::Ptr getSharedFace (int index);

    /** The FontAwesome typeface of the icon glyphs, made once per process and kept until exit.
        [any thread] */
    static juce::Typeface::Ptr getIconTypeface();

    /** A font of `height` on the icon typeface. [any thread] */
    static juce::Font getIconFont (float height);

private:
    TypefaceStore();
    static std::unique_ptr<TypefaceStoreHolder::Store> create();

    std::array<juce::Typeface::Ptr, numFaces> faces;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TypefaceStore)
};

/** Draws one FontAwesome glyph, given by its code point, centred in `area` without ellipsis, in
    the current colour of `g`, with the icon typeface at `height`. [message thread] */
void drawIconGlyph (juce::Graphics& g, int codePoint, float height, juce::Rectangle<float> area);
