#include "core/MessagePump.h"
#include "framework/processor/SessionState.h"
#include "processor/DiscSides.h"
#include "processor/SessionBounds.h"
#include "processor/TimeText.h"
#include "support/FuzzRun.h"
#include "support/ProcessorHarness.h"
#include "support/SessionBlocks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

using namespace testsupport;

namespace
{
juce::var span (double begin, double end)
{
    return juce::Array<juce::var> { begin, end };
}

/** Restores a state block whose session element is `param`. */
void restoreSession (ZemOrvaneTwAudioProcessor& processor, const juce::XmlElement& param)
{
    juce::XmlElement root (SessionState::rootName);
    root.addChildElement (new juce::XmlElement (param));
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (root, block);
    restoreState (processor, block);
}

/** Six floats per slot: side `side` slot k holds side + k / 1000, every third slot unwritten. */
juce::MemoryBlock slotPattern (int side, int slots)
{
    std::vector<float> values;
    for (int k = 0; k < slots; ++k)
        for (int v = 0; v < 6; ++v)
            values.push_back (k % 3 == 2 ? -1.0f : (float) side + (float) k / 1000.0f + (float) v * 0.25f);
    return { values.data(), values.size() * sizeof (float) };
}

juce::MemoryBlock floats (std::vector<float> values)
{
    return { values.data(), values.size() * sizeof (float) };
}

std::vector<juce::MemoryBlock> audioSlotsOf (ZemOrvaneTwAudioProcessor& processor, std::vector<juce::MemoryBlock>* levels = nullptr)
{
    if (levels != nullptr)
        *levels = processor.snapshotLevelSlots();
    std::vector<juce::MemoryBlock> audio;
    const juce::ScopedLock processorLock (processor.getProcessorMutex());
    processor.snapshotAudioSlots (audio);
    return audio;
}

/** A session element with `count` and an empty side list when `withList`. */
juce::XmlElement sessionElement (const juce::String& count, bool withList)
{
    juce::XmlElement param ("param");
    param.setAttribute ("side_count", count);
    if (withList)
        param.createNewChildElement ("disc_sides");
    return param;
}

juce::XmlElement* addEntry (juce::XmlElement& param, double begin, double end)
{
    auto* list = param.getChildByName ("disc_sides");
    if (list == nullptr)
        list = param.createNewChildElement ("disc_sides");
    auto* entry = list->createNewChildElement ("side_entry");
    entry->setAttribute ("project_begin_time_sec", formatTimeText (begin));
    entry->setAttribute ("project_end_time_sec", formatTimeText (end));
    return entry;
}
/** The side list, the engine's sides and recorders, the selection and the seed agree. */
void expectConsistent (ProcessorHarness& host)
{
    const auto sides = host->discSides.size();
    ASSERT_LE (sides, (size_t) LatheEngine::maximumSides);
    ASSERT_EQ (host->singleSideMode, sides == 0);
    ASSERT_EQ (host->engine.lathe.sides.size(), std::max<size_t> (sides, 1));
    ASSERT_EQ (host->engine.levelRecorders.size(), std::max<size_t> (sides, 1));
    ASSERT_TRUE (sides == 0 || (host->selectedSideIndex >= 0 && host->selectedSideIndex < (int) sides));
    ASSERT_TRUE (host->seed >= 0 && host->seed < ZemOrvaneTwAudioProcessor::seedRange);

    // No more recorded span than the editor can make: two sides of its longest length (a slot
    // more per side where a span ends inside one).
    size_t slots = 0, levelSlots = 0;
    for (const auto& side : host->engine.lathe.sides)
    {
        ASSERT_LE (side->live.slotCount, GrooveModel::slotsPerSecond * (int) longestEditedSideSeconds + 1);
        slots += (size_t) side->live.slotCount;
    }
    for (const auto& track : host->engine.levelRecorders)
        levelSlots += track.slots.size();
    ASSERT_LE (slots, (size_t) (GrooveModel::slotsPerSecond * longestRestoredSessionSeconds) + host->engine.lathe.sides.size());
    ASSERT_LE (levelSlots, (size_t) (longestRestoredSessionSeconds / SideLevelTrack::slotSeconds));
}
} // namespace

TEST (DiscSessionState, ANewProcessorRestoresASavedSessionExactly)
{
    ProcessorHarness source;
    source.prepare (48000.0, 256);

    // Three sides with their own times, marks and land, each with recorded slots and levels.
    const double spans[3][2] { { 0.0, 100.0 }, { 110.0, 400.0 }, { 400.0, 700.0 } };
    for (int i = 0; i < 3; ++i)
    {
        if (i > 0)
            source->sendCommand (5, 0);
        source->sendCommand (3, i);
        source->sendCommand (0, span (spans[i][0], spans[i][1]));
        source->getParamController().setNamedValue ("markers", formatTimeText (10.0 * (i + 1)) + " 0:00:05.000", false);
        source.setValue (ParamIndex::LandUM, 30.0 + 10.0 * i);
        source->sendCommand (6, {});
        source->configureSideModel (slotPattern (i, 500), i);

        auto& track = source->engine.levelRecorders[(size_t) i];
        for (size_t k = 0; k < track.slots.size(); k += 2)
            track.slots[k] = { 0.5 + i, 0.25, 0.125 * (double) k, 0.0625 };
    }

    source->sendCommand (3, 1);
    source->sendCommand (2, juce::String (juce::CharPointer_UTF8 ("Sch\xc3\xb6ne Seite \"A\"")));
    source->sendCommand (10, {});
    source.setValue (ParamIndex::InputTrim, -3.5);

    std::vector<juce::MemoryBlock> sourceLevels;
    const auto sourceAudio = audioSlotsOf (source.processor(), &sourceLevels);
    const auto saved = saveState (source.processor());

    auto options = ProcessorHarness::testOptions();
    options.seed = 99;
    ProcessorHarness copy (options);
    copy.prepare (48000.0, 256);
    restoreState (copy.processor(), saved);

    ASSERT_EQ (copy->discSides.size(), 3u);
    EXPECT_FALSE (copy->singleSideMode);
    EXPECT_EQ (copy->selectedSideIndex, 1);
    EXPECT_EQ (copy->seed, source->seed);
    EXPECT_EQ (copy->engine.lathe.seed, source->seed);
    EXPECT_EQ (copy->projectName, source->projectName);

    for (size_t i = 0; i < 3; ++i)
    {
        const auto& expected = source->discSides[i];
        const auto& actual = copy->discSides[i];
        EXPECT_EQ (actual.begin, expected.begin) << "side " << i;
        EXPECT_EQ (actual.end, expected.end) << "side " << i;
        EXPECT_EQ (actual.trackMarks, expected.trackMarks) << "side " << i;
        for (const int index : perSideParameterIndices)
            EXPECT_EQ (actual.values[(size_t) index], expected.values[(size_t) index]) << "side " << i << " parameter " << index;
    }

    std::vector<juce::MemoryBlock> copyLevels;
    const auto copyAudio = audioSlotsOf (copy.processor(), &copyLevels);
    EXPECT_EQ (copyAudio, sourceAudio);
    EXPECT_EQ (copyLevels, sourceLevels);
    EXPECT_EQ (copyLevels[1].getSize(), 96u * 16u); // 290 s: 96 level slots

    // The side shown is placed within the host's call, the others by the model thread's rounds.
    EXPECT_TRUE (copy->engine.lathe.sides[1]->hasFinishedPlacement());
    for (const size_t i : { size_t { 0 }, size_t { 2 } })
        EXPECT_TRUE (messagepump::pumpUntil ([&] { return copy->engine.lathe.sides[i]->hasFinishedPlacement(); }, 10000)) << "side " << i;

    const auto& manager = copy->getParamController().getManager();
    for (int index = 0; index < manager.getCount(); ++index)
        EXPECT_EQ (manager.getParameter (index).getNormalisedValue(),
                   source->getParamController().getManager().getParameter (index).getNormalisedValue())
            << "parameter " << index;

    // The side list is written in side order, each entry naming its index.
    const auto* list = copy->getSessionElement().getChildByName ("disc_sides");
    ASSERT_NE (list, nullptr);
    int expectedIndex = 0;
    for (const auto* entry : list->getChildWithTagNameIterator ("side_entry"))
        EXPECT_EQ (entry->getIntAttribute ("ActiveDiscSide", -1), expectedIndex++);
    EXPECT_EQ (expectedIndex, 3);
    EXPECT_EQ (copy->getSessionElement().getIntAttribute ("side_count"), 3);

    // And what the copy saves is what it was given.
    EXPECT_EQ (saveState (copy.processor()), saved);
}

TEST (DiscSessionState, TheSingleSideFormCarriesTheSlotsOfTheOneSide)
{
    ProcessorHarness source;
    source->sendCommand (0, span (0.0, 60.0));
    source->sendCommand (4, 0);
    ASSERT_TRUE (source->singleSideMode);
    source->configureSideModel (slotPattern (0, 100), 0);
    source->engine.levelRecorders[0].slots[4] = { 0.75, 0.5, 0.25, 0.125 };

    const auto saved = saveState (source.processor());
    EXPECT_EQ (source->getSessionElement().getIntAttribute ("side_count", -1), 0);
    EXPECT_EQ (source->getSessionElement().getChildByName ("disc_sides"), nullptr);

    ProcessorHarness copy;
    restoreState (copy.processor(), saved);

    EXPECT_TRUE (copy->singleSideMode);
    EXPECT_TRUE (copy->discSides.empty());
    EXPECT_EQ (audioSlotsOf (copy.processor()), audioSlotsOf (source.processor()));
    EXPECT_EQ (copy->engine.levelRecorders[0].slots[4].peakLeft, 0.75);
}

// The largest session the editor makes: two sides of its longest length, every slot recorded.
// Its state is larger than the XML reader's default limit, and still restores exactly.
TEST (DiscSessionState, TwoSidesOfTheLongestLengthTheEditorSetsRestoreExactly)
{
    ProcessorHarness source;
    const int slots = (int) (longestEditedSideSeconds * GrooveModel::slotsPerSecond);
    for (int i = 0; i < 2; ++i)
    {
        if (i > 0)
            source->sendCommand (5, 0);
        source->sendCommand (3, i);
        source->sendCommand (0, span (longestEditedSideSeconds * i, longestEditedSideSeconds * (i + 1)));
        source->sendCommand (6, {});
        source->configureSideModel (slotPattern (i, slots), i);
    }
    const auto saved = saveState (source.processor());
    ASSERT_GT (saved.getSize(), (size_t) 16 << 20);

    ProcessorHarness copy;
    restoreState (copy.processor(), saved);
    ASSERT_EQ (copy->discSides.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ (copy->discSides[i].begin, source->discSides[i].begin);
        EXPECT_EQ (copy->discSides[i].end, source->discSides[i].end);
        EXPECT_EQ (copy->engine.lathe.sides[i]->live.writtenCount, source->engine.lathe.sides[i]->live.writtenCount);
    }
    EXPECT_EQ (firstDifference (stateText (saveState (copy.processor())), stateText (saved)), "");
}

TEST (DiscSessionState, CountsWithoutAListOrBeyondTheEngineReadTheSingleSideForm)
{
    struct Case
    {
        const char* count;
        bool withList;
    };

    for (const auto& c : { Case { "2", false }, Case { "0", true }, Case { "", true }, Case { "65", true },
                           Case { "-1", true }, Case { "99999999999999999999", true }, Case { "x", true } })
    {
        ProcessorHarness host;
        auto param = sessionElement (c.count, c.withList);
        param.setAttribute ("side_selected", 1);
        param.setAttribute ("audio_slots_v1", slotPattern (7, 3).toBase64Encoding());
        if (c.withList)
            addEntry (param, 0.0, 60.0)->setAttribute ("ActiveDiscSide", 0);

        restoreSession (host.processor(), param);

        EXPECT_TRUE (host->singleSideMode) << c.count;
        EXPECT_TRUE (host->discSides.empty()) << c.count;
        EXPECT_EQ (host->selectedSideIndex, 0) << c.count;
        EXPECT_EQ (host->getSessionElement().getIntAttribute ("side_selected", -1), 0) << c.count;
        EXPECT_EQ (host->engine.lathe.sides.size(), 1u) << c.count;
    }
}

TEST (DiscSessionState, SideEntriesAreReadByTheirIndexWithDefaultsForWhatIsMissing)
{
    ProcessorHarness host;
    const auto& land = host.parameter (ParamIndex::LandUM);
    const float landDefault = land.valueToNormalised (land.getInitialDefault());

    auto param = sessionElement ("3", true);
    param.setAttribute ("side_selected", 7);

    // Two entries without an index both fill entry 0, the later one winning; an index outside
    // the list is skipped; entry 2 is named by none and stays new.
    addEntry (param, 0.0, 10.0)->setAttribute ("LandUM", "40");
    addEntry (param, 20.0, 30.0)->setAttribute ("LandUM", "fourty");
    auto* second = addEntry (param, 40.0, 50.0);
    second->setAttribute ("ActiveDiscSide", 1);
    second->setAttribute ("LandUM", "60");
    second->setAttribute ("markers", "0:00:01.000 junk");
    addEntry (param, 60.0, 70.0)->setAttribute ("ActiveDiscSide", 3);

    restoreSession (host.processor(), param);

    ASSERT_EQ (host->discSides.size(), 3u);
    EXPECT_FALSE (host->singleSideMode);
    EXPECT_EQ (host->discSides[0].begin, 20.0);
    EXPECT_EQ (host->discSides[0].end, 30.0);
    EXPECT_EQ (host->discSides[0].values[ParamIndex::LandUM], landDefault);
    EXPECT_EQ (host->discSides[1].begin, 40.0);
    EXPECT_EQ (host->discSides[1].values[ParamIndex::LandUM], land.valueToNormalised (60.0));
    EXPECT_EQ (host->discSides[1].trackMarks, (std::set<double> { 0.0, 1.0 }));
    EXPECT_EQ (host->discSides[2].begin, 0.0);
    EXPECT_EQ (host->discSides[2].end, 0.0);

    // A selection beyond the list is held to its last side, which the parameters then show.
    EXPECT_EQ (host->selectedSideIndex, 2);
    EXPECT_EQ (host->getSessionElement().getIntAttribute ("side_selected"), 2);
    EXPECT_EQ (host->engine.lathe.selectedSide, 2);
    EXPECT_EQ (host->engine.lathe.sides.size(), 3u);
}

TEST (DiscSessionState, LevelSlotsFillTheSideFromItsFirstSlotAndTheRestStayEmpty)
{
    ProcessorHarness host;
    auto param = sessionElement ("1", true);
    auto* entry = addEntry (param, 0.0, 600.0);

    std::vector<float> groups;
    for (int k = 0; k < 10; ++k)
        groups.insert (groups.end(), { 0.5f, 0.25f, (float) k, 0.125f });
    groups.push_back (0.9f); // an incomplete group is not taken
    entry->setAttribute ("levels_slots_v1", floats (groups).toBase64Encoding());

    restoreSession (host.processor(), param);

    const auto& slots = host->engine.levelRecorders[0].slots;
    ASSERT_EQ (slots.size(), 200u);
    for (size_t k = 0; k < slots.size(); ++k)
    {
        if (k < 10)
            EXPECT_EQ (slots[k].meanSquareLeft, (double) k);
        else
            EXPECT_EQ (slots[k].peakLeft, -1.0) << k;
    }
}

TEST (DiscSessionState, SeedsOutsideTheirRangeAndMissingSeedsReadZeroAndPrepareTheEngine)
{
    for (const auto& [text, expected] : std::vector<std::pair<const char*, int>> {
             { nullptr, 0 }, { "1234", 1234 }, { "9999998", 9999998 }, { "9999999", 0 }, { "-5", 0 },
             { "123456789012345678901234", 0 }, { "seed", 0 } })
    {
        ProcessorHarness host;
        host.prepare (44100.0, 64);
        auto param = sessionElement ("0", false);
        if (text != nullptr)
            param.setAttribute ("seed", text);

        restoreSession (host.processor(), param);

        EXPECT_EQ (host->seed, expected) << (text != nullptr ? text : "none");
        EXPECT_EQ (host->engine.lathe.seed, expected);
        // The pickup type, whose dispatch carries the seed to the pickup's designs, was handed
        // on with the session, not left for a later block.
        EXPECT_FALSE (host.parameter (ParamIndex::PickupType).testChangeBits (Parameter::processorChange));
    }
}

TEST (DiscSessionState, SlotTextsAreDecodedOnlyWhenTheirByteCountFitsTheirCharacters)
{
    const auto valid = slotPattern (2, 4).toBase64Encoding();
    const auto characters = valid.fromFirstOccurrenceOf (".", false, false);

    for (const auto& [text, decoded] : std::vector<std::pair<juce::String, bool>> {
             { valid, true },
             { "-96." + characters, false },
             { "2147483647." + characters, false },
             { "99999999999999." + characters, false },
             { "1000." + characters, false },
             { characters, false },
             { "", false } })
    {
        ProcessorHarness host;
        auto param = sessionElement ("1", true);
        addEntry (param, 0.0, 10.0)->setAttribute ("audio_slots_v1", text);

        restoreSession (host.processor(), param);

        const auto& live = host->engine.lathe.sides[0]->live;
        EXPECT_EQ (live.writtenCount, decoded ? 3 : 0) << text.substring (0, 20);
    }
}

// Long slot texts are decoded where the reader leaves them: in the host's block, or in the session
// element where it reads the whole text itself (one holding a control character reference), also
// when a second side list, which goes, makes the reader rebuild the element. A slot text on an
// element of another version is kept as it came.
TEST (DiscSessionState, SlotTextsRestoreFromTheBlockOrTheElementAndUnknownOnesStayAsTheyCame)
{
    ProcessorHarness source;
    cutThreeShortSides (source, slotPattern (1, 500));
    const auto sourceAudio = audioSlotsOf (source.processor());
    const auto saved = stateText (saveState (source.processor()));
    const auto unknownSlots = slotPattern (7, 100).toBase64Encoding();
    const auto listBegin = saved.find ("<disc_sides"), listEnd = saved.find ("</disc_sides>") + 13;
    ASSERT_NE (listBegin, std::string::npos);

    for (const auto* variant : { "left in the block", "read whole", "with a second side list" })
    {
        SCOPED_TRACE (variant);
        auto text = saved;
        const auto end = text.rfind ("</param>");
        ASSERT_NE (end, std::string::npos);
        text.insert (end, "<later_part audio_slots_v1=\"" + unknownSlots.toStdString() + "\"/>");
        if (variant == std::string ("read whole"))
            text.insert (text.find ("<param") + 6, " later_note=\"&#1;\"");
        if (variant == std::string ("with a second side list"))
            text.insert (text.rfind ("</param>"), saved.substr (listBegin, listEnd - listBegin));

        ProcessorHarness copy;
        restoreState (copy.processor(), stateBlock (text));
        EXPECT_EQ (audioSlotsOf (copy.processor()), sourceAudio);
        const auto* unknown = copy->getSessionElement().getChildByName ("later_part");
        ASSERT_NE (unknown, nullptr);
        EXPECT_EQ (unknown->getStringAttribute ("audio_slots_v1"), unknownSlots);

        const auto resaved = saveState (copy.processor());
        ProcessorHarness again;
        restoreState (again.processor(), resaved);
        EXPECT_EQ (firstDifference (stateText (saveState (again.processor())), stateText (resaved)), "");
    }
}

// Host sessions may be damaged or foreign: random blocks and saved sessions with mutated session
// data never crash, hang or leave the processor inconsistent. ORVANE_LONG_FUZZ=1 or
// ORVANE_FUZZ_ITERATIONS=N run more.
TEST (DiscSessionState, RandomAndMutatedSessionBlocksLeaveAConsistentProcessor)
{
    ProcessorHarness host;
    cutThreeShortSides (host, slotPattern (1, 50));

    // A restored session is saved as it was restored.
    restoreState (host.processor(), saveState (host.processor()));
    const auto valid = saveState (host.processor());
    const auto validText = juce::AudioProcessor::getXmlFromBinary (valid.getData(), (int) valid.getSize())->toString();

    const juce::StringArray tokens { "", "-1", "0", "1", "2", "3", "64", "65", "-2147483648", "2147483647",
                                     "99999999999999999999", "1e9", "nan", "x", "12.AAAA", "-8.AAAA", "4000000000.AA", "." };
    // Times stay short: a long side is valid and only slower (its bound is tested with the commands).
    const juce::StringArray timeTokens { "", "x", "-0:00:01.000", "0:00:59.999", "0:00:01.5 0:00:01.5 z", "0:0:-3.-4",
                                         "0:00:20.000", "::::", "0:00:05.000 0:00:02.000" };
    const testsupport::FuzzRun run (400, 10000, { 20261214 });

    for (const auto seed : run.seeds)
    {
        juce::Random random (seed);

        for (int iteration = 0; iteration < run.iterations; ++iteration)
        {
            juce::MemoryBlock block;

            if (iteration % 4 == 0)
            {
                // Bytes, now and then with the magic of a state block.
                block.setSize ((size_t) random.nextInt (64), true);
                for (size_t i = 0; i < block.getSize(); ++i)
                    block[i] = (char) random.nextInt (256);
                if (block.getSize() >= 4 && random.nextBool())
                    std::memcpy (block.getData(), "VC2!", 4);
            }
            else
            {
                // The saved session with attribute values replaced, entries dropped or doubled.
                auto xml = juce::parseXML (validText);
                auto& param = *xml->getChildByName ("param");
                std::vector<juce::XmlElement*> elements { &param };
                if (auto* list = param.getChildByName ("disc_sides"))
                    for (auto* entry : list->getChildIterator())
                        elements.push_back (entry);

                for (int edits = 1 + random.nextInt (6); --edits >= 0;)
                {
                    auto* element = elements[(size_t) random.nextInt ((int) elements.size())];
                    const int n = element->getNumAttributes();
                    if (n == 0)
                        continue;
                    const auto name = element->getAttributeName (random.nextInt (n));
                    if (random.nextInt (8) == 0)
                        element->removeAttribute (name);
                    else if (name.endsWith ("time_sec") || name == "markers")
                        element->setAttribute (name, timeTokens[random.nextInt (timeTokens.size())]);
                    else
                        element->setAttribute (name, tokens[random.nextInt (tokens.size())]);
                }

                if (auto* list = param.getChildByName ("disc_sides"); list != nullptr && random.nextInt (4) == 0)
                {
                    if (random.nextBool() && list->getNumChildElements() > 0)
                        list->removeChildElement (list->getChildElement (random.nextInt (list->getNumChildElements())), true);
                    else if (list->getNumChildElements() > 0)
                        list->addChildElement (new juce::XmlElement (*list->getChildElement (0)));
                }

                juce::AudioProcessor::copyXmlToBinary (*xml, block);
            }

            restoreState (host.processor(), block);

            ASSERT_NO_FATAL_FAILURE (expectConsistent (host));

            // A damaged session still saves.
            saveState (host.processor());
        }
    }

    restoreState (host.processor(), valid);
    const auto again = saveState (host.processor());
    EXPECT_EQ (juce::AudioProcessor::getXmlFromBinary (again.getData(), (int) again.getSize())->toString(), validText);
}

namespace
{
std::string repeatedText (const std::string& piece, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

/** The committed damaged sessions: each once made a save crash, came back different from its
    own save, or grew without bound. By file name. */
std::map<juce::String, juce::MemoryBlock> sessionCorpusBlocks()
{
    std::map<juce::String, juce::MemoryBlock> blocks;
    for (const auto& file : juce::File (ORVANE_SESSION_CORPUS).findChildFiles (juce::File::findFiles, false, "*.state"))
    {
        juce::MemoryBlock block;
        if (file.loadFileAsData (block) && block.getSize() > 8)
            blocks[file.getFileName()] = block;
    }
    return blocks;
}

/** The XML texts of the committed damaged sessions. */
std::vector<std::string> sessionCorpus()
{
    std::vector<std::string> texts;
    for (const auto& [name, block] : sessionCorpusBlocks())
        texts.push_back (stateText (block));
    return texts;
}

/** Nodes a damaged or foreign session may hold between two tags. */
const char* const insertedNodes[] = {
    "x", " y z ", "&amp;&lt;", "<!-- c -->", "<?pi data?>", "<![CDATA[c]]>", "<![CDATA[]]>", "<unknown/>",
    "<unknown a=\"1\">t<b/>u</unknown>", "<disc_sides/>", "<disc_sides>t<side_entry ActiveDiscSide=\"0\"/>u</disc_sides>",
    "<side_entry ActiveDiscSide=\"1\" seed=\"5\"/>", "<param/>", "<values Gain=\"2\"/>", "\xc3\xa9\xe2\x82\xac",
};

/** Attributes a later version or a damaged session may add to any element. */
const char* const insertedAttributes[] = {
    " unknown=\"1\"", " x:y=\"&amp;\"", " side_count=\"2\"", " ActiveDiscSide=\"0\"", " audio_slots_v1=\"8.AAAAAAAAAAA\"",
    " markers=\"0:00:01.000\"", " seed=\"-1\"",
};

/** Numbers a damaged session may hold in place of one. */
const char* const replacedNumbers[] = {
    "", "-1", "0", "-0", "1", "2", "64", "65", "1e309", "nan", "inf", "0x10", "99999999999999999999", "1.5", "-2147483648", ".",
    "9223372036854775807", "-9223372036854775808", "18446744073709551616", "2147483648", "4294967295",
};

/** Time texts without their fields: "2" reads as two hours, "1e-400" as one. */
const char* const fieldlessTimes[] = { "2", "1e-400", "0", "59", "-3", "99999", "" };

/** Counts of sides that no editor makes. */
const char* const hugeSideCounts[] = { "3", "64", "65", "4096", "2147483647" };

/** Replaces the value of the `n`th attribute called `name` (counted over the whole text) with
    `value`; false when the text holds none. */
bool replaceAttributeValue (std::string& text, const std::string& name, juce::Random& random, const std::string& value)
{
    const auto key = " " + name + "=\"";
    std::vector<size_t> found;
    for (auto at = text.find (key); at != std::string::npos; at = text.find (key, at + 1))
        found.push_back (at + key.size());
    if (found.empty())
        return false;

    const auto from = found[(size_t) random.nextInt ((int) found.size())];
    const auto to = text.find ('"', from);
    if (to == std::string::npos)
        return false;
    text.replace (from, to - from, value);
    return true;
}

/** One change to the text of a session, made at its structure: a node inserted between two tags,
    an attribute added to a start tag, or a number in a value replaced. */
void mutateSession (std::string& text, juce::Random& random)
{
    const auto positionsOf = [&] (auto&& matches)
    {
        std::vector<size_t> found;
        for (size_t i = 0; i < text.size(); ++i)
            if (matches (i))
                found.push_back (i);
        return found;
    };
    const auto pick = [&] (const std::vector<size_t>& positions) { return positions[(size_t) random.nextInt ((int) positions.size())]; };

    switch (random.nextInt (8))
    {
        case 3:
            // A byte-order mark before the declaration (or before the root of a text without one).
            if (text.rfind ("\xef\xbb\xbf", 0) != 0)
                text.insert (0, "\xef\xbb\xbf");
            break;

        case 4:
        {
            // The root wrapped in unknown elements.
            const auto root = text.find ("<ZEMOrvane");
            const auto end = text.rfind ("</ZEMOrvane>");
            if (root == std::string::npos || end == std::string::npos)
                break;
            const int depth = 1 + random.nextInt (30);
            text.insert (end + std::strlen ("</ZEMOrvane>"), repeatedText ("</n>", depth));
            text.insert (root, repeatedText ("<n>", depth));
            break;
        }

        case 5:
        {
            // A value missing: an attribute that follows another one (of the values or of any
            // element) removed.
            const auto attributes = positionsOf ([&] (size_t i)
                                                 { return i > 0 && text[i - 1] == '"' && text[i] == ' ' && i + 1 < text.size()
                                                          && juce::CharacterFunctions::isLetter (text[i + 1]); });
            if (attributes.empty())
                break;
            const auto at = pick (attributes);
            const auto equals = text.find ("=\"", at);
            const auto close = equals == std::string::npos ? equals : text.find ('"', equals + 2);
            if (close != std::string::npos)
                text.erase (at, close + 1 - at);
            break;
        }

        case 6:
        {
            // Mostly a begin: an end read as hours makes a side of half an hour, slow to restore.
            const std::string key = random.nextInt (4) == 0 ? "project_end_time_sec" : "project_begin_time_sec";
            replaceAttributeValue (text, key, random, fieldlessTimes[random.nextInt ((int) std::size (fieldlessTimes))]);
            break;
        }

        case 7:
            replaceAttributeValue (text, "side_count", random, hugeSideCounts[random.nextInt ((int) std::size (hugeSideCounts))]);
            break;

        case 0:
        {
            // After the end of a tag ('>' stands only there: values carry it as "&gt;").
            const auto ends = positionsOf ([&] (size_t i) { return text[i] == '>'; });
            if (! ends.empty())
                text.insert (pick (ends) + 1, insertedNodes[random.nextInt ((int) std::size (insertedNodes))]);
            break;
        }

        case 1:
        {
            // Before the end of a start tag.
            const auto starts = positionsOf ([&] (size_t i) { return text[i] == '<' && i + 1 < text.size() && juce::CharacterFunctions::isLetter (text[i + 1]); });
            if (starts.empty())
                break;
            auto end = text.find ('>', pick (starts));
            if (end != std::string::npos && text[end - 1] == '/')
                --end;
            if (end != std::string::npos)
                text.insert (end, insertedAttributes[random.nextInt ((int) std::size (insertedAttributes))]);
            break;
        }

        default:
        {
            const auto digits = positionsOf ([&] (size_t i) { return juce::CharacterFunctions::isDigit (text[i]); });
            if (digits.empty())
                break;
            const auto from = pick (digits);
            auto to = from;
            while (to < text.size() && (juce::CharacterFunctions::isDigit (text[to]) || text[to] == '.' || text[to] == '-'))
                ++to;
            text.replace (from, to - from, replacedNumbers[random.nextInt ((int) std::size (replacedNumbers))]);
            break;
        }
    }
}
} // namespace

// Sessions with texts, comments, processing instructions, CDATA sections, unknown elements and
// attributes anywhere, and damaged numbers: each restores, saves, and restores from what it saved
// to a session that saves the same again; the undamaged session still comes back exactly.
// ORVANE_LONG_FUZZ=1 or ORVANE_FUZZ_ITERATIONS=N run more.
TEST (DiscSessionState, StructurallyDamagedSessionsSaveAndRestoreWithoutLoss)
{
    ProcessorHarness host;
    cutThreeShortSides (host, slotPattern (1, 50));
    restoreState (host.processor(), saveState (host.processor()));
    const auto valid = saveState (host.processor());

    auto seeds = sessionCorpus();
    ASSERT_GE (seeds.size(), 2u) << ORVANE_SESSION_CORPUS;
    seeds.push_back (stateText (valid));

    const testsupport::FuzzRun run (200, 20000, { 20261215 });

    for (const auto seed : run.seeds)
    {
        juce::Random random (seed);
        std::vector<int> mutableSeeds;

        for (int iteration = 0; iteration < run.iterations; ++iteration)
        {
            SCOPED_TRACE ("seed " + std::to_string (seed) + " iteration " + std::to_string (iteration));

            // The committed seeds as they are at first, then changed; a seed that restores to a
            // large session (a side of half an hour) is only taken as it is, each of its restores
            // taking a second.
            const auto seedIndex = iteration < (int) seeds.size() ? iteration : mutableSeeds[(size_t) random.nextInt ((int) mutableSeeds.size())];
            auto text = seeds[(size_t) seedIndex];
            if (iteration >= (int) seeds.size())
                for (int changes = 1 + random.nextInt (4); --changes >= 0;)
                    mutateSession (text, random);

            restoreState (host.processor(), stateBlock (text));
            ASSERT_NO_FATAL_FAILURE (expectConsistent (host));
            const auto saved = saveState (host.processor());

            if (iteration < (int) seeds.size() && saved.getSize() < ((size_t) 1 << 20))
                mutableSeeds.push_back (iteration);

            restoreState (host.processor(), saved);
            ASSERT_NO_FATAL_FAILURE (expectConsistent (host));
            ASSERT_EQ (firstDifference (stateText (saveState (host.processor())), stateText (saved)), "") << text.substr (0, 2000);

            if (iteration % 50 == 0)
            {
                restoreState (host.processor(), valid);
                ASSERT_EQ (stateText (saveState (host.processor())), stateText (valid));
            }
        }
    }
}

// The committed damaged sessions: each restores, within what the editor can make, to a session
// that saves the same again, on the same instance and on a new one.
TEST (DiscSessionState, DamagedSessionsOfTheCorpusRestoreToAFixedPointWithinTheEditorsBounds)
{
    const auto corpus = sessionCorpusBlocks();
    ASSERT_GE (corpus.size(), 5u) << ORVANE_SESSION_CORPUS;

    const auto largestState = SessionBounds::largestStateText() + 9;

    for (const auto& [name, block] : corpus)
    {
        SCOPED_TRACE (name);
        ProcessorHarness host;
        restoreState (host.processor(), block);
        ASSERT_NO_FATAL_FAILURE (expectConsistent (host));
        const auto saved = saveState (host.processor());
        EXPECT_LE (saved.getSize(), largestState);

        restoreState (host.processor(), saved);
        EXPECT_EQ (firstDifference (stateText (saveState (host.processor())), stateText (saved)), "");

        ProcessorHarness fresh;
        restoreState (fresh.processor(), saved);
        ASSERT_NO_FATAL_FAILURE (expectConsistent (fresh));
        EXPECT_EQ (firstDifference (stateText (saveState (fresh.processor())), stateText (saved)), "");
    }
}
