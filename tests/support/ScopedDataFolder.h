#pragma once

#include "framework/config/ConfigStore.h"
#include "framework/config/DataFolder.h"
#include "support/TemporaryFolder.h"

namespace testsupport
{
/** Points the user's application-data directory at a fresh temporary folder for the lifetime
    of the object, so that the maker's folder starts missing, and releases the process-wide
    configuration document on entry and exit, so that no test sees another's. */
class ScopedDataFolder
{
public:
    ScopedDataFolder()
        : previous (applicationDataDirectory())
    {
        setApplicationDataDirectory (root.get());
        ConfigStore::releaseDocument();
    }

    ~ScopedDataFolder()
    {
        ConfigStore::releaseDocument();
        setApplicationDataDirectory (previous);
    }

    /** The maker's folder (it may not exist yet). */
    juce::File folder() const { return root.file ("Quorvane"); }
    /** A file of the maker's folder. */
    juce::File file (const juce::String& name) const { return folder().getChildFile (name); }
    /** The directory that stands for the user's application-data directory. */
    const juce::File& applicationData() const { return root.get(); }

private:
    TemporaryFolder root;
    juce::File previous;
    JUCE_DECLARE_NON_COPYABLE (ScopedDataFolder)
};
} // namespace testsupport
