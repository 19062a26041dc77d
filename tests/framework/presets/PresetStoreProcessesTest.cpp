#include "framework/config/ConfigStore.h"
#include "framework/config/ConfigXml.h"
#include "framework/config/DataFolder.h"
#include "framework/presets/ParamManager.h"
#include "processor/ParameterTable.h"
#include "support/HelperProcess.h"
#include "support/ScopedDataFolder.h"

#include <gtest/gtest.h>

namespace
{
const juce::String configName ("ZEM Orvane.conf");

/** A plug-in instance in a process of its own (hosts that run each plug-in in a process do
    this): announces that it is ready, waits for the start signal, then saves its user preset
    and a setting of its own. Arguments: the application-data folder, the user slot. */
int saveFromAnotherProcess (const juce::StringArray& arguments)
{
    const juce::File applicationData (arguments[0]);
    const int slot = arguments[1].getIntValue();
    setApplicationDataDirectory (applicationData);

    const auto manager = createParamManager();
    manager->currentSlot = slot;
    manager->slots[(size_t) slot].name = "Process" + juce::String (slot);
    manager->getParameter (0).setNormalisedValue ((float) slot / 32.0f, true);
    ConfigStore settings (configName);

    testsupport::HelperProcess::waitAtStartLine (applicationData, slot);

    const bool saved = manager->savePresetToStore (configName);
    const bool set = settings.setConfigValue ("processes", "slot" + juce::String (slot), "saved");
    return saved && set ? 0 : 1;
}

const testsupport::HelperProcess saver ("save-preset", saveFromAnotherProcess);
} // namespace

TEST (PresetStoreAcrossProcesses, TwelveProcessesSavingAtOnceKeepEveryPresetAndSetting)
{
    constexpr int processes = 12;

    for (int round = 0; round < 5; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        testsupport::ScopedDataFolder data;
        ASSERT_TRUE (data.folder().createDirectory());

        // All of them wait at the start line, so that their saves overlap.
        const auto children = testsupport::HelperProcess::startTogether (
            "save-preset", processes, data.applicationData(), [&] (int i) {
                return juce::StringArray { data.applicationData().getFullPathName(), juce::String (ParamManager::factorySlotCount + i) };
            });
        ASSERT_EQ ((int) children.size(), processes);

        for (auto& child : children)
        {
            ASSERT_TRUE (child->waitForProcessToFinish (60000));
            EXPECT_EQ (child->getExitCode(), 0u) << "a save reported a failure";
        }

        const auto root = ConfigXml::parseMakerFile (data.file (configName));
        ASSERT_NE (root, nullptr);
        const auto* presets = root->getChildByName ("presets");
        ASSERT_NE (presets, nullptr);
        EXPECT_EQ (presets->getNumChildElements(), processes);
        const auto* settings = root->getChildByName ("processes");
        ASSERT_NE (settings, nullptr);

        for (int i = 0; i < processes; ++i)
        {
            const int slot = ParamManager::factorySlotCount + i;
            bool found = false;
            for (const auto* preset : presets->getChildIterator())
                found = found || (preset->getIntAttribute ("_No_") == 1000 + i && preset->getStringAttribute ("_Name_") == "Process" + juce::String (slot));
            EXPECT_TRUE (found) << "preset of slot " << slot;
            EXPECT_EQ (settings->getStringAttribute ("slot" + juce::String (slot)), "saved");
        }
    }
}
