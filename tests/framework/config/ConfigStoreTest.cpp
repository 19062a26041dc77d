/*
 * Runs ConfigStore against a real file in a scoped data folder and checks both what lookups return
 * and what the XML on disk holds afterwards. The fixture can write raw text without going through
 * the store, look values up through it, and parse the file independently. Stores share one loaded
 * document and one generation counter, so a change made directly to a loaded file stays invisible
 * until a reload, a write or releaseDocument. Later tests turn to damaged files, refused writes
 * and threads that save settings and presets into the same file at once.
 */
#include "framework/config/ConfigStore.h"
#include "framework/config/ConfigXml.h"
#include "framework/parameters/Parameter.h"
#include "framework/presets/ParamManager.h"
#include "support/HostileXml.h"
#include "support/ScopedDataFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <functional>
#include <thread>

namespace
{
// The fixture's store, the writer threads and the preset saves all pass this one name, which is
// what makes them meet in the same file.
const juce::String configName ("ZEM Orvane.conf");

struct ConfigStoreFixture : ::testing::Test
{
    juce::File configFile() const { return data.file (configName); }

    // Creates the folder first, because the fixture does not. A failed ASSERT_TRUE returns from
    // this helper only, so the calling test still runs on.
    void writeConfigText (const juce::String& text) const
    {
        data.folder().createDirectory();
        ASSERT_TRUE (configFile().replaceWithText (text));
    }

    // Returns the value found, or "default" when the lookup misses. It also checks that the
    // boolean result agrees with the output: a miss must leave the string untouched and a hit must
    // change it. For that reason no test may store the value "default" itself.
    juce::String lookup (const juce::String& section, const juce::String& key, const juce::String& alternativeKey = {})
    {
        juce::String out ("default");
        const bool found = store.getConfigValue (section, key, alternativeKey, out);
        EXPECT_EQ (found, out != "default") << section << "/" << key;
        return out;
    }

    // Reads the disk and not the store's document, so it shows what was really written. The result
    // is null when the file is missing or is not well-formed XML.
    std::unique_ptr<juce::XmlElement> parsedFile() const { return juce::parseXML (configFile()); }

    // Declared before the store, so it is constructed first and destroyed last; the store does not
    // exist without the scoped folder.
    testsupport::ScopedDataFolder data;
    ConfigStore store { configName };
};
} // namespace

TEST_F (ConfigStoreFixture, MissingFileReadsEmptyAndTheFirstWriteCreatesFolderAndFile)
{
    EXPECT_EQ (store.getFilePath(), data.file (configName).getFullPathName());
    EXPECT_EQ (lookup ("ui_scale", "scale"), "default");
    EXPECT_FALSE (configFile().exists()) << "a lookup writes nothing";

    store.setConfigValue ("ui_scale", "scale", "1.25");
    store.setConfigValue ("rendering", "always_highest_quality", "yes");

    const auto bytes = configFile().loadFileAsString();
    EXPECT_TRUE (bytes.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << bytes;
    // Once every \r\n pair is removed, a line feed that is still found must have stood alone.
    EXPECT_EQ (bytes.replace ("\r\n", "").indexOfChar ('\n'), -1) << "every line ends with \\r\\n";
    // A blank line between the XML declaration and the root element is accepted as well as none.
    EXPECT_TRUE (bytes.contains ("\r\n<Quorvane>\r\n") || bytes.contains ("\r\n\r\n<Quorvane>\r\n")) << bytes;

    const auto root = parsedFile();
    ASSERT_NE (root, nullptr);
    EXPECT_TRUE (root->hasTagName ("Quorvane"));
    EXPECT_EQ (root->getChildByName ("ui_scale")->getStringAttribute ("scale"), "1.25");
    EXPECT_EQ (lookup ("rendering", "always_highest_quality"), "yes");
}

TEST_F (ConfigStoreFixture, AnUnchangedValueWritesNothingAndKeepsTheGeneration)
{
    store.setConfigValue ("refreshRate", "fps", "25");
    // With the file gone, any write would show by bringing it back, even one with identical
    // content.
    ASSERT_TRUE (configFile().deleteFile());
    const int generation = ConfigStore::getGeneration();

    // The value counts as unchanged although the file is missing, so the comparison is with the
    // loaded document and not with the disk.
    store.setConfigValue ("refreshRate", "fps", "25");

    EXPECT_FALSE (configFile().exists());
    EXPECT_EQ (ConfigStore::getGeneration(), generation);

    // The counterpart: a different value must bring the file back and raise the generation, so the
    // silence above came from the equal value.
    store.setConfigValue ("refreshRate", "fps", "30");
    EXPECT_TRUE (configFile().existsAsFile());
    EXPECT_GT (ConfigStore::getGeneration(), generation);
}

TEST_F (ConfigStoreFixture, LookupsTakeTheFirstSectionAndTheAlternativeKeyOnlyWhenTheKeyIsAbsent)
{
    writeConfigText (R"(<Quorvane>
                          <presets/>
                          <view zoom="2" oldZoom="1"/>
                          <legacy oldZoom="3"/>
                          <view zoom="9" angle="45"/>
                        </Quorvane>)");

    // The first view section holds both names and the key itself wins with 2. The legacy section
    // holds only oldZoom, so there the alternative supplies 3.
    EXPECT_EQ (lookup ("view", "zoom", "oldZoom"), "2");
    EXPECT_EQ (lookup ("legacy", "zoom", "oldZoom"), "3");
    EXPECT_EQ (lookup ("legacy", "zoom"), "default") << "an empty alternative key is not tried";
    EXPECT_EQ (lookup ("view", "angle"), "default") << "the second section of a name is never read";
    EXPECT_EQ (lookup ("missing", "zoom", "oldZoom"), "default");

    store.setConfigValue ("view", "angle", "30");
    const auto root = parsedFile();
    // Children count from 0 as presets, view, legacy, view. Index 1 is the section that lookups
    // read and must take the new angle; index 3 is its later namesake and must keep 45.
    EXPECT_EQ (root->getChildElement (1)->getStringAttribute ("angle"), "30");
    EXPECT_EQ (root->getChildElement (3)->getStringAttribute ("angle"), "45");
}

TEST_F (ConfigStoreFixture, ANewSectionIsAppendedAfterThePresetsAndKeysKeepTheirPlace)
{
    writeConfigText (R"(<Quorvane><snap HPFreq="10,20"/><presets><preset _No_="4"/></presets></Quorvane>)");

    store.setConfigValue ("snap", "InputTrim", "-6,0");
    store.setConfigValue ("ui_scale", "scale", "1.5");
    // HPFreq changes after InputTrim was added. A store that removed and re-added the attribute
    // would move it behind InputTrim and fail the order check below.
    store.setConfigValue ("snap", "HPFreq", "15,30");

    const auto root = parsedFile();
    ASSERT_EQ (root->getNumChildElements(), 3);
    EXPECT_EQ (root->getChildElement (0)->getTagName(), "snap");
    EXPECT_EQ (root->getChildElement (1)->getTagName(), "presets");
    EXPECT_EQ (root->getChildElement (1)->getNumChildElements(), 1) << "the preset store is kept";
    EXPECT_EQ (root->getChildElement (2)->getTagName(), "ui_scale");

    const auto* snap = root->getChildElement (0);
    EXPECT_EQ (snap->getAttributeName (0), "HPFreq");
    EXPECT_EQ (snap->getAttributeValue (0), "15,30");
    EXPECT_EQ (snap->getAttributeName (1), "InputTrim");
}

TEST_F (ConfigStoreFixture, WritesKeepWhatOthersWroteButLookupsUseTheLoadedDocument)
{
    store.setConfigValue ("ui_scale", "scale", "1.0");

    // Another process edits the file; the loaded document does not see it...
    auto root = parsedFile();
    root->createNewChildElement ("current_version")->setAttribute ("version", "1.1.1");
    ASSERT_TRUE (ConfigXml::writeFile (*root, configFile()));
    EXPECT_EQ (lookup ("current_version", "version"), "default");

    // ...but the next write reloads first and keeps it.
    store.setConfigValue ("ui_scale", "scale", "1.25");
    root = parsedFile();
    EXPECT_EQ (root->getChildByName ("current_version")->getStringAttribute ("version"), "1.1.1");
    // Found now without a release, because the write above replaced the loaded document with the
    // one it had reloaded.
    EXPECT_EQ (lookup ("current_version", "version"), "1.1.1");

    // After the document is released the next lookup reads the file again.
    root->getChildByName ("ui_scale")->setAttribute ("scale", "2.0");
    ASSERT_TRUE (ConfigXml::writeFile (*root, configFile()));
    ConfigStore::releaseDocument();
    EXPECT_EQ (lookup ("ui_scale", "scale"), "2.0");
}

// The store writes, a preset is saved to the same file, and the store writes again while the file
// time looks unmoved. The last write must still pick up the preset, so it cannot rely on the file
// time to tell whether its document is current.
TEST_F (ConfigStoreFixture, APresetSavedBetweenReloadAndWriteWithinOneClockTickSurvives)
{
    ParamManager manager (1);
    manager.add (0, std::make_unique<Parameter> ("InputTrim", "Trim", "dB", 1, juce::String(), 0u, -24.0, 24.0, 0.0));
    manager.currentSlot = 9;

    store.setConfigValue ("ui_scale", "scale", "1.0");
    store.reloadConfig(); // the document now carries the file time of this write

    // Taken before the preset is saved, so that these times can be put back afterwards.
    struct stat loaded;
    ASSERT_EQ (::stat (configFile().getFullPathName().toRawUTF8(), &loaded), 0);

    // Differs from the parameter's default of 0.0, so the saved preset can be told from an
    // untouched one.
    manager.getParameter (0).setValue (-3.5);
    manager.savePresetToStore (configName);

    // A file clock that did not advance between the two writes, as with whole seconds.
    const struct timespec times[2] = { loaded.st_atim, loaded.st_mtim };
    // Puts the old access and modification times back. A reload that trusted them would skip
    // reading, and the next write would then overwrite the preset with the older document.
    ASSERT_EQ (::utimensat (AT_FDCWD, configFile().getFullPathName().toRawUTF8(), times, 0), 0);

    store.setConfigValue ("refreshRate", "fps", "30");

    const auto root = parsedFile();
    ASSERT_NE (root, nullptr);
    const auto* presets = root->getChildByName ("presets");
    ASSERT_NE (presets, nullptr) << "the configuration write lost the preset";
    EXPECT_EQ (presets->getChildByName ("preset")->getStringAttribute ("InputTrim"), "-3.5");
    EXPECT_EQ (root->getChildByName ("refreshRate")->getStringAttribute ("fps"), "30");
    EXPECT_EQ (root->getChildByName ("ui_scale")->getStringAttribute ("scale"), "1.0");
}

TEST_F (ConfigStoreFixture, UnreadableOrForeignFilesReadEmptyAndAreReplacedOnlyByAChange)
{
    // Besides broken and foreign texts, those that hang or crash a recursive XML reader.
    std::vector<std::string> texts { "<Quorvane><ui_scale scale=", "not xml at all", "", "<Other><ui_scale scale=\"2.0\"/></Other>" };
    for (const auto& hostile : testsupport::hostileXmlTexts())
        texts.push_back (hostile.text);

    // Reads raw bytes with an explicit length, so no text decoding or embedded zero can hide a
    // difference. A missing file gives an empty string, which lets the comparison with the copy
    // below hold for the empty text too.
    const auto bytesOf = [] (const juce::File& file)
    {
        juce::MemoryBlock content;
        file.loadFileAsData (content);
        return std::string (static_cast<const char*> (content.getData()), content.getSize());
    };

    for (const auto& text : texts)
    {
        SCOPED_TRACE (text.substr (0, 80));
        // Drops the document left by the previous text, so that each round starts from the bytes
        // written next.
        ConfigStore::releaseDocument();
        data.folder().createDirectory();
        ASSERT_TRUE (configFile().replaceWithData (text.data(), text.size()));
        const auto copy = data.file (configName + ".unreadable");
        // Frees the first copy name for this round. With the previous round's copy still there, a
        // different original would be kept under a numbered name instead.
        copy.deleteFile();

        // The fourth text is well formed and even holds a scale of 2.0, but under a foreign root,
        // so this lookup must miss as well.
        EXPECT_EQ (lookup ("ui_scale", "scale"), "default");
        store.reloadConfig();
        EXPECT_EQ (bytesOf (configFile()), text) << "lookups and reloads leave the file alone";
        EXPECT_FALSE (copy.exists());

        EXPECT_TRUE (store.setConfigValue ("ui_scale", "scale", "1.5"));
        const auto root = parsedFile();
        ASSERT_NE (root, nullptr);
        EXPECT_TRUE (root->hasTagName ("Quorvane"));
        // Just the new section: nothing of the replaced content is carried over into the fresh
        // document.
        EXPECT_EQ (root->getNumChildElements(), 1);
        EXPECT_EQ (lookup ("ui_scale", "scale"), "1.5");

        // What the replaced file held (a hand edit gone wrong, presets and all) is kept; an empty
        // file held nothing.
        EXPECT_EQ (copy.existsAsFile(), ! text.empty());
        EXPECT_EQ (bytesOf (copy), text);

        store.setConfigValue ("ui_scale", "scale", "2.0");
        EXPECT_EQ (bytesOf (copy), text) << "a readable file is replaced without a copy";
    }
}

TEST_F (ConfigStoreFixture, EachDamagedOriginalIsKeptUnderANameOfItsOwnAndToldOnce)
{
    // The list of kept copies belongs to the process and is emptied by reading it, so it is
    // drained here to make the exact comparisons below possible.
    ConfigXml::takeKeptCopies(); // what earlier tests of this process left untold
    const juce::StringArray damages { "<Quorvane><presets><preset _No_=\"1000\" _Name_=\"First\"",
                                      "<Quorvane><presets><preset _No_=\"1001\" _Name_=\"Second\"",
                                      "<Quorvane><presets><preset _No_=\"1002\" _Name_=\"Third\"" };
    // In the order the names should be taken. The fourth is there to show that no further copy
    // appears.
    const juce::File copies[] { data.file (configName + ".unreadable"), data.file (configName + ".unreadable-2"),
                                data.file (configName + ".unreadable-3"), data.file (configName + ".unreadable-4") };

    // Only the first two damages are replaced successfully; the third is saved for the refused
    // replacement below. The values 2 and 3 differ, so the second call cannot be skipped as
    // unchanged.
    for (int i = 0; i < 2; ++i)
    {
        writeConfigText (damages[i]);
        EXPECT_TRUE (store.setConfigValue ("ui_scale", "scale", juce::String (i + 2)));
    }

    EXPECT_EQ (copies[0].loadFileAsString(), damages[0]) << "the first original survives the second damage";
    EXPECT_EQ (copies[1].loadFileAsString(), damages[1]);
    EXPECT_EQ (ConfigXml::takeKeptCopies(), juce::StringArray (copies[0].getFullPathName(), copies[1].getFullPathName()));
    EXPECT_TRUE (ConfigXml::takeKeptCopies().isEmpty()) << "each copy is told once";

    // A file that cannot be replaced after its copy was made: every later try meets the same
    // original, which is kept once.
    writeConfigText (damages[2]);
    // Only the file is protected. Its folder stays writable, so the copy can still be made before
    // the replacement is refused.
    ASSERT_EQ (::chmod (configFile().getFullPathName().toRawUTF8(), 0444), 0);
    EXPECT_FALSE (store.setConfigValue ("ui_scale", "scale", "5"));
    // A value different from the first try, so this is a real second attempt that meets the
    // damaged original again.
    EXPECT_FALSE (store.setConfigValue ("ui_scale", "scale", "6"));
    EXPECT_EQ (copies[2].loadFileAsString(), damages[2]);
    EXPECT_FALSE (copies[3].exists());
    EXPECT_EQ (ConfigXml::takeKeptCopies(), juce::StringArray (copies[2].getFullPathName()));
}

TEST_F (ConfigStoreFixture, AnUnreadableFileThatCannotBeKeptIsNotReplaced)
{
    writeConfigText ("<Quorvane><presets><preset _No_=");
    // Every name a copy may take is taken, so the copy cannot be written.
    ASSERT_TRUE (data.file (configName + ".unreadable").createDirectory());
    // Numbering starts at 2, so these 99 folders and the plain name block a hundred names in all.
    for (int number = 2; number <= 100; ++number)
        ASSERT_TRUE (data.file (configName + ".unreadable-" + juce::String (number)).createDirectory());

    // The refusal protects the damaged original: without a copy, replacing it would lose the only
    // record of its content.
    EXPECT_FALSE (store.setConfigValue ("ui_scale", "scale", "1.5"));
    EXPECT_EQ (configFile().loadFileAsString(), "<Quorvane><presets><preset _No_=");
    EXPECT_EQ (lookup ("ui_scale", "scale"), "1.5") << "the value is kept in memory";
}

TEST_F (ConfigStoreFixture, AFolderThatCannotBeCreatedLeavesEverythingQuiet)
{
    // The application-data directory is a file, so the maker's folder cannot exist.
    ASSERT_TRUE (data.applicationData().deleteRecursively());
    ASSERT_TRUE (data.applicationData().replaceWithText ("x"));

    EXPECT_EQ (lookup ("ui_scale", "scale"), "default");
    EXPECT_FALSE (store.setConfigValue ("ui_scale", "scale", "1.5"));
    // Unlike the case where only the copy failed, the refused value is not kept in memory here.
    EXPECT_EQ (lookup ("ui_scale", "scale"), "default");
    EXPECT_EQ (data.applicationData().loadFileAsString(), "x");
}

TEST_F (ConfigStoreFixture, NamesThatXmlCannotHoldAreNeverWritten)
{
    store.setConfigValue ("ui_scale", "scale", "1.0");
    // Each of these three calls carries one bad name: a section with a space, an empty key, and an
    // empty section. Any of them in the output would make the XML malformed.
    store.setConfigValue ("disc diameters", "min", "80.0");
    store.setConfigValue ("ui_scale", "", "2.0");
    store.setConfigValue ("", "scale", "2.0");

    const auto root = parsedFile();
    ASSERT_NE (root, nullptr) << "the file must stay readable";
    // What remains is the one section with the one attribute from the first call.
    EXPECT_EQ (root->getNumChildElements(), 1);
    EXPECT_EQ (root->getChildElement (0)->getNumAttributes(), 1);
}

namespace
{
/** One plug-in instance on its own thread: its own handle on the shared document, a key of its
    own in a shared section and a section of its own. */
void writeSettings (int writer, int rounds, const std::atomic<bool>& go)
{
    ConfigStore instance (configName);
    const auto key = "key" + juce::String (writer);

    // Waits until the test has started every thread, so that the rounds overlap instead of running
    // one after another.
    while (! go.load())
        std::this_thread::yield();

    for (int round = 0; round < rounds; ++round)
    {
        // The shared section sets the writers against each other as attributes of one element, the
        // section of its own as sibling elements under the root.
        instance.setConfigValue ("shared", key, juce::String (round));
        instance.setConfigValue ("own" + juce::String (writer), "round", juce::String (round));

        juce::String seen;
        // No other thread writes this key, so whatever the others do to the shared document in
        // between, this round's value must still be there.
        instance.getConfigValue ("shared", key, {}, seen);
        EXPECT_EQ (seen, juce::String (round));
    }
}

/** An instance that saves user presets 1000..1003 in turn, the value rising each round. */
void savePresets (int rounds, const std::atomic<bool>& go)
{
    ParamManager manager (1);
    manager.add (0, std::make_unique<Parameter> ("InputTrim", "Trim", "dB", 1, juce::String(), 0u, -24.0, 24.0, 0.0));

    while (! go.load())
        std::this_thread::yield();

    for (int round = 0; round < rounds; ++round)
    {
        manager.currentSlot = ParamManager::factorySlotCount + round % 4;
        // Runs from -10.0 in round 0 to 9.5 in round 39, inside the parameter's range. Steps of
        // one half are exact in binary, which allows the test to compare with equality.
        manager.getParameter (0).setValue (round * 0.5 - 10.0);
        manager.savePresetToStore (configName);
    }
}

} // namespace

TEST_F (ConfigStoreFixture, ConcurrentWritersAndPresetSavesNeverLoseOrCorruptAValue)
{
    constexpr int writers = 6;
    // Must stay a multiple of the four preset slots, since the check at the end takes the last
    // four rounds to fall on slots 0 to 3 in that order.
    constexpr int rounds = 40;
    std::atomic<bool> go { false };
    std::vector<std::thread> threads;

    // The start flag goes in through std::cref because std::thread copies its arguments and an
    // atomic cannot be copied.
    for (int w = 0; w < writers; ++w)
        threads.emplace_back (writeSettings, w, rounds, std::cref (go));

    threads.emplace_back (savePresets, rounds, std::cref (go));

    go = true;
    // The file is parsed only after every writer has ended, so the values below are final.
    for (auto& thread : threads)
        thread.join();

    const auto root = parsedFile();
    ASSERT_NE (root, nullptr);

    for (int w = 0; w < writers; ++w)
    {
        EXPECT_EQ (root->getChildByName ("shared")->getStringAttribute ("key" + juce::String (w)), juce::String (rounds - 1));
        EXPECT_EQ (root->getChildByName ("own" + juce::String (w))->getStringAttribute ("round"), juce::String (rounds - 1));
    }

    const auto* presets = root->getChildByName ("presets");
    ASSERT_NE (presets, nullptr);
    // Ten saves per slot must update the existing preset element and not append another.
    EXPECT_EQ (presets->getNumChildElements(), 4);

    for (int slot = 0; slot < 4; ++slot)
    {
        // Slot 0 was last saved in round 36 with the value 8.0, slot 3 in round 39 with 9.5. With
        // 42 rounds this formula would give 38 for slot 0, though its last save would be round 40.
        const int lastRound = rounds - 4 + slot;
        const auto* preset = presets->getChildElement (slot);
        EXPECT_EQ (preset->getIntAttribute ("_No_"), 1000 + slot);
        EXPECT_EQ (preset->getChildByName ("logical")->getDoubleAttribute ("InputTrim"), lastRound * 0.5 - 10.0);
    }
}
