#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

/** Reads a zero-terminated text that a host handed over, looking at no more than `maxBytes`
    bytes: UTF-8 as hosts write it; a text that is not valid UTF-8 keeps each byte as one
    character rather than being lost. A null pointer gives an empty text.
    [any thread] Allocates. */
juce::String decodeHostText (const char* text, size_t maxBytes);
