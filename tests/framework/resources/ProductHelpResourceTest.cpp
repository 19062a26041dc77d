/*
 * Compares the help JSON compiled into the program with a table of expected ids and titles, and
 * checks the form of its texts. The tests on content build a Resource, which fetches the bytes,
 * parses them and keeps a pointer to the members of "help"; they must assert that this pointer is
 * not null before using it. The last test works on the raw text instead, because parsing drops the
 * tabs and line breaks it checks.
 */
#include "framework/resources/EmbeddedResources.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <iterator>

// The product's inline-help texts, compiled in as "help_json": one object "help" whose members
// are the help ids of the main editor, in a fixed order, each with a title and a description.

namespace
{
// A row's position in the table counts as well as its content: row i is compared with member i of
// "help", so a new row has to go where the resource has that member.
struct HelpEntry
{
    const char* id;
    const char* title;
};

// Every help id the main editor registers (but the defects panel, which shows no tip), in the
// order the resource keeps them, with the titles the tips show.
const HelpEntry expectedEntries[] = {
    { "qualityButton", "Audio Processing Quality" },
    { "metricImperialButton", "Metric/Imperial Switch" },
    { "positionLabel", "Host Playhead Position" },
    { "discStart", "Side Start" },
    { "discEnd", "Side End" },
    { "fixedPositionSlider", "Manual Position" },
    { "discTimeSetup", "Disc Time Setup" },
    { "discTimeConfirm", "Disc Time Confirmation" },
    { "discPositionLabel", "Position on Disc" },
    { "discPositionDiameterLabel", "Position Diameter" },
    { "discDurationDiameterLabel", "Duration Diameter" },
    { "discDurationLabel", "Disc Duration" },
    { "discConsumptionLabel", "Disc Space Consumption" },
    { "discCapacityLabel", "Disc Remaining Time" },
    { "discCapacityValueLabel", "Disc Remaining Space" },
    { "previewBufferLabel", "Preview Buffer" },
    { "bypassButton", "Global Bypass" },
    { "playheadProgressBar", "Playhead progress" },
    { "modelProgressBar", "Disc Map Fill" },
    { "discDiameterCombo", "Disc Diameter" },
    { "discRPMCombo", "Disc Revolutions Per Minute" },
    { "discSideButton", "Disc Side Selection" },
    { "addDiscSideButton", "Add New Disc Side" },
    { "deleteDiscSideButton", "Delete Selected Disc Side" },
    { "dawSyncButton", "Host Playhead" },
    { "manualSyncButton", "Manual Playhead" },
    { "addMarkerButton", "Add New Track Marker" },
    { "editMarkerButton", "Edit Track Markers" },
    { "microscopeButton", "Groove Microscope" },
    { "coarseModelButton", "Disc Statistics" },
    { "modelConfigButton", "Cut Configuration" },
    { "latheCalibrationButton", "Lathe Calibration" },
    { "preprocessorActiveButton", "Preprocessor On/Off" },
    { "ellipticalHPFActiveButton", "Elliptical High Pass Filter On/Off" },
    { "ellipticalHPFreqSlider", "Elliptical High Pass Cutoff Frequency" },
    { "ellipticalSlopeCombo", "Elliptical High Pass Slope" },
    { "ellipticalDynamicButton", "Elliptical High Pass Dynamic" },
    { "widthActiveButton", "Width Limiter On/Off" },
    { "widthLimitSlider", "Width Limiter Threshold" },
    { "widthAttackSlider", "Width Limiter Attack" },
    { "widthReleaseSlider", "Width Limiter Release" },
    { "excursionHPFActiveButton", "High Pass Filter On/Off" },
    { "excursionHPFreqSlider", "High Pass Corner Frequency" },
    { "excursionSlopeCombo", "High Pass Slope" },
    { "excursionActiveButton", "Excursion Limiter On/Off" },
    { "excursionDynamicButton", "High Pass Dynamic" },
    { "excursionLimitSlider", "Excursion Limiter Threshold" },
    { "excursionAttackSlider", "Excursion Limiter Attack Time" },
    { "excursionReleaseSlider", "Excursion Limiter Release Time" },
    { "velocityLPFActiveButton", "Low Pass Filter On/Off" },
    { "velocityLPFreqSlider", "Low Pass Corner Frequency" },
    { "velocitySlopeCombo", "Low Pass Slope" },
    { "velocityActiveButton", "Velocity Limiter On/Off" },
    { "velocityDynamicButton", "Low Pass Dynamic Function" },
    { "velocityLimitSlider", "Velocity Limiter Threshold" },
    { "velocityAttackSlider", "Velocity Limiter Attack Time" },
    { "velocityReleaseSlider", "Velocity Limiter Release Time" },
    { "grMeterExcursion", "Excursion Limiter Gain Reduction" },
    { "grMeterWidth", "Width Limiter Gain Reduction" },
    { "grMeterVelocity", "Velocity Limiter Gain Reduction" },
    { "latheActiveButton", "Lathe On/Off" },
    { "inputTrimSlider", "Input Gain Trim" },
    { "latheGainSlider", "Lathe Input Gain" },
    { "latheStereoSlider", "Lathe Stereo Width" },
    { "latheStereoMeter", "Phase Correlation Meter" },
    { "latheMeterPitch", "Lathe Meter: Pitch" },
    { "latheMeterWidth", "Lathe Meter: Groove Width" },
    { "latheMeterVelocity", "Lathe Meter: Velocity" },
    { "outputOverLED", "Digital Output Overload" },
    { "latheMeterBoxTemp", "Cutter-head Temperature" },
    { "latheMeterBoxCurrentL", "Head Current Left" },
    { "latheMeterBoxCurrentR", "Head Current Right" },
    { "latheMeterBoxTHD", "THD Meter" },
    { "latheMeterBoxSNR", "SNR Meter" },
    { "latheOutputMeter", "Lathe Output Meter" },
    { "monitorAButton", "Monitor: Input" },
    { "monitorBButton", "Monitor: Feedback" },
    { "processorsOnly", "Processor / Simulator Mode" },
    { "pickupActiveButton", "Monitor: Pickup" },
    { "pickupType", "Pickup Model" },
    { "autoGainButton", "Auto Gain" },
    { "turntable", "Disc Illustration" },
    { "waveformZoomSlider", "Waveform Zoom" },
    { "wireframeButton", "Wireframe view" },
    { "meshQualityCombo", "Mesh Quality" },
    { "lightAngleSlider", "Light Field" },
    { "lightIllustration", "Light Sources" },
    { "cutterIllustration", "Cutting Stylus" },
    { "waveformGroove", "Groove Waveform" },
    { "coarseModelRefreshButton", "Disc Model Refresh" },
    { "excursionButton", "Groove Excursion Details" },
    { "widthButton", "Groove Width Details" },
    { "velocityButton", "Groove Velocity Details" },
    { "landButton", "Land Details" },
    { "excursionThresholdSlider", "Groove Excursion Heatmap Threshold" },
    { "widthThresholdSlider", "Groove Width Heatmap Threshold" },
    { "velocityThresholdSlider", "Groove Velocity Heatmap Threshold" },
    { "landThresholdSlider", "Land Heatmap Threshold" },
    { "viewReportButton", "View Project Report" },
    { "exportReportButton", "Export Project Report" },
    { "waveformCoarse", "Disc Statistics Waveform" },
    { "microscopeView", "Virtual Groove Microscope" },
    { "discStatsView", "Disc Statistics Scope" },
    { "markerCombo", "Reticle Marker" },
    { "viewZoomButton", "Magnification - Whole Disc" },
    { "viewAngleButton", "View Angle" },
    { "perspectiveButtons", "Zoom/Dolly Magnification Modes" },
    { "viewZoomSlider", "Magnification" },
    { "jumpToPrevGrooveButton", "Jump to Previous Groove" },
    { "jumpToNextGrooveButton", "Jump to Next Groove" },
    { "jumpToStartButton", "Jump to start" },
    { "jumpToEndButton", "Jump to End" },
    { "playheadReadCoarseButton", "Playhead Read" },
    { "playheadWriteCoarseButton", "Playhead Write" },
    { "playheadReadGrooveButton", "Playhead Read" },
    { "playheadWriteGrooveButton", "Playhead Write" },
    { "camAngleSlider", "View Angle" },
    { "microscopeCloseButton", "Close Inspection View" },
    { "microscopeInfoArea", "Microscope Info Area" },
    { "discStatsInfoArea", "Disc Statistics Info Area" },
    { "pickupDeltaButton", "Pickup Delta" },
    { "defectsActiveButton", "Playback Defects On/Off" },
    { "defectsEditButton", "Playback Defects Panel" },
    { "modelConfigPanel", "*BLIND*" },
    { "latheCalibrationPanel", "*BLIND*" },
    { "trackingAngle", "Manual Tracking Angle" },
    { "wear", "Groove Wear" },
    { "dust", "Dust Particles" },
    { "dustCrackle", "Crackle Amount" },
    { "dustClick", "Click Amount" },
    { "noise", "System Noise" },
    { "riaaDecoder", "RIAA Decoder" },
    { "minimalGrooveWidthSlider", "Minimal Groove Width" },
    { "markPitchSlider", "Track Mark Pitch" },
    { "markLengthSlider", "Track Mark Length" },
    { "calibrationdBFSfor0dBSlider", "Calibration for 0dB" },
    { "calibrationCmSecfor0dBSlider", "Calibration cm/sec for 0dB" },
    { "previewOffsetSliders", "Preview Offset" },
    { "previewLookaheadRSlider", "Preview Lookahead Revolutions" },
    { "discDiameterMinSlider", "Minimum Disc Diameter" },
    { "discDiameterMaxSlider", "Maximum Disc Diameter" },
    { "basePitchSlider", "Base Pitch" },
    { "initialGrooveWidthSlider", "Initial Groove Width" },
    { "landSlider", "Land" },
    { "previewOffsetSlider", "Preview Offset" },
    { "dynamicLandControlSlider", "Dynamic Land Control" },
    { "fixedPitchSlider", "Fixed Pitch" },
    { "limiterDelta", "Limiter Delta" },
    { "projectNameInput", "Project Name" },
    { "resetButton", "Lathe Reset" },
};

// Also sets the loop bounds and the expected number of lines below, so adding a help id means
// changing the table, this number and the resource together. The build stops when the table and
// the number disagree.
constexpr int entryCount = 150;
static_assert (std::size (expectedEntries) == entryCount);

// The bytes E2 80 A2 are one character, U+2022, followed by a space. They go through fromUTF8 so
// that they are decoded as one character and not taken as three.
const juce::String bullet = juce::String::fromUTF8 ("\xE2\x80\xA2 ");

// Reads exactly the number of bytes the lookup reports. A missing resource gives an empty string
// instead of a failure here, so the callers have to notice it, by checking for empty text or by
// the number of lines.
juce::String resourceText()
{
    int size = 0;
    const auto* data = findEmbeddedResource ("help_json", size);
    return data != nullptr ? juce::String::fromUTF8 (data, size) : juce::String();
}

/** The members of "help", in the resource's order; fails the test when the text is no JSON of
    one object holding only "help". */
const juce::NamedValueSet* helpEntries (const juce::var& document)
{
    auto* root = document.getDynamicObject();
    // The size check refuses any member beside "help", and the name check makes sure that the one
    // member is the right one. A void or non-object document gives a null root and ends here too.
    if (root == nullptr || root->getProperties().size() != 1 || ! root->hasProperty ("help"))
        return nullptr;

    auto* help = root->getProperty ("help").getDynamicObject();
    // The returned set belongs to the object inside document, so the pointer is good only while
    // that object is alive.
    return help != nullptr ? &help->getProperties() : nullptr;
}

// Loads and parses the resource anew for each test that creates one. Nothing is asserted here: a
// failure is left in the members as empty text, a failed parseResult or null entries, for the test
// to report.
struct Resource
{
    Resource()
    {
        // The order matters: parsing needs the text, and entries points into the document that
        // parsing fills.
        text = resourceText();
        parseResult = juce::JSON::parse (text, document);
        entries = helpEntries (document);
    }

    // Dereferences entries without a check, so a test must assert that it isn't null first. An
    // unknown id gives an empty string, not an error, so a mistyped id looks the same as an entry
    // without a description.
    juce::String description (const char* id) const
    {
        return (*entries)[id].getProperty ("description", {}).toString();
    }

    juce::String text;
    juce::var document;
    // Needs a starting value because juce::Result has no public default constructor; the
    // constructor body replaces it.
    juce::Result parseResult = juce::Result::ok();
    // Points into document, which must not be assigned again while this is in use.
    const juce::NamedValueSet* entries = nullptr;
};

// Splits at line feeds only and treats quotes as ordinary characters. Empty lines are kept, so
// "a\n\nb" gives "a", "" and "b"; a carriage return stays at the end of its line, and empty text
// gives no lines.
juce::StringArray linesOf (const juce::String& text)
{
    return juce::StringArray::fromTokens (text, "\n", {});
}
} // namespace

TEST (ProductHelpResource, EveryIdInOrderWithItsTitleAndADescription)
{
    const Resource resource;
    // These four assertions go from cause to effect, so the first to fail tells a missing resource
    // from invalid JSON, a wrong outer structure or a wrong number of entries. The last one also
    // keeps the index i valid in both lists in the loop.
    ASSERT_TRUE (resource.text.isNotEmpty());
    ASSERT_TRUE (resource.parseResult.wasOk()) << resource.parseResult.getErrorMessage();
    ASSERT_NE (resource.entries, nullptr);
    ASSERT_EQ (resource.entries->size(), entryCount);

    int filledDescriptions = 0;

    for (int i = 0; i < entryCount; ++i)
    {
        const auto& expected = expectedEntries[i];
        SCOPED_TRACE (expected.id);
        // Compares by position, so two swapped entries fail even though both ids exist.
        EXPECT_EQ (resource.entries->getName (i).toString(), expected.id);

        auto* entry = resource.entries->getValueAt (i).getDynamicObject();
        ASSERT_NE (entry, nullptr);
        const auto& members = entry->getProperties();
        // With exactly two members, indexes 0 and 1 exist and no extra member goes unnoticed.
        ASSERT_EQ (members.size(), 2);
        EXPECT_EQ (members.getName (0).toString(), "title");
        EXPECT_EQ (members.getName (1).toString(), "description");
        // The type is checked on its own because toString() would also turn a number into text,
        // and the comparisons after it couldn't tell the difference.
        ASSERT_TRUE (members.getValueAt (0).isString());
        ASSERT_TRUE (members.getValueAt (1).isString());
        EXPECT_EQ (members.getValueAt (0).toString(), juce::String::fromUTF8 (expected.title));

        const auto description = members.getValueAt (1).toString();
        const bool blind = members.getValueAt (0).toString() == "*BLIND*";
        // Works in both directions: a "*BLIND*" entry must have no description, and an entry with
        // any other title must have one.
        EXPECT_EQ (description.isEmpty(), blind);
        filledDescriptions += description.isNotEmpty() ? 1 : 0;
    }

    // 150 - 2 = 148: modelConfigPanel and latheCalibrationPanel are the two "*BLIND*" rows of the
    // table.
    EXPECT_EQ (filledDescriptions, entryCount - 2);
    EXPECT_FALSE (resource.entries->contains ("defectsPanel"));
}

TEST (ProductHelpResource, QuotedDescriptionsStandAsWritten)
{
    const Resource resource;
    ASSERT_NE (resource.entries, nullptr);

    // Both the microscope and the disc statistics view must carry this same text, so a change of
    // wording has to be made in both entries.
    const auto microscopeHelp = bullet + "Click and drag vertically to rotate the disc.\n" + bullet
                                + "Rotate the mouse scroll wheel to control magnification.";

    EXPECT_EQ (resource.description ("resetButton"), "Resets the disc model.");
    EXPECT_EQ (resource.description ("discSideButton"), "Selects a disc side.");
    EXPECT_EQ (resource.description ("microscopeView"), microscopeHelp);
    EXPECT_EQ (resource.description ("discStatsView"), microscopeHelp);
}

TEST (ProductHelpResource, QualityHelpIsSixBlocksWithTheModeAndBreakerLists)
{
    const Resource resource;
    ASSERT_NE (resource.entries, nullptr);

    // fromTokens breaks at single characters, so it can't split at a pair of line feeds. Each pair
    // is first replaced by the one character \x01: "A\n\nB" becomes "A\x01B" and then "A" and "B".
    // Single line feeds survive, which keeps the lines of a list together in one block.
    const auto blocks = juce::StringArray::fromTokens (resource.description ("qualityButton").replace ("\n\n", "\x01"), "\x01", {});
    ASSERT_EQ (blocks.size(), 6);

    juce::StringArray listHeads;

    for (const auto& block : blocks)
    {
        const auto lines = linesOf (block);
        int items = 0;
        for (const auto& line : lines)
            items += line.startsWith (bullet) ? 1 : 0;

        // A block without a bullet is a plain paragraph and needs no further check.
        if (items == 0)
            continue;

        // One bullet makes the block a list, and then every line in it must be an item; an
        // introductory line directly above the items, without an empty line between, would fail.
        EXPECT_EQ (items, lines.size()) << block;
        EXPECT_EQ (items, 3) << block;
        // Takes the name of the first item: a line starting "• Eco: " is cut at the colon to "•
        // Eco", and then the bullet and space are dropped, leaving "Eco".
        listHeads.add (lines[0].upToFirstOccurrenceOf (":", false, false).fromFirstOccurrenceOf (bullet, false, false));
    }

    // Fixes the number and order of the lists as well: two of the six blocks are lists, so the
    // other four are paragraphs.
    EXPECT_EQ (listHeads, juce::StringArray ({ "Eco", "Off" }));
}

TEST (ProductHelpResource, DescriptionsKeepTheTipForm)
{
    const Resource resource;
    ASSERT_NE (resource.entries, nullptr);

    // The ids whose descriptions mention the product by name. The comparison at the end of the
    // loop works both ways, so this list must change whenever a text gains or loses the name.
    const juce::StringArray namingTheProduct { "discTimeSetup", "modelProgressBar", "playheadWriteCoarseButton",
                                               "playheadWriteGrooveButton", "previewOffsetSliders" };
    int carriageReturns = 0;

    for (int i = 0; i < resource.entries->size(); ++i)
    {
        const auto id = resource.entries->getName (i).toString();
        const auto description = resource.description (id.toRawUTF8());
        SCOPED_TRACE (id);

        // Paragraphs are separated by exactly one empty line; lists use the bullet and a space.
        EXPECT_EQ (description, description.trim());
        EXPECT_FALSE (description.contains ("\n\n\n"));
        EXPECT_FALSE (description.containsChar ('\t'));
        for (const auto& line : linesOf (description))
        {
            // Refuses blanks at the end of a line but lets a final carriage return pass. "abc\r"
            // gives "abc" on both sides; "abc " gives "abc" against "abc ", and "a\rb" gives
            // "a\rb" against "a", so both fail.
            EXPECT_EQ (line.trimEnd(), line.upToFirstOccurrenceOf ("\r", false, false)) << line;
            // Tests for the bullet character alone, so that a bullet without its space is caught
            // by the check inside instead of passing as ordinary text.
            if (line.startsWithChar (0x2022))
            {
                EXPECT_TRUE (line.startsWith (bullet)) << line;
            }
        }

        // The difference in length before and after removing them is the number of carriage
        // returns in this description.
        carriageReturns += description.length() - description.removeCharacters ("\r").length();
        if (description.containsChar ('\r'))
        {
            EXPECT_EQ (id, "metricImperialButton");
        }

        EXPECT_EQ (description.contains ("Orvane"), namingTheProduct.contains (id));
    }

    // Together with the id check in the loop, this means that metricImperialButton has exactly one
    // carriage return and the other entries have none.
    EXPECT_EQ (carriageReturns, 1);
}

TEST (ProductHelpResource, StoredTabIndentedWithOneMemberPerLine)
{
    // trimEnd() drops a line end after the last brace, which would otherwise count as one more,
    // empty line. Carriage returns inside the text are kept, so a resource stored with CRLF line
    // ends fails at the first comparison.
    const auto lines = linesOf (resourceText().trimEnd());
    // Two opening lines, four lines for each entry and two closing lines: 2 + 600 + 2 = 604. A
    // description broken over several lines would raise the count, so its line feeds have to be
    // written as JSON escapes.
    ASSERT_EQ (lines.size(), 2 + 4 * entryCount + 2);

    EXPECT_EQ (lines[0], "{");
    EXPECT_EQ (lines[1], "\t\"help\": {");

    for (int i = 0; i < entryCount; ++i)
    {
        SCOPED_TRACE (expectedEntries[i].id);
        // Index of the entry's opening line: 2 for the first entry and 2 + 4 * 149 = 598 for the
        // last, whose closing brace is on 601, just before the two closing lines.
        const auto first = 2 + 4 * i;
        EXPECT_EQ (lines[first], "\t\t\"" + juce::String (expectedEntries[i].id) + "\": {");
        // Only the start of the title and description lines is compared, as their values are
        // checked on the parsed document in the other tests.
        EXPECT_TRUE (lines[first + 1].startsWith ("\t\t\t\"title\": \""));
        EXPECT_TRUE (lines[first + 2].startsWith ("\t\t\t\"description\": \""));
        // JSON allows no comma after the last member, so the entry with i = 149 must end with a
        // bare brace.
        EXPECT_EQ (lines[first + 3], i + 1 < entryCount ? "\t\t}," : "\t\t}");
    }

    EXPECT_EQ (lines[lines.size() - 2], "\t}");
    EXPECT_EQ (lines[lines.size() - 1], "}");
}
