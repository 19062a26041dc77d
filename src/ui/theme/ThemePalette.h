/*
 * Holds the editor's shared colours as constants written 0xAARRGGBB. They are opaque except the
 * shade, which is black at alpha 0x30 (48 of 255, about 19 %) and so only darkens what lies
 * beneath it. The deleted constructor keeps the type a mere scope for names.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

/** The named colours of the editor, fixed for the life of the process. */
struct ThemePalette
{
    static inline const juce::Colour white { 0xffffffff };
    static inline const juce::Colour highlightBlue { 0xff50bfef };
    static inline const juce::Colour grey { 0xff848484 };
    static inline const juce::Colour lightGrey { 0xffaaaaaa };
    static inline const juce::Colour darkGrey { 0xff444444 };
    static inline const juce::Colour fieldBackground { 0xff222222 };
    static inline const juce::Colour panelBackground { 0xff303030 };
    static inline const juce::Colour shade { 0x30000000 };
    static inline const juce::Colour accentBlue { 0xff8bb9e7 };
    static inline const juce::Colour accentOrange { 0xfffecb8f };
    static inline const juce::Colour accentPink { 0xfffe8fb5 };

    ThemePalette() = delete;
};
