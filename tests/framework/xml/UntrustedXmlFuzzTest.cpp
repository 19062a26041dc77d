#include "framework/config/ConfigXml.h"
#include "framework/xml/UntrustedXml.h"
#include "support/FuzzRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
/** The committed seed texts: files the plug-in writes and the texts that once hung or crashed
    its reader. */
std::vector<std::string> seedCorpus()
{
    std::vector<std::string> seeds;

    for (const auto& file : juce::File (ORVANE_XML_CORPUS).findChildFiles (juce::File::findFiles, false, "*.xml"))
    {
        juce::MemoryBlock content;
        if (file.loadFileAsData (content))
            seeds.emplace_back (static_cast<const char*> (content.getData()), content.getSize());
    }

    return seeds;
}

/** Pieces that open and close the parser's constructs, for the mutator to insert. */
const char* const tokens[] = {
    "<", ">", "/>", "</a>", "<a>", "<a b='1'>", "\"", "'", "=", "&", ";", "&#1;", "&#x10FF01;", "&#65535;", "&amp;", "&a;",
    "<!--", "-->", "<![CDATA[", "]]>", "<?", "?>", "<?xml version=\"1.0\"?>", "<!DOCTYPE a [", "<!ENTITY a \"x&a;\">", "]>",
    "\xc3", "\xf4\x8f\xbc\x81", "\xef\xbb\xbf", "\r\n", "\0",
};

/** One random change: bytes replaced, a token inserted, a range deleted, a range repeated (which
    builds deep nesting), a splice with another seed, or the end cut off. */
void mutate (std::string& text, const std::vector<std::string>& seeds, juce::Random& random)
{
    const auto position = [&] { return (size_t) random.nextInt ((int) text.size() + 1); };

    switch (random.nextInt (6))
    {
        case 0:
            for (int flips = 1 + random.nextInt (4); --flips >= 0 && ! text.empty();)
                text[(size_t) random.nextInt ((int) text.size())] = (char) random.nextInt (256);
            break;

        case 1:
        {
            const std::string token (tokens[random.nextInt ((int) std::size (tokens))]);
            text.insert (position(), token.empty() ? std::string (1, '\0') : token);
            break;
        }

        case 2:
        {
            const auto from = position();
            text.erase (from, (size_t) random.nextInt (16));
            break;
        }

        case 3:
        {
            const auto from = position();
            const auto piece = text.substr (from, (size_t) 1 + (size_t) random.nextInt (12));
            const int copies = 1 + random.nextInt (random.nextBool() ? 8 : 400);
            std::string repeatedPiece;
            for (int i = 0; i < copies; ++i)
                repeatedPiece += piece;
            text.insert (from, repeatedPiece);
            break;
        }

        case 4:
        {
            const auto& other = seeds[(size_t) random.nextInt ((int) seeds.size())];
            const auto from = (size_t) random.nextInt ((int) other.size() + 1);
            text = text.substr (0, position()) + other.substr (from);
            break;
        }

        default:
            text.resize (position());
            break;
    }
}

/** The content of a tree as a text that writing and reading keep: JUCE writes adjacent texts
    (a CDATA section and the text after it) as one, and line ends inside a text as they are, so
    reading gives one text with plain line feeds. */
juce::String canonical (const juce::XmlElement& element)
{
    juce::String result = "<" + element.getTagName();
    for (int i = 0; i < element.getNumAttributes(); ++i)
        result << " " << element.getAttributeName (i) << "=" << element.getAttributeValue (i).quoted();
    result << ">";

    juce::String text;
    const auto flushText = [&]
    {
        if (text.trim().isNotEmpty())
            result << "[" << text.replace ("\r\n", "\n").replaceCharacter ('\r', '\n') << "]";
        text.clear();
    };

    for (const auto* child : element.getChildIterator())
    {
        if (child->isTextElement())
        {
            text << child->getText();
            continue;
        }
        flushText();
        result << canonical (*child);
    }

    flushText();
    return result + "</>";
}

int depthOf (const juce::XmlElement& element)
{
    int deepest = 0;
    for (const auto* child : element.getChildIterator())
        deepest = juce::jmax (deepest, depthOf (*child));
    return deepest + 1;
}
} // namespace

// Every mutated text is refused or read, never read beyond its end (AddressSanitizer), the same
// whether plain values are cut out before parsing or not and whether some elements are optional,
// and a tree that was read is within the limits and reads back with the same content after JUCE
// wrote it.
TEST (UntrustedXmlFuzz, MutatedSeedsAreRefusedOrReadBackUnchanged)
{
    const auto seeds = seedCorpus();
    ASSERT_GE (seeds.size(), 10u) << ORVANE_XML_CORPUS;

    const testsupport::FuzzRun run (20000, 1000000, { 20261214, 87 });
    const UntrustedXml::Limits limits;
    UntrustedXml::Limits cutEveryValue, cutNoValue;
    cutEveryValue.plainValueBytes = 1;
    cutNoValue.plainValueBytes = 0;
    UntrustedXml::Limits optional;
    optional.optionalElements = { "a", "b", "side_entry", "exact_values", "preset" };
    int accepted = 0;

    for (const auto seed : run.seeds)
    {
        juce::Random random (seed);

        for (int iteration = 0; iteration < run.iterations; ++iteration)
        {
            auto text = seeds[(size_t) random.nextInt ((int) seeds.size())];
            for (int changes = 1 + random.nextInt (2); --changes >= 0;)
                mutate (text, seeds, random);

            const auto copy = std::make_unique<char[]> (text.size() + 1);
            std::copy (text.begin(), text.end(), copy.get());
            const auto parsed = UntrustedXml::parse (copy.get(), text.size());

            // Values cut out before parsing, every one that can be or none, give the same tree.
            const auto everyValueCut = UntrustedXml::parse (copy.get(), text.size(), cutEveryValue);
            const auto noValueCut = UntrustedXml::parse (copy.get(), text.size(), cutNoValue);
            ASSERT_EQ (everyValueCut != nullptr, noValueCut != nullptr) << "seed " << seed << " iteration " << iteration << "\n" << text;
            ASSERT_TRUE (noValueCut == nullptr || everyValueCut->isEquivalentTo (noValueCut.get(), false))
                << "seed " << seed << " iteration " << iteration << "\n" << text;

            // Optional elements change nothing in a text that is read without them.
            const auto withOptional = UntrustedXml::parse (copy.get(), text.size(), optional);
            ASSERT_TRUE (parsed == nullptr || (withOptional != nullptr && withOptional->isEquivalentTo (parsed.get(), false)))
                << "seed " << seed << " iteration " << iteration << "\n" << text;

            if (parsed == nullptr)
                continue;

            ++accepted;
            ASSERT_LE (depthOf (*parsed), limits.maximumDepth) << "seed " << seed << " iteration " << iteration;

            juce::MemoryOutputStream written;
            parsed->writeTo (written, ConfigXml::format());
            const auto reread = UntrustedXml::parse (written.getData(), written.getDataSize());
            ASSERT_NE (reread, nullptr) << "seed " << seed << " iteration " << iteration << "\n" << written.toString();
            ASSERT_EQ (canonical (*reread), canonical (*parsed)) << "seed " << seed << " iteration " << iteration;
        }
    }

    // The mutations keep enough texts whole that the reading side is exercised too.
    EXPECT_GT (accepted, run.iterations * (int) run.seeds.size() / 50);
}
