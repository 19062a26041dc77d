/*
 * Exercises how a ParamManager writes presets into an XML store file and reads them back, with a
 * two-parameter manager and a data folder scoped to the test. A save runs from the live parameter
 * values through the current slot into a numbered preset element. A load runs the other way and
 * falls back on the factory copy when no live element has the slot's number. Saving and loading
 * take no slot argument, so currentSlot has to be set first, while deleting names its slot. The
 * last test leaves the fixture and sends the full parameter table through the same round trip.
 */
#include "framework/presets/ParamManager.h"
#include "processor/ParameterTable.h"
#include "support/ScopedDataFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
const juce::String configName ("ZEM Orvane.conf");

/** A manager of two parameters with named slots and a factory copy, as created. */
struct PresetStoreFixture : ::testing::Test
{
    PresetStoreFixture()
    {
        manager.add (0, std::make_unique<Parameter> ("InputTrim", "Trim", "dB", 1, juce::String(), 0u, -24.0, 24.0, 0.0));
        manager.add (1, std::make_unique<Parameter> ("LandUM", "Land", "um", 0, juce::String(), 0u, 0.0, 100.0, 12.0));
        manager.namedValues = { { "markers", "" } };
        manager.defaultNamedValues = manager.namedValues;
        manager.namedValueKeys = { "markers" };

        // User names count from slot - 7, so slot 8 becomes USER1 and slot 27 becomes USER20. The
        // modified flag is cleared last, once name and values are in, so that every slot starts
        // out unmodified.
        for (int slot = 0; slot < ParamManager::slotCount; ++slot)
        {
            manager.currentSlot = slot;
            manager.slots[(size_t) slot].name = slot < 8 ? "Factory" + juce::String (slot) : "USER" + juce::String (slot - 7);
            manager.storeCurrentToSlot();
            manager.slots[(size_t) slot].modified = false;
        }

        manager.slots[3].inUse = true; // a slot that a factory preset filled
        // Copied after slot 3 is marked, so the factory state includes that inUse flag.
        manager.factorySlots = manager.slots;
        manager.currentSlot = 0;
    }

    juce::File file() const { return data.file (configName); }
    std::unique_ptr<juce::XmlElement> parsedFile() const { return juce::parseXML (file()); }

    // The folder must exist before the file can be written. A failing ASSERT returns from this
    // helper only: the test is reported as failed but runs on. The ui_scale element gives the
    // presets a neighbour that a save has to preserve.
    void writeStore (const juce::String& presets) const
    {
        data.folder().createDirectory();
        ASSERT_TRUE (file().replaceWithText ("<Quorvane><ui_scale scale=\"1.25\"/><presets>" + presets + "</presets></Quorvane>"));
    }

    /** Saves the current values into a slot; false when the store was not written. */
    bool save (int slot, double trim)
    {
        // The trim goes to the live parameter, not to the slot. It is savePresetToStore that
        // copies it into the slot chosen here, and when the write fails the slot keeps its former
        // values.
        manager.currentSlot = slot;
        manager.getParameter (0).setValue (trim);
        return manager.savePresetToStore (configName);
    }

    double trim() const { return manager.getParameter (0).getValue(); }

    testsupport::ScopedDataFolder data;
    ParamManager manager { 2 };
};

// Both ends are included, so 1000 to 1019 gives twenty elements, one for each user slot. The
// default "0" makes them live.
juce::String userPresets (int first, int last, const juce::String& deleted = "0")
{
    juce::String text;
    for (int number = first; number <= last; ++number)
        text << "<preset _No_=\"" << number << "\" _Deleted_=\"" << deleted << "\"/>";
    return text;
}
} // namespace

TEST_F (PresetStoreFixture, SavingIntoAMissingFileCreatesOneNumberedElement)
{
    save (3, -4.5);

    const auto root = parsedFile();
    ASSERT_NE (root, nullptr);
    EXPECT_TRUE (root->hasTagName ("Quorvane"));
    const auto* presets = root->getChildByName ("presets");
    ASSERT_NE (presets, nullptr);
    ASSERT_EQ (presets->getNumChildElements(), 1);

    const auto* preset = presets->getChildElement (0);
    EXPECT_EQ (preset->getStringAttribute ("_No_"), "4");
    EXPECT_EQ (preset->getStringAttribute ("_Name_"), "Factory3");
    EXPECT_EQ (preset->getStringAttribute ("InputTrim"), "-4.5");
    EXPECT_EQ (preset->getStringAttribute ("markers"), "");
    // The value is stored twice, as text on the preset element and again in its logical child.
    // Loading relies on the child when the text is no number.
    EXPECT_EQ (preset->getChildByName ("logical")->getDoubleAttribute ("InputTrim"), -4.5);
    EXPECT_EQ (manager.slots[3].values[0], -4.5) << "the current state is stored into the slot";
}

TEST_F (PresetStoreFixture, UserSlotsAreNumberedFromOneThousandAndMarkedInUse)
{
    save (8, 1.0);
    EXPECT_TRUE (manager.slots[8].inUse);
    EXPECT_TRUE (manager.slotListChanged);
    save (27, 2.0);

    const auto root = parsedFile();
    const auto* presets = root->getChildByName ("presets");
    ASSERT_EQ (presets->getNumChildElements(), 2);
    // A user slot has the number 1000 + slot - 8, so slot 8 gives 1000 and slot 27 gives 1000 + 19
    // = 1019. Factory slots have slot + 1 instead, as slot 3 with number 4 shows.
    EXPECT_EQ (presets->getChildElement (0)->getIntAttribute ("_No_"), 1000);
    EXPECT_EQ (presets->getChildElement (1)->getIntAttribute ("_No_"), 1019);
    EXPECT_EQ (presets->getChildElement (1)->getStringAttribute ("_Name_"), "USER20");
}

TEST_F (PresetStoreFixture, SavingRevivesADeletedElementAndKeepsTheRestOfTheFile)
{
    // Number 1009 belongs to slot 17. Saving reuses the first element of the number in place, even
    // a deleted one, and overwrites just the attributes it knows, which is why custom survives.
    writeStore (R"(<preset _No_="1009" _Deleted_="1" custom="kept" InputTrim="9.0"/><preset _No_="1009"/>)");

    save (17, -1.0);

    const auto root = parsedFile();
    EXPECT_EQ (root->getChildByName ("ui_scale")->getStringAttribute ("scale"), "1.25");
    const auto* presets = root->getChildByName ("presets");
    ASSERT_EQ (presets->getNumChildElements(), 2);
    const auto* revived = presets->getChildElement (0);
    EXPECT_EQ (revived->getStringAttribute ("_Deleted_"), "0");
    EXPECT_EQ (revived->getStringAttribute ("custom"), "kept");
    EXPECT_EQ (revived->getStringAttribute ("InputTrim"), "-1.0");
    EXPECT_EQ (presets->getChildElement (1)->getNumAttributes(), 1) << "the second element of the number is untouched";
}

TEST_F (PresetStoreFixture, DeletingMarksTheFirstElementOfTheNumberAndRewritesTheFileOtherwiseUnchanged)
{
    writeStore (R"(<preset _No_="1000" InputTrim="1.0"/><preset _No_="1000"/>)");

    manager.deletePresetFromStore (configName, 8);
    const auto marked = parsedFile();
    const auto* presets = marked->getChildByName ("presets");
    EXPECT_TRUE (presets->getChildElement (0)->getBoolAttribute ("_Deleted_"));
    EXPECT_FALSE (presets->getChildElement (1)->hasAttribute ("_Deleted_"));

    const auto before = parsedFile();
    // Slot 20 would be number 1012, which the file lacks, and -1 is no slot at all. Neither call
    // may change the content.
    manager.deletePresetFromStore (configName, 20);
    manager.deletePresetFromStore (configName, -1);
    // The false makes the comparison strict about the order of attributes as well.
    EXPECT_TRUE (parsedFile()->isEquivalentTo (before.get(), false));
    // The text put there by writeStore is a single line, so a line break can only come from the
    // rewrite.
    EXPECT_TRUE (file().loadFileAsString().contains ("\r\n")) << "rewritten in the text form";
}

TEST_F (PresetStoreFixture, FreeUserSlotsFollowTheLiveElements)
{
    EXPECT_EQ (manager.findFreeUserSlot (configName), 8) << "no file";

    writeStore (userPresets (1000, 1019));
    EXPECT_EQ (manager.findFreeUserSlot (configName), -1);

    // The flag counts as set for "1", "true" and "yes", even after a leading space. Number 1005 is
    // then free, which is slot 8 + 5 = 13. For the other texts all twenty numbers are live and the
    // answer is -1.
    const std::pair<const char*, int> cases[] = { { " yes", 13 }, { "1", 13 }, { "true", 13 }, { "no", -1 }, { "0", -1 }, { "false", -1 } };

    for (const auto& [deleted, expected] : cases)
    {
        writeStore (userPresets (1000, 1004) + "<preset _No_=\"1005\" _Deleted_=\"" + deleted + "\"/>" + userPresets (1006, 1019));
        EXPECT_EQ (manager.findFreeUserSlot (configName), expected) << "'" << deleted << "'";
    }

    // Factory numbers, numbers of no slot (also ones beyond any integer, or no number at all) and
    // elements without a number take no user slot.
    writeStore (R"(<preset _No_="1"/><preset _No_="999"/><preset _No_="1020"/><preset/><preset _No_="1000"/>)"
                R"(<preset _No_="-2147483648"/><preset _No_="99999999999"/><preset _No_="x1001"/>)");
    // Only 1000 takes a slot here, so the first free one is 9. Reading "x1001" as 1001 would give
    // 10 instead, and subtracting 1000 from the lowest int would overflow.
    EXPECT_EQ (manager.findFreeUserSlot (configName), 9);

    // Number 1000 occurs twice, first deleted and then live. The search must not stop at the first
    // element, or slot 8 would be reported as free.
    writeStore (userPresets (1000, 1019, "1") + "<preset _No_=\"1000\"/>");
    EXPECT_EQ (manager.findFreeUserSlot (configName), 9) << "a deleted element does not hide a live one";
}

TEST_F (PresetStoreFixture, LoadingTakesTheFirstLiveElementOverTheFactoryCopy)
{
    // The text "loud" is no number, so the trim comes from the logical child as -2.25. LandUM has
    // no entry in that child and is read from its attribute, 40.
    writeStore (R"(<preset _No_="1001" _Deleted_="1" _Name_="Gone" InputTrim="5.0"/>
                   <preset _No_="1001" _Name_="Loud" InputTrim="loud" LandUM="40" markers="1.0">
                     <logical InputTrim="-2.25"/>
                   </preset>)");
    manager.currentSlot = 9;
    manager.getParameter (0).setValue (7.0);

    manager.loadPresetStore (configName);

    const auto& slot = manager.slots[9];
    EXPECT_EQ (slot.name, "Loud");
    EXPECT_TRUE (manager.slotListChanged);
    EXPECT_TRUE (slot.inUse);
    EXPECT_FALSE (slot.modified);
    EXPECT_EQ (trim(), -2.25);
    EXPECT_EQ (manager.getParameter (1).getValue(), 40.0);
    EXPECT_EQ (manager.namedValues.at ("markers"), "1.0");
}

TEST_F (PresetStoreFixture, LoadingWithoutALiveElementLeavesTheFactoryCopy)
{
    // The null entry has to stay first: it tests a store without a file, and the later rounds
    // leave one behind. The last two entries are a cut-off document and a well-formed one whose
    // root has the wrong name; the live 1001 inside the latter must be ignored.
    const char* files[] = { nullptr, "<Quorvane><presets><preset _No_=\"1001\" _Deleted_=\" yes\" InputTrim=\"5.0\"/></presets></Quorvane>",
                            "<Quorvane><presets><preset _No_=\"1001\" InputTrim=", "<Other><presets><preset _No_=\"1001\" InputTrim=\"5.0\"/></presets></Other>" };

    for (const char* text : files)
    {
        if (text != nullptr)
        {
            data.folder().createDirectory();
            file().replaceWithText (text);
        }

        // Name and trim are changed again in each round, so the expected values can only come from
        // the load putting the factory copy back.
        manager.currentSlot = 9;
        manager.slots[9].name = "Renamed";
        manager.getParameter (0).setValue (7.0);

        manager.loadPresetStore (configName);

        EXPECT_EQ (trim(), 0.0) << (text ? text : "no file");
        EXPECT_EQ (manager.slots[9].name, "USER2");
        EXPECT_FALSE (manager.slots[9].inUse);
    }
}

TEST_F (PresetStoreFixture, TheLiveUserPresetsOfTheStoreAreHeldAndFollowSavesAndDeletions)
{
    // Covers each way an element can be passed over: factory numbers 1 and 4, the deleted 1001,
    // the deleted first 1002 that is followed by a live one, and 1020, one past the last user
    // slot.
    writeStore (R"(<preset _No_="1" _Name_="My Default" InputTrim="9.0"/>
                   <preset _No_="4" _Name_="My Factory" InputTrim="8.0"/>
                   <preset _No_="1000" _Name_="First" InputTrim="-1.5"/>
                   <preset _No_="1001" _Deleted_="1" _Name_="Gone" InputTrim="5.0"/>
                   <preset _No_="1002" _Deleted_=" yes" _Name_="Old" InputTrim="4.0"/>
                   <preset _No_="1002" _Name_="New" InputTrim="loud"><logical InputTrim="-2.25"/></preset>
                   <preset _No_="1019" _Name_="Last" InputTrim="3.0"/>
                   <preset _No_="1020" _Name_="Outside" InputTrim="3.0"/>)");
    manager.getParameter (0).setValue (7.0);

    manager.loadUserPresetsFromStore (configName);

    struct Expected
    {
        int slot;
        const char* name;
        bool inUse;
        double trim;
    };
    // Factory slots, "Default" included, stay as created: their stored versions are read only
    // when the user asks for them.
    const Expected expected[] { { 0, "Factory0", false, 0.0 }, { 3, "Factory3", true, 0.0 }, { 8, "First", true, -1.5 },
                                { 9, "USER2", false, 0.0 },    { 10, "New", true, -2.25 },   { 11, "USER4", false, 0.0 },
                                { 27, "Last", true, 3.0 } };
    for (const auto& e : expected)
    {
        SCOPED_TRACE (e.slot);
        EXPECT_EQ (manager.slots[(size_t) e.slot].name, e.name);
        EXPECT_EQ (manager.slots[(size_t) e.slot].inUse, e.inUse);
        // Read from the slot itself, since the live parameter still holds the 7.0 set above.
        EXPECT_EQ (manager.slots[(size_t) e.slot].valueAt (0), e.trim);
        EXPECT_FALSE (manager.slots[(size_t) e.slot].modified);
        EXPECT_EQ (manager.slotsAsStored()[(size_t) e.slot].name, e.name) << "what a restored host state starts from";
    }
    EXPECT_TRUE (manager.slotListChanged);
    EXPECT_EQ (manager.currentSlot, 0);
    EXPECT_EQ (trim(), 7.0) << "the current values are left alone";

    // What a restored host state returns to follows this instance's own saves and deletions.
    ASSERT_TRUE (manager.deletePresetFromStore (configName, 8));
    // Slot 9 is number 1001, which the file holds as deleted, so this save revives that element.
    // The deletion before it returned slot 8 to its factory name USER1.
    ASSERT_TRUE (save (9, 1.25));
    EXPECT_EQ (manager.slotsAsStored()[8].name, "USER1");
    EXPECT_FALSE (manager.slotsAsStored()[8].inUse);
    EXPECT_TRUE (manager.slotsAsStored()[9].inUse);
    EXPECT_EQ (manager.slotsAsStored()[9].valueAt (0), 1.25);
    EXPECT_EQ (manager.factorySlots[9].name, "USER2") << "the factory copy stays as created";
}

TEST_F (PresetStoreFixture, ASavedPresetLoadsBack)
{
    save (12, -3.5);
    // Moves the live value away from -3.5, so that the load has something to restore.
    manager.getParameter (0).setValue (0.5);

    manager.loadPresetStore (configName);

    EXPECT_EQ (trim(), -3.5);
    EXPECT_EQ (manager.slots[12].name, "USER5");
    EXPECT_TRUE (manager.slots[12].inUse);
}

TEST_F (PresetStoreFixture, UnreadableFilesAreReplacedBySavingButNotByDeleting)
{
    for (const char* text : { "<Quorvane><presets><preset _No_=", "<Other/>" })
    {
        data.folder().createDirectory();
        file().replaceWithText (text);

        const auto copy = data.file (configName + ".unreadable");
        // The first round leaves a copy behind. Without this, the check that deleting makes no
        // copy would fail in the second round.
        copy.deleteFile();

        manager.deletePresetFromStore (configName, 8);
        EXPECT_EQ (file().loadFileAsString(), text);
        // An unreadable store counts as an empty one here, so the first user slot is free.
        EXPECT_EQ (manager.findFreeUserSlot (configName), 8);
        EXPECT_FALSE (copy.exists()) << "nothing is replaced yet";

        save (8, 2.0);
        const auto root = parsedFile();
        ASSERT_NE (root, nullptr);
        EXPECT_TRUE (root->hasTagName ("Quorvane"));
        EXPECT_EQ (root->getChildByName ("presets")->getChildElement (0)->getIntAttribute ("_No_"), 1000);
        EXPECT_EQ (copy.loadFileAsString(), text) << "what the replaced file held is kept";
    }
}

TEST_F (PresetStoreFixture, SavingWithoutAFolderMarksTheSlotInUseAndWritesNothing)
{
    // A plain file takes the place of the application-data folder, so no folder can be made below
    // it and the store cannot be written. The slot is still marked in use, but 2.0 must not reach
    // its values.
    ASSERT_TRUE (data.applicationData().deleteRecursively());
    ASSERT_TRUE (data.applicationData().replaceWithText ("x"));

    EXPECT_FALSE (save (8, 2.0));

    EXPECT_TRUE (manager.slots[8].inUse);
    EXPECT_EQ (manager.slots[8].values[0], 0.0) << "the slot keeps its values";
    EXPECT_EQ (data.applicationData().loadFileAsString(), "x");
}

TEST_F (PresetStoreFixture, SavesAndDeletesThatCannotBeWrittenAreReported)
{
    ASSERT_TRUE (save (8, 2.0));
    const auto saved = file().loadFileAsString();
    // Mode 0444 protects the file and not its folder. The system would still allow a new file to
    // be moved over this one, so the save has to respect the file's own mode.
    ASSERT_EQ (::chmod (file().getFullPathName().toRawUTF8(), 0444), 0);
    EXPECT_FALSE (save (9, 3.0)) << "a write-protected store";
    EXPECT_FALSE (manager.deletePresetFromStore (configName, 8));
    EXPECT_EQ (file().loadFileAsString(), saved);

    ASSERT_TRUE (file().deleteFile());
    ASSERT_TRUE (file().createDirectory());
    EXPECT_FALSE (save (9, 3.0)) << "the store replaced by a folder";
    EXPECT_TRUE (file().isDirectory());

    // With the obstacle gone the same manager has to save and delete again; an earlier failure
    // must not stick.
    ASSERT_TRUE (file().deleteRecursively());
    EXPECT_TRUE (save (9, 3.0));
    EXPECT_TRUE (manager.deletePresetFromStore (configName, 9));
}

TEST (PresetStoreWithTheParameterTable, EveryParameterReadsBackTheTextItWasSavedWith)
{
    testsupport::ScopedDataFolder data;
    const auto manager = createParamManager();
    manager->currentSlot = 9;

    juce::StringArray saved;
    // The fixed seed gives the same values in each run, so a failure can be repeated.
    juce::Random random (7);

    for (int i = 0; i < manager->getCount(); ++i)
    {
        auto& parameter = manager->getParameter (i);
        parameter.setNormalisedValue (random.nextFloat(), true);
        // Texts are kept for all parameters, including those that presets leave out, so that
        // saved[i] stays in step with parameter i in the loop below.
        saved.add (parameter.getValueText());
    }

    manager->savePresetToStore ("ZEM Orvane.conf");
    manager->revertCurrentSlot();
    manager->loadPresetStore ("ZEM Orvane.conf");

    for (int i = 0; i < manager->getCount(); ++i)
    {
        const auto& parameter = manager->getParameter (i);

        // Parameters flagged NotInPresets are not stored in a preset, so their random values are
        // not expected back.
        if ((parameter.getFlags() & Parameter::NotInPresets) == 0)
        {
            EXPECT_EQ (parameter.getValueText(), saved[i]) << parameter.getId();
        }
    }
}
