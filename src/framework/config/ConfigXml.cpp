#include "framework/config/ConfigXml.h"
#include "framework/config/FileUpdate.h"
#include "framework/config/RegularFile.h"
#include "framework/xml/UntrustedXml.h"

#include <sys/stat.h>

#include <cerrno>
#include <limits>
#include <mutex>

namespace ConfigXml
{
const juce::XmlElement::TextFormat& format()
{
    static const juce::XmlElement::TextFormat textFormat = []
    {
        juce::XmlElement::TextFormat f;
        f.customEncoding = "UTF-8";
        f.addDefaultHeader = true;
        f.lineWrapLength = 255;
        f.newLineChars = "\r\n";
        return f;
    }();

    return textFormat;
}

std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file) { return UntrustedXml::parseFile (file); }

std::unique_ptr<juce::XmlElement> parseMakerFile (const juce::File& file)
{
    auto root = parseFile (file);
    return root != nullptr && root->hasTagName (rootTag) ? std::move (root) : nullptr;
}

namespace
{
/** Names a damaged file's copy may take: "<name>.unreadable", then "-2" and so on up to this. */
constexpr int maximumKeptCopies = 100;

struct KeptCopies
{
    std::mutex mutex;
    juce::StringArray untold;
};

KeptCopies& keptCopies()
{
    static KeptCopies instance;
    return instance;
}

juce::File copyName (const juce::File& file, int number)
{
    const auto suffix = juce::String (".unreadable") + (number > 1 ? "-" + juce::String (number) : juce::String());
    return file.getSiblingFile (file.getFileName() + suffix);
}

/** Whether an earlier copy holds exactly this content. */
bool holdsContent (const juce::File& copy, const juce::MemoryBlock& content)
{
    juce::MemoryBlock held;
    return copy.getSize() == (juce::int64) content.getSize() && readRegularFile (copy, content.getSize(), held)
           && held == content;
}
} // namespace

bool keepUnreadableCopy (const juce::File& file)
{
    if (! file.existsAsFile() || file.getSize() == 0)
        return true;

    // What is no regular file (a FIFO, a device) is not read, and not replaced either.
    juce::MemoryBlock content;
    if (! readRegularFile (file, std::numeric_limits<size_t>::max(), content))
        return false;

    for (int number = 1; number <= maximumKeptCopies; ++number)
    {
        const auto copy = copyName (file, number);

        // Created only where nothing is, so that no earlier original is ever overwritten, also
        // by another process keeping a copy at the same moment. The copy is as private as the
        // file.
        if (createNewFile (copy, content.getData(), content.getSize(), filePermissions (file, 0600)))
        {
            auto& kept = keptCopies();
            const std::lock_guard<std::mutex> guard (kept.mutex);
            kept.untold.add (copy.getFullPathName());
            return true;
        }

        if (errno != EEXIST)
            return false;

        // A write that fails after the copy was made comes back with the same original.
        if (holdsContent (copy, content))
            return true;
    }

    return false;
}

juce::StringArray takeKeptCopies()
{
    auto& kept = keptCopies();
    const std::lock_guard<std::mutex> guard (kept.mutex);
    juce::StringArray copies;
    copies.swapWith (kept.untold);
    return copies;
}

std::unique_ptr<juce::XmlElement> parseMakerFileForRewrite (const juce::File& file)
{
    if (auto root = parseMakerFile (file))
        return root;

    if (! keepUnreadableCopy (file))
        return nullptr;

    return std::make_unique<juce::XmlElement> (rootTag);
}

bool writeFile (const juce::XmlElement& root, const juce::File& file)
{
    juce::MemoryOutputStream text;
    root.writeTo (text, format());
    return replaceFileContent (file, text.getData(), text.getDataSize());
}

juce::int64 modificationTime (const juce::File& file)
{
    struct stat info;

    if (file.getFullPathName().isEmpty() || ::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return 0;

#if JUCE_MAC
    const auto& time = info.st_mtimespec;
#else
    const auto& time = info.st_mtim;
#endif
    return (juce::int64) time.tv_sec * 1000000000 + (juce::int64) time.tv_nsec;
}
} // namespace ConfigXml
