/*
 * Checks the list of global settings, first its ids, default texts and ranges in memory, then its
 * round trip through "global.conf" in a temporary data folder. A list has to be loaded before it
 * can be saved, and it sees what another instance saved only after loading again.
 */
#include "framework/processor/GlobalParamList.h"
#include "framework/config/ConfigXml.h"
#include "support/ScopedDataFolder.h"

#include <gtest/gtest.h>

TEST (GlobalParamList, SevenSettingsWithTheirDefaultTexts)
{
    GlobalParamList settings;
    ASSERT_EQ (settings.getCount(), 7);

    const struct
    {
        GlobalParamList::Index index;
        const char* id;
        const char* text;
    } rows[] = {
        { GlobalParamList::sliderMode, "sliderMode", "velocity" },
        { GlobalParamList::mouseSensitivity, "mouseSensitivity", "100" },
        { GlobalParamList::useOpenGL, "useOpenGL", "no" },
        { GlobalParamList::checkForUpdate, "checkForUpdate", "no" },
        { GlobalParamList::showUpdateNotifications, "showUpdateNotifications", "no" },
        { GlobalParamList::cacheAnalyzedAudioFiles, "cacheAnalyzedAudioFiles", "no" },
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ (settings.getParameter (row.index).getId(), row.id);
        EXPECT_EQ (settings.getParameter (row.index).getValueText(), row.text) << row.id;
    }

    // The seventh setting has no fixed default text to compare, so only its range is checked: 0 to
    // 99999999.
    auto& id = settings.getParameter (GlobalParamList::installationId);
    EXPECT_EQ (id.getId(), "id");
    EXPECT_GE (id.getIntValue(), 0);
    EXPECT_LT (id.getIntValue(), 100000000);
    EXPECT_EQ (settings.getParameter (GlobalParamList::mouseSensitivity).getMinimum(), 1.0);
    EXPECT_EQ (settings.getParameter (GlobalParamList::mouseSensitivity).getMaximum(), 200.0);
}

TEST (GlobalParamList, LoadCreatesTheFileAndSaveRecordsItsTime)
{
    testsupport::ScopedDataFolder data;
    GlobalParamList settings;
    EXPECT_FALSE (settings.save()); // nothing loaded yet: no file to write

    settings.load();
    const auto file = data.file ("global.conf");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (settings.getFileName(), "global.conf");
    EXPECT_EQ (settings.getFilePath(), file.getFullPathName());
    EXPECT_GT (settings.getFileTime(), 0);
    // The list keeps the modification time divided by a million, so a comparison with the raw time
    // must scale it the same way.
    EXPECT_EQ (settings.getFileTime(), ConfigXml::modificationTime (file) / 1000000);

    // Another instance's preferences change a setting; this list reads it back.
    GlobalParamList other;
    other.load();
    other.getParameter (GlobalParamList::sliderMode).setValueFromText ("linear");
    ASSERT_TRUE (other.save());
    EXPECT_EQ (other.getFileTime(), other.currentFileTime());

    // Picks up "linear" from the other list's save. The matching installation ids show that both
    // lists use the one stored in the file.
    settings.load();
    EXPECT_EQ (settings.getParameter (GlobalParamList::sliderMode).getValueText(), "linear");
    EXPECT_EQ (settings.getParameter (GlobalParamList::installationId).getIntValue(),
               other.getParameter (GlobalParamList::installationId).getIntValue());
}
