#include "framework/config/ConfigXml.h"
#include "framework/xml/UntrustedXml.h"
#include "support/HostileXml.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::unique_ptr<juce::XmlElement> parseBytes (const std::string& text, const UntrustedXml::Limits& limits = {})
{
    // An exactly sized heap copy, so that AddressSanitizer sees any read beyond the text.
    const auto copy = std::make_unique<char[]> (text.size() + 1);
    std::copy (text.begin(), text.end(), copy.get());
    return UntrustedXml::parse (copy.get(), text.size(), limits);
}

std::string nested (int depth)
{
    return testsupport::repeated ("<a>", depth) + testsupport::repeated ("</a>", depth);
}

std::string withAttributes (int count, const char* prefix = "a")
{
    std::string text = "<r";
    for (int i = 0; i < count; ++i)
        text += " " + std::string (prefix) + std::to_string (i) + "='" + std::to_string (i) + "'";
    return text + "/>";
}
} // namespace

TEST (UntrustedXml, RefusesEveryHostileTextWithoutReadingBeyondIt)
{
    for (const auto& hostile : testsupport::hostileXmlTexts())
    {
        EXPECT_EQ (parseBytes (hostile.text), nullptr) << hostile.what;
        EXPECT_EQ (UntrustedXml::parse (juce::String::fromUTF8 (hostile.text.data(), (int) hostile.text.size())), nullptr)
            << hostile.what;
    }
}

TEST (UntrustedXml, ReadsBackWhatJuceWritesWhateverTheValuesHold)
{
    // Values with every kind of character JUCE escapes: markup, line ends, tabs, control
    // characters (written as references XML does not allow), text beyond the first plane.
    const juce::String awkward = juce::CharPointer_UTF8 ("a&b<c>d\"e'f\r\ng\th\x01i\x1fj Sch\xc3\xb6n \xf0\x9f\x8e\xb5 \xef\xbf\xbf");

    juce::XmlElement root ("Quorvane");
    root.setAttribute ("plain", "12.5");
    root.setAttribute ("awkward", awkward);
    auto* presets = root.createNewChildElement ("presets");
    auto* preset = presets->createNewChildElement ("preset");
    preset->setAttribute ("_Name_", awkward);
    preset->createNewChildElement ("logical")->setAttribute ("LatheGain", "0.1");
    auto* text = root.createNewChildElement ("note");
    text->addTextElement ("  leading and trailing space ");
    text->createNewChildElement ("inner");
    text->addTextElement (awkward.removeCharacters ("\r")); // JUCE writes line ends in a text as they are
    root.createNewChildElement ("empty");

    const juce::XmlElement::TextFormat stateFormat = juce::XmlElement::TextFormat().singleLine();

    for (const auto* format : { &ConfigXml::format(), &stateFormat })
    {
        juce::MemoryOutputStream written;
        root.writeTo (written, *format);

        const auto parsed = UntrustedXml::parse (written.getData(), written.getDataSize());
        ASSERT_NE (parsed, nullptr) << written.toString();
        EXPECT_TRUE (parsed->isEquivalentTo (&root, false)) << parsed->toString() << root.toString();
        EXPECT_EQ (parsed->getStringAttribute ("awkward"), awkward);

        const auto fromString = UntrustedXml::parse (written.toUTF8());
        ASSERT_NE (fromString, nullptr);
        EXPECT_TRUE (fromString->isEquivalentTo (&root, false));
    }
}

TEST (UntrustedXml, GivesTheTreeThatJuceGivesForBenignTexts)
{
    // JUCE's reader is safe on these fixed texts; its tree is the form every caller expects.
    const char* const texts[] = {
        "<r/>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<r a=\"1\" b='2'>\r\n  <c/>\r\n</r>\r\n",
        "  \r\n <?xml version=\"1.0\"?><r/>",
        "<!-- before --><r><!-- inside --></r><!-- after -->",
        "<r> a <!-- c --> b <x/>  <![CDATA[ ]]> <![CDATA[<not a tag> &amp;]]>tail</r>",
        "<r>one\r\ntwo\rthree</r>",
        "<r a=\"&amp;&lt;&gt;&quot;&apos;&#65;&#x42;&#246;\">&amp;&#x1F3B5;</r>",
        "<r>  </r>",
        "<r><a>1</a><a>2</a>text<b/></r>",
        "<r/>  trailing content the reader ignores",
    };

    for (const auto* text : texts)
    {
        const auto expected = juce::parseXML (juce::String::fromUTF8 (text));
        ASSERT_NE (expected, nullptr) << text;
        const auto parsed = parseBytes (text);
        ASSERT_NE (parsed, nullptr) << text;
        EXPECT_TRUE (parsed->isEquivalentTo (expected.get(), false)) << text << "\n" << parsed->toString() << expected->toString();
    }
}

// Long plain values (base-64 slot texts) are cut out of the parser's way and put back: the tree
// is the one the parser gives reading them itself, wherever such a text stands (in a comment, a
// CDATA section or character data it is no value), in a text that the parser refuses as well,
// and in encodings other than UTF-8.
const std::string longPlainValue = "9000." + std::string (12000, 'A') + "+/.09az";

/** Texts with long plain values in every place the scan has to follow. */
std::vector<std::string> textsWithLongPlainValues()
{
    const auto& slots = longPlainValue;
    return {
        "<r a=\"" + slots + "\"/>",
        "<r a='" + slots + "' b=\"" + slots + "\"><c d = \"" + slots + "\" e=\"1\"/></r>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <r><!-- <c a=\"" + slots + "\"/> --><![CDATA[ a=\"" + slots + "\" ]]>a=\"" + slots + "\"</r>",
        "<r a=\"" + slots + "&amp;\" b=\"" + slots + " \"/>",
        "<r\n\ta\n=\n'" + slots + "'\n/>",
        "<r a=\"" + slots + "\" a=\"" + slots + "\"/>",
        "<r a=\"" + slots + "\"><c b=\"" + slots + "\"></r>",
        "<r a=\"" + slots + "\"/><r b=\"" + slots + "\" b=\"x\"/>",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r a=\"\xf6\" b=\"" + slots + "\"/>",
        "<?xml version='1.0' encoding='US-ASCII'?><r b=\"" + slots + "\"/>",
        "<!DOCTYPE r><r a=\"" + slots + "\"/>",
        "<r a=\"" + slots + "\" b=\"&#1;\"/>",
    };
}

TEST (UntrustedXml, LongPlainValuesGiveTheTreeThatTheParserGivesReadingThem)
{
    const auto& slots = longPlainValue;
    const auto texts = textsWithLongPlainValues();

    UntrustedXml::Limits readByTheParser;
    readByTheParser.plainValueBytes = 0;

    for (const auto& text : texts)
    {
        const auto cut = parseBytes (text);
        const auto read = parseBytes (text, readByTheParser);
        ASSERT_EQ (cut != nullptr, read != nullptr) << text.substr (0, 100);
        if (read != nullptr)
        {
            EXPECT_TRUE (cut->isEquivalentTo (read.get(), false)) << text.substr (0, 100);
        }
    }

    const auto state = parseBytes (texts[1]);
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getStringAttribute ("b").toStdString(), slots);
    EXPECT_EQ (state->getChildByName ("c")->getStringAttribute ("d").toStdString(), slots);
}

// Long values of the named attributes left in the caller's text: each views the caller's bytes
// and its attribute is empty; put back, the tree is the parser's own. Where the parser reads a
// mapped copy of the text (a control character reference), every value is in the tree.
TEST (UntrustedXml, LongPlainValuesLeftInTheTextViewTheCallersBytes)
{
    UntrustedXml::Limits readByTheParser;
    readByTheParser.plainValueBytes = 0;
    const auto texts = textsWithLongPlainValues();

    for (size_t t = 0; t < texts.size(); ++t)
    {
        const auto& text = texts[t];
        const auto copy = std::make_unique<char[]> (text.size());
        std::copy (text.begin(), text.end(), copy.get());
        std::vector<UntrustedXml::ValueInText> left { { nullptr, "stale", "x" } };
        const auto tree = UntrustedXml::parse (copy.get(), text.size(), {}, { "a", "d" }, left);
        const auto read = parseBytes (text, readByTheParser);
        ASSERT_EQ (tree != nullptr, read != nullptr) << t;
        if (tree == nullptr)
        {
            EXPECT_TRUE (left.empty()) << t;
            continue;
        }

        for (const auto& value : left)
        {
            EXPECT_TRUE (value.value.data() >= copy.get() && value.value.data() + value.value.size() <= copy.get() + text.size()) << t;
            EXPECT_EQ (value.value, longPlainValue) << t;
            EXPECT_TRUE (value.attribute == juce::Identifier ("a") || value.attribute == juce::Identifier ("d")) << t;
            EXPECT_EQ (value.element->getStringAttribute (value.attribute), "") << t;
            value.element->setAttribute (value.attribute, juce::String (value.value.data(), value.value.size()));
        }
        EXPECT_TRUE (tree->isEquivalentTo (read.get(), false)) << t;

        // The element and its child each leave theirs; "b" stays in the tree.
        if (t == 1)
        {
            EXPECT_EQ (left.size(), 2u);
        }
        if (t == 0)
        {
            EXPECT_EQ (left.size(), 1u);
        }
        if (t == texts.size() - 1)
        {
            EXPECT_TRUE (left.empty());
        }
    }
}

// A declaration cut off inside its encoding name, in a text with no NUL after it (a host's state
// block): the reader looks for the closing quote only within the text, and refuses it.
TEST (UntrustedXml, AnEncodingNameWithoutItsClosingQuoteIsReadWithinTheText)
{
    UntrustedXml::Limits limits;
    limits.optionalElements = { "e" };
    for (const std::string text : { "<?xml version=\"1.0\" encoding=\"utf-8", "<?xml version='1.0' encoding='", "<?xml version=\"1.0\" encoding=\"" })
    {
        const auto copy = std::make_unique<char[]> (text.size());
        std::copy (text.begin(), text.end(), copy.get());
        EXPECT_EQ (UntrustedXml::parse (copy.get(), text.size(), limits), nullptr) << text;
    }
}

// An optional element that the reader refuses on its own costs only itself: the rest of the
// document reads as if it were not there. One the reader takes stays; the document element and
// an element whose start tag cannot be followed are no optional part.
TEST (UntrustedXml, AnOptionalElementRefusedOnItsOwnIsLeftOut)
{
    UntrustedXml::Limits limits;
    limits.optionalElements = { "e" };
    const auto withE = [] (const std::string& e) { return "<r><s x=\"1\">" + e + "</s><t/></r>"; };
    const std::string without = "<r><s x=\"1\"/><t/></r>";

    std::string manyAttributes = "<e";
    for (int i = 0; i <= limits.maximumAttributes; ++i)
        manyAttributes += " a" + std::to_string (i) + "='0'";
    manyAttributes += "/>";

    struct Case
    {
        const char* what;
        std::string text;
        std::string expected; // empty: refused
    };
    const Case cases[] = {
        { "a repeated attribute", withE ("<e a=\"1\" a=\"2\"/>"), without },
        { "more attributes than allowed", withE (manyAttributes), without },
        { "nested deeper than allowed inside", withE ("<e>" + nested (limits.maximumDepth) + "</e>"), without },
        { "an element left open inside", withE ("<e a='1'><x></e>"), without },
        { "an undefined entity inside", withE ("<e>&nothing;</e>"), without },
        { "two, one refused", "<r><e a='1' a='1'/><e b='2'/></r>", "<r><e b='2'/></r>" },
        { "taken", withE ("<e a=\"1\"><f/>text</e>"), withE ("<e a=\"1\"><f/>text</e>") },
        { "in ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r><e a=\"\xf6\"/></r>", "<r><e a=\"\xc3\xb6\"/></r>" },
        { "the document element", "<e a='1' a='2'/>", "" },
        { "a start tag that cannot be followed", withE ("<e a=1/>"), "" },
    };

    for (const auto& c : cases)
    {
        const auto parsed = parseBytes (c.text, limits);
        if (c.expected.empty())
        {
            EXPECT_EQ (parsed, nullptr) << c.what;
            continue;
        }
        ASSERT_NE (parsed, nullptr) << c.what;
        const auto expected = juce::parseXML (juce::String::fromUTF8 (c.expected.c_str()));
        EXPECT_TRUE (parsed->isEquivalentTo (expected.get(), false)) << c.what << ": " << parsed->toString();
    }
}

TEST (UntrustedXml, RefusesWhatIsNotAWellFormedDocumentWithoutTypeOrInstructions)
{
    const char* const refused[] = {
        "",
        "   ",
        "not xml",
        "<r>",
        "<r></s>",
        "<r a='1' a='2'/>",
        "<r>&undefined;</r>",
        "<r>&#0;</r>",
        "<r>\x01</r>",
        "<r>\xff\xfe</r>",
        "<?xml-stylesheet href=\"a.xsl\"?><r/>",
        "<r><?pi data?></r>",
        "<!DOCTYPE r><r/>",
        "<!DOCTYPE r SYSTEM \"r.dtd\"><r/>",
        "<?xml version=\"1.0\" encoding=\"SHIFT-JIS-UNKNOWN\"?><r/>",
        "<r><!-- unterminated </r>",
        "<r><![CDATA[ unterminated </r>",
    };

    for (const auto* text : refused)
        EXPECT_EQ (parseBytes (text), nullptr) << text;
}

TEST (UntrustedXml, LimitsHoldAtTheirBounds)
{
    const UntrustedXml::Limits defaults;
    EXPECT_NE (parseBytes (nested (defaults.maximumDepth)), nullptr);
    EXPECT_EQ (parseBytes (nested (defaults.maximumDepth + 1)), nullptr);
    EXPECT_NE (parseBytes (withAttributes (defaults.maximumAttributes)), nullptr);
    EXPECT_EQ (parseBytes (withAttributes (defaults.maximumAttributes + 1)), nullptr);

    UntrustedXml::Limits small;
    small.maximumBytes = 40;
    EXPECT_NE (parseBytes ("<r>" + std::string (33, 'x') + "</r>", small), nullptr);
    EXPECT_EQ (parseBytes ("<r>" + std::string (34, 'x') + "</r>", small), nullptr);

    small = {};
    small.maximumNames = 4; // r, a0, a1 and b0 are four names
    EXPECT_NE (parseBytes ("<r a0='' a1=''><r b0=''/><r a0=''/></r>", small), nullptr);
    EXPECT_EQ (parseBytes ("<r a0='' a1=''><r b0=''/><r b1=''/></r>", small), nullptr);

    small = {};
    small.maximumNodes = 5; // elements, texts and attributes
    EXPECT_NE (parseBytes ("<r a=''>t<r/><r/></r>", small), nullptr);
    EXPECT_EQ (parseBytes ("<r a=''>t<r/><r/>u</r>", small), nullptr);
    EXPECT_EQ (parseBytes ("<r a='' b=''>t<r/><r/></r>", small), nullptr);
    EXPECT_EQ (parseBytes ("<r a=''>t<r/><r/><![CDATA[]]></r>", small), nullptr);
}

TEST (UntrustedXml, HonoursTheDeclaredEncodingOfBytesButNotOfAString)
{
    EXPECT_NE (parseBytes ("\xef\xbb\xbf <?xml version=\"1.0\" encoding=\"UTF-8\"?><r/>"), nullptr) << "byte-order mark";

    const auto latin = parseBytes ("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r a=\"Sch\xf6n\"/>");
    ASSERT_NE (latin, nullptr);
    EXPECT_EQ (latin->getStringAttribute ("a"), juce::String (juce::CharPointer_UTF8 ("Sch\xc3\xb6n")));

    const std::string utf16 ("\xff\xfe<\0r\0 \0a\0=\0'\0\xf6\0'\0/\0>\0", 22);
    const auto wide = parseBytes (utf16);
    ASSERT_NE (wide, nullptr);
    EXPECT_EQ (wide->getStringAttribute ("a"), juce::String (juce::CharPointer_UTF8 ("\xc3\xb6")));

    // A String is Unicode already: a declaration that says otherwise is not believed.
    const auto fromString = UntrustedXml::parse (juce::String (juce::CharPointer_UTF8 ("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r a=\"Sch\xc3\xb6n\"/>")));
    ASSERT_NE (fromString, nullptr);
    EXPECT_EQ (fromString->getStringAttribute ("a"), juce::String (juce::CharPointer_UTF8 ("Sch\xc3\xb6n")));
}

TEST (UntrustedXml, ReadsFilesUpToTheSizeLimitOnly)
{
    testsupport::TemporaryFolder folder;
    const auto file = folder.file ("a.conf");
    EXPECT_EQ (UntrustedXml::parseFile (file), nullptr) << "missing";
    EXPECT_EQ (UntrustedXml::parseFile (folder.get()), nullptr) << "a folder";

    ASSERT_TRUE (file.replaceWithText ("<Quorvane><ui_scale scale=\"1.25\"/></Quorvane>"));
    const auto root = UntrustedXml::parseFile (file);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getChildByName ("ui_scale")->getStringAttribute ("scale"), "1.25");

    UntrustedXml::Limits small;
    small.maximumBytes = (size_t) file.getSize() - 1;
    EXPECT_EQ (UntrustedXml::parseFile (file, small), nullptr);
}
