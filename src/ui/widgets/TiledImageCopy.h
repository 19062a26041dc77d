#pragma once

#include <juce_graphics/juce_graphics.h>

/** A tiled image fill copied row by row into JUCE's software renderer.

    JUCE fills a rectangle with a tiled image pixel by pixel, each pixel's source column taken
    modulo the image's width: a division per pixel, which makes the copy of a kept picture cost
    several times what it moves. When the graphics draw into JUCE's software renderer through a
    clip of rectangles and the fill lands on whole pixels, this does the same fill a rectangle
    at a time and a row at a time, with the wrap worked out once per row. The pixels are those
    JUCE's fill would give: the same blend for every pixel, from the same source pixel.
    [message thread] */
namespace layers
{
/** Fills `area` (in the graphics' coordinates) with the current fill of `g`, which must be a
    tiled image fill, as `g.fillRect (area)` would. Returns false without drawing anything when
    the graphics are not JUCE's software renderer, their clip is not a list of rectangles, or
    the fill is not a whole-pixel translation of the image; the caller then fills through JUCE. */
bool copyTiledFill (juce::Graphics& g, juce::Rectangle<int> area);
} // namespace layers
