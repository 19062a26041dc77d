/*
 * Tests how a ParamList is saved to and loaded from an XML configuration file in a temporary
 * folder. Each parameter becomes a child element named after it, with the value's text as content.
 * Writing merges into an existing readable file, keeps elements it does not know and sets a copy
 * aside before it replaces a file it cannot use. Reading applies only the texts a parameter
 * understands and creates the file when it is missing.
 */
#include "framework/parameters/DiscreteParameter.h"
#include "framework/presets/ParamList.h"
#include "support/ScopedDataFolder.h"

#include <gtest/gtest.h>

namespace
{
/** A list like the global settings: two choices and one setting kept out of files. */
struct ParamListFileFixture : ::testing::Test
{
    // The choices count from 0, so velocity, on and yes all stand for 1. Only tooltips starts at
    // 1.
    ParamListFileFixture()
    {
        list.add (0, std::make_unique<DiscreteParameter> ("sliderMode", juce::String(), juce::String(), "rotary|velocity", 0, 1, 0, 0u));
        list.add (1, std::make_unique<DiscreteParameter> ("tooltips", juce::String(), juce::String(), "off|on", 0, 1, 1, 0u));
        list.add (2, std::make_unique<DiscreteParameter> ("secret", juce::String(), juce::String(), "no|yes", 0, 1, 0, (uint32_t) Parameter::NotInPresets));
    }

    juce::File file() const { return data.file ("global.conf"); }
    double value (int index) const { return list.getParameter (index).getValue(); }

    // Declared before the list, so the folder is set up first and outlives it.
    testsupport::ScopedDataFolder data;
    ParamList list { 3 };
};
} // namespace

TEST_F (ParamListFileFixture, WritesOneElementPerParameterAndKeepsTheRestOfTheFile)
{
    data.folder().createDirectory();
    // The old text stands in two pieces around a child element; both must go while the child
    // stays.
    file().replaceWithText ("<Quorvane><other a=\"1\"/><sliderMode>rotary<b/>old</sliderMode></Quorvane>");
    list.getParameter (0).setValue (1.0);

    ASSERT_TRUE (list.writeToFile ("global.conf"));

    const auto root = juce::parseXML (file());
    ASSERT_NE (root, nullptr);
    // The foreign element, sliderMode and the newly added tooltips; secret is left out by its
    // flag.
    ASSERT_EQ (root->getNumChildElements(), 3);
    EXPECT_EQ (root->getChildElement (0)->getTagName(), "other");
    EXPECT_EQ (root->getChildByName ("sliderMode")->getAllSubText(), "velocity") << "the old text is replaced";
    EXPECT_NE (root->getChildByName ("sliderMode")->getChildByName ("b"), nullptr) << "child elements stay";
    EXPECT_EQ (root->getChildByName ("tooltips")->getAllSubText(), "on");
    EXPECT_EQ (root->getChildByName ("secret"), nullptr);
    EXPECT_TRUE (file().loadFileAsString().contains ("\r\n"));
}

TEST_F (ParamListFileFixture, ReadsTheElementsPresentAndCreatesAMissingFile)
{
    list.readFromFile ("global.conf");
    ASSERT_TRUE (file().existsAsFile()) << "a missing file is created from the current values";
    EXPECT_EQ (juce::parseXML (file())->getChildByName ("tooltips")->getAllSubText(), "on");

    // NotInPresets matters only when writing, so secret is taken over here. Tooltips keeps its 1
    // because its text is not one of the choices.
    file().replaceWithText ("<Quorvane><sliderMode>velocity</sliderMode><tooltips>maybe</tooltips><secret>yes</secret></Quorvane>");
    list.readFromFile ("global.conf");

    EXPECT_EQ (value (0), 1.0);
    EXPECT_EQ (value (1), 1.0) << "a text the parameter cannot read changes nothing";
    EXPECT_EQ (value (2), 1.0) << "an element of a parameter kept out of files is still read";
}

TEST_F (ParamListFileFixture, UnreadableOrForeignFilesAreIgnoredOnReadingAndReplacedOnWriting)
{
    data.folder().createDirectory();

    // The first text is cut off and does not parse; the second parses but has the wrong root
    // element.
    const char* texts[] { "<Quorvane><sliderMode>velocity", "<Other><sliderMode>velocity</sliderMode></Other>" };
    // The first name is taken by the second round, so that copy gets a number. Both rounds must
    // therefore share one folder and run in this order.
    const char* copies[] { "global.conf.unreadable", "global.conf.unreadable-2" };

    for (int i = 0; i < 2; ++i)
    {
        const char* text = texts[i];
        file().replaceWithText (text);
        list.readFromFile ("global.conf");
        // Velocity would have given 1, so 0 shows that nothing was read, not even from the
        // well-formed second text.
        EXPECT_EQ (value (0), 0.0) << text;
        EXPECT_EQ (file().loadFileAsString(), text);

        ASSERT_TRUE (list.writeToFile ("global.conf"));
        const auto root = juce::parseXML (file());
        ASSERT_NE (root, nullptr);
        EXPECT_TRUE (root->hasTagName ("Quorvane"));
        // Only the two parameters meant for files; nothing is carried over from the replaced
        // content.
        EXPECT_EQ (root->getNumChildElements(), 2);
        EXPECT_EQ (data.file (copies[i]).loadFileAsString(), text) << "the replaced file is kept";
    }
    EXPECT_EQ (data.file (copies[0]).loadFileAsString(), texts[0]) << "beside every earlier original";
}

TEST_F (ParamListFileFixture, WritingFailsWhenTheFolderCannotBeCreated)
{
    // A plain file now stands where the parent folder should be, so the data folder cannot be
    // created. Writing reports the failure, and reading leaves the values as they were.
    ASSERT_TRUE (data.applicationData().deleteRecursively());
    ASSERT_TRUE (data.applicationData().replaceWithText ("x"));

    EXPECT_FALSE (list.writeToFile ("global.conf"));
    list.readFromFile ("global.conf");
    EXPECT_EQ (value (1), 1.0);
}

TEST_F (ParamListFileFixture, WholeNumbersOfAWideRangeReadBackExactly)
{
    // Like the installation number: a whole number up to 100,000,000 whose text is its value.
    ParamList numbers (1);
    numbers.add (0, std::make_unique<DiscreteParameter> ("id", juce::String(), juce::String(), juce::String(), 0, 100000000, 0, 0u));
    auto& id = numbers.getParameter (0);
    data.folder().createDirectory();

    // A 32-bit float cannot hold the first three numbers: near 100,000,000 its values are 8 apart,
    // so 99999997 would come back as 100000000. The last two lie outside the range and are limited
    // to its ends. Since -5 follows a value of 100000000, a result of 0 cannot simply be left over
    // from the round before.
    for (const auto& [text, expected] : std::initializer_list<std::pair<const char*, int>> {
             { "99999997", 99999997 },
             { "54321987", 54321987 },
             { "99999999", 99999999 },
             { "250000000", 100000000 },
             { "-5", 0 } })
    {
        file().replaceWithText (juce::String ("<Quorvane><id>") + text + "</id></Quorvane>");
        numbers.readFromFile ("global.conf");
        EXPECT_EQ (id.getIntValue(), expected) << text;

        // What is read is what the next write keeps.
        ASSERT_TRUE (numbers.writeToFile ("global.conf"));
        EXPECT_EQ (juce::parseXML (file())->getChildByName ("id")->getAllSubText(), juce::String (expected)) << text;
    }
}
