#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>

/** JUCE's base-64 form of a memory block (juce::MemoryBlock::toBase64Encoding and
    fromBase64Encoding), written and read straight between bytes and text.

    The form: the block's byte count in decimal, a ".", then one character of
    ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+" per six bits, the bits
    taken from the lowest of the first byte upwards. JUCE's own functions go bit by bit through
    a String; on the 26 MB of slots that a full disc saves they took most of a save and a
    restore. Both directions give exactly what JUCE's functions give, for any input.
*/
namespace BlockBase64
{
/** The length of the text for `numBytes` bytes. [any thread] */
size_t encodedLength (size_t numBytes) noexcept;

/** Writes the text of `numBytes` bytes at `destination`, which has room for encodedLength of
    them (no terminating zero); returns the end of what it wrote. [any thread] Never allocates. */
char* encode (const void* data, size_t numBytes, char* destination) noexcept;

/** The two parts of that text: the count of a block of `numBytes` bytes with the "." after it,
    then the characters of its bytes. A block written in pieces, each but the last a multiple of
    three bytes long, gives the characters of the whole. Both return the end of what they wrote.
    [any thread] Never allocate. */
char* encodeCount (size_t numBytes, char* destination) noexcept;
char* encodeBytes (const void* data, size_t numBytes, char* destination) noexcept;

/** The text of a block, as toBase64Encoding gives it. [any thread] Allocates. */
juce::String encode (const juce::MemoryBlock& block);

/** A text as decode() reads it: the byte count it declares and its characters. */
struct Text
{
    size_t numBytes;
    const char* characters;
    const char* end;
};

/** Reads the count of a text of `length` bytes (UTF-8, ending early at a zero byte) as
    fromBase64Encoding reads it: the number before the first "." (read as JUCE reads it).
    Nothing without a "." or for a count below zero or beyond what the characters can fill,
    which JUCE would allocate as given. [any thread] Never allocates. */
std::optional<Text> read (const char* text, size_t length) noexcept;

/** Writes the first `numBytes` bytes (at most the declared count) of a text's block at
    `destination`: from its start, six bits per character (a character from "+" to "z" outside
    the alphabet gives zero bits, any other character is skipped). Returns the bytes that the
    characters reach; the rest is left as it is. [any thread] Never allocates. */
size_t decodeInto (const Text& text, void* destination, size_t numBytes) noexcept;

/** Reads a text as fromBase64Encoding reads it: the block takes the size that read() gives
    and its bytes (decodeInto()), the rest zero. False, the block untouched, where read() gives
    nothing. [any thread] Allocates the block. */
bool decode (const char* text, size_t length, juce::MemoryBlock& block);
} // namespace BlockBase64
