/*
 * Pins down the lookup of compiled-in resources by name: the hash of a name, the answer for names
 * that match nothing, and the bytes and size handed out for the fonts. The font test compares
 * against files on the machine, so it needs those font packages installed. The last test fixes the
 * rule that two names with equal hashes reach the same data.
 */
#include "framework/resources/EmbeddedResources.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

TEST (EmbeddedResources, NameHashWrapsIn32BitsAndTakesBytesAsSigned)
{
    const struct
    {
        const char* name;
        std::int32_t hash;
    } cases[] = {
        { "help_json", 1297102630 },
        { "defaultHelp_json", -1186661915 },
        { "authors_txt", 731028985 },
        { "", 0 },
        { nullptr, 0 },
        { "\xC3\xA9", -61 * 31 - 87 }, // bytes above 127 count as negative
    };

    // The last case tells signed from unsigned bytes: C3 and A9 count as -61 and -87, giving
    // -1978, where unsigned bytes would give 195 * 31 + 169 = 6214.
    for (const auto& c : cases)
        EXPECT_EQ (hashEmbeddedResourceName (c.name), c.hash) << (c.name != nullptr ? c.name : "null");
}

TEST (EmbeddedResources, MissingNamesGiveNullAndZeroSize)
{
    for (const char* name : { static_cast<const char*> (nullptr), "", "Help_json", "help_json_",
                              "OpenSansBold_TTF", "OpenSans-Bold.ttf" })
    {
        // Starts at a non-zero value so that the check for 0 proves the lookup wrote to it.
        int size = 12345;
        EXPECT_EQ (findEmbeddedResource (name, size), nullptr) << (name != nullptr ? name : "null");
        EXPECT_EQ (size, 0);
    }
}

TEST (EmbeddedResources, FontsAreTheInstalledFilesFollowedByAZeroByte)
{
    const struct
    {
        const char* name;
        const char* file;
    } fonts[] = {
        { "OpenSansLight_ttf", "/usr/share/fonts/truetype/open-sans/OpenSans-Light.ttf" },
        { "OpenSansLightItalic_ttf", "/usr/share/fonts/truetype/open-sans/OpenSans-LightItalic.ttf" },
        { "OpenSansRegular_ttf", "/usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf" },
        { "OpenSansItalic_ttf", "/usr/share/fonts/truetype/open-sans/OpenSans-Italic.ttf" },
        { "OpenSansSemibold_ttf", "/usr/share/fonts/truetype/open-sans/OpenSans-Semibold.ttf" },
        { "OpenSansSemiboldItalic_ttf", "/usr/share/fonts/truetype/open-sans/OpenSans-SemiboldItalic.ttf" },
        { "OpenSansBold_ttf", "/usr/share/fonts/truetype/open-sans/OpenSans-Bold.ttf" },
        { "OpenSansBoldItalic_ttf", "/usr/share/fonts/truetype/open-sans/OpenSans-BoldItalic.ttf" },
        { "fontawesomewebfont_ttf", "/usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf" },
    };

    for (const auto& font : fonts)
    {
        SCOPED_TRACE (font.name);
        juce::MemoryBlock expected;
        ASSERT_TRUE (juce::File (font.file).loadFileAsData (expected));

        int size = 0;
        const auto* data = findEmbeddedResource (font.name, size);
        ASSERT_NE (data, nullptr);
        // The size must match before memcmp, which reads expected.getSize() bytes from both
        // blocks.
        ASSERT_EQ (static_cast<size_t> (size), expected.getSize());
        EXPECT_EQ (std::memcmp (data, expected.getData(), expected.getSize()), 0);
        // The terminator lies just past the reported size, so size doesn't count it.
        EXPECT_EQ (data[size], 0);
    }
}

TEST (EmbeddedResources, OnlyTheHashIsCompared)
{
    // "PQ" and "Op" have the same hash (80 * 31 + 81 == 79 * 31 + 112).
    int size = 0, sameHashSize = 0;
    const auto* data = findEmbeddedResource ("OpenSansBold_ttf", size);
    ASSERT_NE (data, nullptr);
    // The other 14 characters are the same, so equal hashes after two characters stay equal to the
    // end.
    EXPECT_EQ (findEmbeddedResource ("PQenSansBold_ttf", sameHashSize), data);
    EXPECT_EQ (sameHashSize, size);
}
