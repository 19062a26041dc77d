#pragma once

/** The editor's painting shortcuts, each of which can be turned back to JUCE's own path, so
    that the editor frame benchmark can measure what each one buys per frame. All are on in the
    product; nothing but a benchmark turns one off. [message thread] */
namespace layers
{
struct PaintingSwitches
{
    /** A page paints a frame's repainted rectangles a group of nearby ones at a time (off: the
        whole region at once). */
    bool grouping = true;
    /** A page passes over its children from a table read once per paint (off: JUCE's own
        Component painting). */
    bool childTable = true;
    /** Kept pictures are copied row by row into the software renderer (off: JUCE's tiled
        fill). */
    bool rowCopy = true;
    /** A buffered component draws its picture through the repainted rectangles (off: as JUCE's
        own buffer draws it, an image drawn through the whole region). */
    bool bufferedImage = true;
    /** Drawings that come back unchanged are kept as pictures (off: drawn every time). */
    bool keptPictures = true;
};

/** The switches in force. */
PaintingSwitches& paintingSwitches() noexcept;
} // namespace layers
