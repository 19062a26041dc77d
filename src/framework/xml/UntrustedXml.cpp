#include "framework/xml/UntrustedXml.h"

#include "core/LargePages.h"
#include "framework/config/RegularFile.h"

#include <expat.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace
{
//==============================================================================
// Control characters in values. JUCE writes a character that XML 1.0 does not allow (a control
// character, U+FFFE, U+FFFF) as a character reference such as "&#1;", which a conforming parser
// refuses. Before parsing, such references are moved to private-use code points of the last
// plane (which XML allows); the tree gets the original characters back.

constexpr juce::juce_wchar mappedBase = 0x10ff00;

bool isDisallowedReference (juce::uint32 c) noexcept
{
    return (c >= 1 && c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xfffe || c == 0xffff;
}

juce::uint32 mappedCodePoint (juce::uint32 c) noexcept
{
    return c < 0x20 ? mappedBase + c : mappedBase + (c & 0xff);
}

/** The original character of a code point that stands for one, else the code point itself. */
juce::juce_wchar unmappedCodePoint (juce::juce_wchar c) noexcept
{
    if (c >= mappedBase && c < mappedBase + 0x20 && isDisallowedReference ((juce::uint32) (c - mappedBase)))
        return c - mappedBase;

    if (c == mappedBase + 0xfe || c == mappedBase + 0xff)
        return c - mappedBase + 0xff00;

    return c;
}

/** The decimal or hexadecimal number of a character reference "&#...;" at `p`, with the
    reference's length; nothing when `p` does not start a well-formed one. */
std::optional<std::pair<juce::uint32, size_t>> readCharacterReference (const char* p, const char* end)
{
    if (end - p < 4 || p[0] != '&' || p[1] != '#')
        return {};

    const bool hex = p[2] == 'x';
    size_t i = hex ? 3 : 2;
    juce::uint32 value = 0;
    size_t digits = 0;

    for (; p + i < end && digits <= 8; ++i, ++digits)
    {
        const char c = p[i];
        int digit = -1;

        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            break;

        value = value * (hex ? 16u : 10u) + (juce::uint32) digit;
    }

    if (digits == 0 || digits > 8 || p + i >= end || p[i] != ';')
        return {};

    return std::make_pair (value, i + 1);
}

bool startsWith (const char* p, const char* end, const char* prefix)
{
    const auto length = std::strlen (prefix);
    return (size_t) (end - p) >= length && std::memcmp (p, prefix, length) == 0;
}

/** The text with every reference to a disallowed character replaced by one to its stand-in;
    comments and CDATA sections, where a reference is plain text, are left alone. Nothing when
    the text holds no such reference. One pass, no recursion. */
std::optional<std::string> withDisallowedReferencesMapped (const char* text, size_t size)
{
    const char* const end = text + size;
    std::optional<std::string> result;
    const char* copiedUpTo = text;

    // From one "&" to the next (most texts hold none); a comment or CDATA section that opens
    // before it may hide it.
    for (const char* p = text; p < end;)
    {
        const auto* ampersand = static_cast<const char*> (std::memchr (p, '&', (size_t) (end - p)));
        if (ampersand == nullptr)
            break;

        const char* hiddenUntil = nullptr;
        for (const char* tag = p; hiddenUntil == nullptr
             && (tag = static_cast<const char*> (std::memchr (tag, '<', (size_t) (ampersand - tag)))) != nullptr; ++tag)
        {
            const char* closing = startsWith (tag, end, "<!--") ? "-->" : startsWith (tag, end, "<![CDATA[") ? "]]>" : nullptr;
            if (closing != nullptr)
            {
                const auto* found = std::search (tag + 4, end, closing, closing + 3);
                hiddenUntil = found == end ? end : found + 3;
            }
        }

        if (hiddenUntil != nullptr)
        {
            p = hiddenUntil;
            continue;
        }

        p = ampersand + 1;
        if (const auto reference = readCharacterReference (ampersand, end); reference && isDisallowedReference (reference->first))
        {
            if (! result)
                result.emplace().reserve (size + 64);

            result->append (copiedUpTo, ampersand);
            result->append ("&#x" + juce::String::toHexString ((int) mappedCodePoint (reference->first)).toStdString() + ";");
            p = ampersand + reference->second;
            copiedUpTo = p;
        }
    }

    if (result)
        result->append (copiedUpTo, end);

    return result;
}

/** A String of parsed UTF-8 with the stand-ins of disallowed characters turned back. */
juce::String toString (const char* utf8, size_t size)
{
    auto text = juce::String::fromUTF8 (utf8, (int) size);

    // Every stand-in is encoded starting with these two bytes.
    if (std::string_view (utf8, size).find ("\xf4\x8f") == std::string_view::npos)
        return text;

    juce::String restored;
    restored.preallocateBytes (size);

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        restored += unmappedCodePoint (p.getAndAdvance());

    return restored;
}

juce::String toString (const std::string& utf8) { return toString (utf8.data(), utf8.size()); }

/** A String of a plain value cut out of the text (ASCII: its bytes are its UTF-8 form), its
    room asked for large pages before the value is copied into it: the megabytes of a long
    session's slots are the largest buffers a restore fills. */
juce::String copyOfPlainValue (std::string_view value)
{
    juce::String copy;
    copy.preallocateBytes (value.size());
    auto* room = copy.getCharPointer().getAddress();
    LargePages::advise (room, value.size() + 1);
    std::memcpy (room, value.data(), value.size());
    room[value.size()] = 0;
    return copy;
}
juce::String toString (const char* utf8) { return toString (utf8, std::strlen (utf8)); }

//==============================================================================
// Preparing a text for the parser. A scan that follows the markup (comments, CDATA sections,
// processing instructions, end tags and start tags with their quoted values: all that a document
// holds besides character data) finds
// - plain attribute values: a base-64 text of megabytes costs the parser per character what a
//   copy costs per block, so long ones are cut out of the text and go into the tree from where
//   they stand (the parser still reads every tag, name and quote);
// - optional elements that the reader would refuse on their own: they are cut out with their
//   content, and the rest of the document is read.
// Where the scan cannot follow the text, the parser reads it as it is.

/** A value cut out of the text: attribute `name` of the start tag at `tagOffset` of the text
    the parser reads. */
struct PlainValue
{
    size_t tagOffset;
    std::string_view name;
    std::string_view value;
};

/** The text the parser reads, and the values cut out of it. */
struct PreparedText
{
    std::string text;
    std::vector<PlainValue> values;
};

bool isXmlSpace (char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

/** Whether the parser takes a value as it stands: printable ASCII but quotes, "&" and "<" (no
    reference, no white space to normalise). */
bool isPlain (std::string_view text) noexcept
{
    // Written so that the compiler takes 16 bytes at a time.
    unsigned char notPlain = 0;
    for (const char c : text)
    {
        const auto b = (unsigned char) c;
        const unsigned char outside = (unsigned char) (b - 0x21) > 0x5d ? 1 : 0; // not from "!" to "~"
        const unsigned char special = (b == '"' || b == '\'' || b == '&' || b == '<') ? 1 : 0;
        notPlain |= outside | special;
    }
    return notPlain == 0;
}

/** The encoding in which the parser reads a text (lower case) where that keeps ASCII as it is:
    one that opens with a tag in single bytes (not UTF-16), with the encoding its declaration
    names, "utf-8" without one. Nothing for any other text. */
std::optional<std::string> asciiCompatibleEncoding (std::string_view text)
{
    if (text.size() < 2 || text[0] != '<' || text[1] == 0)
        return {};
    if (text.rfind ("<?xml", 0) != 0 || text.size() < 6 || ! isXmlSpace (text[5]))
        return "utf-8";

    const auto declaration = text.substr (0, text.find ("?>"));
    const auto key = declaration.find ("encoding");
    if (key == std::string_view::npos)
        return "utf-8";

    auto rest = declaration.substr (key + 8);
    while (! rest.empty() && (isXmlSpace (rest.front()) || rest.front() == '='))
        rest.remove_prefix (1);
    if (rest.empty() || (rest.front() != '"' && rest.front() != '\''))
        return {};

    // The name ends at its closing quote, within the declaration: a text need not end in a NUL.
    const auto close = rest.find (rest.front(), 1);
    if (close == std::string_view::npos)
        return {};
    const auto name = juce::String (rest.data() + 1, close - 1).toLowerCase().toStdString();
    if (name == "utf-8" || name == "us-ascii" || name == "iso-8859-1")
        return name;
    return {};
}

/** The names of the attributes whose cut values stay in the text, and those values. */
struct ValuesLeftInText
{
    const std::vector<std::string>& names;
    std::vector<UntrustedXml::ValueInText>& values;
};

std::unique_ptr<juce::XmlElement> parseBytes (const char* text, size_t size, const XML_Char* encoding,
                                              const UntrustedXml::Limits& limits, const ValuesLeftInText* leftInText = nullptr);

/** Follows the markup of a text and prepares it for the parser (see above). */
class MarkupScan
{
public:
    MarkupScan (const char* t, size_t size, const UntrustedXml::Limits& l)
        : text (t), end (t + size), limits (l)
    {
    }

    /** Follows the whole text; false where it cannot. */
    bool run()
    {
        const auto skipPast = [this] (const char* from, std::string_view closing) -> const char*
        {
            const auto* found = std::search (from, end, closing.begin(), closing.end());
            return found == end ? nullptr : found + closing.size();
        };

        for (const char* p = text; (p = static_cast<const char*> (std::memchr (p, '<', (size_t) (end - p)))) != nullptr;)
        {
            if (startsWith (p, end, "<!--"))
                p = skipPast (p + 4, "-->");
            else if (startsWith (p, end, "<![CDATA["))
                p = skipPast (p + 9, "]]>");
            else if (startsWith (p, end, "<?"))
                p = skipPast (p + 2, "?>");
            else if (startsWith (p, end, "<!"))
                return false;
            else if (startsWith (p, end, "</"))
            {
                const char* name = p + 2;
                p = skipPast (name, ">");
                --depth;

                // An optional element ends at its own end tag, whatever it holds.
                if (p != nullptr && openOptional && endTagName (name, p - 1) == openOptional->name)
                {
                    if (openOptional->sameNameOpen > 0)
                    {
                        --openOptional->sameNameOpen;
                    }
                    else
                    {
                        openOptional->to = p;
                        optionals.push_back (*openOptional);
                        depth = openOptional->depth;
                        openOptional.reset();
                    }
                }
            }
            else
                p = scanStartTag (p);

            if (p == nullptr)
                return false;
        }
        return true;
    }

    /** The text without the optional elements that are refused on their own and without its
        long plain values (those values, placed in it); nothing when nothing is cut out. The
        parser reads the optional elements in `encoding`. */
    std::optional<PreparedText> prepare (const char* encoding) const
    {
        struct Cut
        {
            const char* from;
            const char* to;
        };
        std::vector<Cut> cuts;

        auto fragmentLimits = limits;
        fragmentLimits.optionalElements.clear();
        for (const auto& element : optionals)
        {
            fragmentLimits.maximumDepth = limits.maximumDepth - element.depth;
            if (parseBytes (element.from, (size_t) (element.to - element.from), encoding, fragmentLimits) == nullptr)
                cuts.push_back ({ element.from, element.to });
        }

        // The values outside the elements cut out (both lists are in the text's order).
        std::vector<std::pair<const char*, const PlainValue*>> keptValues; // with their tags
        auto cutBefore = cuts.begin();
        for (size_t i = 0; i < values.size(); ++i)
        {
            while (cutBefore != cuts.end() && cutBefore->to <= valueTags[i])
                ++cutBefore;
            if (cutBefore == cuts.end() || valueTags[i] < cutBefore->from)
                keptValues.emplace_back (valueTags[i], &values[i]);
        }

        const auto firstOptionalCut = cuts.size();
        for (const auto& [tag, value] : keptValues)
            cuts.push_back ({ value->value.data(), value->value.data() + value->value.size() });
        if (cuts.empty())
            return {};
        std::inplace_merge (cuts.begin(), cuts.begin() + (std::ptrdiff_t) firstOptionalCut, cuts.end(),
                            [] (const Cut& a, const Cut& b) { return a.from < b.from; });

        PreparedText prepared;
        const char* copiedUpTo = text;
        for (const auto& cut : cuts)
        {
            prepared.text.append (copiedUpTo, cut.from);
            copiedUpTo = cut.to;
        }
        prepared.text.append (copiedUpTo, end);

        // Each value's tag, where it stands once what comes before it is cut out.
        size_t removed = 0;
        auto cut = cuts.begin();
        for (const auto& [tag, value] : keptValues)
        {
            for (; cut != cuts.end() && cut->to <= tag; ++cut)
                removed += (size_t) (cut->to - cut->from);
            prepared.values.push_back ({ (size_t) (tag - text) - removed, value->name, value->value });
        }
        return prepared;
    }

private:
    /** An optional element below the document element: from its "<" to the end of its end tag,
        with the number of elements around it and its name. */
    struct OptionalElement
    {
        const char* from;
        const char* to;
        int depth;
        std::string_view name;
        /** Elements of the same name opened inside it and not closed yet. */
        int sameNameOpen = 0;
    };

    /** The name of an end tag from after its "</" to its ">". */
    static std::string_view endTagName (const char* from, const char* closing)
    {
        while (closing > from && isXmlSpace (closing[-1]))
            --closing;
        return { from, (size_t) (closing - from) };
    }

    bool isOptional (std::string_view name) const
    {
        return std::find (limits.optionalElements.begin(), limits.optionalElements.end(), name) != limits.optionalElements.end();
    }

    /** Follows the start tag at `tag` (its "<"), recording its long plain values and whether it
        opens an optional element; gives the end of the tag, or null where the scan cannot follow
        it. */
    const char* scanStartTag (const char* tag)
    {
        const char* q = tag + 1;
        while (q < end && ! isXmlSpace (*q) && *q != '/' && *q != '>')
            ++q;
        const std::string_view name (tag + 1, (size_t) (q - tag - 1));
        if (name.empty())
            return nullptr;

        const bool optional = ! openOptional && depth >= 1 && isOptional (name);

        for (;;)
        {
            while (q < end && isXmlSpace (*q))
                ++q;
            if (q == end)
                return nullptr;

            if (*q == '>' || *q == '/')
            {
                const bool empty = *q == '/';
                if (empty && (q + 1 == end || q[1] != '>'))
                    return nullptr;
                const char* after = q + (empty ? 2 : 1);

                if (optional && empty)
                    optionals.push_back ({ tag, after, depth, name });
                else if (optional)
                    openOptional = OptionalElement { tag, nullptr, depth, name };
                else if (! empty && openOptional && name == openOptional->name)
                    ++openOptional->sameNameOpen;
                if (! empty)
                    ++depth;
                return after;
            }

            const char* attributeName = q;
            while (q < end && ! isXmlSpace (*q) && *q != '=' && *q != '>' && *q != '/')
                ++q;
            const std::string_view attribute (attributeName, (size_t) (q - attributeName));
            while (q < end && isXmlSpace (*q))
                ++q;
            if (attribute.empty() || q == end || *q != '=')
                return nullptr;
            ++q;
            while (q < end && isXmlSpace (*q))
                ++q;
            if (q == end || (*q != '"' && *q != '\''))
                return nullptr;

            const char quote = *q++;
            const auto* valueEnd = static_cast<const char*> (std::memchr (q, quote, (size_t) (end - q)));
            if (valueEnd == nullptr)
                return nullptr;

            const std::string_view value (q, (size_t) (valueEnd - q));
            if (limits.plainValueBytes > 0 && value.size() >= limits.plainValueBytes && isPlain (attribute) && isPlain (value))
            {
                values.push_back ({ 0, attribute, value });
                valueTags.push_back (tag);
            }
            q = valueEnd + 1;
        }
    }

    const char* const text;
    const char* const end;
    const UntrustedXml::Limits& limits;

    std::vector<PlainValue> values;
    std::vector<const char*> valueTags;
    std::vector<OptionalElement> optionals;
    std::optional<OptionalElement> openOptional;
    int depth = 0;
};

/** The text prepared for the parser (MarkupScan), or nothing to read it as it is. */
std::optional<PreparedText> prepareText (const char* text, size_t size, const XML_Char* encoding, const UntrustedXml::Limits& limits)
{
    if (limits.plainValueBytes == 0 && limits.optionalElements.empty())
        return {};

    const auto readAs = asciiCompatibleEncoding (std::string_view (text, std::min<size_t> (size, 256)));
    if (! readAs)
        return {};

    MarkupScan scan (text, size, limits);
    if (! scan.run())
        return {};
    return scan.prepare (encoding != nullptr ? encoding : readAs->c_str());
}

//==============================================================================
bool isWhiteSpaceOnly (const std::string& text)
{
    return text.find_first_not_of (" \t\r\n") == std::string::npos;
}

/** Builds JUCE's tree from the parser's call-backs and stops the parser at the first limit that
    is passed or construct that is refused. */
class DocumentReader
{
public:
    /** `plainValues`: the values cut out of the text that the parser reads (MarkupScan), or
        null. */
    DocumentReader (XML_Parser p, const UntrustedXml::Limits& l, const std::vector<PlainValue>* plainValues = nullptr,
                    const ValuesLeftInText* valuesLeftInText = nullptr)
        : parser (p)
        , limits (l)
        , cutValues (plainValues)
        , leftInText (valuesLeftInText)
    {
        XML_SetUserData (parser, this);
        XML_SetElementHandler (parser, startElement, endElement);
        XML_SetCharacterDataHandler (parser, characterData);
        XML_SetCdataSectionHandler (parser, startCdata, endCdata);
        XML_SetProcessingInstructionHandler (parser, processingInstruction);
        XML_SetStartDoctypeDeclHandler (parser, startDoctype);
        XML_SetEntityDeclHandler (parser, entityDeclaration);
        XML_SetParamEntityParsing (parser, XML_PARAM_ENTITY_PARSING_NEVER);
    }

    /** True when a value cut out of the text did not fall on an attribute that the parser
        read empty where the scan saw it: the tree is not to be trusted, the text must be read
        whole. */
    bool lostCutValues() const noexcept { return cutValuesMisplaced; }

    /** The document element after a complete parse, or null. */
    std::unique_ptr<juce::XmlElement> read (const char* text, size_t size)
    {
        const auto status = XML_Parse (parser, text, (int) size, XML_TRUE);

        // Once the document element is complete, the reader stops the parser: what follows is
        // ignored, as JUCE's reader ignores it.
        const bool complete = status == XML_STATUS_OK || (document != nullptr && XML_GetErrorCode (parser) == XML_ERROR_ABORTED);

        if (refused || ! complete)
            return nullptr;

        return std::move (document);
    }

private:
    /** An element whose end tag has not come yet, with the children read so far. JUCE's tree
        gets them when the element ends: appending one by one would walk the whole list each
        time. */
    struct OpenElement
    {
        std::unique_ptr<juce::XmlElement> element;
        std::vector<std::unique_ptr<juce::XmlElement>> children;
    };

    static DocumentReader& of (void* userData) { return *static_cast<DocumentReader*> (userData); }

    bool leavesInText (const char* name) const
    {
        return leftInText != nullptr && std::find (leftInText->names.begin(), leftInText->names.end(), name) != leftInText->names.end();
    }

    void stop()
    {
        if (! stopped)
            XML_StopParser (parser, XML_FALSE);

        stopped = true;
    }

    void refuse()
    {
        refused = true;
        stop();
    }

    /** Counts an element, text or attribute; false past the limit. */
    bool countNode() { return ++nodes <= limits.maximumNodes; }

    /** Counts a name; false when it is new and the limit is reached. */
    bool countName (const char* name)
    {
        if ((int) names.size() < limits.maximumNames)
        {
            names.emplace (name);
            return true;
        }

        return names.find (name) != names.end();
    }

    void addText (std::string& text)
    {
        open.back().children.emplace_back (juce::XmlElement::createTextElement (toString (text)));
        text.clear();
    }

    void flushText()
    {
        if (pendingText.empty())
            return;

        if (open.empty() || isWhiteSpaceOnly (pendingText))
            pendingText.clear();
        else if (! countNode())
            refuse();
        else
            addText (pendingText);
    }

    static void XMLCALL startElement (void* userData, const XML_Char* name, const XML_Char** attributes)
    {
        auto& reader = of (userData);

        if (reader.stopped)
            return;

        reader.flushText();

        int attributeCount = 0;
        while (attributes[2 * attributeCount] != nullptr)
            ++attributeCount;

        if (reader.stopped || (int) reader.open.size() >= reader.limits.maximumDepth
            || attributeCount > reader.limits.maximumAttributes || ! reader.countName (name) || ! reader.countNode())
            return reader.refuse();

        auto element = std::make_unique<juce::XmlElement> (juce::String::fromUTF8 (name));

        const auto tagOffset = reader.cutValues != nullptr ? (size_t) XML_GetCurrentByteIndex (reader.parser) : 0;
        const auto isCutHere = [&] { return reader.nextCutValue < reader.cutValues->size() && (*reader.cutValues)[reader.nextCutValue].tagOffset == tagOffset; };
        if (reader.cutValues != nullptr)
            for (; reader.nextCutValue < reader.cutValues->size() && (*reader.cutValues)[reader.nextCutValue].tagOffset < tagOffset; ++reader.nextCutValue)
                reader.cutValuesMisplaced = true;

        for (int i = 0; i < attributeCount; ++i)
        {
            if (! reader.countName (attributes[2 * i]) || ! reader.countNode())
                return reader.refuse();

            const juce::Identifier attributeName (juce::String::fromUTF8 (attributes[2 * i]));
            const char* value = attributes[2 * i + 1];

            // The parser has refused a repeated name already; JUCE's setter looks for one all
            // the same, which the attribute limit keeps cheap.
            if (reader.cutValues != nullptr && isCutHere() && *value == 0 && (*reader.cutValues)[reader.nextCutValue].name == attributes[2 * i])
            {
                const auto cut = (*reader.cutValues)[reader.nextCutValue++].value;
                if (reader.leavesInText (attributes[2 * i]))
                {
                    element->setAttribute (attributeName, juce::String());
                    reader.leftInText->values.push_back ({ element.get(), attributeName, cut });
                }
                else
                {
                    element->setAttribute (attributeName, copyOfPlainValue (cut));
                }
            }
            else
            {
                element->setAttribute (attributeName, toString (value));
            }
        }

        if (reader.cutValues != nullptr && isCutHere())
        {
            reader.cutValuesMisplaced = true;
            return reader.refuse();
        }

        reader.open.push_back ({ std::move (element), {} });
    }

    static void XMLCALL endElement (void* userData, const XML_Char*)
    {
        auto& reader = of (userData);

        if (reader.stopped || reader.open.empty())
            return;

        reader.flushText();

        if (reader.stopped)
            return;

        auto closed = std::move (reader.open.back());
        reader.open.pop_back();

        for (auto child = closed.children.rbegin(); child != closed.children.rend(); ++child)
            closed.element->prependChildElement (child->release());

        if (! reader.open.empty())
        {
            reader.open.back().children.push_back (std::move (closed.element));
            return;
        }

        reader.document = std::move (closed.element);
        reader.stop();
    }

    static void XMLCALL characterData (void* userData, const XML_Char* text, int length)
    {
        auto& reader = of (userData);

        if (! reader.stopped && ! reader.open.empty())
            reader.pendingText.append (text, (size_t) length);
    }

    static void XMLCALL startCdata (void* userData)
    {
        auto& reader = of (userData);

        if (! reader.stopped)
            reader.flushText();
    }

    // A CDATA section is a text of its own, kept even when it is empty or white space.
    static void XMLCALL endCdata (void* userData)
    {
        auto& reader = of (userData);

        if (reader.stopped || reader.open.empty())
            return;

        if (! reader.countNode())
            return reader.refuse();

        reader.addText (reader.pendingText);
    }

    static void XMLCALL processingInstruction (void* userData, const XML_Char*, const XML_Char*) { of (userData).refuse(); }

    static void XMLCALL startDoctype (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        of (userData).refuse();
    }

    static void XMLCALL entityDeclaration (void* userData, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                           const XML_Char*, const XML_Char*, const XML_Char*)
    {
        of (userData).refuse();
    }

    XML_Parser parser;
    const UntrustedXml::Limits& limits;

    std::unique_ptr<juce::XmlElement> document;
    std::vector<OpenElement> open; ///< the document element first
    std::string pendingText;
    std::unordered_set<std::string> names;
    int nodes = 0;
    bool stopped = false, refused = false;

    const std::vector<PlainValue>* cutValues;
    size_t nextCutValue = 0;
    bool cutValuesMisplaced = false;
    const ValuesLeftInText* leftInText;
};

struct ParserDeleter
{
    void operator() (XML_Parser parser) const { XML_ParserFree (parser); }
};

std::unique_ptr<juce::XmlElement> parseBytes (const char* text, size_t size, const XML_Char* encoding,
                                              const UntrustedXml::Limits& limits, const ValuesLeftInText* leftInText)
{
    if (text == nullptr || size > limits.maximumBytes || size > (size_t) INT_MAX)
        return nullptr;

    // The declaration must open the text; JUCE's own writer and hand edits may put a byte-order
    // mark or white space before it.
    if (startsWith (text, text + size, "\xef\xbb\xbf"))
    {
        text += 3;
        size -= 3;
    }

    while (size > 0 && (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\n'))
    {
        ++text;
        --size;
    }

    const auto mapped = withDisallowedReferencesMapped (text, size);

    if (mapped && mapped->size() > (size_t) INT_MAX)
        return nullptr;

    // Values are left only in the caller's own text.
    if (mapped)
    {
        text = mapped->data();
        size = mapped->size();
        leftInText = nullptr;
    }

    const auto read = [&limits, encoding, leftInText] (const char* bytes, size_t length, const std::vector<PlainValue>* values,
                                                       bool* valuesLost) -> std::unique_ptr<juce::XmlElement>
    {
        const std::unique_ptr<std::remove_pointer_t<XML_Parser>, ParserDeleter> parser (XML_ParserCreate (encoding));
        if (parser == nullptr)
            return nullptr;

        DocumentReader reader (parser.get(), limits, values, values != nullptr ? leftInText : nullptr);
        auto document = reader.read (bytes, length);
        if (valuesLost != nullptr)
            *valuesLost = reader.lostCutValues();
        if (leftInText != nullptr && (document == nullptr || reader.lostCutValues()))
            leftInText->values.clear();
        return document;
    };

    if (const auto prepared = prepareText (text, size, encoding, limits))
    {
        bool valuesLost = false;
        auto document = read (prepared->text.data(), prepared->text.size(), &prepared->values, &valuesLost);
        if (! valuesLost)
            return document;

        // The values went astray: the parser reads them itself.
        auto withoutValues = limits;
        withoutValues.plainValueBytes = 0;
        if (const auto again = prepareText (text, size, encoding, withoutValues))
            return read (again->text.data(), again->text.size(), nullptr, nullptr);
    }

    return read (text, size, nullptr, nullptr);
}
} // namespace

namespace UntrustedXml
{
std::unique_ptr<juce::XmlElement> parse (const void* data, size_t size, const Limits& limits)
{
    return parseBytes (static_cast<const char*> (data), size, nullptr, limits);
}

std::unique_ptr<juce::XmlElement> parse (const void* data, size_t size, const Limits& limits, const std::vector<std::string>& names,
                                         std::vector<ValueInText>& leftInText)
{
    leftInText.clear();
    const ValuesLeftInText left { names, leftInText };
    return parseBytes (static_cast<const char*> (data), size, nullptr, limits, &left);
}

std::unique_ptr<juce::XmlElement> parse (const juce::String& text, const Limits& limits)
{
    const auto* utf8 = text.toRawUTF8();
    return parseBytes (utf8, std::strlen (utf8), "UTF-8", limits);
}

std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, const Limits& limits)
{
    juce::MemoryBlock content;

    if (! readRegularFile (file, limits.maximumBytes, content))
        return nullptr;

    return parse (content.getData(), content.getSize(), limits);
}

juce::String withReadableCharacters (const juce::String& text)
{
    const auto readsBack = [] (juce::juce_wchar c)
    {
        const auto code = (juce::uint32) c;
        if (code < 0x20)
            return code == '\t' || code == '\n' || code == '\r';
        if ((code >= 0xd800 && code < 0xe000) || code == 0xfffe || code == 0xffff || code > 0x10ffff)
            return false;
        return unmappedCodePoint (c) == c;
    };

    juce::String result;
    result.preallocateBytes ((size_t) text.getNumBytesAsUTF8());
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        result += readsBack (c) ? c : (juce::juce_wchar) 0xfffd;
    }
    return result;
}
} // namespace UntrustedXml
