#include "framework/config/ConfigXml.h"

#include <sys/stat.h>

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

std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return nullptr;

    return juce::XmlDocument (file).getDocumentElement();
}

std::unique_ptr<juce::XmlElement> parseMakerFile (const juce::File& file)
{
    auto root = parseFile (file);
    return root != nullptr && root->hasTagName (rootTag) ? std::move (root) : nullptr;
}

void keepUnreadableCopy (const juce::File& file)
{
    if (file.existsAsFile() && file.getSize() > 0)
        file.copyFileTo (file.getSiblingFile (file.getFileName() + ".unreadable"));
}

std::unique_ptr<juce::XmlElement> parseMakerFileForRewrite (const juce::File& file)
{
    if (auto root = parseMakerFile (file))
        return root;

    keepUnreadableCopy (file);
    return std::make_unique<juce::XmlElement> (rootTag);
}

bool writeFile (const juce::XmlElement& root, const juce::File& file)
{
    // JUCE writes a temporary sibling, flushes it to disk and renames it over the target.
    return root.writeTo (file, format());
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
