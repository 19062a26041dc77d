#include "support/TemporaryFolder.h"
#include "ui/framework/HelpSources.h"

#include <gtest/gtest.h>

namespace
{
const char* const frameworkIds[] = { "twEdition", "fullEdition", "abStates", "help", "presetManagement", "settings", "undoRedo" };
} // namespace

TEST (HelpSources, EmbeddedFrameworkTextsWithTheJsonTitlesWinning)
{
    const auto sources = HelpSources::fromEmbeddedResources();

    for (const auto* id : frameworkIds)
    {
        const auto entry = sources.find (id);
        EXPECT_TRUE (entry.title.isNotEmpty()) << id;
        EXPECT_TRUE (entry.description.isNotEmpty()) << id;
    }

    // The XML titles "Dynamic help mode" and "Settings" are replaced by the JSON text's.
    EXPECT_EQ (sources.find ("help").title, "Inline Help Tooltips");
    EXPECT_EQ (sources.find ("settings").title, "Preferences");
    EXPECT_EQ (sources.find ("settings").description,
               "The preferences dialog offers access to various preferences, data import/export, version info, and more.");
    // Escapes of the JSON text: paragraph breaks as line feed and carriage return, quotes.
    EXPECT_TRUE (sources.find ("undoRedo").description.endsWith ("tooltip.\n\rNote: Certain controls are not being tracked by "
                                                                  "the undo history (e.g. \"Bypass\")."));

    // The product's JSON text is compiled in too; the defects panel has no entry in any source,
    // and neither has an empty id.
    EXPECT_EQ (sources.find ("bypassButton").title, "Global Bypass");
    EXPECT_EQ (sources.find ("modelConfigPanel").title, "*BLIND*");
    EXPECT_TRUE (sources.find ("defectsPanel").title.isEmpty());
    EXPECT_TRUE (sources.find ({}).title.isEmpty());
}

TEST (HelpSources, EntriesAndTheirMissingParts)
{
    const HelpSources sources (
        R"(<helpResources>
             <noTitle><![CDATA[only a text]]></noTitle>
             <empty title="Empty"/>
             <overridden title="From product XML"><![CDATA[product]]></overridden>
             <Knob title="Capital"><![CDATA[capital]]></Knob>
             <knob title="First"><![CDATA[first]]></knob>
             <knob title="Second"><![CDATA[second]]></knob>
           </helpResources>)",
        R"(<helpResources><overridden title="From framework XML">framework</overridden></helpResources>)",
        R"({"help": {"jsonOnly": {"description": "no title"}, "titleOnly": {"title": "T"}, "overridden": {"title": "From product JSON", "description": "pj"},
                     "notAnObject": "text", "blank": {"title": "", "description": "hidden"}, "number": {"title": 5, "description": 6}}})",
        R"({"help": ["not", "an", "object"]})");

    const struct
    {
        const char* id;
        const char* title;
        const char* description;
    } cases[] = {
        { "noTitle", "Warning: Missing headline", "only a text" },
        { "empty", "Empty", "" },
        { "overridden", "From product JSON", "pj" }, // the framework XML replaced the product XML, then the product JSON both
        { "knob", "First", "first" }, // the first entry; tags compare with letter case
        { "Knob", "Capital", "capital" },
        { "jsonOnly", "Error: title", "no title" },
        { "titleOnly", "T", "Error: description" },
        { "notAnObject", "", "" }, // an entry that is no object leaves nothing
        { "blank", "", "hidden" }, // an empty title: no tip
        { "number", "5", "6" },
    };

    for (const auto& c : cases)
    {
        const auto entry = sources.find (c.id);
        EXPECT_EQ (entry.title, c.title) << c.id;
        EXPECT_EQ (entry.description, c.description) << c.id;
    }
}

TEST (HelpSources, UserFileComesLastAndIsReadWithinLimits)
{
    testsupport::TemporaryFolder folder;
    const auto file = folder.file ("ZEM Orvane_help.json");
    auto sources = HelpSources::fromEmbeddedResources();

    ASSERT_TRUE (file.replaceWithText (R"({"help": {"bypassButton": {"title": "Bypass", "description": "Mine."},
                                                   "settings": {"title": "My settings", "description": "Mine too."}}})"));
    ASSERT_TRUE (sources.readUserFile (file).wasOk());
    EXPECT_EQ (sources.find ("bypassButton").title, "Bypass");
    EXPECT_EQ (sources.find ("settings").title, "My settings");
    EXPECT_EQ (sources.find ("settings").description, "Mine too.");

    // A broken file replaces the one read before and contributes nothing.
    for (const auto& text : { juce::String ("{\"help\": {\"settings\": }"),
                              "{\"help\": " + juce::String::repeatedString ("[", 200) + "}",
                              "{\"help\": {}, \"pad\": \"" + juce::String::repeatedString ("x", (1 << 20) + 1) + "\"}" })
    {
        ASSERT_TRUE (file.replaceWithText (text));
        const auto outcome = sources.readUserFile (file);
        EXPECT_TRUE (outcome.failed());
        EXPECT_TRUE (outcome.getErrorMessage().isNotEmpty());
        EXPECT_EQ (sources.find ("settings").title, "Preferences");
        EXPECT_EQ (sources.find ("bypassButton").title, "Global Bypass");
    }

    ASSERT_TRUE (file.deleteFile());
    EXPECT_TRUE (sources.readUserFile (file).wasOk());
}
