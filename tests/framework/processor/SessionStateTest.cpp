/*
 * Checks what a saved session looks like byte by byte and what restoring leaves behind, for sound,
 * damaged and hostile blocks alike. A block is the mark "VC2!", a little-endian length, an XML
 * text and a closing zero byte; the cases either let the processor write one or build it by hand
 * with a length of their choice. Restoring does two separate things: it takes over session element
 * and values if the text is accepted, and it puts presets and A/B states back to the factory state
 * even if it is not. To make both visible, cases first move the processor away from that state.
 */
#include "framework/processor/SessionState.h"
#include "support/FuzzRun.h"
#include "support/HostileXml.h"
#include "support/RecordingProcessor.h"
#include "support/ScopedDataFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <vector>

using testsupport::RecordingProcessor;

namespace
{
juce::MemoryBlock saveState (juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// The host interface takes the size as an int, hence the cast; the block only has to live until
// the call returns.
void restoreState (juce::AudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

/** A block in the binary XML form around `text`, with the length field as given. */
juce::MemoryBlock makeBlock (const std::string& text, juce::int32 lengthField)
{
    // The finished block is nine bytes longer than its text: four for the mark, four for the
    // length and one for the closing zero.
    juce::MemoryBlock block;
    block.append ("VC2!", 4);
    // The length goes out in little-endian order on every machine. A negative one is kept bit by
    // bit: -5 is stored as 0xfffffffb.
    const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) lengthField);
    block.append (&length, 4);
    block.append (text.data(), text.size());
    block.append ("", 1);
    return block;
}

// The regular case: the length counts the text alone, without the header and the closing zero.
juce::MemoryBlock makeBlock (const std::string& text) { return makeBlock (text, (juce::int32) text.size()); }

// Unlike a test with local processors, every case here starts with one fresh instance and can both
// drive it through the host's calls and look directly into its parameter manager.
struct SessionStateTest : ::testing::Test
{
    ParamManager& manager() { return processor.getParamController().getManager(); }
    Parameter& parameter (int index) { return manager().getParameter (index); }

    /** Moves the processor away from the factory state: user slot 12 selected, A/B split, a
        value changed, session data in `param`. */
    void leaveFactoryState()
    {
        auto& controller = processor.getParamController();
        controller.addUserPreset (12, "Mine");
        // State B starts as a copy of A and is then selected before the gain changes, so that the
        // A/B states are no longer linked.
        controller.copyAToB();
        controller.selectStateB();
        controller.setParameterNormalised (ParamIndex::LatheGain, 0.9f);
        processor.getSessionElement().setAttribute ("side_count", 3);
        // Confirms the starting point: if the processor were still on slot 0 with linked states,
        // finding it so after a restore would prove nothing.
        ASSERT_EQ (manager().currentSlot, 12);
        ASSERT_FALSE (manager().abLinked);
    }

    /** True when the preset bank and A/B states are as created, with slot 0 selected; the user
        preset that leaveFactoryState saved is still in the store, and so in the bank. */
    void expectFactoryPresets()
    {
        EXPECT_EQ (manager().currentSlot, 0);
        EXPECT_FALSE (manager().presetChosen);
        EXPECT_TRUE (manager().abLinked);
        EXPECT_EQ (manager().slots[12].name, "Mine");
        EXPECT_TRUE (manager().slots[12].inUse);
        // Looks at the one bit only, since other kinds of change may be reported along with it.
        EXPECT_EQ (processor.getParamController().getChangeKinds() & ParamController::stateRestored,
                   (uint32_t) ParamController::stateRestored);
    }

    // Declared before the processor and therefore constructed first and destroyed last, so the
    // processor finds this folder during its whole life.
    testsupport::ScopedDataFolder data;
    RecordingProcessor processor;
};
} // namespace

TEST_F (SessionStateTest, AStateWithoutParametersIsTheRootWithTheEmptySessionElement)
{
    // A manager with no parameters leaves only the fixed frame of the text: there is no "values"
    // element at all, and the empty session element is still written.
    RecordingProcessor bare (std::make_unique<ParamManager> (0), {});
    const auto block = saveState (bare);

    const std::string text = R"(<?xml version="1.0" encoding="UTF-8"?> <ZEMOrvane><param/></ZEMOrvane>)";
    ASSERT_EQ (block.getSize(), text.size() + 9);
    const auto* bytes = static_cast<const char*> (block.getData());
    EXPECT_EQ (std::string (bytes, 4), "VC2!");
    // The stored length is that of the text, nine less than the size of the block.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) text.size());
    EXPECT_EQ (std::string (bytes + 8, text.size()), text);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);
}

TEST_F (SessionStateTest, TheStateHoldsTheSessionElementThenEveryValueByItsId)
{
    parameter (ParamIndex::EllipticalHPFreq).setValue (123.456);
    processor.getSessionElement().setAttribute ("seed", 17);
    processor.getSessionElement().createNewChildElement ("disc_sides")->setAttribute ("n", "1");
    // Both saved blocks are temporaries that live until the call has returned, so the data pointer
    // stays valid. Nothing changes between the two saves, so the size of the second also fits the
    // first.
    const auto state = SessionState::read (saveState (processor).getData(), (int) saveState (processor).getSize());
    ASSERT_NE (state, nullptr);
    ASSERT_EQ (state->getNumChildElements(), 2);
    // With false, the order of the attributes has to match as well.
    EXPECT_TRUE (state->getChildElement (0)->isEquivalentTo (&processor.getSessionElement(), false));

    const auto* values = state->getChildElement (1);
    EXPECT_EQ (values->getTagName(), "values");
    // One attribute for each parameter: values that still stand at their defaults are written too.
    ASSERT_EQ (values->getNumAttributes(), ParamIndex::count);
    EXPECT_EQ (values->getAttributeName (0), "HostPlayHeadSync");
    EXPECT_EQ (values->getStringAttribute ("EllipticalHPFreq"), "123.456") << "the shortest exact text";
    EXPECT_EQ (values->getStringAttribute ("MasterBypass"), "0") << "the host's bypass is kept too";
}

TEST_F (SessionStateTest, ValuesAndSessionDataComeBackExactlyAfterChanges)
{
    auto& controller = processor.getParamController();
    controller.setParameterNormalised (ParamIndex::EllipticalHPFreq, 0.123456789f);
    controller.setParameterNormalised (ParamIndex::PickupType, 0.75f);
    controller.setParameterNormalised (ParamIndex::Quality, 1.0f); // kept on preset load, still restored
    controller.setParameterNormalised (ParamIndex::MasterBypass, 1.0f);
    processor.getSessionElement().setAttribute ("side_count", 2);

    // Keeps the plain values as doubles, because the comparison below is exact: writing them as
    // text and reading them back must not lose a single bit.
    std::vector<double> saved;
    for (int i = 0; i < ParamIndex::count; ++i)
        saved.push_back (parameter (i).getValue());
    const auto block = saveState (processor);

    // From here on the processor is made to differ from the saved block in presets, A/B states,
    // values and session data, so that each of them has something to bring back.
    leaveFactoryState();
    controller.setParameterNormalised (ParamIndex::EllipticalHPFreq, 0.9f);
    controller.setParameterNormalised (ParamIndex::Quality, 0.0f);
    processor.getSessionElement().setAttribute ("side_count", 5);
    // A child that the saved session does not have. It must be gone afterwards, which shows that
    // the session element is replaced and not merged.
    processor.getSessionElement().createNewChildElement ("disc_sides");

    restoreState (processor, block);
    for (int i = 0; i < ParamIndex::count; ++i)
        EXPECT_EQ (parameter (i).getValue(), saved[(size_t) i]) << parameter (i).getId();
    EXPECT_EQ (processor.getSessionElement().getIntAttribute ("side_count"), 2);
    EXPECT_EQ (processor.getSessionElement().getNumChildElements(), 0);
    expectFactoryPresets();
    // Saving again must give the same bytes, so a session does not drift when it is opened and
    // saved repeatedly.
    EXPECT_EQ (saveState (processor), block);
}

TEST_F (SessionStateTest, AStateWithoutValuesResetsEveryParameterToTheDefaultPreset)
{
    leaveFactoryState();
    // Removes the marks that leaving the factory state has set, so that the ones found below come
    // from the restore.
    for (int i = 0; i < ParamIndex::count; ++i)
        parameter (i).testAndClearChangeBits (Parameter::valueChange);

    // Throws away what the handler has received so far, for the same reason.
    processor.takeChanged();
    restoreState (processor, makeBlock (R"(<?xml version="1.0" encoding="UTF-8"?> <ZEMOrvane><param side_count="1"/></ZEMOrvane>)"));

    // Every parameter goes to the handler again: the meta parameter at once, the others with
    // the next dispatch.
    EXPECT_EQ (processor.takeChanged(), std::vector<int> { ParamIndex::ImperialDistances });
    // Slot 0 of the factory bank is the measure here: a parameter with no stored value must not
    // keep what it had before the restore.
    const auto& defaults = manager().factorySlots[0];
    for (int i = 0; i < ParamIndex::count; ++i)
    {
        EXPECT_EQ (parameter (i).getValue(), defaults.valueAt (i)) << parameter (i).getId();
        // The meta parameter has been delivered already, as the check above showed, so its mark is
        // clear; all others must still be waiting.
        EXPECT_EQ (parameter (i).testChangeBits (Parameter::processorChange), i != ParamIndex::ImperialDistances) << parameter (i).getId();
        EXPECT_FALSE (parameter (i).testChangeBits (Parameter::hostChange)) << "the host was told";
    }
    EXPECT_EQ (processor.getSessionElement().getIntAttribute ("side_count"), 1);
    expectFactoryPresets();
}

TEST_F (SessionStateTest, BlocksOfAnotherKindLeaveTheSessionElementButStillResetThePresets)
{
    // A well-formed text with the wrong root name. Neither its side_count of 9 nor its gain of 12
    // may reach the processor.
    const std::string foreign = R"(<?xml version="1.0" encoding="UTF-8"?> <OtherProduct><param side_count="9"/><values LatheGain="12"/></OtherProduct>)";
    const std::string good = R"(<ZEMOrvane><param side_count="9"/></ZEMOrvane>)";
    auto garbage = makeBlock (good);
    // Changes the first byte only, so the block fails by its mark alone while length and text are
    // good.
    static_cast<char*> (garbage.getData())[0] = 'X';

    // Each row fails at another point: the mark, the length, the XML or the elements expected in
    // it. Where a block mentions side_count it says 9, and the processor holds 3 beforehand, so a
    // 3 afterwards shows that nothing was taken over.
    const struct
    {
        const char* what;
        juce::MemoryBlock block;
    } cases[] = {
        { "foreign root", makeBlock (foreign) },
        { "root without param", makeBlock ("<ZEMOrvane/>") },
        { "empty block", {} },
        { "header only", juce::MemoryBlock ("VC2!\0\0\0\0", 8) },
        { "another magic", garbage },
        { "length 0", makeBlock (good, 0) },
        { "negative length", makeBlock (good, -5) },
        { "text cut in the middle", makeBlock (good.substr (0, 20), 1000) },
        { "huge length", makeBlock (good.substr (0, 30), 0x7fffffff) },
        { "not XML", makeBlock ("side_count=9") },
    };

    for (const auto& c : cases)
    {
        // Needed again for every row, because the restore of the row before has put presets and
        // values back to the factory state.
        leaveFactoryState();
        restoreState (processor, c.block);
        EXPECT_EQ (processor.getSessionElement().getIntAttribute ("side_count"), 3) << c.what;
        EXPECT_EQ (parameter (ParamIndex::LatheGain).getValue(), manager().factorySlots[0].valueAt (ParamIndex::LatheGain)) << c.what;
        expectFactoryPresets();
    }

    // A null pointer with size zero is treated like the empty block above.
    processor.setStateInformation (nullptr, 0);
    expectFactoryPresets();

    // A stored length beyond the block reads what there is: a complete text still counts.
    restoreState (processor, makeBlock (good, 1 << 20));
    // The field claimed 1048576 bytes for a text of 46. The rows with a cut text above are refused
    // because their XML is incomplete, not because their length goes beyond the block.
    EXPECT_EQ (processor.getSessionElement().getIntAttribute ("side_count"), 9);
}

TEST_F (SessionStateTest, UnreadableValuesAreSkippedAndOutOfRangeOnesClamped)
{
    // A gain of 99 is held at the upper limit of 24. "nan" is skipped, and so is "12abc" as a
    // whole instead of being read as 12; both parameters keep the default. The blanks around 45 do
    // no harm, and the unknown name is passed over.
    restoreState (processor, makeBlock (R"(<ZEMOrvane><param/><values LatheGain="99" InputTrim="nan" LatheWidth="12abc" HPFreq=" 45 " Unknown="1"/></ZEMOrvane>)"));
    const auto& defaults = manager().factorySlots[0];
    EXPECT_EQ (parameter (ParamIndex::LatheGain).getValue(), 24.0);
    EXPECT_EQ (parameter (ParamIndex::InputTrim).getValue(), defaults.valueAt (ParamIndex::InputTrim));
    EXPECT_EQ (parameter (ParamIndex::LatheWidth).getValue(), defaults.valueAt (ParamIndex::LatheWidth));
    EXPECT_EQ (parameter (ParamIndex::HPFreq).getValue(), 45.0);
}

TEST_F (SessionStateTest, TextsTheParserCannotTakeSafelyAreRefused)
{
    // A self-referring entity would recurse in the parser until the stack runs out.
    restoreState (processor, makeBlock (R"(<!DOCTYPE ZEMOrvane [<!ENTITY a "x&a;">]><ZEMOrvane><param side_count="9" x="&a;"/></ZEMOrvane>)"));
    // The processor is fresh and has no such attribute, so its absence shows that the text was
    // refused as a whole.
    EXPECT_FALSE (processor.getSessionElement().hasAttribute ("side_count"));

    // Opens 200000 elements inside one another and closes none. A parser that calls itself for
    // each level would use up the stack, so returning from the restore is already half of the
    // test.
    std::string nested = "<ZEMOrvane><param side_count=\"9\">";
    for (int i = 0; i < 200000; ++i)
        nested += "<a>";
    restoreState (processor, makeBlock (nested));
    EXPECT_FALSE (processor.getSessionElement().hasAttribute ("side_count"));

    // Depth that a product may reasonably use still reads, "/>" inside values included.
    std::string deep = R"(<ZEMOrvane><param side_count="9" text="/>/>/>">)";
    // A hundred levels, each with "/>" inside a quoted value. A depth count that took this for the
    // end of an element would come out wrong.
    for (int i = 0; i < 100; ++i)
        deep += "<a x='/>'>";
    for (int i = 0; i < 100; ++i)
        deep += "</a>";
    deep += "</param></ZEMOrvane>";
    restoreState (processor, makeBlock (deep));
    EXPECT_EQ (processor.getSessionElement().getIntAttribute ("side_count"), 9);
}

TEST_F (SessionStateTest, HostileTextsAreRefusedAndTheNextRestoreStillWorks)
{
    // Restored after every hostile text, to show that a refusal leaves nothing behind that
    // disturbs the next session.
    const auto valid = makeBlock (R"(<ZEMOrvane><param side_count="9"/><values LatheGain="7"/></ZEMOrvane>)");

    for (const auto& hostile : testsupport::hostileXmlTexts())
    {
        SCOPED_TRACE (hostile.what);
        // Sets side_count to 3 again after the valid block of the previous round has made it 9.
        leaveFactoryState();

        // The block's text cut where the text ends, as a host may store it: no zero byte after it.
        auto block = makeBlock (hostile.text);
        // Removes just the closing zero; the length field still matches the text.
        block.setSize (block.getSize() - 1);
        // A heap block of precisely this size, so that reading on for a terminating zero would
        // leave the allocation.
        const auto exact = std::make_unique<char[]> (block.getSize());
        std::memcpy (exact.get(), block.getData(), block.getSize());
        processor.setStateInformation (exact.get(), (int) block.getSize());

        EXPECT_EQ (processor.getSessionElement().getIntAttribute ("side_count"), 3);
        expectFactoryPresets();

        restoreState (processor, valid);
        EXPECT_EQ (processor.getSessionElement().getIntAttribute ("side_count"), 9);
        EXPECT_EQ (parameter (ParamIndex::LatheGain).getValue(), 7.0);
    }
}

TEST_F (SessionStateTest, RandomAndMutatedBlocksNeverCrash)
{
    // A name with a two-byte UTF-8 character and nested children, so that the random changes can
    // also hit a multi-byte sequence and the element structure.
    processor.getSessionElement().setAttribute ("projectName", juce::CharPointer_UTF8 ("Sch\xc3\xb6n"));
    processor.getSessionElement().createNewChildElement ("disc_sides")->createNewChildElement ("side_entry");
    const auto valid = saveState (processor);
    const testsupport::FuzzRun run (3000, 100000, { 20261214 });

    for (const auto seed : run.seeds)
    {
        juce::Random random (seed);

        for (int iteration = 0; iteration < run.iterations; ++iteration)
        {
            std::vector<char> bytes;

            // Every third block is pure noise of up to 63 bytes; the other two are damaged copies
            // of a valid one, which get further into the reader.
            if (iteration % 3 == 0)
            {
                bytes.resize ((size_t) random.nextInt (64));
                for (auto& b : bytes)
                    b = (char) random.nextInt (256);
                // About half of the noise blocks that are long enough get the right mark; without
                // it, noise would hardly pass the first check.
                if (bytes.size() >= 4 && random.nextBool())
                    std::memcpy (bytes.data(), "VC2!", 4);
            }
            else
            {
                bytes.assign (static_cast<const char*> (valid.getData()), static_cast<const char*> (valid.getData()) + valid.getSize());
                // Draws 1 to 8 and runs that many times, since the count is lowered before it is
                // tested: a draw of 1 still gives one pass. A pass may write the byte that was
                // there already.
                for (int flips = 1 + random.nextInt (8); --flips >= 0;)
                    bytes[(size_t) random.nextInt ((int) bytes.size())] = (char) random.nextInt (256);
                // Cuts about half of the copies at a random length from 0 up to the full size,
                // both ends included.
                if (random.nextBool())
                    bytes.resize ((size_t) random.nextInt ((int) bytes.size() + 1));
            }

            // An exactly sized heap block, so that AddressSanitizer sees every read beyond it.
            auto block = std::make_unique<char[]> (bytes.size() + (bytes.empty() ? 1 : 0));
            std::copy (bytes.begin(), bytes.end(), block.get());
            processor.setStateInformation (block.get(), (int) bytes.size());
        }
    }

    // After all the rounds, the valid block must still restore and save to the same bytes, so no
    // damaged block has had a lasting effect.
    restoreState (processor, valid);
    EXPECT_EQ (saveState (processor), valid);
}

// Blocks written as large values give the bytes JUCE's writer gives for their base-64 texts in
// those attributes, wherever they stand, also when a restored session holds the writer's marker
// text elsewhere; the session element keeps an empty value in their places. Values handed over
// by a source in pieces of any size give the text of their bytes, exactly as many as declared:
// a source that stops short is filled with zeros, bytes beyond the count are cut.
TEST_F (SessionStateTest, LargeValuesAreWrittenAsJucesWriterWritesTheirTexts)
{
    juce::Random random (20261219);
    // Random bytes take in zeros and values above 127, so the blocks cannot pass for text.
    const auto block = [&random] (size_t size)
    {
        juce::MemoryBlock b (size);
        for (size_t i = 0; i < size; ++i)
            b[i] = (char) random.nextInt (256);
        return b;
    };

    // The text stands in two places, on the session element itself and in the second entry, so it
    // comes once before and once after the places where the values of the first entry belong.
    for (const juce::String& elsewhere : { juce::String(), juce::String ("@large-value-0@"), juce::String ("@large-value-1@") })
    {
        auto& param = processor.getSessionElement();
        // The rounds share one processor, so children and attributes of the round before are
        // removed first.
        param.deleteAllChildElements();
        param.removeAllAttributes();
        param.setAttribute ("first", "a \"quoted\" <text>");
        param.setAttribute ("slots", juce::String());
        param.setAttribute ("last", elsewhere);
        auto* list = param.createNewChildElement ("list");
        auto* entry = list->createNewChildElement ("entry");
        entry->setAttribute ("levels", juce::String());
        entry->setAttribute ("index", 0);
        list->createNewChildElement ("entry")->setAttribute ("levels", elsewhere);

        struct Sourced
        {
            const char* attribute;
            size_t declared, handed;
        };
        // The second number is what the source is to deliver, the third what it does: "short"
        // lacks 5 bytes, "long" has 4 too many, and "none" hands over nothing and must give five
        // zero bytes.
        const Sourced sourcedCases[] { { "whole", 100001, 100001 }, { "short", 1000, 995 }, { "long", 1000, 1004 }, { "none", 5, 0 } };
        // The attributes are created empty before the values are added, which fixes the place of
        // each one in the written text.
        for (const auto& sourced : sourcedCases)
            entry->setAttribute (sourced.attribute, juce::String());

        const auto slots = block (100000);
        const auto levels = block (7);
        SessionState::LargeValues largeValues;
        largeValues.add (param, "slots", slots);
        largeValues.add (*entry, "levels", levels);

        // Filled completely before the sources below take references to its blocks: a vector that
        // grows moves its elements and would leave them dangling. It also has to live until the
        // write is done.
        std::vector<juce::MemoryBlock> sourcedBytes;
        for (const auto& sourced : sourcedCases)
            sourcedBytes.push_back (block (sourced.handed));
        for (size_t i = 0; i < std::size (sourcedCases); ++i)
        {
            const auto& sourced = sourcedCases[i];
            const auto& bytes = sourcedBytes[i];
            largeValues.add (*entry, sourced.attribute, sourced.declared, [&bytes] (const SessionState::LargeValues::Take& take)
            {
                // Pieces of 1 to 7 bytes, then the rest.
                size_t at = 0;
                // The pieces of 1 to 7 bytes add up to 28, so a block of 100001 leaves 99973 for
                // the last call, and an empty one goes straight to a call with zero bytes. Base-64
                // groups bits across byte boundaries, so uneven pieces make the encoder carry bits
                // from one call to the next.
                for (size_t piece = 1; at + piece <= bytes.getSize() && piece <= 7; at += piece++)
                    take (static_cast<const char*> (bytes.getData()) + at, piece);
                take (static_cast<const char*> (bytes.getData()) + at, bytes.getSize() - at);
            });
        }
        juce::MemoryBlock written;
        SessionState::write (param, processor.getParamController(), written, largeValues);

        // A deep copy takes the base-64 texts, so the original keeps its empty values for the last
        // check.
        auto expectedParam = param;
        expectedParam.setAttribute ("slots", slots.toBase64Encoding());
        auto* expectedEntry = expectedParam.getChildByName ("list")->getFirstChildElement();
        expectedEntry->setAttribute ("levels", levels.toBase64Encoding());
        for (size_t i = 0; i < std::size (sourcedCases); ++i)
        {
            auto bytes = sourcedBytes[i];
            // Brings the bytes to the declared count as the writer must: from 995 to 1000 with
            // five zeros, as true asks for, and from 1004 to 1000 by cutting the last four.
            bytes.setSize (sourcedCases[i].declared, true);
            expectedEntry->setAttribute (sourcedCases[i].attribute, bytes.toBase64Encoding());
        }
        juce::MemoryBlock expected;
        // Writes the same session with no large values, so every text takes the ordinary way
        // through the XML writer and serves as the reference.
        SessionState::write (expectedParam, processor.getParamController(), expected);

        EXPECT_EQ (written, expected) << elsewhere;
        EXPECT_EQ (param.getStringAttribute ("slots"), "");
    }
}
