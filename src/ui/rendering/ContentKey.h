/*
 * Folds numbers and rectangles into one 64-bit key through chained add calls; the order of the
 * calls is part of the result.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstring>

namespace rendering
{
/** A content key built from the values a drawing depends on: FNV-1a over their bytes. */
class ContentKey
{
public:
    ContentKey& add (juce::uint64 value) noexcept
    {
        // Shifting takes the lowest byte first, whatever the machine's byte order.
        for (int byte = 0; byte < 8; ++byte)
        {
            key ^= (value >> (8 * byte)) & 0xff;
            key *= 1099511628211ull;
        }
        return *this;
    }
    ContentKey& add (double value) noexcept
    {
        // Hashes the bit pattern, so 0.0 and -0.0 give different keys.
        juce::uint64 bits = 0;
        std::memcpy (&bits, &value, sizeof (value));
        return add (bits);
    }
    ContentKey& add (juce::Rectangle<int> area) noexcept
    {
        // The 32-bit casts stop a negative y from spreading its sign over x.
        return add ((juce::uint64) (juce::uint32) area.getX() << 32 | (juce::uint32) area.getY())
              .add ((juce::uint64) (juce::uint32) area.getWidth() << 32 | (juce::uint32) area.getHeight());
    }

    juce::int64 get() const noexcept { return (juce::int64) key; }

private:
    juce::uint64 key = 14695981039346656037ull;
};
} // namespace rendering
