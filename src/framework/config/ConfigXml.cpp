#include "framework/config/ConfigXml.h"
#include "framework/config/FileUpdate.h"
#include "framework/config/RegularFile.h"
#include "framework/xml/UntrustedXml.h"

#include <sys/stat.h>

#include <limits>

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

bool keepUnreadableCopy (const juce::File& file)
{
    if (! file.existsAsFile() || file.getSize() == 0)
        return true;

    // The copy is as private as the file. What is no regular file (a FIFO, a device) is not
    // read, and not replaced either.
    juce::MemoryBlock content;
    return readRegularFile (file, std::numeric_limits<size_t>::max(), content)
           && replaceFileContent (file.getSiblingFile (file.getFileName() + ".unreadable"), content.getData(),
                                  content.getSize(), filePermissions (file, 0600));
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
