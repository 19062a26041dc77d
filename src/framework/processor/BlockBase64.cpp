#include "framework/processor/BlockBase64.h"

#include "core/LargePages.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
constexpr char alphabet[] = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";

/** Per byte of a text: the six bits of a character from "+" to "z" (0 for one outside the
    alphabet), or `skipped` for a byte the reader passes over. */
constexpr std::uint8_t skipped = 0xff;

constexpr std::array<std::uint8_t, 256> decodingTable()
{
    std::array<std::uint8_t, 256> table {};
    for (int c = 0; c < 256; ++c)
        table[(size_t) c] = c >= '+' && c <= 'z' ? 0 : skipped;
    for (int value = 0; value < 64; ++value)
        table[(size_t) (std::uint8_t) alphabet[value]] = (std::uint8_t) value;
    return table;
}

constexpr auto sixBitsOf = decodingTable();

/** The two characters of every 12 bits, the lower six first. */
constexpr std::array<std::array<char, 2>, 4096> characterPairsTable()
{
    std::array<std::array<char, 2>, 4096> table {};
    for (size_t bits = 0; bits < table.size(); ++bits)
        table[bits] = { alphabet[bits & 63], alphabet[bits >> 6] };
    return table;
}

constexpr auto characterPairs = characterPairsTable();

size_t decimalDigits (size_t n) noexcept
{
    size_t digits = 1;
    for (; n >= 10; n /= 10)
        ++digits;
    return digits;
}
} // namespace

namespace BlockBase64
{
size_t encodedLength (size_t numBytes) noexcept
{
    return decimalDigits (numBytes) + 1 + (numBytes * 8 + 5) / 6;
}

char* encode (const void* data, size_t numBytes, char* out) noexcept
{
    return encodeBytes (data, numBytes, encodeCount (numBytes, out));
}

char* encodeCount (size_t numBytes, char* out) noexcept
{
    char digits[24];
    size_t numDigits = 0;
    for (size_t n = numBytes; numDigits == 0 || n > 0; n /= 10)
        digits[numDigits++] = (char) ('0' + n % 10);
    while (numDigits > 0)
        *out++ = digits[--numDigits];
    *out++ = '.';
    return out;
}

char* encodeBytes (const void* data, size_t numBytes, char* out) noexcept
{
    const auto* bytes = static_cast<const std::uint8_t*> (data);
    size_t i = 0;

    // Three bytes give four characters, the lowest bits first: two pairs.
    for (; i + 3 <= numBytes; i += 3)
    {
        const std::uint32_t bits = (std::uint32_t) bytes[i] | (std::uint32_t) bytes[i + 1] << 8 | (std::uint32_t) bytes[i + 2] << 16;
        std::memcpy (out, characterPairs[bits & 4095].data(), 2);
        std::memcpy (out + 2, characterPairs[bits >> 12].data(), 2);
        out += 4;
    }

    // One or two bytes left: two or three characters, the missing bits zero.
    if (i < numBytes)
    {
        std::uint32_t bits = bytes[i];
        if (i + 1 < numBytes)
            bits |= (std::uint32_t) bytes[i + 1] << 8;
        const size_t characters = ((numBytes - i) * 8 + 5) / 6;
        for (size_t c = 0; c < characters; ++c, bits >>= 6)
            *out++ = alphabet[bits & 63];
    }

    return out;
}

juce::String encode (const juce::MemoryBlock& block)
{
    juce::HeapBlock<char> text (encodedLength (block.getSize()) + 1);
    auto* end = encode (block.getData(), block.getSize(), text.get());
    return juce::String (juce::CharPointer_UTF8 (text.get()), juce::CharPointer_UTF8 (end));
}

std::optional<Text> read (const char* text, size_t length) noexcept
{
    if (text == nullptr || length == 0)
        return {};

    const auto* end = static_cast<const char*> (std::memchr (text, 0, length));
    if (end == nullptr)
        end = text + length;

    const auto* dot = static_cast<const char*> (std::memchr (text, '.', (size_t) (end - text)));
    if (dot == nullptr)
        return {};

    // The count as JUCE reads it (atoi): white space, a sign, then digits; held at the int64
    // range rather than wrapping.
    const auto* p = text;
    while (p < dot && (*p == ' ' || (*p >= '\t' && *p <= '\r')))
        ++p;
    const bool negative = p < dot && *p == '-';
    if (p < dot && (*p == '-' || *p == '+'))
        ++p;
    std::int64_t count = 0;
    for (; p < dot && *p >= '0' && *p <= '9'; ++p)
        count = count > (std::numeric_limits<std::int64_t>::max() - 9) / 10 ? std::numeric_limits<std::int64_t>::max()
                                                                             : count * 10 + (*p - '0');
    if (negative)
        count = -count;

    // A count that the characters cannot fill would make JUCE allocate whatever it says.
    // Every byte but those that continue a UTF-8 character, counted in runs short enough for
    // a byte counter (which the compiler does many at a time).
    size_t continuations = 0;
    for (const auto* c = reinterpret_cast<const std::uint8_t*> (dot + 1); c < reinterpret_cast<const std::uint8_t*> (end);)
    {
        const auto* runEnd = c + std::min<std::ptrdiff_t> (reinterpret_cast<const std::uint8_t*> (end) - c, 255);
        std::uint8_t run = 0;
        for (; c < runEnd; ++c)
            run = (std::uint8_t) (run + ((*c & 0xc0) == 0x80 ? 1 : 0));
        continuations += run;
    }
    const auto characters = (std::int64_t) ((size_t) (end - (dot + 1)) - continuations);
    if (count < 0 || count > characters * 6 / 8)
        return {};

    return Text { (size_t) count, dot + 1, end };
}

size_t decodeInto (const Text& text, void* destination, size_t numBytes) noexcept
{
    const auto size = std::min (numBytes, text.numBytes);
    auto* out = static_cast<std::uint8_t*> (destination);
    const auto* c = reinterpret_cast<const std::uint8_t*> (text.characters);
    const auto* const last = reinterpret_cast<const std::uint8_t*> (text.end);
    size_t written = 0;
    std::uint32_t bits = 0;
    int numBits = 0;

    while (c < last && written < size)
    {
        // Four characters of the alphabet give three whole bytes.
        if (numBits == 0 && last - c >= 4 && size - written >= 3)
        {
            const std::uint32_t a = sixBitsOf[c[0]], b = sixBitsOf[c[1]], d = sixBitsOf[c[2]], e = sixBitsOf[c[3]];
            if (((a | b | d | e) & 0x80) == 0)
            {
                const auto group = a | b << 6 | d << 12 | e << 18;
                out[written] = (std::uint8_t) group;
                out[written + 1] = (std::uint8_t) (group >> 8);
                out[written + 2] = (std::uint8_t) (group >> 16);
                written += 3;
                c += 4;
                continue;
            }
        }

        const auto value = sixBitsOf[*c++];
        if (value == skipped)
            continue;

        bits |= (std::uint32_t) value << numBits;
        numBits += 6;
        if (numBits >= 8)
        {
            out[written++] = (std::uint8_t) bits;
            bits >>= 8;
            numBits -= 8;
        }
    }

    if (numBits > 0 && written < size)
        out[written++] = (std::uint8_t) bits;

    return written;
}

bool decode (const char* text, size_t length, juce::MemoryBlock& block)
{
    const auto read = BlockBase64::read (text, length);
    if (! read)
        return false;

    // The new room is written once, by the characters or by the zeros after them.
    const auto size = read->numBytes;
    const auto keptBytes = std::min (block.getSize(), size);
    block.setSize (size, false);
    auto* out = static_cast<std::uint8_t*> (block.getData());
    LargePages::advise (out + keptBytes, size - keptBytes);
    const auto written = decodeInto (*read, out, size);

    // What no character reached: what the block held there, zero beyond it.
    if (written < size)
        std::memset (out + std::max (written, keptBytes), 0, size - std::max (written, keptBytes));

    return true;
}
} // namespace BlockBase64
