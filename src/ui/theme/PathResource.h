#pragma once

#include <juce_graphics/juce_graphics.h>

/** A vector drawing compiled into the plug-in as JUCE path data (the format of
    juce::Path::writePathToStream); empty for data that is not a path. [any thread] */
inline juce::Path loadPathResource (const char* data, int size)
{
    juce::Path path;
    juce::MemoryInputStream stream (data, (size_t) juce::jmax (0, size), false);
    path.loadPathFromStream (stream);
    return path;
}
