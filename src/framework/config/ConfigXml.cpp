#include "framework/config/ConfigXml.h"

#include <sys/stat.h>

namespace
{
/** The nesting depth beyond which a text is refused before it is parsed: the XML parser
    descends recursively, so a text of deeply nested elements would overflow the stack. No file
    or state of the plug-in nests a tenth as deep. */
constexpr int maximumNesting = 256;

/** True when the elements of an XML text may nest deeper than maximumNesting. Counts an
    upper bound: each start tag one level down, each end tag and each "/>" of an empty tag one
    up; quoted attribute values are skipped, and so is a comment, declaration or processing
    instruction up to its first ">" (what follows reads as text, which can only count more). */
bool nestsTooDeep (const juce::String& xml)
{
    enum class Where
    {
        text,
        tag,
        other
    } where = Where::text;

    juce::juce_wchar quote = 0;
    int depth = 0;

    for (auto p = xml.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        const auto next = *p;

        switch (where)
        {
            case Where::text:
                if (c != '<')
                    break;

                if (next == '!' || next == '?')
                {
                    where = Where::other;
                    break;
                }

                where = Where::tag;

                if (next == '/')
                    --depth;
                else if (++depth > maximumNesting)
                    return true;

                break;

            case Where::tag:
                if (quote != 0)
                {
                    if (c == quote)
                        quote = 0;
                }
                else if (c == '"' || c == '\'')
                {
                    quote = c;
                }
                else if (c == '/' && next == '>')
                {
                    --depth;
                    where = Where::text;
                    ++p;
                }
                else if (c == '>')
                {
                    where = Where::text;
                }
                break;

            case Where::other:
                if (c == '>')
                    where = Where::text;
                break;
        }
    }

    return false;
}
} // namespace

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

std::unique_ptr<juce::XmlElement> parseText (const juce::String& text)
{
    // None of the plug-in's texts declares a document type, and the parser expands the entities
    // such a declaration defines recursively: one that refers to itself would never end.
    if (nestsTooDeep (text) || text.containsIgnoreCase ("<!DOCTYPE"))
        return nullptr;

    return juce::parseXML (text);
}

std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return nullptr;

    return parseText (file.loadFileAsString());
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
