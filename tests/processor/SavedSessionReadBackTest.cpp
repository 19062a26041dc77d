// Whatever a save writes, a new instance reads back and saves as the same bytes: project names
// of any characters, sessions cut with the side commands anywhere on the time line with the
// levels they recorded, and sessions whose content from another version fills every count the
// reader limits.

#include "framework/processor/SessionState.h"
#include "framework/xml/UntrustedXml.h"
#include "processor/CommandIds.h"
#include "processor/DiscSides.h"
#include "processor/SessionBounds.h"
#include "processor/TimeText.h"
#include "support/ProcessorHarness.h"
#include "support/SessionBlocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

using namespace testsupport;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

juce::var span (double begin, double end)
{
    return juce::Array<juce::var> { begin, end };
}

juce::String characters (std::initializer_list<juce::juce_wchar> codes)
{
    juce::String text;
    for (const auto code : codes)
        text += juce::String::charToString (code);
    return text;
}

/** Saves `source`, restores the block in a new instance prepared as it is, and expects that
    instance to save the same bytes. */
void expectSameBytesFromANewInstance (ProcessorHarness& source, bool prepared = false)
{
    const auto saved = saveState (source.processor());
    EXPECT_LE (saved.getSize(), SessionBounds::largestStateText() + 9);

    ProcessorHarness fresh;
    if (prepared)
        fresh.prepare (sampleRate, blockSize);
    restoreState (fresh.processor(), saved);
    EXPECT_EQ (fresh->getProjectName(), source->getProjectName());
    EXPECT_EQ (firstDifference (stateText (saveState (fresh.processor())), stateText (saved)), "");
}

/** `seconds` of a 1 kHz tone at -6 dBFS with the host playing from `position` seconds. */
void playFrom (ProcessorHarness& host, double position, double seconds)
{
    host.playHead.samples = (juce::int64) std::llround (position * sampleRate);
    host.playHead.playing = true;

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::int64 frame = 0;
    for (; frame < (juce::int64) (seconds * sampleRate); frame += blockSize)
    {
        for (int i = 0; i < blockSize; ++i)
            for (int c = 0; c < 2; ++c)
                buffer.setSample (c, i, 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * (double) (frame + i) / sampleRate));
        host.process (buffer);
        host.playHead.samples += blockSize;
    }
    host.playHead.playing = false;
    host.processSilence (4 * blockSize, blockSize);
}

/** Level slots of the side `side` that hold a reading. */
int recordedLevelSlots (ProcessorHarness& host, int side)
{
    const juce::ScopedLock lock (host->getCallbackLock());
    int recorded = 0;
    for (const auto& slot : host->engine.levelRecorders[(size_t) side].slots)
        recorded += slot.peakLeft > 0.0 ? 1 : 0;
    return recorded;
}

/** Elements, attributes and distinct names of a tree (it holds no texts), and the most
    attributes on one of its elements. */
struct Counts
{
    int nodes = 0;
    int mostAttributes = 0;
    std::set<juce::String> names;

    explicit Counts (const juce::XmlElement& element) { add (element); }

    void add (const juce::XmlElement& element)
    {
        nodes += 1 + element.getNumAttributes();
        mostAttributes = std::max (mostAttributes, element.getNumAttributes());
        names.insert (element.getTagName());
        for (int i = 0; i < element.getNumAttributes(); ++i)
            names.insert (element.getAttributeName (i));
        for (const auto* child : element.getChildIterator())
            add (*child);
    }
};

/** The tree of a state block, read without the reader's count limits. */
std::unique_ptr<juce::XmlElement> readUnlimited (const juce::MemoryBlock& block)
{
    UntrustedXml::Limits limits;
    limits.maximumBytes = SessionState::largestTextBytes;
    limits.maximumAttributes = 1 << 20;
    limits.maximumNames = 1 << 20;
    limits.maximumNodes = 1 << 24;
    const auto text = stateText (block);
    return UntrustedXml::parse (text.data(), text.size(), limits);
}
} // namespace

// A project name of any characters, from the editor, a remote one or a state, keeps only what
// a save writes readably (the rest replaced by U+FFFD), is cut to the longest name, and saves,
// restores and saves again as the same bytes.
TEST (SavedSessionReadBack, ProjectNamesOfAnyCharactersComeBackAsSaved)
{
    const juce::String replaced = characters ({ 0xfffd });
    juce::String longest, tooLong;
    for (int i = 0; i < SessionBounds::longestProjectName; ++i)
        longest += characters ({ 0x10fffd });
    tooLong = longest + "x";

    struct Case
    {
        const char* what;
        juce::String name, expected;
    };
    const Case cases[] = {
        { "plain", "Side Project (2)", "Side Project (2)" },
        { "a lone high surrogate", characters ({ 'a', 0xd800, 'b' }), "a" + replaced + "b" },
        { "a lone low surrogate", characters ({ 0xdfff }), replaced },
        { "code points beyond U+10FFFF", characters ({ 0x110000, 'x', 0x1fffff }), replaced + "x" + replaced },
        { "control characters", characters ({ 1, 'c', 0x1f, 0x7f }), characters ({ 0xfffd, 'c', 0xfffd, 0x7f }) },
        { "tab, line feed and carriage return", characters ({ '\t', 'a', '\n', '\r' }), characters ({ '\t', 'a', '\n', '\r' }) },
        { "U+FFFE and U+FFFF", characters ({ 0xfffe, 0xffff, 0xfffd }), replaced + replaced + replaced },
        { "code points the reader takes for control characters", characters ({ 0x10ff01, 0x10ff09, 0x10fffe, 0x10fffd }),
          characters ({ 0xfffd, 0x10ff09, 0xfffd, 0x10fffd }) },
        { "markup and quotes", "<a & \"b\" 'c'>", "<a & \"b\" 'c'>" },
        { "the longest", longest, longest },
        { "longer than the longest", tooLong, longest },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ProcessorHarness source;
        source->sendCommand (CommandId::setProjectName, c.name);
        EXPECT_EQ (source->getProjectName(), c.expected);
        expectSameBytesFromANewInstance (source);
    }

    // A state whose name holds a reference to a control character (which the reader takes)
    // restores the name replaced.
    juce::XmlElement param ("param");
    param.setAttribute ("projectName", characters ({ 'n', 2 }));
    juce::XmlElement root (SessionState::rootName);
    root.addChildElement (new juce::XmlElement (param));
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (root, block);
    ASSERT_NE (stateText (block).find ("n&#2;"), std::string::npos);

    ProcessorHarness restored;
    restoreState (restored.processor(), block);
    EXPECT_EQ (restored->getProjectName(), "n" + replaced);
    expectSameBytesFromANewInstance (restored);
}

// Sessions cut with the side commands anywhere on the time line: typed times and added sides
// stay within the latest begin and the session's span, each side's level track is sized for
// its span (typed times included) and records what is played inside it, and the session saves,
// restores and saves again as the same bytes, its levels with it.
TEST (SavedSessionReadBack, SessionsCutWithTheSideCommandsComeBackWithTheirLevels)
{
    struct Case
    {
        const char* what;
        std::function<void (ProcessorHarness&)> cut;
        /** Where the side shown is played, seconds; negative: nothing played. */
        double playedAt;
        std::vector<std::pair<double, double>> spans;
    };
    const double end = longestProjectSeconds;
    const Case cases[] = {
        { "typed times, one side",
          [] (ProcessorHarness& h)
          {
              h->sendCommand (CommandId::removeSide, 0);
              h->sendCommand (CommandId::setSideTimes, span (100.0, 160.0));
          },
          100.0, {} },
        { "typed times on the second of two sides",
          [] (ProcessorHarness& h)
          {
              h->sendCommand (CommandId::setSideTimes, span (100.0, 160.0));
              h->sendCommand (CommandId::addSide, 0);
              h->sendCommand (CommandId::selectSide, 1);
              h->sendCommand (CommandId::setSideTimes, span (400.0, 460.0));
          },
          400.0, { { 100.0, 160.0 }, { 400.0, 460.0 } } },
        { "a side added 100 s before the latest begin",
          [end] (ProcessorHarness& h)
          {
              h->sendCommand (CommandId::setSideTimes, span (end - 1300.0, end - 100.0));
              h->sendCommand (CommandId::addSide, 0);
              h->sendCommand (CommandId::selectSide, 1);
          },
          end - 100.0, { { end - 1300.0, end - 100.0 }, { end - 100.0, end } } },
        { "times typed beyond the latest begin, and a side added after them",
          [end] (ProcessorHarness& h)
          {
              h->sendCommand (CommandId::setSideTimes, span (end - 50.0, end + 5000.0));
              h->sendCommand (CommandId::addSide, 0);
          },
          end - 50.0, { { end - 50.0, end }, { end, end } } },
        { "a side typed at the latest begin, and a side added after it",
          [end] (ProcessorHarness& h)
          {
              h->sendCommand (CommandId::setSideTimes, span (end, end + longestEditedSideSeconds));
              h->sendCommand (CommandId::addSide, 0);
          },
          -1.0, { { end, end }, { end, end } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ProcessorHarness source;
        source.prepare (sampleRate, blockSize);
        c.cut (source);
        source->sendCommand (CommandId::storeSide, {});

        std::vector<std::pair<double, double>> spans;
        for (const auto& entry : source->discSides)
            spans.emplace_back (entry.begin, entry.end);
        if (! c.spans.empty())
        {
            EXPECT_EQ (spans, c.spans);
        }

        // Every side's levels are sized for its span, as its slots are.
        std::vector<std::pair<double, double>> engineSpans;
        source->engine.getSideSpans (engineSpans);
        for (size_t side = 0; side < engineSpans.size(); ++side)
        {
            const auto [begin, last] = engineSpans[side];
            EXPECT_LE (last, longestProjectSeconds) << "side " << side;
            const auto frames = (std::int64_t) std::llround ((last - begin) * sampleRate);
            EXPECT_EQ (source->engine.levelRecorders[side].slots.size(), SideLevelTrack::slotCountFor (frames, sampleRate)) << "side " << side;
        }

        if (c.playedAt >= 0.0)
        {
            playFrom (source, c.playedAt, 7.0);
            const int shown = source->singleSideMode ? 0 : source->selectedSideIndex;
            EXPECT_EQ (recordedLevelSlots (source, shown), 2);
            EXPECT_GT (source->engine.lathe.sides[(size_t) shown]->live.writtenCount, 0);
        }

        expectSameBytesFromANewInstance (source, true);
    }
}

// Content from another version that passes what this version writes of its own fills each
// count the reader limits only up to its budget: a save writes the worst case of each within
// the reader's limit, and a new instance reads it back as the same bytes.
TEST (SavedSessionReadBack, TheWorstCaseOfEveryCountedReaderLimitIsWrittenAndReadBack)
{
    // `elements` unknown elements of `attributes` empty attributes each, all of distinct names or
    // the same names in every element.
    const auto unknownElements = [] (int elements, int attributes, bool distinctNames)
    {
        std::string content;
        for (int e = 0; e < elements; ++e)
        {
            content += "<u" + std::to_string (e);
            for (int a = 0; a < attributes; ++a)
                content += " a" + std::to_string (distinctNames ? e * attributes + a : a) + "=\"\"";
            content += "/>";
        }
        return content;
    };
    const auto sessionText = [] (const std::string& attributes, int sides, const std::string& children)
    {
        std::string text = "<ZEMOrvane><param projectName=\"p\" side_count=\"" + std::to_string (sides) + "\"" + attributes + ">";
        if (sides > 0)
        {
            text += "<disc_sides>";
            for (int k = 0; k < sides; ++k)
                text += "<side_entry ActiveDiscSide=\"" + std::to_string (k) + "\"/>";
            text += "</disc_sides>";
        }
        return text + children + "</param></ZEMOrvane>";
    };

    std::string manyAttributes;
    for (int i = 0; i < SessionState::mostAttributesPerElement - 2; ++i)
        manyAttributes += " u" + std::to_string (i) + "=\"" + std::to_string (i) + "\"";

    struct Case
    {
        const char* what;
        std::string text;
        std::function<void (const Counts&)> check;
    };
    const Case cases[] = {
        { "attributes on the session element, in the single-side form", sessionText (manyAttributes, 0, {}),
          [] (const Counts& c) { EXPECT_EQ (c.mostAttributes, SessionBounds::ownSessionAttributes + SessionBounds::unknownAttributes); } },
        { "distinct names, beside 64 sides", sessionText ({}, LatheEngine::maximumSides, unknownElements (40, 100, true)),
          [] (const Counts& c) { EXPECT_GT ((int) c.names.size(), SessionBounds::unknownNames); } },
        { "elements and attributes, beside 64 sides", sessionText ({}, LatheEngine::maximumSides, unknownElements (250, 480, false)),
          [] (const Counts& c) { EXPECT_GT (c.nodes, SessionBounds::unknownNodes); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ProcessorHarness source;
        const auto block = stateBlock (c.text);
        ASSERT_NE (SessionState::read (block.getData(), (int) block.getSize()), nullptr) << "the reader takes the text";
        restoreState (source.processor(), block);

        const auto saved = saveState (source.processor());
        const auto tree = readUnlimited (saved);
        ASSERT_NE (tree, nullptr);
        const Counts counts (*tree);
        EXPECT_LE (counts.mostAttributes, SessionBounds::mostAttributesOnAnElement());
        EXPECT_LE ((int) counts.names.size(), SessionBounds::mostDistinctNames());
        EXPECT_LE (counts.nodes, SessionBounds::mostNodes());
        c.check (counts);

        ASSERT_NE (SessionState::read (saved.getData(), (int) saved.getSize()), nullptr) << "the reader takes the save";
        expectSameBytesFromANewInstance (source);
    }
}
