#pragma once

#include <juce_core/juce_core.h>

/** The maker's folder, where the configuration files, the preset store and the global settings
    of all the maker's plug-ins live: "Quorvane" in the user's application-data directory (on
    Linux ~/.config/Quorvane). */

/** The maker's folder (no trailing separator) for an empty name, else the file of that name in
    it. Only builds the text. [any thread] Allocates. */
juce::String dataFolderPath (const juce::String& fileName = {});

/** Creates the maker's folder with its parents when it is missing; true when it exists as a
    folder afterwards. [any thread] */
bool createDataFolder();

/** The directory that holds the maker's folder: the user's application-data directory unless
    a test replaced it. [any thread] Allocates. */
juce::File applicationDataDirectory();

/** Replaces the user's application-data directory for this process, so that tests never touch
    the real home folder; an empty File restores the real one. Set it while no other thread uses
    the folder. [any thread] */
void setApplicationDataDirectory (const juce::File& directory);
