/*
 * Checks how a disc side's values and texts travel between the live parameters and the entries in
 * `discSides`. Saving copies the live state into the entry that `selectedSideIndex` names, and
 * applying copies that entry back and points the lathe at it, so a switch has to save, then move
 * the index, then apply. Begin, end and track marks live as named texts on the live side and as
 * numbers in an entry, and the parsing functions read either one. The last tests cover the
 * conversion of stored values for processing and the undo steps of the marks.
 */
#include "processor/DiscSides.h"

#include "processor/ParameterTable.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>

using testsupport::ProcessorHarness;

namespace
{
/** A side with the default values, but for the lathe's gain and width at `fraction` of their
    range, snapped so that they read back exactly. (Other per-side values depend on each other.) */
void fillEntry (ProcessorHarness& harness, DiscSideEntry& entry, float fraction)
{
    // Replaces the whole entry, times and marks included, so a test sets those after this call.
    entry = harness->discSides[0];
    for (const int index : { ParamIndex::LatheGain, ParamIndex::LatheWidth })
    {
        auto& parameter = harness.parameter (index);
        // The trip to the plain value and back yields a normalised value that the live parameter
        // can reproduce; a raw fraction could fail the exact comparisons below.
        entry.values[(size_t) index] = parameter.valueToNormalised (parameter.normalisedToValue (fraction));
    }
}

// Normalised values in the order of `perSideParameterIndices`, the same scale and order as
// `entryValues`, so the two vectors compare element by element.
std::vector<float> liveValues (ProcessorHarness& harness)
{
    std::vector<float> values;
    for (const int index : perSideParameterIndices)
        values.push_back (harness.parameter (index).getNormalisedValue());
    return values;
}

std::vector<float> entryValues (const DiscSideEntry& entry)
{
    std::vector<float> values;
    for (const int index : perSideParameterIndices)
        values.push_back (entry.values[(size_t) index]);
    return values;
}
} // namespace

TEST (ProcessorDiscSides, SwitchingSidesKeepsEachSidesValuesAndTexts)
{
    ProcessorHarness harness;
    auto& processor = harness.processor();
    processor.discSides.resize (2);
    fillEntry (harness, processor.discSides[1], 0.75f);
    fillEntry (harness, processor.discSides[0], 0.25f);
    processor.discSides[1].begin = 21.0;
    processor.discSides[1].end = 30.5;
    processor.discSides[1].trackMarks = { 22.0, 25.125 };

    processor.selectedSideIndex = 0;
    processor.applySideValues();
    const auto sideA = liveValues (harness);
    EXPECT_EQ (sideA, entryValues (processor.discSides[0]));
    EXPECT_EQ (processor.engine.lathe.selectedSide, 0);

    // Side A is changed live, then B is shown: A keeps the change.
    harness.setValue (ParamIndex::LatheGain, 2.0);
    const float changedGain = harness.parameter (ParamIndex::LatheGain).getNormalisedValue();
    // The end is a named text, not a parameter, so it takes its own path into the entry:
    // "0:00:20.000" must arrive there as 20.0 seconds.
    processor.getParamController().setNamedValue ("project_end_time_sec", "0:00:20.000", false);
    // Must run while the index still names side A; after the index moves, A's changed gain would
    // be written into B's entry.
    processor.saveSideValues();
    EXPECT_EQ (processor.discSides[0].values[ParamIndex::LatheGain], changedGain);
    EXPECT_EQ (processor.discSides[0].end, 20.0);

    processor.selectedSideIndex = 1;
    processor.applySideValues();
    EXPECT_EQ (liveValues (harness), entryValues (processor.discSides[1]));
    EXPECT_EQ (processor.engine.lathe.selectedSide, 1);
    // Applying also rewrites the marks text, in ascending order with one blank between times: 22.0
    // and 25.125 seconds.
    EXPECT_EQ (processor.getParamController().getManager().getProperty ("markers"), "0:00:22.000 0:00:25.125");
    EXPECT_EQ (parseEndTimeText (processor, nullptr), 30.5);

    // Saving B unchanged and coming back to A restores A's values exactly.
    const auto entryB = processor.discSides[1];
    // `entryB` is a copy taken before this save, so any drift from a trip through the live
    // parameters would show.
    processor.saveSideValues();
    EXPECT_EQ (entryValues (processor.discSides[1]), entryValues (entryB));
    EXPECT_EQ (processor.discSides[1].trackMarks, entryB.trackMarks);

    processor.selectedSideIndex = 0;
    processor.applySideValues();
    EXPECT_EQ (harness.parameter (ParamIndex::LatheGain).getNormalisedValue(), changedGain);
    EXPECT_EQ (parseEndTimeText (processor, nullptr), 20.0);
}

TEST (ProcessorDiscSides, SingleSideModeAndUnknownSidesChangeOnlyTheLathesSide)
{
    ProcessorHarness harness;
    auto& processor = harness.processor();
    processor.discSides.resize (2);
    fillEntry (harness, processor.discSides[1], 0.5f);
    // Starts the lathe on the second side, so that its move to side 0 below is visible.
    processor.engine.lathe.selectedSide = 1;

    const auto before = liveValues (harness);
    const auto storedBefore = entryValues (processor.discSides[0]);

    // Index 1 is a valid entry here, yet this mode neither loads it nor writes to entry 0;
    // applying just selects the lathe's side 0.
    processor.singleSideMode = true;
    processor.saveSideValues();
    processor.selectedSideIndex = 1;
    processor.applySideValues();
    EXPECT_EQ (processor.engine.lathe.selectedSide, 0);
    EXPECT_EQ (liveValues (harness), before);
    EXPECT_EQ (entryValues (processor.discSides[0]), storedBefore);

    // An index outside the list is neither saved into nor applied.
    processor.singleSideMode = false;
    // The list holds two sides, so -1 and 2 lie just outside either end.
    for (const int index : { -1, 2, 1000 })
    {
        processor.selectedSideIndex = index;
        processor.saveSideValues();
        processor.applySideValues();
        EXPECT_EQ (liveValues (harness), before) << index;
        EXPECT_EQ (processor.engine.lathe.selectedSide, 0) << index;
    }
}

TEST (ProcessorDiscSides, GettersReadEntriesOrTheNamedTexts)
{
    ProcessorHarness harness;
    auto& processor = harness.processor();
    auto& controller = processor.getParamController();

    DiscSideEntry entry;
    entry.begin = 12.5;
    entry.end = 600.0;
    entry.trackMarks = { 30.0 };
    // With an entry given, its numbers are returned; with a null entry, the live named texts are
    // parsed instead.
    EXPECT_EQ (parseTimeText (processor, &entry), 12.5);
    EXPECT_EQ (parseEndTimeText (processor, &entry), 600.0);
    EXPECT_EQ (parseMarkers (processor, &entry), entry.trackMarks);

    controller.setNamedValues ({ { "project_begin_time_sec", "-0:30:00.000" },
                                 { "project_end_time_sec", "garbage" },
                                 { "markers", "0:01:00.000 0:00:30.000 0:01:00.000" } },
                               false);
    // The sign covers the whole time: minus 30 minutes is -1800 seconds. Text that is no time
    // reads as 0, and marks out of order or repeated collapse into a sorted set, here 60, 30, 60
    // into 30 and 60.
    EXPECT_EQ (parseTimeText (processor, nullptr), -1800.0);
    EXPECT_EQ (parseEndTimeText (processor, nullptr), 0.0);
    EXPECT_EQ (parseMarkers (processor, nullptr), (std::set<double> { 30.0, 60.0 }));
    EXPECT_EQ (readMarkerList (controller), (std::set<double> { 30.0, 60.0 }));

    // Named texts of an entry read back into an equal entry; unknown keys are ignored.
    DiscSideEntry copy;
    for (const auto& [key, text] : sideNamedTexts (entry))
        applyNamedTextToSide (copy, key, text);
    applyNamedTextToSide (copy, "side_selected", "3");
    EXPECT_EQ (copy.begin, entry.begin);
    EXPECT_EQ (copy.end, entry.end);
    EXPECT_EQ (copy.trackMarks, entry.trackMarks);

    applyNamedTextToSide (copy, "markers", "");
    EXPECT_TRUE (copy.trackMarks.empty());
}

TEST (ProcessorDiscSides, SideParameterValuesAreRoundedProcessingValues)
{
    ProcessorHarness harness;
    const auto& controller = harness.processor().getParamController();
    DiscSideEntry entry;

    // A level in decibels is read as the gain of its rounded level.
    auto& gain = harness.parameter (ParamIndex::LatheGain);
    entry.values[ParamIndex::LatheGain] = gain.valueToNormalised (6.02);
    const double rounded = gain.roundValue (6.02);
    // The expected gain comes from the rounded level, not from 6.02 itself, because rounding
    // precedes the conversion; around 6 dB the gain is about 2.
    EXPECT_NEAR (getSideParameterValue (entry, ParamIndex::LatheGain, controller), std::pow (10.0, rounded / 20.0), 1e-12);

    // The land is no level, so its rounded value comes back without a decibel conversion.
    auto& land = harness.parameter (ParamIndex::LandUM);
    entry.values[ParamIndex::LandUM] = land.valueToNormalised (land.normalisedToValue (0.4f));
    EXPECT_DOUBLE_EQ (getSideParameterValue (entry, ParamIndex::LandUM, controller),
                      land.roundValue (land.normalisedToValue (entry.values[ParamIndex::LandUM])));

    // The first index past either end, and one far beyond, give 0 instead of a read outside the
    // entry's values.
    for (const int index : { -1, ParamIndex::count, 100000 })
        EXPECT_EQ (getSideParameterValue (entry, index, controller), 0.0) << index;
}

TEST (ProcessorDiscSides, MarkTimesAreStoredAsOneUndoableText)
{
    ProcessorHarness harness;
    auto& controller = harness->getParamController();
    // Reads the property anew at each call, so it also shows the text after the undo.
    const auto markers = [&] { return controller.getManager().getProperty (NamedValueKey::markers); };
    // Each store far apart in time from the last, so that no two merge into one undo step.
    juce::uint32 clock = 100000;
    controller.setMillisecondClock ([&] { return clock; });

    // Times split into hours, minutes and seconds with three decimals: 3725.5 is 3600 + 120 + 5.5,
    // hence "1:02:05.500".
    const struct
    {
        std::set<double> marks;
        const char* text;
    } cases[] = {
        { { 65.25, 0.5 }, "0:00:00.500 0:01:05.250" }, // the earlier mark first
        { { 3725.5 }, "1:02:05.500" }, // one mark, no blank
        { {}, "" },
    };

    for (const auto& c : cases)
    {
        // The controller reads `clock` by reference, so this puts ten seconds between two stores.
        clock += 10000;
        formatMarkerTimes (c.marks, controller);
        EXPECT_EQ (markers(), juce::String (c.text));
        EXPECT_EQ (readMarkerList (controller), c.marks);
    }

    // One undo takes back just the last store and returns to the second case's text; merged steps
    // would go back further.
    ASSERT_TRUE (controller.canUndo());
    controller.undo();
    EXPECT_EQ (markers(), juce::String ("1:02:05.500"));
}
