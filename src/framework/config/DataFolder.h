#pragma once

#include <juce_core/juce_core.h>

#include <functional>

#include <sys/types.h>

/** The maker's folder, where the configuration files, the preset store and the global settings
    of all the maker's plug-ins live: "Quorvane" in the user's application-data directory (on
    Linux ~/.config/Quorvane). */

/** The maker's folder (no trailing separator) for an empty name, else the file of that name in
    it. Only builds the text. [any thread] Allocates. */
juce::String dataFolderPath (const juce::String& fileName = {});

/** Creates the maker's folder with its parents when it is missing, readable by its owner only;
    true when it exists as a folder afterwards. [any thread] */
bool createDataFolder();

/** Creates `folder` with mode 0700 (its missing parents as JUCE creates folders) when it is
    missing; true when it is a folder afterwards. A link is not followed: a link of that name
    counts as a failure. [any thread] */
bool createPrivateFolder (const juce::File& folder);

/** One entry below a folder as the file system lists it, links not followed. */
struct FolderEntry
{
    juce::File file;
    /** Its path below the listed folder, with "/" between names. */
    juce::String relativePath;
    bool isFolder = false;
    bool isRegularFile = false;
    bool isLink = false;
    uid_t owner = 0;
    mode_t mode = 0;
};

/** Calls `visit` for every entry below `folder` (hidden ones included, the folder itself not), a
    sub-folder before what it holds, and goes into sub-folders but never through a link. Stops
    when `visit` returns false. False when it stopped so, or when a folder could not be listed.
    [any thread] Allocates. */
bool forEachEntryBelow (const juce::File& folder, const std::function<bool (const FolderEntry&)>& visit);

/** Adds the owner's write permission to `folder` and to every file and folder in it that the
    process's user owns; nothing else changes, and links are never followed. [any thread] */
void addOwnerWrite (const juce::File& folder);

/** The directory that holds the maker's folder: the user's application-data directory unless
    a test replaced it. [any thread] Allocates. */
juce::File applicationDataDirectory();

/** Replaces the user's application-data directory for this process, so that tests never touch
    the real home folder; an empty File restores the real one. Set it while no other thread uses
    the folder. [any thread] */
void setApplicationDataDirectory (const juce::File& directory);
