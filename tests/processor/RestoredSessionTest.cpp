// What a save writes, a restore of the same build reads back whole: the largest session is saved
// within what the reader takes, damaged and oversized blocks restore within that bound to the same
// session in every instance, whatever it held before, and damaged exact values of a side cost
// only themselves.

#include "processor/SessionBounds.h"
#include "support/HostileXml.h"
#include "support/ProcessorHarness.h"
#include "support/SessionBlocks.h"

#include <gtest/gtest.h>

#include <functional>

using namespace testsupport;

namespace
{
/** Unknown attributes or elements that fill the budget exactly. */
constexpr int unknownAtBudget = 64;

/** Six floats per slot, none of them the mark of an unwritten slot. */
juce::MemoryBlock recordedSlots (int slots)
{
    std::vector<float> values;
    for (int k = 0; k < slots * 6; ++k)
        values.push_back ((float) (k % 997) / 1000.0f);
    return { values.data(), values.size() * sizeof (float) };
}

/** A session block around a session element. */
juce::MemoryBlock blockOf (const juce::XmlElement& param)
{
    juce::XmlElement root (SessionState::rootName);
    root.addChildElement (new juce::XmlElement (param));
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (root, block);
    return block;
}

/** The start and end of side entry `side` in a state text, its end tag included. */
std::pair<size_t, size_t> sideEntryOf (const std::string& text, int side)
{
    const auto index = text.find ("ActiveDiscSide=\"" + std::to_string (side) + "\"");
    const auto from = text.rfind ("<side_entry", index);
    const auto to = text.find ("</side_entry>", index) + std::strlen ("</side_entry>");
    return { from, to };
}

/** The text with side `side`'s "exact_values" element (up to its "/>") given to `edit`. */
std::string withExactValues (std::string text, int side, const std::function<void (std::string&)>& edit)
{
    const auto [entry, entryEnd] = sideEntryOf (text, side);
    const auto from = text.find ("<exact_values", entry);
    const auto to = text.find ("/>", from) + 2;
    auto element = text.substr (from, to - from);
    edit (element);
    return text.replace (from, to - from, element);
}

/** ` name="value"` attributes (or `<name a="value"/>` elements) that take `bytes` each as written. */
std::string unknownContent (int count, size_t bytes, bool elements)
{
    std::string content;
    for (int i = 0; i < count; ++i)
    {
        const auto name = "u" + std::to_string (1000 + i);
        const auto overhead = elements ? name.size() + 8 : name.size() + 4;
        content += elements ? "<" + name + " a=\"" + std::string (bytes - overhead, 'x') + "\"/>"
                            : " " + name + "=\"" + std::string (bytes - overhead, 'x') + "\"";
    }
    return content;
}

/** The attributes and elements of the restored session element that the product does not write. */
int unknownItems (ProcessorHarness& host)
{
    const auto& session = host->getSessionElement();
    int count = 0;
    for (int i = 0; i < session.getNumAttributes(); ++i)
        count += session.getAttributeName (i).startsWith ("u1") ? 1 : 0;
    for (const auto* child : session.getChildIterator())
        count += child->getTagName().startsWith ("u1") ? 1 : 0;
    return count;
}

/** Sessions an instance may hold before a restore: 64 sides with a land of their own and a
    wider groove (which narrows the width limit's range), and a damaged one of the corpus that
    describes none. */
std::vector<juce::MemoryBlock> earlierSessions()
{
    juce::XmlElement param ("param");
    param.setAttribute ("side_count", LatheEngine::maximumSides);
    param.setAttribute ("side_selected", 1);
    param.setAttribute ("projectName", "Earlier");
    auto* list = param.createNewChildElement ("disc_sides");
    for (int k = 0; k < LatheEngine::maximumSides; ++k)
    {
        auto* entry = list->createNewChildElement ("side_entry");
        entry->setAttribute ("LandUM", juce::String (20 + k));
        entry->setAttribute ("WidthLimit", juce::String (120 + k));
        entry->setAttribute ("InitialGrooveWidthUM", "100");
        entry->setAttribute ("project_begin_time_sec", formatTimeText (5.0 * k));
        entry->setAttribute ("project_end_time_sec", formatTimeText (5.0 * k + 4.0));
        entry->setAttribute ("ActiveDiscSide", k);
    }

    juce::MemoryBlock corpus;
    juce::File (ORVANE_SESSION_CORPUS).getChildFile ("text-after-disc-sides.state").loadFileAsData (corpus);
    return { blockOf (param), corpus };
}

void expectSameSide (const DiscSideEntry& actual, const DiscSideEntry& expected, const std::string& what)
{
    EXPECT_EQ (actual.begin, expected.begin) << what;
    EXPECT_EQ (actual.end, expected.end) << what;
    EXPECT_EQ (actual.trackMarks, expected.trackMarks) << what;
    for (const int index : perSideParameterIndices)
        EXPECT_EQ (actual.values[(size_t) index], expected.values[(size_t) index]) << what << ", parameter " << index;
}
} // namespace

// Each piece of a state stays within the bound the largest state is reckoned from: a per-side
// parameter's id and value text (metric and imperial, escaped as written), a time text.
TEST (SessionBounds, EveryPieceOfAStateStaysWithinItsBound)
{
    ProcessorHarness host;
    for (const bool imperial : { false, true })
    {
        host.setValue (ParamIndex::ImperialDistances, imperial ? 1.0 : 0.0);
        for (const int index : perSideParameterIndices)
        {
            const auto& parameter = host.parameter (index);
            EXPECT_LE ((size_t) parameter.getId().getNumBytesAsUTF8(), SessionBounds::longestName) << parameter.getId();
            for (int step = 0; step <= 4096; ++step)
            {
                juce::XmlElement probe ("a");
                probe.setAttribute ("v", parameter.normalisedToText ((float) step / 4096.0f));
                const auto written = (size_t) probe.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()).getNumBytesAsUTF8();
                ASSERT_LE (written - std::strlen ("<a v=\"\"/>"), SessionBounds::longestValueText) << parameter.getId() << " " << step;
            }
        }
    }

    for (const double seconds : { 0.0, -1.0e7, 1.0e7, -1.0e300, 1.0e300, std::nan (""), -0.0004 })
        EXPECT_LE ((size_t) formatTimeText (seconds).length(), SessionBounds::longestTimeText) << seconds;
}

// The largest session a restore keeps: 64 sides, two of the longest length with every slot
// recorded, every side with its most track marks, the longest project name of the characters
// that take the most bytes, unknown content at its budget. Its save is within the bound and
// comes back whole.
TEST (SessionBounds, TheLargestSessionIsSavedWithinTheBoundAndComesBackWhole)
{
    juce::XmlElement param ("param");
    param.setAttribute ("side_count", LatheEngine::maximumSides);
    param.setAttribute ("side_selected", 0);
    juce::String name;
    for (int i = 0; i < SessionBounds::longestProjectName; ++i)
        name += juce::String::charToString ((juce::juce_wchar) 0x10fffd); // written as "&#1114109;"
    param.setAttribute ("projectName", name);

    juce::String marks;
    for (int m = 0; m < mostTrackMarks; ++m)
        marks << (m > 0 ? " " : "") << formatTimeText (-1.0e7 + m);

    const int longestSlots = (int) (longestEditedSideSeconds * GrooveModel::slotsPerSecond);
    const auto slotText = recordedSlots (longestSlots).toBase64Encoding();
    juce::MemoryBlock levels (700 * 16);
    levels.fillWith (0x3f);
    const auto levelText = levels.toBase64Encoding();

    auto* list = param.createNewChildElement ("disc_sides");
    for (int k = 0; k < LatheEngine::maximumSides; ++k)
    {
        auto* entry = list->createNewChildElement ("side_entry");
        const double begin = k < 2 ? longestEditedSideSeconds * k : longestRestoredSessionSeconds;
        entry->setAttribute ("project_begin_time_sec", formatTimeText (begin));
        entry->setAttribute ("project_end_time_sec", formatTimeText (k < 2 ? begin + longestEditedSideSeconds : begin));
        entry->setAttribute ("markers", marks);
        if (k < 2)
        {
            entry->setAttribute ("audio_slots_v1", slotText);
            entry->setAttribute ("levels_slots_v1", levelText);
        }
        entry->setAttribute ("ActiveDiscSide", k);
    }

    auto text = stateText (blockOf (param));
    text.insert (text.find ("<param") + std::strlen ("<param"), unknownContent (64, SessionBounds::unknownContentBytes / 64, false));

    ProcessorHarness host;
    restoreState (host.processor(), stateBlock (text));
    ASSERT_EQ (host->discSides.size(), (size_t) LatheEngine::maximumSides);
    ASSERT_EQ (host->discSides[5].trackMarks.size(), (size_t) mostTrackMarks);
    ASSERT_EQ (host->engine.lathe.sides[1]->live.writtenCount, longestSlots);
    ASSERT_EQ (unknownItems (host), 64);
    ASSERT_EQ (host->getProjectName(), name);

    const auto saved = saveState (host.processor());
    EXPECT_LE (saved.getSize(), SessionBounds::largestStateText() + 9);
    EXPECT_LT (saved.getSize(), SessionState::largestTextBytes);

    ProcessorHarness fresh;
    restoreState (fresh.processor(), saved);
    EXPECT_EQ (firstDifference (stateText (saveState (fresh.processor())), stateText (saved)), "");
}

// Damaged and oversized blocks: each restores in a new instance and in instances that held
// another session first to the same session, saved as the same bytes within the bound, a fixed
// point; the sides the block describes come back as they were saved, a side it leaves out gets
// the parameters' defaults.
TEST (SessionBounds, DamagedBlocksRestoreTheSameInEveryInstanceWithinTheBound)
{
    ProcessorHarness source;
    cutThreeShortSides (source, recordedSlots (500));
    source->sendCommand (2, juce::String ("Project"));
    const auto valid = stateText (saveState (source.processor()));
    const auto earlier = earlierSessions();

    const auto namedAfter = [] (const std::string& text, const std::string& name)
    {
        auto result = text;
        const auto at = result.find ("projectName=\"") + std::strlen ("projectName=\"");
        return result.replace (at, result.find ('"', at) - at, name);
    };
    const auto afterTag = [] (const std::string& text, const char* tag, const std::string& content, bool insideTag)
    {
        auto result = text;
        const auto at = result.find (tag);
        return result.insert (insideTag ? at + std::strlen (tag) : result.find ('>', at) + 1, content);
    };

    const auto budget = SessionBounds::unknownContentBytes;
    const size_t beyondBytes = 20 * 1024;
    const int beyondKept = (int) (budget / beyondBytes);

    struct Case
    {
        const char* what;
        std::string text;
        std::vector<int> describedSides;
        std::function<void (ProcessorHarness&)> check;
    };
    const Case cases[] = {
        { "valid", valid, { 0, 1, 2 }, {} },
        { "a project name of 8 MiB", namedAfter (valid, std::string (8 << 20, 'n')), { 0, 1, 2 },
          [] (ProcessorHarness& h) { EXPECT_EQ (h->getProjectName(), juce::String::repeatedString ("n", SessionBounds::longestProjectName)); } },
        { "unknown attributes at the budget", afterTag (valid, "<param", unknownContent (unknownAtBudget, budget / unknownAtBudget, false), true), { 0, 1, 2 },
          [] (ProcessorHarness& h) { EXPECT_EQ (unknownItems (h), unknownAtBudget); } },
        { "400 unknown attributes of 20 KB", afterTag (valid, "<param", unknownContent (400, beyondBytes, false), true), { 0, 1, 2 },
          [beyondKept] (ProcessorHarness& h) { EXPECT_EQ (unknownItems (h), beyondKept); } },
        { "unknown elements at the budget", afterTag (valid, "<param", unknownContent (unknownAtBudget, budget / unknownAtBudget, true), false), { 0, 1, 2 },
          [] (ProcessorHarness& h) { EXPECT_EQ (unknownItems (h), unknownAtBudget); } },
        { "400 unknown elements of 20 KB", afterTag (valid, "<param", unknownContent (400, beyondBytes, true), false), { 0, 1, 2 },
          [beyondKept] (ProcessorHarness& h) { EXPECT_EQ (unknownItems (h), beyondKept); } },
        { "no entry for side 1",
          [&valid]
          {
              auto text = valid;
              const auto [from, to] = sideEntryOf (text, 1);
              return text.erase (from, to - from);
          }(),
          { 0, 2 },
          [] (ProcessorHarness& h)
          {
              auto expected = defaultSideEntry (h->getParamController().getManager());
              expectSameSide (h->discSides[1], expected, "side 1");
          } },
        { "a repeated attribute in side 1's exact values",
          withExactValues (valid, 1, [] (std::string& e) { e.insert (e.size() - 2, " LandUM=\"0.5\""); }), { 0, 1, 2 }, {} },
        { "600 attributes in side 1's exact values",
          withExactValues (valid, 1, [] (std::string& e) { e.insert (e.size() - 2, unknownContent (600, 12, false)); }), { 0, 1, 2 }, {} },
        { "side 1's exact values nested deeper than the reader goes",
          withExactValues (valid, 1, [] (std::string& e)
                           { e.replace (e.size() - 2, 2, ">" + repeated ("<n>", 300) + repeated ("</n>", 300) + "</exact_values>"); }),
          { 0, 1, 2 }, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto block = stateBlock (c.text);

        ProcessorHarness fresh;
        restoreState (fresh.processor(), block);
        const auto saved = saveState (fresh.processor());
        EXPECT_LE (saved.getSize(), SessionBounds::largestStateText() + 9);
        ASSERT_EQ (fresh->discSides.size(), 3u);
        for (const int k : c.describedSides)
            expectSameSide (fresh->discSides[(size_t) k], source->discSides[(size_t) k], "side " + std::to_string (k));
        if (c.check)
            c.check (fresh);

        for (const auto& before : earlier)
        {
            ProcessorHarness used;
            restoreState (used.processor(), before);
            restoreState (used.processor(), block);
            EXPECT_EQ (firstDifference (stateText (saveState (used.processor())), stateText (saved)), "");
        }

        ProcessorHarness again;
        restoreState (again.processor(), saved);
        EXPECT_EQ (firstDifference (stateText (saveState (again.processor())), stateText (saved)), "");
    }
}

namespace
{
juce::var span (double begin, double end)
{
    return juce::Array<juce::var> { begin, end };
}

/** Two short sides whose land stands between its display steps (set by the host), so that its
    text reads back to another value than its exact form. */
void cutTwoSidesOffTheGrid (ProcessorHarness& host)
{
    auto* land = host->getParameters()[host->getHostPosition (ParamIndex::LandUM)];
    for (int side = 0; side < 2; ++side)
    {
        if (side > 0)
            host->sendCommand (5, 0);
        host->sendCommand (3, side);
        host->sendCommand (0, span (10.0 * side, 10.0 * side + 2.0));
        land->setValue (side == 0 ? 0.123457f : 0.61803f);
        host->sendCommand (6, {});
    }
}

/** The land of side `side` as its text in a state text gives it. */
float landTextValue (const std::string& text, int side, ProcessorHarness& host)
{
    const auto [from, to] = sideEntryOf (text, side);
    const auto entry = juce::parseXML (juce::String (text.substr (from, to - from)));
    float value = -1.0f;
    host.parameter (ParamIndex::LandUM).textToNormalised (entry->getStringAttribute ("LandUM"), value);
    return value;
}

std::string withAttributeValue (std::string element, const std::string& name, const std::string& value)
{
    const auto at = element.find (" " + name + "=\"") + name.size() + 3;
    return element.replace (at, element.find ('"', at) - at, value);
}

std::string withoutAttribute (std::string element, const std::string& name)
{
    const auto at = element.find (" " + name + "=\"");
    return element.erase (at, element.find ('"', at + name.size() + 3) + 1 - at);
}
} // namespace

// A damaged exact value (not a number, out of range, not the whole text, missing), or damaged
// exact values of a side (two elements of them, a repeated attribute, more attributes or nesting
// than the reader takes), fall back to the side's texts: each side restores to its text's value
// where its exact one is damaged, exactly elsewhere, and saves a fixed point.
TEST (ExactSideValues, DamagedExactValuesFallBackToTheTexts)
{
    ProcessorHarness source;
    cutTwoSidesOffTheGrid (source);
    const auto valid = stateText (saveState (source.processor()));
    const float exact[] { source->discSides[0].values[ParamIndex::LandUM], source->discSides[1].values[ParamIndex::LandUM] };
    const float text1 = landTextValue (valid, 1, source);
    ASSERT_NE (text1, exact[1]) << "the text must read back to another value";

    const auto landValue = [] (const std::string& value) { return [value] (std::string& e) { e = withAttributeValue (e, "LandUM", value); }; };
    const struct
    {
        const char* what;
        std::function<void (std::string&)> edit;
    } cases[] = {
        { "nan", landValue ("nan") },
        { "inf", landValue ("inf") },
        { "2", landValue ("2") },
        { "-1", landValue ("-1") },
        { "a leading space", landValue (" 0.5") },
        { "hexadecimal", landValue ("0x1p-1") },
        { "missing", [] (std::string& e) { e = withoutAttribute (e, "LandUM"); } },
        { "two elements", [] (std::string& e) { e += withAttributeValue (e, "LandUM", "0.5"); } },
        { "a repeated attribute", [] (std::string& e) { e.insert (e.size() - 2, " LandUM=\"0.5\""); } },
        { "600 attributes", [] (std::string& e) { e.insert (e.size() - 2, unknownContent (600, 12, false)); } },
        { "nested deeper than the reader goes",
          [] (std::string& e) { e.replace (e.size() - 2, 2, ">" + repeated ("<n>", 300) + repeated ("</n>", 300) + "</exact_values>"); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ProcessorHarness host;
        restoreState (host.processor(), stateBlock (withExactValues (valid, 1, c.edit)));
        ASSERT_EQ (host->discSides.size(), 2u);
        EXPECT_EQ (host->discSides[0].values[ParamIndex::LandUM], exact[0]);
        EXPECT_EQ (host->discSides[1].values[ParamIndex::LandUM], text1);
        EXPECT_EQ (host->discSides[1].end, 12.0);

        const auto saved = saveState (host.processor());
        ProcessorHarness again;
        restoreState (again.processor(), saved);
        EXPECT_EQ (firstDifference (stateText (saveState (again.processor())), stateText (saved)), "");
    }
}

// The committed session with exact values: side 0's are whole, side 1's land is damaged.
TEST (ExactSideValues, TheCorpusSessionRestoresExactValuesAndTextsWhereTheyAreDamaged)
{
    juce::MemoryBlock block;
    ASSERT_TRUE (juce::File (ORVANE_SESSION_CORPUS).getChildFile ("exact-values.state").loadFileAsData (block));
    const auto text = stateText (block);
    ASSERT_NE (text.find ("<exact_values"), std::string::npos);

    ProcessorHarness host;
    restoreState (host.processor(), block);
    ASSERT_EQ (host->discSides.size(), 2u);
    EXPECT_EQ (host->discSides[0].values[ParamIndex::LandUM], 0.123457f);
    EXPECT_NE (host->discSides[0].values[ParamIndex::LandUM], landTextValue (text, 0, host));
    EXPECT_EQ (host->discSides[1].values[ParamIndex::LandUM], landTextValue (text, 1, host));

    const auto saved = saveState (host.processor());
    ProcessorHarness again;
    restoreState (again.processor(), saved);
    EXPECT_EQ (firstDifference (stateText (saveState (again.processor())), stateText (saved)), "");
}
