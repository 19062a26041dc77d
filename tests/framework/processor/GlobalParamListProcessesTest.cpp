#include "framework/config/ConfigStore.h"
#include "framework/config/ConfigXml.h"
#include "framework/config/DataFolder.h"
#include "framework/processor/GlobalParamList.h"
#include "support/HelperProcess.h"
#include "support/ScopedDataFolder.h"

#include <gtest/gtest.h>

#include <iterator>

namespace
{
constexpr int processCount = 12;

/** What process `i` changes: processes 0 to 5 a setting of "global.conf" each, the others a key
    of the product's configuration file each. */
struct Change
{
    GlobalParamList::Index setting;
    const char* text;
};

constexpr Change globalChanges[] = {
    { GlobalParamList::sliderMode, "linear" },       { GlobalParamList::mouseSensitivity, "37" },
    { GlobalParamList::useOpenGL, "yes" },           { GlobalParamList::checkForUpdate, "yes" },
    { GlobalParamList::showUpdateNotifications, "yes" }, { GlobalParamList::cacheAnalyzedAudioFiles, "yes" },
};
constexpr int globalChangeCount = (int) std::size (globalChanges);

const juce::String configName ("ZEM Orvane.conf");

/** A plug-in instance in a process of its own: loads the settings, announces that it is ready,
    waits for the start signal, changes its own setting and saves both files, as its preferences
    page does. Arguments: the application-data folder, the process number. */
int changeASettingFromAnotherProcess (const juce::StringArray& arguments)
{
    const juce::File applicationData (arguments[0]);
    const int number = arguments[1].getIntValue();
    setApplicationDataDirectory (applicationData);

    GlobalParamList settings;
    settings.load();
    ConfigStore configuration (configName);
    juce::String unused;
    configuration.getConfigValue ("processes", "none", {}, unused);

    testsupport::HelperProcess::waitAtStartLine (applicationData, number);

    bool changed = true;
    if (number < globalChangeCount)
        changed = settings.getParameter (globalChanges[number].setting).setValueFromText (globalChanges[number].text);
    else
        changed = configuration.setConfigValue ("processes", "setting" + juce::String (number), "changed");

    // Every instance saves its whole list, changed or not: none may undo what another changed.
    return changed && settings.save() ? 0 : 1;
}

const testsupport::HelperProcess changer ("change-a-setting", changeASettingFromAnotherProcess);
} // namespace

TEST (GlobalParamListAcrossProcesses, TwelveProcessesChangingOneSettingEachAtOnceKeepEveryChange)
{
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        testsupport::ScopedDataFolder data;
        ASSERT_TRUE (createDataFolder());

        // All of them wait at the start line, so that their saves overlap.
        const auto children = testsupport::HelperProcess::startTogether (
            "change-a-setting", processCount, data.applicationData(),
            [&] (int i) { return juce::StringArray { data.applicationData().getFullPathName(), juce::String (i) }; });
        ASSERT_EQ ((int) children.size(), processCount);

        for (auto& child : children)
        {
            ASSERT_TRUE (child->waitForProcessToFinish (60000));
            EXPECT_EQ (child->getExitCode(), 0u) << "a change or a save reported a failure";
        }

        GlobalParamList settings;
        settings.load();
        for (const auto& change : globalChanges)
            EXPECT_EQ (settings.getParameter (change.setting).getValueText(), change.text)
                << settings.getParameter (change.setting).getId();

        const auto root = ConfigXml::parseMakerFile (data.file (configName));
        ASSERT_NE (root, nullptr);
        const auto* section = root->getChildByName ("processes");
        ASSERT_NE (section, nullptr);
        for (int i = globalChangeCount; i < processCount; ++i)
            EXPECT_EQ (section->getStringAttribute ("setting" + juce::String (i)), "changed") << "process " << i;
    }
}
