#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

/** Reads the whole content of a file that comes from outside (the maker's folder, a file the user
    chose) without ever waiting for it: the file is opened without blocking and read only when it
    is a regular file, so that a FIFO or a device node in its place is refused at once instead of
    hanging the caller. False (and `content` empty) when the file is missing, is no regular file,
    cannot be read or holds more than `maximumBytes`; a file larger than that is not read at all.
    [any thread] Allocates, reads the file. */
bool readRegularFile (const juce::File& file, size_t maximumBytes, juce::MemoryBlock& content);
