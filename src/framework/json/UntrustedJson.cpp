/*
 * Turns JSON text into a juce::var only after its size and bracket depth have been measured.
 * parseFile looks at the file, reads it and hands the text to parse, which checks the size again,
 * runs nestingDepth and calls JUCE's parser last. Both clear the result first, so a refused text
 * leaves no older value behind.
 */
#include "framework/json/UntrustedJson.h"

#include "framework/config/RegularFile.h"

namespace UntrustedJson
{
namespace
{
juce::Result tooLarge (const Limits& limits)
{
    return juce::Result::fail ("The file is larger than " + juce::File::descriptionOfSizeInBytes (limits.maximumBytes)
                               + " and was not read.");
}
} // namespace

int nestingDepth (const juce::String& text) noexcept
{
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        // Inside a string only its end matters. A backslash shields exactly one following
        // character, so an escaped quote does not end the string and a bracket after it stays
        // uncounted.
        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
        {
            inString = true;
        }
        else if (c == '{' || c == '[')
        {
            deepest = juce::jmax (deepest, ++depth);
        }
        else if ((c == '}' || c == ']') && depth > 0)
        {
            // The guard above keeps depth from going negative: "]][[" gives 2, where counting from
            // -2 would hide both levels.
            --depth;
        }
    }

    return deepest;
}

juce::Result parse (const juce::String& text, juce::var& result, const Limits& limits)
{
    result = juce::var();

    // Counts bytes, not characters: "°" takes two.
    if ((juce::int64) text.getNumBytesAsUTF8() > limits.maximumBytes)
        return tooLarge (limits);

    if (nestingDepth (text) > limits.maximumDepth)
        return juce::Result::fail ("The text is nested deeper than " + juce::String (limits.maximumDepth)
                                   + " levels and was not read.");

    // Parsed into a local, so whatever a failed parse leaves there never reaches the caller.
    juce::var parsed;
    const auto outcome = juce::JSON::parse (text, parsed);

    if (outcome.wasOk())
        result = std::move (parsed);

    return outcome;
}

juce::Result parseFile (const juce::File& file, juce::var& result, const Limits& limits)
{
    result = juce::var();

    if (! file.existsAsFile())
        return juce::Result::ok();

    if (file.getSize() > limits.maximumBytes)
        return tooLarge (limits);

    juce::MemoryBlock content;
    if (! readRegularFile (file, (size_t) limits.maximumBytes, content))
        return juce::Result::fail ("The file could not be read.");

    // With false the stream reads content in place instead of copying it, so content has to
    // outlive the stream.
    return parse (juce::MemoryInputStream (content, false).readEntireStreamAsString(), result, limits);
}
} // namespace UntrustedJson
