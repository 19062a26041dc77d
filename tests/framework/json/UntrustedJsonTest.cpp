/*
 * Pins down the limits put in front of JUCE's JSON parser. The nesting depth is counted on the raw
 * text and the size is checked against a byte limit, so an oversized text is refused before
 * parsing starts. In the failures tested here the result becomes void, whatever it held before.
 */
#include "framework/json/UntrustedJson.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace
{
// Gives a balanced text of exactly this depth: nested (2) is "[[]]".
juce::String nested (int depth)
{
    return juce::String::repeatedString ("[", depth) + juce::String::repeatedString ("]", depth);
}
} // namespace

TEST (UntrustedJson, NestingDepthCountsBracketsOutsideStrings)
{
    // In the fourth case the outer object, its array, the object inside and that object's array
    // make 4; the later "c" only reaches 2.
    const struct
    {
        const char* text;
        int depth;
    } cases[] = {
        { "", 0 },
        { "5", 0 },
        { "{}", 1 },
        { "{\"a\": [1, {\"b\": []}], \"c\": {}}", 4 },
        { "{\"[[[{{{\": \"}}}]]]\"}", 1 },
        { "{\"quote \\\" [[[\": 1}", 1 }, // an escaped quote does not end the string
        { "{\"backslash \\\\\": [[1]]}", 3 }, // an escaped backslash does
        { "]]]{", 1 }, // closing brackets never take the depth below zero
    };

    for (const auto& c : cases)
        EXPECT_EQ (UntrustedJson::nestingDepth (c.text), c.depth) << c.text;
}

TEST (UntrustedJson, RefusesTextsBeyondTheLimitsWithoutParsing)
{
    juce::var result;
    // The limit itself is still accepted; 65 below is the first depth refused.
    EXPECT_TRUE (UntrustedJson::parse (nested (64), result).wasOk());
    EXPECT_TRUE (result.isArray());

    // 100,000 levels would overflow the stack of JUCE's recursive parser.
    for (const int depth : { 65, 100000 })
    {
        const auto outcome = UntrustedJson::parse (nested (depth), result);
        EXPECT_TRUE (outcome.failed()) << depth;
        EXPECT_TRUE (outcome.getErrorMessage().contains ("64 levels")) << outcome.getErrorMessage();
        EXPECT_TRUE (result.isVoid());
    }

    // Over a million characters but only one level deep, so the size alone causes the refusal.
    const auto large = "{\"a\": \"" + juce::String::repeatedString ("x", 1 << 20) + "\"}";
    EXPECT_TRUE (UntrustedJson::parse (large, result).failed());
    EXPECT_TRUE (result.isVoid());

    UntrustedJson::Limits small;
    // The two texts below are 12 and 8 bytes long, on either side of this limit.
    small.maximumBytes = 10;
    EXPECT_TRUE (UntrustedJson::parse ("{\"a\": 12345}", result, small).failed());
    EXPECT_TRUE (UntrustedJson::parse ("{\"a\": 1}", result, small).wasOk());
}

TEST (UntrustedJson, SyntaxErrorsCarryTheParsersMessageAndEmptyTextIsNone)
{
    // Starts with a value so that the void check proves the failure cleared it.
    juce::var result { 3 };
    const auto outcome = UntrustedJson::parse ("{\"help\": {\"a\": }", result);
    EXPECT_TRUE (outcome.failed());
    // The closing brace at column 16 stands where the value of "a" should begin.
    EXPECT_TRUE (outcome.getErrorMessage().startsWith ("1:16:")) << outcome.getErrorMessage(); // line and column
    EXPECT_TRUE (result.isVoid());

    EXPECT_TRUE (UntrustedJson::parse ({}, result).wasOk());
    EXPECT_TRUE (result.isVoid());
}

TEST (UntrustedJson, FilesMissingOrTooLarge)
{
    testsupport::TemporaryFolder folder;
    juce::var result { 3 };
    // An absent file is no error: success with a void result, so callers have to look at the
    // result as well.
    EXPECT_TRUE (UntrustedJson::parseFile (folder.file ("missing.json"), result).wasOk());
    EXPECT_TRUE (result.isVoid());

    const auto file = folder.file ("help.json");
    ASSERT_TRUE (file.replaceWithText ("{\"a\": [1, 2]}"));
    ASSERT_TRUE (UntrustedJson::parseFile (file, result).wasOk());
    EXPECT_EQ (result["a"].size(), 2);

    UntrustedJson::Limits small;
    // The file holds 13 bytes and was just read successfully, so only the lower limit can make it
    // fail.
    small.maximumBytes = 5;
    EXPECT_TRUE (UntrustedJson::parseFile (file, result, small).failed());
    EXPECT_TRUE (result.isVoid());
}
