/*
 * Turns 16-byte blocks into caption text and back with one fixed-key cipher. decipher and encipher
 * both go through transformHalves, so the key, the byte order and the stored blocks belong
 * together: changing one means making the blocks again.
 */
#include "ui/view3d/ViewCaption.h"

#include <juce_cryptography/juce_cryptography.h>

namespace viewcaption
{
namespace
{
const juce::BlowFish& cipher()
{
    static const char key[] = "Quorvane lathe view captions";
    // Built on the first call and shared afterwards; the -1 keeps the string's terminating zero
    // out of the key.
    static const juce::BlowFish blowFish (key, (int) sizeof (key) - 1);
    return blowFish;
}

/** Enciphers or deciphers each 8-byte half in place, as two little-endian words. */
void transformHalves (Block& block, bool encrypt)
{
    for (size_t half = 0; half < block.size(); half += 8)
    {
        auto* bytes = block.data() + half;
        // Low byte first on every platform: 24 d8 1b 99 is read as 0x991bd824, and the shifts
        // below write it back in that order.
        auto first = juce::ByteOrder::littleEndianInt (bytes);
        auto second = juce::ByteOrder::littleEndianInt (bytes + 4);
        if (encrypt)
            cipher().encrypt (first, second);
        else
            cipher().decrypt (first, second);
        for (int i = 0; i < 4; ++i)
        {
            bytes[i] = (juce::uint8) (first >> (8 * i));
            bytes[4 + i] = (juce::uint8) (second >> (8 * i));
        }
    }
}

// Made with encipher (tools/view3d-images prints them): "ZEM Orvane" and "Orvane 3D view".
constexpr Block environmentBlock { 0x24, 0xd8, 0x1b, 0x99, 0xfd, 0x62, 0x10, 0xaf, 0xfb, 0xcc, 0xca, 0xa4, 0xe3, 0x13, 0x55, 0xde };
constexpr Block overlayBlock { 0x81, 0xe2, 0x3b, 0xd3, 0x36, 0x65, 0x92, 0x75, 0x60, 0xea, 0x3d, 0x8e, 0x90, 0xa1, 0x7f, 0x1f };
} // namespace

juce::String decipher (const Block& block)
{
    Block plain = block;
    transformHalves (plain, false);

    juce::String text;
    for (auto byte : plain)
    {
        if (byte == 0)
            break;
        text += juce::String::charToString ((juce::juce_wchar) byte);
    }
    return text;
}

Block encipher (const juce::String& text)
{
    Block block {};
    // Stopping at 15 leaves the last byte zero, so decipher finds an end. Each character keeps
    // only its low 8 bits.
    for (int i = 0; i < juce::jmin (15, text.length()); ++i)
        block[(size_t) i] = (juce::uint8) text[i];
    transformHalves (block, true);
    return block;
}

juce::String environmentCaption() { return decipher (environmentBlock); }
juce::String overlayCaption() { return decipher (overlayBlock); }
} // namespace viewcaption
