#include "framework/config/ConfigStore.h"
#include "framework/config/ConfigXml.h"
#include "framework/config/DataFolder.h"
#include "framework/config/FileUpdate.h"

#include <atomic>
#include <memory>
#include <optional>
#include <utility>

namespace
{
/** The configuration state of the process, shared by every instance of the plug-in. */
struct SharedConfig
{
    juce::CriticalSection storeMutex; ///< taken first
    juce::CriticalSection documentMutex; ///< guards document and loadedPath

    std::unique_ptr<juce::XmlElement> document;
    juce::String loadedPath; ///< the file the document was read from

    /** Modification time (ns) of the file when it was loaded; none after a direct write of
        the file or when the document was read from no file. Written under storeMutex. */
    std::optional<juce::int64> fileTime;
    /** The file the document was read from exists but is no maker file: its content is kept
        as a copy before the document replaces it. Written under storeMutex. */
    bool fileUnreadable = false;
    std::atomic<int> generation { 0 };
};

SharedConfig& shared()
{
    static SharedConfig instance;
    return instance;
}
} // namespace

ConfigStore::ConfigStore (const juce::String& name)
    : fileName (name)
    , filePath (dataFolderPath (name))
{
}

juce::String ConfigStore::getFilePath() const
{
    const juce::ScopedLock storeLock (shared().storeMutex);
    return filePath;
}

//==============================================================================
bool ConfigStore::findConfigValue (const juce::XmlElement* firstSection, const juce::String& section,
                                   const juce::String& key, const juce::String& alternativeKey, juce::String& out)
{
    for (auto* element = firstSection; element != nullptr; element = element->getNextElement())
    {
        if (! element->hasTagName (section))
            continue;

        for (const auto& name : { key, alternativeKey })
        {
            if (name.isNotEmpty() && element->hasAttribute (name))
            {
                out = element->getStringAttribute (name);
                return true;
            }
        }

        return false; // only the first section of that name counts
    }

    return false;
}

bool ConfigStore::getConfigValue (const juce::String& section, const juce::String& key,
                                  const juce::String& alternativeKey, juce::String& out)
{
    auto& s = shared();
    const juce::ScopedLock storeLock (s.storeMutex);
    const juce::ScopedLock documentLock (s.documentMutex);

    if (s.document == nullptr)
        reloadConfig();

    return s.document != nullptr && findConfigValue (s.document->getFirstChildElement(), section, key, alternativeKey, out);
}

bool ConfigStore::setConfigValue (const juce::String& section, const juce::String& key, const juce::String& value)
{
    // A name that XML cannot hold would make the whole file unreadable, presets included.
    if (! juce::XmlElement::isValidXmlName (section) || ! juce::XmlElement::isValidXmlName (key))
        return false;

    auto& s = shared();
    const juce::ScopedLock storeLock (s.storeMutex);
    const juce::ScopedLock documentLock (s.documentMutex);

    juce::String current;

    if (s.document != nullptr && findConfigValue (s.document->getFirstChildElement(), section, key, {}, current)
        && current == value)
        return true;

    // Other processes update the file too: from the reload to the write, none may. Without the
    // lock (no folder, say) the value is still kept in memory, but not written.
    const FileUpdateLock fileLock (juce::File (createDataFolder() ? dataFolderPath (fileName) : juce::String()));

    // Keeps what other instances, processes or the preset store wrote since the document was
    // loaded: under the lock the file is read again whatever its time says (two writes within
    // one tick of a coarse file clock leave it unchanged), and only this key is changed.
    if (fileLock.isLocked())
        s.fileTime.reset();
    reloadConfig();

    if (s.document == nullptr)
        return false;

    auto* element = s.document->getChildByName (section);

    if (element == nullptr)
        element = s.document->createNewChildElement (section);

    element->setAttribute (key, value);
    ++s.generation;

    if (! fileLock.isLocked())
        return false;

    // What the file held stays beside it; if it cannot, the file is not replaced.
    if (s.fileUnreadable)
    {
        if (! ConfigXml::keepUnreadableCopy (juce::File (filePath)))
            return false;

        s.fileUnreadable = false;
    }

    // The file time stays as loaded, so the next write reads back what was written here. A
    // failed write leaves the file whole and the value in memory.
    return ConfigXml::writeFile (*s.document, juce::File (filePath));
}

bool ConfigStore::isLoadedAndCurrent() const
{
    auto& s = shared();

    if (s.document == nullptr || ! s.fileTime.has_value() || filePath.isEmpty() || s.loadedPath != filePath)
        return false;

    const juce::File file (filePath);
    return file.existsAsFile() && ConfigXml::modificationTime (file) == *s.fileTime;
}

void ConfigStore::reloadConfig()
{
    auto& s = shared();
    const juce::ScopedLock storeLock (s.storeMutex);
    const juce::ScopedLock documentLock (s.documentMutex);

    if (isLoadedAndCurrent())
        return;

    if (! createDataFolder())
        return;

    filePath = dataFolderPath (fileName);
    const juce::File file (filePath);

    // The time is taken before the file is read: a write by another process in between then
    // shows as a newer time and is read again, instead of being overwritten later.
    const auto timeBeforeReading = ConfigXml::modificationTime (file);

    // A missing file, one that does not parse and one with another root all read as empty;
    // none is written until a value changes.
    s.document = ConfigXml::parseMakerFile (file);
    s.fileUnreadable = s.document == nullptr && file.existsAsFile();

    if (s.document == nullptr)
        s.document = std::make_unique<juce::XmlElement> (ConfigXml::rootTag);

    s.loadedPath = filePath;
    s.fileTime = timeBeforeReading;
    ++s.generation;
}

//==============================================================================
juce::CriticalSection& ConfigStore::getStoreMutex() noexcept { return shared().storeMutex; }

juce::CriticalSection& ConfigStore::getDocumentMutex() noexcept { return shared().documentMutex; }

int ConfigStore::getGeneration() noexcept { return shared().generation.load (std::memory_order_relaxed); }

void ConfigStore::fileWrittenElsewhere()
{
    auto& s = shared();
    const juce::ScopedLock storeLock (s.storeMutex);
    s.fileTime.reset();
}

void ConfigStore::releaseDocument()
{
    auto& s = shared();
    const juce::ScopedLock documentLock (s.documentMutex);
    s.document.reset();
}
