#pragma once

#include <juce_core/juce_core.h>

/** The way in for JSON text that comes from outside the plug-in (the user's help file).

    JUCE's JSON parser recurses once per nesting level, so a deeply nested text could exhaust
    the stack. A text is therefore measured before it is parsed: one larger than the size limit
    or nested deeper than the depth limit is refused without parsing. */
namespace UntrustedJson
{
struct Limits
{
    juce::int64 maximumBytes = 1 << 20; ///< the whole text, in UTF-8 bytes
    int maximumDepth = 64; ///< objects and arrays; a top-level object is at depth 1
};

/** The deepest nesting of objects and arrays in `text`, brackets inside strings not counted.
    A text that is not JSON gets a depth too; the parser judges the rest. [any thread] */
int nestingDepth (const juce::String& text) noexcept;

/** Parses `text` into `result` when it keeps to the limits. On a failure `result` is left void
    and the Result carries a plain message (the parser's own for a syntax error). An empty text
    parses to void successfully. [any thread] Allocates. */
juce::Result parse (const juce::String& text, juce::var& result, const Limits& limits = {});

/** parse of a file's UTF-8 text. A missing file is no failure and gives void; a file larger
    than the size limit is not read at all. [any thread] Reads the file. */
juce::Result parseFile (const juce::File& file, juce::var& result, const Limits& limits = {});
} // namespace UntrustedJson
