#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** The XML text form shared by every file of the maker's folder, with its reading, writing and
    file-time helpers. */
namespace ConfigXml
{
/** The root element of every file of the maker's folder. */
inline constexpr const char* rootTag = "Quorvane";

/** The one text form of the files: the XML declaration with the encoding "UTF-8", no document
    type, "\r\n" line ends, lines wrapped at 255 characters. [any thread] */
const juce::XmlElement::TextFormat& format();

/** The document element of an XML file, read through UntrustedXml; null when the file is
    missing, is a folder, cannot be read or is refused. [any thread] Allocates. */
std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file);

/** The document element of a file when it is named "Quorvane"; null for a missing,
    unparsable or foreign file. [any thread] Allocates. */
std::unique_ptr<juce::XmlElement> parseMakerFile (const juce::File& file);

/** Keeps what a file held before it is replaced although it could not be read (a hand edit
    gone wrong, say, in a file that also holds the user's presets): copies it beside itself
    under a name of its own, "<name>.unreadable", else the first free of "<name>.unreadable-2"
    to "<name>.unreadable-100", never replacing an earlier copy. A content that one of those
    copies holds already is not copied again. A missing or empty file is left alone. Each new
    copy waits in takeKeptCopies until the user is told of it. Returns false when a copy was
    needed but could not be made: the file must then not be replaced. [any thread] Writes the
    copy. */
bool keepUnreadableCopy (const juce::File& file);

/** The paths of the copies keepUnreadableCopy made in this process since the last call, oldest
    first; each is given out once, for the caller to tell the user. [any thread] Allocates. */
juce::StringArray takeKeptCopies();

/** The tree from which a file of the maker's folder is written back: the file's own document
    element when it is a maker file, else a new empty root, in which case a file that exists is
    kept as a copy first (keepUnreadableCopy). [any thread] Allocates. */
std::unique_ptr<juce::XmlElement> parseMakerFileForRewrite (const juce::File& file);

/** Writes the whole tree in the text form with replaceFileContent: the previous file stays
    whole when the write fails, a symbolic link is written through and the file keeps its
    permissions; a write-protected file is not replaced. Returns false when the file could not
    be written. [any thread] Allocates. */
bool writeFile (const juce::XmlElement& root, const juce::File& file);

/** The file's modification time in nanoseconds since 1970; 0 when the file cannot be
    examined. Finer than JUCE's whole seconds, so that two writes within one second still
    differ. [any thread] */
juce::int64 modificationTime (const juce::File& file);
} // namespace ConfigXml
