/*
 * Measures a host's text within a byte limit, then decodes it as UTF-8 or, failing that, byte by
 * byte.
 */
#include "framework/host/HostText.h"

#include <cstring>

juce::String decodeHostText (const char* text, size_t maxBytes)
{
    if (text == nullptr)
        return {};

    const auto length = (int) strnlen (text, juce::jmin (maxBytes, (size_t) std::numeric_limits<int>::max()));

    if (juce::CharPointer_UTF8::isValidString (text, length))
        return juce::String::fromUTF8 (text, length);

    juce::String bytes;
    // A byte from 0x80 to 0xFF takes two bytes in UTF-8, hence twice the length.
    bytes.preallocateBytes ((size_t) length * 2);
    for (int i = 0; i < length; ++i)
        bytes += juce::String::charToString ((juce::juce_wchar) (unsigned char) text[i]);
    return bytes;
}
