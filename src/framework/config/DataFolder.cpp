#include "framework/config/DataFolder.h"

namespace
{
struct Override
{
    juce::CriticalSection lock;
    juce::File directory;
};

Override& applicationDataOverride()
{
    static Override instance;
    return instance;
}
} // namespace

juce::File applicationDataDirectory()
{
    auto& replaced = applicationDataOverride();
    {
        const juce::ScopedLock lock (replaced.lock);

        if (replaced.directory != juce::File())
            return replaced.directory;
    }

    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}

void setApplicationDataDirectory (const juce::File& directory)
{
    auto& replaced = applicationDataOverride();
    const juce::ScopedLock lock (replaced.lock);
    replaced.directory = directory;
}

juce::String dataFolderPath (const juce::String& fileName)
{
    const auto folder = applicationDataDirectory().getFullPathName() + "/Quorvane";
    return fileName.isEmpty() ? folder : folder + "/" + fileName;
}

bool createDataFolder()
{
    const juce::File folder (dataFolderPath());

    if (! folder.isDirectory())
        folder.createDirectory();

    return folder.isDirectory();
}
