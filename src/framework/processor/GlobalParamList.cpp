#include "framework/processor/GlobalParamList.h"

#include "framework/config/ConfigXml.h"
#include "framework/config/DataFolder.h"
#include "framework/parameters/DiscreteParameter.h"

namespace
{
/** A setting: a whole-number choice without name or unit. */
std::unique_ptr<Parameter> makeSetting (const char* id, const char* choices, int minimum, int maximum, int defaultValue)
{
    return std::make_unique<DiscreteParameter> (id, juce::String(), juce::String(), choices, minimum, maximum, defaultValue, 0u);
}

/** An installation number for a list that finds none in its file. */
int drawInstallationId()
{
    juce::Random random;
    random.setSeedRandomly();
    return random.nextInt (100000000);
}
} // namespace

GlobalParamList::GlobalParamList()
    : ParamList (numSettings)
{
    add (sliderMode, makeSetting ("sliderMode", "velocity|linear", 0, 1, 0));
    add (mouseSensitivity, makeSetting ("mouseSensitivity", "", 1, 200, 100));
    add (useOpenGL, makeSetting ("useOpenGL", "no|yes", 0, 1, 0));
    add (checkForUpdate, makeSetting ("checkForUpdate", "no|yes", 0, 1, 0));
    add (showUpdateNotifications, makeSetting ("showUpdateNotifications", "no|yes", 0, 1, 0));
    add (cacheAnalyzedAudioFiles, makeSetting ("cacheAnalyzedAudioFiles", "no|yes", 0, 1, 0));
    add (installationId, makeSetting ("id", "", 0, 100000000, drawInstallationId()));
    // Every setting is a whole-number choice with steps, so none needs default detents.
}

GlobalParamList::~GlobalParamList() = default;

juce::int64 GlobalParamList::currentFileTime() const
{
    if (filePath.isEmpty())
        return 0;

    return ConfigXml::modificationTime (juce::File (filePath)) / 1000000;
}

void GlobalParamList::load()
{
    fileName = settingsFileName;
    filePath = dataFolderPath (fileName);
    // Taken before reading, so that a write by another process in between is seen as a change.
    const auto timeBeforeReading = currentFileTime();
    readFromFile (fileName);
    fileTime = timeBeforeReading != 0 ? timeBeforeReading : currentFileTime();
}

bool GlobalParamList::save()
{
    if (fileName.isEmpty() || ! writeToFile (fileName))
        return false;

    fileTime = currentFileTime();
    return true;
}
