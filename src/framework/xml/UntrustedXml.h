#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

/** The one way in for XML text that comes from outside the plug-in: configuration files and
    the maker's other files, host session blocks, pasted state, the user's help file.

    The text is checked by a hardened, non-recursive parser (expat) with limits enforced while
    it reads; only a document that passed is turned into a juce::XmlElement tree. Refused are:
    texts larger than the size limit, elements nested deeper than the depth limit, more
    attributes on one element, more distinct names or more nodes in the document than their
    limits, a document type declaration (so no entity can be defined or expanded), and any
    processing instruction other than the XML declaration. What follows the document element is ignored.

    The tree has the form that JUCE's own reader gives: element names and attributes as written,
    each run of character data between tags as one text element (comments inside a run do not
    split it, runs of white space only are dropped), each CDATA section as a text element of its
    own. Character references to control characters, which JUCE writes for such characters in a
    value but XML 1.0 does not allow, read back as those characters.

    Never hand outside text to juce::XmlDocument or juce::parseXML: they recurse per nesting
    level and can loop forever on a damaged text.
*/
namespace UntrustedXml
{
/** Bounds on what a text may hold. The defaults leave room far beyond any file or state the
    plug-in writes. */
struct Limits
{
    size_t maximumBytes = (size_t) 16 << 20; ///< the whole text
    int maximumDepth = 256; ///< the document element is at depth 1
    int maximumAttributes = 512; ///< on one element
    int maximumNames = 4096; ///< distinct element and attribute names in the document
    int maximumNodes = 1 << 17; ///< elements, texts and attributes in the document
    /** Attribute values of at least this many bytes that need no decoding (printable ASCII
        without quotes, "&" and "<", such as base-64 texts) are copied from the text as they
        stand and the parser reads the document without them: the same tree, without the
        parser's per-character work on megabytes of slot data. 0: the parser reads every value. */
    size_t plainValueBytes = 256;
    /** Names of elements that are an optional part of the document: one of them below the
        document element that would be refused on its own (a repeated attribute, a limit passed
        within it, damaged markup inside it) is left out with its content, and the rest of the
        document is read. Only in texts that the parser reads in single bytes (UTF-8, ASCII,
        ISO-8859-1); an element whose start tag cannot be followed still refuses the text. */
    std::vector<std::string> optionalElements;
};

/** The document element of a text of `size` bytes, or null when the text is refused. The
    encoding is UTF-8 unless a byte-order mark or the XML declaration names another one that
    the parser knows (UTF-16, ISO-8859-1, US-ASCII). A UTF-8 byte-order mark and white space
    before the first tag are skipped. [any thread] Allocates. */
std::unique_ptr<juce::XmlElement> parse (const void* data, size_t size, const Limits& limits = {});

/** A long plain attribute value (Limits::plainValueBytes) that parse() left in the text it was
    given: the tree holds an empty value in its place. */
struct ValueInText
{
    juce::XmlElement* element;
    juce::Identifier attribute;
    /** The value's bytes in the text handed to parse(): valid as long as that text. */
    std::string_view value;
};

/** parse() that leaves the long plain values of the attributes named in `names` in the text
    instead of copying them into the tree (for the megabytes of a state's slot texts, which the
    caller decodes from where they stand): each is listed in `leftInText` (emptied first), in the
    text's order. Where the parser reads a value itself (a text that needs its control character
    references mapped, or whose values the scan could not place), the value is in the tree as
    parse() gives it. [any thread] Allocates. */
std::unique_ptr<juce::XmlElement> parse (const void* data, size_t size, const Limits& limits, const std::vector<std::string>& names,
                                         std::vector<ValueInText>& leftInText);

/** parse of a text held in a String (always read as UTF-8, whatever its declaration says).
    [any thread] Allocates. */
std::unique_ptr<juce::XmlElement> parse (const juce::String& text, const Limits& limits = {});

/** parse of a file's bytes; null when the file is missing, is no regular file (a folder, a
    FIFO, a device: never waited for), cannot be read or is larger than the size limit (which is
    then not read at all). [any thread] Allocates. */
std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, const Limits& limits = {});

/** `text` with U+FFFD in place of every character that a text written with it would not read
    back as: what XML 1.0 does not allow (lone surrogates, code points beyond U+10FFFF, control
    characters but tab, line feed and carriage return, U+FFFE, U+FFFF) and the code points that
    parse() gives back as such a control character. For texts from outside that a state or file
    keeps. [any thread] Allocates. */
juce::String withReadableCharacters (const juce::String& text);
} // namespace UntrustedXml
