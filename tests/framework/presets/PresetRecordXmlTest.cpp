/*
 * Checks how a preset record turns into XML attributes and back, and how slot indices relate to
 * the numbers stored with presets. Writing puts a display text for each parameter on the element
 * and, on request, the exact numbers on a "logical" child. Reading tries these sources in turn for
 * each parameter and notes whether one of them gave a value. The fixture has one parameter for
 * each case that behaves differently, so an expectation can usually be traced to a single rule.
 */
#include "framework/parameters/BooleanParameter.h"
#include "framework/parameters/DiscreteParameter.h"
#include "framework/presets/ParamManager.h"
#include "framework/presets/PresetElement.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// A plain enum, so the names convert to the int indices the manager takes. Their order also fixes
// the order of the values passed to record().
enum Index
{
    speed,
    trim,
    active,
    hidden,
    width
};

/** Five parameters: a choice, a level with one decimal, a switch, one kept out of presets and
    one with an alternative id. Named value keys "markers" and "project_end_time_sec". */
struct RecordXmlFixture : ::testing::Test
{
    RecordXmlFixture()
    {
        // The value of a choice is its position in the list, so "45" reads as 1 and "16 2/3" as 2.
        manager.add (speed, std::make_unique<DiscreteParameter> ("DiscSpeedRPM", "Disc Speed", "RPM", "33 1/3|45|16 2/3|22.5|78", 0, 4, 0, 0u));
        manager.add (trim, std::make_unique<Parameter> ("InputTrim", "Trim", "dB", 1, juce::String(), 0u, -24.0, 24.0, 0.0));
        manager.add (active, std::make_unique<BooleanParameter> ("ProcessorActive", "Active", "Off|On", 1.0, 0u));
        manager.add (hidden, std::make_unique<Parameter> ("Bypass", "Bypass", juce::String(), 0, juce::String(), (uint32_t) Parameter::NotInPresets, 0.0, 1.0, 0.0));
        // The id before the bar is the one used for writing; the one after it is only accepted
        // when reading.
        manager.add (width, std::make_unique<Parameter> ("WidthUM|GrooveWidth", "Width", "um", 0, juce::String(), 0u, 10.0, 200.0, 65.0));
        // The key set is filled from these defaults, so the two cannot disagree. An attribute with
        // another name, such as "unknown" further down, is not taken over.
        manager.defaultNamedValues = { { "markers", "" }, { "project_end_time_sec", "0:00:01.000" } };
        for (const auto& entry : manager.defaultNamedValues)
            manager.namedValueKeys.insert (entry.first);
    }

    // The vector is replaced as a whole, so callers must pass five values, one per index, to match
    // the record's count.
    StateRecord record (std::vector<double> values) const
    {
        StateRecord result (5);
        result.values = std::move (values);
        return result;
    }

    static std::unique_ptr<juce::XmlElement> parse (const char* text) { return juce::parseXML (juce::String (text)); }

    ParamManager manager { 5 };
};
} // namespace

TEST (PresetNumbers, MapSlotsAndNumbersBothWays)
{
    // Slots 0 to 7 have the numbers 1 to 8, and slots 8 to 27 the numbers 1000 to 1019: slot 27
    // gives 1000 + 27 - 8 = 1019.
    const std::pair<int, int> slotAndNumber[] = { { 0, 1 }, { 3, 4 }, { 7, 8 }, { 8, 1000 }, { 27, 1019 } };

    for (const auto& [slot, number] : slotAndNumber)
    {
        EXPECT_EQ (PresetElement::numberOfSlot (slot), number) << slot;
        EXPECT_EQ (PresetElement::slotOfNumber (number), slot) << number;
    }

    // 29 and 999 border the gap between the two ranges and 1020 is one past the last slot. The int
    // limits catch arithmetic done before the range check, since subtracting 1 from the smallest
    // int overflows.
    for (int number : { 0, -1, 29, 999, 1020, std::numeric_limits<int>::min(), std::numeric_limits<int>::max() })
        EXPECT_EQ (PresetElement::slotOfNumber (number), -1) << number;

    // The mapping is wider for reading than for writing: 28 is accepted for slot 27, although that
    // slot is written as 1019.
    EXPECT_EQ (PresetElement::slotOfNumber (28), 27) << "numbers below 1000 count from 1 up to the last slot";
    // 0 can stand for "no slot" because the numbers start at 1.
    EXPECT_EQ (PresetElement::numberOfSlot (-1), 0);
    EXPECT_EQ (PresetElement::numberOfSlot (28), 0);
}

TEST_F (RecordXmlFixture, WritesValueTextsNamedValuesAndExactValues)
{
    // The trim shows one decimal, so -6.04 becomes "-6.0" as text and only the "logical" child
    // keeps it in full. The hidden parameter has a value as well, to show that it is left out.
    auto stored = record ({ 2.0, -6.04, 1.0, 1.0, 65.0 });
    stored.namedValues = { { "markers", "1.5;2.5" }, { "project_end_time_sec", "0:01:00.000" } };

    juce::XmlElement element (PresetElement::presetTag);
    element.setAttribute ("_No_", 4);
    // Set in advance to tell overwriting in place from appending: the attribute must stay second
    // and take the new text.
    element.setAttribute ("InputTrim", "old");
    manager.writeRecordXml (stored, element, true);

    EXPECT_EQ (element.getAttributeName (0), "_No_") << "existing attributes keep their place";
    EXPECT_EQ (element.getAttributeName (1), "InputTrim");
    EXPECT_EQ (element.getStringAttribute ("InputTrim"), "-6.0");
    EXPECT_EQ (element.getStringAttribute ("DiscSpeedRPM"), "16 2/3");
    EXPECT_EQ (element.getStringAttribute ("ProcessorActive"), "On");
    EXPECT_EQ (element.getStringAttribute ("WidthUM"), "65");
    EXPECT_FALSE (element.hasAttribute ("Bypass")) << "parameters kept out of presets";
    EXPECT_EQ (element.getStringAttribute ("markers"), "1.5;2.5");
    EXPECT_EQ (element.getStringAttribute ("project_end_time_sec"), "0:01:00.000");

    const auto* logical = element.getChildByName ("logical");
    ASSERT_NE (logical, nullptr);
    EXPECT_EQ (logical->getStringAttribute ("InputTrim"), "-6.04");
    EXPECT_EQ (logical->getStringAttribute ("WidthUM"), "65.0");
    EXPECT_EQ (logical->getStringAttribute ("DiscSpeedRPM"), "2.0");
    EXPECT_FALSE (logical->hasAttribute ("Bypass"));
    // Five parameters less the hidden one; the named values are not repeated here.
    EXPECT_EQ (logical->getNumAttributes(), 4);

    manager.writeRecordXml (record ({ 0.0, 3.25, 0.0, 0.0, 100.0 }), element, true);
    EXPECT_EQ (element.getNumChildElements(), 1) << "a second write reuses the \"logical\" child";
    EXPECT_EQ (element.getChildByName ("logical")->getStringAttribute ("InputTrim"), "3.25");

    // With false as the last argument only the texts are written, without the exact values.
    juce::XmlElement plain ("ZEMOrvane");
    manager.writeRecordXml (stored, plain, false);
    EXPECT_EQ (plain.getNumChildElements(), 0);
}

TEST_F (RecordXmlFixture, ReadsEachValueFromTextThenExactValueThenAlternativeId)
{
    struct Case
    {
        const char* xml;
        Index index;
        double expected;
        bool present;
    };

    // Text that cannot be read gives way to the next source, as "loud" does to 1.0, and "nan" and
    // "inf" are refused in the same way. Readable text wins over the exact value: -3.5, not -3.25.
    // An expected 9.0 means that nothing was read, since each target starts with 9.
    const Case cases[] = {
        { R"(<preset DiscSpeedRPM="33 1/3"/>)", speed, 0.0, true },
        { R"(<preset DiscSpeedRPM="45"/>)", speed, 1.0, true },
        { R"(<preset InputTrim="-3.5"><logical InputTrim="-3.25"/></preset>)", trim, -3.5, true },
        { R"(<preset InputTrim="loud"><logical InputTrim="1.0"/></preset>)", trim, 1.0, true },
        { R"(<preset><logical InputTrim="-7.125"/></preset>)", trim, -7.125, true },
        { R"(<preset InputTrim="nan"><logical InputTrim="2.5"/></preset>)", trim, 2.5, true },
        { R"(<preset InputTrim="inf"/>)", trim, 9.0, false },
        { R"(<preset><logical InputTrim="abc"/></preset>)", trim, 9.0, false },
        { R"(<preset><logical InputTrim="nan"/></preset>)", trim, 9.0, false },
        { R"(<preset GrooveWidth="80"/>)", width, 80.0, true },
        { R"(<preset WidthUM="wide" GrooveWidth="80"/>)", width, 80.0, true },
        { R"(<preset><logical GrooveWidth="81.5"/></preset>)", width, 81.5, true },
        { R"(<preset ProcessorActive="off"/>)", active, 0.0, true },
        { R"(<preset Bypass="1"/>)", hidden, 1.0, true },
        { R"(<preset/>)", trim, 9.0, false },
    };

    for (const auto& c : cases)
    {
        for (const char* partial : { "0", "1" })
        {
            // Parsed afresh for each pass, since the flag is written into the element. The value
            // found must be the same for full and partial records.
            auto element = parse (c.xml);
            element->setAttribute ("_Partial_", partial);
            auto target = record ({ 9.0, 9.0, 9.0, 9.0, 9.0 });
            manager.readRecordXml (target, *element);

            EXPECT_EQ (target.values[(size_t) c.index], c.expected) << c.xml;
            // A full record counts a missing value as present; only a partial one reports it
            // absent. The comparison looks at the first character of the flag text.
            EXPECT_EQ (target.isPresent (c.index), c.present || *partial == '0') << c.xml << " partial " << partial;
            // Only a changed parameter value raises the flag here. The default named values that a
            // full record receives do not.
            EXPECT_EQ (target.modified, c.expected != 9.0) << c.xml;
            EXPECT_TRUE (target.inUse);
        }
    }
}

TEST_F (RecordXmlFixture, PartialFlagFollowsJucesBooleanText)
{
    // Leading blanks and letter case do not matter, and an empty text counts as false.
    const std::pair<const char*, bool> cases[] = { { " yes", true }, { "1", true }, { "True", true }, { "no", false }, { "0", false }, { "false", false }, { "", false } };

    for (const auto& [text, expected] : cases)
    {
        juce::XmlElement element ("preset");
        element.setAttribute ("_Partial_", text);
        auto target = record ({ 0, 0, 0, 0, 0 });
        manager.readRecordXml (target, element);
        EXPECT_EQ (target.partial, expected) << "'" << text << "'";
    }

    auto target = record ({ 0, 0, 0, 0, 0 });
    // Set beforehand, so the false expected below has to come from the read and not from the
    // record's initial state.
    target.partial = true;
    manager.readRecordXml (target, juce::XmlElement ("preset"));
    EXPECT_FALSE (target.partial) << "a missing attribute means a full preset";
}

TEST_F (RecordXmlFixture, NamedValuesStartFromTheCreatedOnesOnlyForFullRecords)
{
    const auto element = parse (R"(<preset markers="3.0" unknown="x"/>)");

    // The stale entry goes in both cases. A full record starts from the defaults, so the missing
    // end time is filled in; a partial one starts empty and ends with just the key found in the
    // element.
    auto full = record ({ 0, 0, 0, 0, 0 });
    full.namedValues = { { "stale", "y" } };
    manager.readRecordXml (full, *element);
    EXPECT_EQ (full.namedValues, (NamedValues { { "markers", "3.0" }, { "project_end_time_sec", "0:00:01.000" } }));

    element->setAttribute ("_Partial_", "1");
    auto partial = record ({ 0, 0, 0, 0, 0 });
    partial.namedValues = { { "stale", "y" } };
    manager.readRecordXml (partial, *element);
    EXPECT_EQ (partial.namedValues, (NamedValues { { "markers", "3.0" } }));
}

TEST_F (RecordXmlFixture, WrittenRecordsReadBackExactlyWhenTheirTextsAreExact)
{
    // Each visible value fits its displayed decimals, so the text, which is read first, loses
    // nothing. A trim of -6.04 would come back as -6.0.
    auto stored = record ({ 3.0, -12.5, 0.0, 1.0, 123.0 });
    stored.namedValues = { { "markers", "10.000" }, { "project_end_time_sec", "0:02:00.000" } };
    juce::XmlElement element ("preset");
    manager.writeRecordXml (stored, element, true);

    // Through the file's text form, as the store keeps it.
    const auto reparsed = juce::parseXML (element.toString());
    ASSERT_NE (reparsed, nullptr);
    // The 7 differs from the stored 1.0, so it would reveal a hidden parameter that was written
    // after all.
    auto target = record ({ 0, 0, 0, 7.0, 0 });
    manager.readRecordXml (target, *reparsed);

    EXPECT_EQ (target.values, (std::vector<double> { 3.0, -12.5, 0.0, 7.0, 123.0 })) << "the hidden parameter keeps its value";
    EXPECT_EQ (target.namedValues, stored.namedValues);
}
