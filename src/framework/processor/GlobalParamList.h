#pragma once

#include "framework/presets/ParamList.h"

/** The settings that all of the maker's plug-ins share, kept in "global.conf" in the maker's
    folder: slider mode, mouse sensitivity, OpenGL use, the two update-check choices, the cache
    choice for analysed audio, and an installation number.

    Every processor holds its own list and reads the file when it is constructed; the editor's
    preferences change a setting and save the list, and an open editor reads the file again when
    its modification time moves away from the one recorded here.
*/
class GlobalParamList : public ParamList
{
public:
    /** The indices of the settings. */
    enum Index
    {
        sliderMode = 0, ///< 0 "velocity", 1 "linear"
        mouseSensitivity = 1, ///< 1..200, 100 by default
        useOpenGL = 2, ///< "no" / "yes"
        checkForUpdate = 3, ///< "no" / "yes"
        showUpdateNotifications = 4, ///< "no" / "yes"
        cacheAnalyzedAudioFiles = 5, ///< "no" / "yes"
        installationId = 6, ///< id "id": 0..100,000,000, random until the file holds one
        numSettings = 7
    };

    /** The name of the settings file in the maker's folder. */
    static constexpr const char* settingsFileName = "global.conf";

    /** The seven settings at their defaults; the installation number is drawn from a randomly
        seeded generator. No file is touched. [message thread] Allocates. */
    GlobalParamList();
    ~GlobalParamList() override;

    /** Reads the settings from "global.conf" (a missing file is created from the current
        values, an unreadable one leaves them) and records the file's path and modification
        time. [message thread] Allocates, reads or writes the file. */
    void load();

    /** Writes the settings into "global.conf" and, when that succeeded, records the file's new
        modification time so that the editor's watch does not read it back. False when nothing
        was written (no file name yet, no maker's folder, a failed write).
        [message thread] Allocates, writes the file. */
    bool save();

    /** "global.conf" once loaded; empty before. [message thread] */
    const juce::String& getFileName() const noexcept { return fileName; }
    /** The file's full path once loaded; empty before. [message thread] */
    const juce::String& getFilePath() const noexcept { return filePath; }

    /** The file's modification time in milliseconds as last read or saved; 0 when it could not
        be examined. [message thread] */
    juce::int64 getFileTime() const noexcept { return fileTime; }
    /** The file's modification time in milliseconds now; 0 without a path or when the file
        cannot be examined. [message thread] */
    juce::int64 currentFileTime() const;

    /** Wall-clock milliseconds of the editor's last comparison of the file times; 0 at first.
        [message thread] */
    juce::int64 getLastCheckTime() const noexcept { return lastCheckTime; }
    void setLastCheckTime (juce::int64 milliseconds) noexcept { lastCheckTime = milliseconds; }

private:
    juce::String fileName;
    juce::String filePath;
    juce::int64 fileTime = 0;
    juce::int64 lastCheckTime = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalParamList)
};
