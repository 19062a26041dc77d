#include "framework/processor/BlockBase64.h"

#include <gtest/gtest.h>

namespace
{
juce::MemoryBlock randomBlock (juce::Random& random, size_t size)
{
    juce::MemoryBlock block (size);
    for (size_t i = 0; i < size; ++i)
        block[i] = (char) random.nextInt (256);
    return block;
}

bool decode (const juce::String& text, juce::MemoryBlock& block)
{
    return BlockBase64::decode (text.toRawUTF8(), text.getNumBytesAsUTF8(), block);
}
} // namespace

// What saves wrote before, and older readers, take this text: it is JUCE's own, at every length
// (a partial last group of one or two bytes included).
TEST (BlockBase64, TheTextIsJucesOwnAndReadsBackAtEveryLength)
{
    juce::Random random (20261217);
    std::vector<size_t> sizes;
    for (size_t size = 0; size < 70; ++size)
        sizes.push_back (size);
    sizes.insert (sizes.end(), { 999, 1000, 1001, 98304, 1u << 20 });

    for (const auto size : sizes)
    {
        const auto block = randomBlock (random, size);
        const auto text = BlockBase64::encode (block);
        ASSERT_EQ (text, block.toBase64Encoding()) << size;
        EXPECT_EQ ((size_t) text.getNumBytesAsUTF8(), BlockBase64::encodedLength (size)) << size;

        juce::MemoryBlock decoded ("stale", 5);
        ASSERT_TRUE (decode (text, decoded)) << size;
        EXPECT_EQ (decoded, block) << size;
    }
}

// Texts no save writes (characters outside the alphabet, non-ASCII ones, more or fewer
// characters than the count needs, white space or a sign before it) read as JUCE reads them;
// a count that the characters cannot fill, which JUCE would allocate as given, is refused.
TEST (BlockBase64, AnyTextReadsAsJuceReadsItOrIsRefusedWhereJuceWouldTrustItsCount)
{
    struct Case
    {
        const char* text;
        bool read;
    };
    const Case cases[] = {
        { "", false },       { "AAAA", false },     { "3.AAAA", true },       { "3.AAAAAAAA", true },
        { "3.AA", false },   { " 2.AAA", true },    { "\t2.AAA", true },      { "-1.AAAA", false },
        { "+2.AAA", true },  { "2x.AAA", true },    { "0.", true },           { ".AAAA", true },
        { "2.A A A", true }, { "2.A,A-A", true },   { "2.A.A.A", true },      { "2.{|}~AAA", true },
        { "2.\xc3\xa9\xc3\xa9\xc3\xa9", true },     { "3.\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", true },
        { "4.\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", false },
        { "18446744073709551626.AAAAAAAAAAAAAA", false },
        { "99999999999999999999.AAAA", false },
    };

    for (const auto& c : cases)
    {
        const auto text = juce::String::fromUTF8 (c.text);
        juce::MemoryBlock decoded;
        ASSERT_EQ (decode (text, decoded), c.read) << c.text;
        if (! c.read)
            continue;

        juce::MemoryBlock expected;
        ASSERT_TRUE (expected.fromBase64Encoding (text)) << c.text;
        EXPECT_EQ (decoded, expected) << c.text;
    }

    // Random texts of the alphabet, its neighbours and a few others, with counts that fit.
    const juce::String characters = juce::String (".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+")
                                    + ",-/:;=?@[]^_`{ }" + juce::String::fromUTF8 ("\xc3\xa9\xe2\x82\xac");
    juce::Random random (20261218);
    for (int i = 0; i < 2000; ++i)
    {
        juce::String body;
        for (int n = random.nextInt (40); --n >= 0;)
            body += characters[random.nextInt (characters.length())];
        const auto text = juce::String (random.nextInt (body.length() * 6 / 8 + 1)) + "." + body;

        juce::MemoryBlock decoded, expected;
        ASSERT_TRUE (decode (text, decoded)) << text;
        ASSERT_TRUE (expected.fromBase64Encoding (text));
        ASSERT_EQ (decoded, expected) << text;
    }
}
