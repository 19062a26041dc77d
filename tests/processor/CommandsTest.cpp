/*
 * Drives the processor through sendCommand and checks that a command's effects agree wherever they
 * show: in the list of sides and its session attributes, in the live parameters and project times,
 * and in the engine's models and level recorders. Commands such as setSideTimes work on the
 * selected side's live state, and storeSide copies that state into the side's list entry, so a
 * test selects, edits and then stores. Every test builds its own harness, so nothing carries over
 * from one to the next.
 */
#include "processor/DiscSides.h"
#include "processor/TimeText.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

using testsupport::ProcessorHarness;

namespace
{
// The ids are written out because they have gaps, such as 7 followed by 9; implicit numbering
// would send the wrong command after a gap.
enum
{
    setSideTimes = 0,
    reloadMarkers = 1,
    setProjectName = 2,
    selectSide = 3,
    removeSide = 4,
    addSide = 5,
    storeSide = 6,
    clearSideAudio = 7,
    analyseFile = 9,
    newSeed = 10,
    setGrooveRecording = 13,
    rearmPlacementModel = 15
};

// Packs the two times, in seconds, into the two-element array that setSideTimes takes as its
// argument.
juce::var span (double begin, double end)
{
    return juce::Array<juce::var> { begin, end };
}

// A missing attribute reads as -99, which no side count or index used here equals, so it fails the
// comparison instead of passing as 0.
int sessionAttribute (ProcessorHarness& host, const char* key)
{
    return host->getSessionElement().getIntAttribute (key, -99);
}

/** Makes the processor hold sides with the given spans, each stored in its entry; side 0 stays
    selected. */
void makeSides (ProcessorHarness& host, std::initializer_list<std::pair<double, double>> spans)
{
    // A new processor already holds one side, so addSide is sent only from the second span on.
    // Three spans thus send two addSide commands.
    int index = 0;
    for (const auto& [begin, end] : spans)
    {
        if (index > 0)
            host->sendCommand (addSide, 0);
        // Selecting comes first because the next two commands act on the selected side; adding a
        // side does not select it. The post-increment sends the current index and then moves on.
        host->sendCommand (selectSide, index++);
        host->sendCommand (setSideTimes, span (begin, end));
        host->sendCommand (storeSide, {});
    }
    host->sendCommand (selectSide, 0);
}

// Reads the stored entries, not the live times: a span set by setSideTimes shows up here only once
// it has been written to its entry.
std::vector<std::pair<double, double>> sideSpans (ProcessorHarness& host)
{
    std::vector<std::pair<double, double>> spans;
    for (const auto& entry : host->discSides)
        spans.emplace_back (entry.begin, entry.end);
    return spans;
}

using Spans = std::vector<std::pair<double, double>>;
} // namespace

TEST (Commands, AddedSidesFollowTheSideThatEndsLastWithTwentyMinutes)
{
    ProcessorHarness host;
    makeSides (host, { { 0.0, 600.0 }, { 650.0, 900.0 } });
    ASSERT_EQ (sideSpans (host), (Spans { { 0.0, 600.0 }, { 650.0, 900.0 } }));

    // The latest end is 900 s and twenty minutes are 1200 s, so the new side runs from 900 to 2100
    // s. The gap between 600 and 650 s is not filled.
    host->sendCommand (addSide, 0);

    EXPECT_EQ (sideSpans (host), (Spans { { 0.0, 600.0 }, { 650.0, 900.0 }, { 900.0, 2100.0 } }));
    EXPECT_EQ (sessionAttribute (host, "side_count"), 3);
    EXPECT_EQ (host->selectedSideIndex, 0);
    ASSERT_EQ (host->engine.lathe.sides.size(), 3u);
    // Both size checks stop the test on failure, because index 2 is read below.
    ASSERT_EQ (host->engine.levelRecorders.size(), 3u);

    // The new side's model spans its time at the oversampled rate; 20 minutes are 400 level slots.
    std::vector<std::pair<double, double>> engineSpans;
    host->engine.getSideSpans (engineSpans);
    EXPECT_DOUBLE_EQ (engineSpans[2].first, 900.0);
    EXPECT_DOUBLE_EQ (engineSpans[2].second, 2100.0);
    EXPECT_EQ (host->engine.levelRecorders[2].slots.size(), 400u);
}

TEST (Commands, TheNewSideCopiesTheValuesOfTheSideShownButNotItsMarks)
{
    ProcessorHarness host;
    host.setValue (ParamIndex::LandUM, 37.0);
    // The mark and the land value are only live at this point. No storeSide follows, so the checks
    // on entry 0 also show that addSide writes the shown side back before it appends the new one.
    host->getParamController().setNamedValue ("markers", "0:00:10.000", false);
    host->sendCommand (setSideTimes, span (0.0, 60.0));
    host->sendCommand (addSide, 0);

    ASSERT_EQ (host->discSides.size(), 2u);
    const auto& added = host->discSides[1];
    // Entries hold normalised parameter values, not the 37.0 set above, so the two entries are
    // compared with each other.
    EXPECT_EQ (added.values[ParamIndex::LandUM], host->discSides[0].values[ParamIndex::LandUM]);
    EXPECT_EQ (host->discSides[0].trackMarks, (std::set<double> { 10.0 }));
    EXPECT_TRUE (added.trackMarks.empty());
}

TEST (Commands, RemovingTheOnlySideLeavesTheListAndKeepsTheParameters)
{
    ProcessorHarness host;
    host.setValue (ParamIndex::LandUM, 41.0);
    host->sendCommand (removeSide, 0);

    // With the list empty, the processor works in its single-side form: both attributes read 0,
    // yet the engine still keeps one side to cut.
    EXPECT_TRUE (host->discSides.empty());
    EXPECT_TRUE (host->singleSideMode);
    EXPECT_EQ (sessionAttribute (host, "side_count"), 0);
    EXPECT_EQ (sessionAttribute (host, "side_selected"), 0);
    EXPECT_NEAR (host.parameter (ParamIndex::LandUM).getValue(), 41.0, 1e-4);
    EXPECT_EQ (host->engine.lathe.sides.size(), 1u);

    // Adding a side then makes the live values, times and marks the first side of a new list.
    host->sendCommand (setSideTimes, span (5.0, 65.0));
    host->sendCommand (addSide, 0);
    // One entry, not two: from the single-side form, addSide turns the live side into the list's
    // first entry and appends no twenty-minute side.
    ASSERT_EQ (host->discSides.size(), 1u);
    EXPECT_FALSE (host->singleSideMode);
    EXPECT_EQ (sessionAttribute (host, "side_count"), 1);
    EXPECT_EQ (sideSpans (host), (Spans { { 5.0, 65.0 } }));
    EXPECT_EQ (host->discSides[0].values[ParamIndex::LandUM], host.parameter (ParamIndex::LandUM).getNormalisedValue());
}

TEST (Commands, RemovingTheLastOfThreeSidesSelectsTheNewLastSideAndAppliesItsValues)
{
    ProcessorHarness host;
    makeSides (host, { { 0.0, 100.0 }, { 100.0, 200.0 }, { 200.0, 300.0 } });
    host->sendCommand (selectSide, 1);
    host.setValue (ParamIndex::LandUM, 33.0);
    // Puts 33 into entry 1. The 55 set next on side 0 stays live, so the final value tells whether
    // the removal loaded entry 1 or left the parameters as they were.
    host->sendCommand (storeSide, {});
    host->sendCommand (selectSide, 0);
    host.setValue (ParamIndex::LandUM, 55.0);

    host->sendCommand (removeSide, 2);

    EXPECT_EQ (sideSpans (host), (Spans { { 0.0, 100.0 }, { 100.0, 200.0 } }));
    // The selection moves from 0 to 1 although the removed side was not the selected one: after a
    // removal, the last remaining side is selected.
    EXPECT_EQ (host->selectedSideIndex, 1);
    EXPECT_EQ (host->engine.lathe.selectedSide, 1);
    EXPECT_EQ (sessionAttribute (host, "side_count"), 2);
    EXPECT_EQ (sessionAttribute (host, "side_selected"), 1);
    EXPECT_NEAR (host.parameter (ParamIndex::LandUM).getValue(), 33.0, 1e-6);
    EXPECT_EQ (host->engine.lathe.sides.size(), 2u);
    EXPECT_EQ (host->engine.levelRecorders.size(), 2u);
}

TEST (Commands, SelectingASideShowsItsTimesAndMarksKeepsTheLeftSidesAndCutsItsSpan)
{
    ProcessorHarness host;
    makeSides (host, { { 0.0, 100.0 }, { 100.0, 250.0 } });
    auto& manager = host->getParamController().getManager();

    // Marks typed on side 0 belong to it when side 1 is selected.
    host->getParamController().setNamedValue ("markers", "0:00:10.000", false);
    host->sendCommand (selectSide, 1);

    // The project times are kept as text with milliseconds: 100 s reads 0:01:40.000 and 250 s
    // reads 0:04:10.000.
    EXPECT_EQ (manager.getProperty ("project_begin_time_sec"), "0:01:40.000");
    EXPECT_EQ (manager.getProperty ("project_end_time_sec"), "0:04:10.000");
    EXPECT_EQ (manager.getProperty ("markers"), "");
    // No storeSide was sent, so selectSide itself must have saved the marks of the side it left.
    // Without that, they would be lost when the text is replaced by side 1's empty list.
    EXPECT_EQ (host->discSides[0].trackMarks, (std::set<double> { 10.0 }));
    EXPECT_EQ (sessionAttribute (host, "side_selected"), 1);
    EXPECT_EQ (host->engine.lathe.selectedSide, 1);

    host->sendCommand (selectSide, 0);
    EXPECT_EQ (manager.getProperty ("markers"), "0:00:10.000");

    // Each side is cut over its own span, not over the times shown before the switch.
    std::vector<std::pair<double, double>> engineSpans;
    host->engine.getSideSpans (engineSpans);
    ASSERT_EQ (engineSpans.size(), 2u);
    EXPECT_DOUBLE_EQ (engineSpans[0].second, 100.0);
    EXPECT_DOUBLE_EQ (engineSpans[1].first, 100.0);
    EXPECT_DOUBLE_EQ (engineSpans[1].second, 250.0);
}

TEST (Commands, SideIndicesOutsideTheListAndUnknownIdsChangeNothing)
{
    ProcessorHarness host;
    makeSides (host, { { 0.0, 100.0 }, { 100.0, 200.0 } });
    // The session element as text serves as a snapshot, so a change to any attribute in it shows
    // up, not just one to the count or the selection.
    const auto before = host->getSessionElement().toString();

    // With two sides the valid indices are 0 and 1, so 2 and -1 fall just outside. The last two
    // entries are malformed spans: one ends before it begins, the other ends in NaN, for which
    // every ordered comparison is false.
    for (const auto& [id, argument] : std::vector<std::pair<int, juce::var>> {
             { selectSide, 2 }, { selectSide, -1 }, { removeSide, 2 }, { removeSide, -1 }, { 16, 1 }, { -1, 1 },
             { 99, juce::var() }, { setSideTimes, span (10.0, 5.0) }, { setSideTimes, span (0.0, std::nan ("")) } })
    {
        host->sendCommand (id, argument);
        EXPECT_EQ (sideSpans (host), (Spans { { 0.0, 100.0 }, { 100.0, 200.0 } })) << "command " << id;
        EXPECT_EQ (host->selectedSideIndex, 0) << "command " << id;
        EXPECT_EQ (host->getSessionElement().toString(), before) << "command " << id;
    }

    // A span that ends before it begins leaves the engine and the project times alone.
    std::vector<std::pair<double, double>> engineSpans;
    host->engine.getSideSpans (engineSpans);
    EXPECT_DOUBLE_EQ (engineSpans[0].second, 100.0);
    EXPECT_EQ (host->getParamController().getManager().getProperty ("project_end_time_sec"), "0:01:40.000");
}

TEST (Commands, SideTimesSetTheEngineAndTheProjectTimesWithAnUndoStep)
{
    ProcessorHarness host;
    host.prepare (48000.0, 256);
    host->sendCommand (setSideTimes, span (1.5, 61.25));

    const auto& manager = host->getParamController().getManager();
    EXPECT_EQ (manager.getProperty ("project_begin_time_sec"), "0:00:01.500");
    EXPECT_EQ (manager.getProperty ("project_end_time_sec"), "0:01:01.250");

    // The pointer is read again after further setSideTimes commands, so the test relies on them
    // updating this model in place and not replacing it.
    const auto* side = host->engine.lathe.selectedModel();
    ASSERT_NE (side, nullptr);
    const auto factor = (std::int64_t) host->engine.oversamplingFactor;
    // The model counts oversampled frames: 1.5 s is 72000 host frames and 61.25 s is 2940000, each
    // times the factor. The level recorder's start, checked below, stays in host frames.
    EXPECT_EQ (side->beginSample, 72000 * factor);
    EXPECT_EQ (side->endSample, 2940000 * factor);
    // Its levels too: 59.75 s hold 19 complete 3-second slots.
    EXPECT_EQ (host->engine.levelRecorders[0].slots.size(), 19u);
    EXPECT_EQ (host->engine.levelRecorders[0].startSample, 72000);

    // Times beyond a side's longest span or after the latest begin are bounded as every side's
    // are; the engine cuts the milliseconds the texts keep.
    host->sendCommand (setSideTimes, span (10.0, 1.0e12));
    EXPECT_EQ (manager.getProperty ("project_end_time_sec"), formatTimeText (10.0 + longestEditedSideSeconds));
    // The begin is rounded to the millisecond, from 30.0004 to 30.000 s before the limit, and the
    // end is cut back to the limit. That leaves 30 s, or ten 3-second slots.
    host->sendCommand (setSideTimes, span (longestProjectSeconds - 30.0004, longestProjectSeconds + 600.0));
    EXPECT_EQ (manager.getProperty ("project_begin_time_sec"), formatTimeText (longestProjectSeconds - 30.0));
    EXPECT_EQ (manager.getProperty ("project_end_time_sec"), formatTimeText (longestProjectSeconds));
    EXPECT_EQ (side->beginSample, (std::int64_t) ((longestProjectSeconds - 30.0) * 48000.0) * factor);
    EXPECT_EQ (host->engine.levelRecorders[0].slots.size(), 10u);
}

// The commands build no session that a restore would cut: a side is added only where it fits
// whole beside the others (a refused one leaves the host state and the undo history as they
// were), and typed times take no more than the other sides leave. The spans they build come back
// whole in a new instance.
TEST (Commands, SidesStayWithinWhatARestoredSessionKeeps)
{
    // Returns the state as the host would save it, for byte-by-byte comparison and for loading
    // into another instance.
    const auto save = [] (ProcessorHarness& host)
    {
        juce::MemoryBlock block;
        host->getStateInformation (block);
        return block;
    };

    ProcessorHarness host;
    makeSides (host, { { 0.0, 1200.0 } });
    host->sendCommand (addSide, 0);
    host->sendCommand (addSide, 0);
    ASSERT_EQ (sideSpans (host), (Spans { { 0.0, 1200.0 }, { 1200.0, 2400.0 }, { 2400.0, 3600.0 } }));

    // A fourth side of twenty minutes would pass the session's 70.
    const auto& controller = host->getParamController();
    // State, undo position and undo text are all taken before the refused command, since a stray
    // undo step need not show in the saved state.
    const auto state = save (host);
    const auto undoStep = controller.getUndoHistory().getCurrent();
    const auto undoText = controller.getUndoToolTip();
    host->sendCommand (addSide, 0);
    EXPECT_EQ (host->discSides.size(), 3u);
    EXPECT_EQ (host->engine.lathe.sides.size(), 3u);
    EXPECT_EQ (controller.getUndoHistory().getCurrent(), undoStep);
    EXPECT_EQ (controller.getUndoToolTip(), undoText);
    EXPECT_EQ (save (host), state);

    // Typed times: a side takes what the others leave, and never more than 35 minutes.
    host->sendCommand (setSideTimes, span (0.0, 3000.0));
    host->sendCommand (storeSide, {});
    EXPECT_EQ (sideSpans (host)[0], (std::pair { 0.0, 1800.0 }));
    host->sendCommand (selectSide, 2);
    // The others now take 1800 + 1200 = 3000 s, so exactly 1200 are left and the span is kept
    // whole. Only lengths count against the total; the gap before 5000 s does not.
    host->sendCommand (setSideTimes, span (5000.0, 5000.0 + 1200.0));
    host->sendCommand (storeSide, {});
    EXPECT_EQ (sideSpans (host)[2], (std::pair { 5000.0, 6200.0 }));

    ProcessorHarness fresh;
    const auto built = save (host);
    fresh->setStateInformation (built.getData(), (int) built.getSize());
    EXPECT_EQ (sideSpans (fresh), sideSpans (host));

    // In the single-side form the one side keeps at most the longest side's span.
    ProcessorHarness single;
    single->sendCommand (removeSide, 0);
    single->sendCommand (setSideTimes, span (0.0, 3000.0));
    EXPECT_EQ (single->getParamController().getManager().getProperty ("project_end_time_sec"), formatTimeText (longestEditedSideSeconds));
}

TEST (Commands, NewSeedsComeFromTheSeedGeneratorAndReachThePickupDesign)
{
    ProcessorHarness host;
    host.prepare (44100.0, 64);
    // Copies the generator before any command draws from it, so the copy yields the same sequence
    // and predicts each seed.
    auto expected = host->seedGenerator;
    auto& pickup = host.parameter (ParamIndex::PickupType);

    for (int round = 0; round < 2; ++round)
    {
        // Clears the flag in each round, so that finding it set afterwards proves that this
        // command raised it.
        pickup.testAndClearChangeBits (Parameter::processorChange);
        host->sendCommand (newSeed, {});

        const int drawn = expected.nextInt (ZemOrvaneTwAudioProcessor::seedRange);
        EXPECT_EQ (host->seed, drawn);
        EXPECT_GE (host->seed, 0);
        EXPECT_LE (host->seed, 9999998);
        EXPECT_EQ (host->engine.lathe.seed, drawn);
        EXPECT_TRUE (pickup.testChangeBits (Parameter::processorChange));
    }
}

TEST (Commands, ANewSeedThatComesInWhileAnotherModeIsBuiltIsKept)
{
    // The engine of a quality change is built with the seed of its start; a seed drawn while it
    // is built must not be lost when that engine comes in.
    ProcessorHarness host;
    host.prepare (44100.0, 64);

    for (int round = 0; round < 12; ++round)
    {
        SCOPED_TRACE (testing::Message() << "round " << round);
        // The modes alternate so that each round after the first asks for a real change. The waits
        // of 0, 250, 500 and 750 microseconds place the new seed at different moments of the
        // build.
        const int mode = round % 2 == 0 ? LatheEngine::eco : LatheEngine::precise;
        std::thread change ([&] { host->setQualityMode (mode); });
        std::this_thread::sleep_for (std::chrono::microseconds (250 * (round % 4)));
        host->sendCommand (newSeed, {});
        // The engine is read only after the join, when the mode change has finished.
        change.join();

        EXPECT_EQ (host->engine.qualityMode, mode);
        EXPECT_EQ (host->engine.lathe.seed, host->seed);
    }
}

TEST (Commands, ClearingSideAudioForgetsSlotsAndLevels)
{
    ProcessorHarness host;
    host->sendCommand (setSideTimes, span (0.0, 30.0));

    auto& side = *host->engine.lathe.selectedModel();
    // Six floats make one slot, so 60 floats restore ten slots; the check on writtenCount confirms
    // this before the clear.
    std::vector<float> slots (6 * 10, 0.25f);
    side.restoreSlots (slots.data(), slots.size() * sizeof (float));
    auto& track = host->engine.levelRecorders[0];
    // Fills the level track with values unlike the cleared ones, so the checks below cannot pass
    // on what was there from the start.
    track.slots.assign (10, { 0.5, 0.5, 0.1, 0.1 });
    track.lastSample = 1234;
    ASSERT_EQ (side.live.writtenCount, 10);

    host->sendCommand (clearSideAudio, {});

    EXPECT_EQ (side.live.writtenCount, 0);
    EXPECT_FALSE (side.live.hasCurrent.load());
    // A peak of -1 marks a slot without a measurement, which sets it apart from a silent one with
    // peak 0. In the same way, a lastSample of -1 stands for no frame, as 0 is a valid position.
    for (const auto& slot : track.slots)
        EXPECT_EQ (slot.peakLeft, -1.0);
    EXPECT_EQ (track.lastSample, -1);
}

TEST (Commands, SmallCommandsSetTheirFields)
{
    ProcessorHarness host;

    host->sendCommand (setProjectName, "Side A master");
    EXPECT_EQ (host->projectName, "Side A master");

    host->sendCommand (setGrooveRecording, true);
    EXPECT_TRUE (host->engine.lathe.grooveRecording);
    host->sendCommand (setGrooveRecording, false);
    EXPECT_FALSE (host->engine.lathe.grooveRecording);

    // The host's address serves only as a pointer that is not null; the command must reset it.
    host->lastPlacementModel = &host;
    host->sendCommand (rearmPlacementModel, {});
    EXPECT_EQ (host->lastPlacementModel, nullptr);

    // The marks are typed out of order on purpose: they end up in a set, which keeps them
    // ascending.
    host->getParamController().setNamedValue ("markers", "0:00:30.000 0:00:10.000", false);
    host->sendCommand (reloadMarkers, {});
    EXPECT_EQ (host->engine.lathe.selectedModel()->trackMarks, (std::set<double> { 10.0, 30.0 }));
}

TEST (Commands, TheEditorsCopiesOfTheSideAttributesAndProjectNameFollowEveryWrite)
{
    ProcessorHarness host;
    // Compares the editor's copies with the session attributes themselves, so a command that
    // updates only one of the two is caught.
    const auto copiesMatch = [&]
    {
        EXPECT_EQ (host->getSelectedSideAttribute(), sessionAttribute (host, "side_selected"));
        EXPECT_EQ (host->getSideCountAttribute(), sessionAttribute (host, "side_count"));
    };
    copiesMatch();
    EXPECT_EQ (host->getSideCountAttribute(), 1);

    makeSides (host, { { 0.0, 10.0 }, { 10.0, 20.0 }, { 20.0, 30.0 } });
    host->sendCommand (selectSide, 2);
    copiesMatch();
    EXPECT_EQ (host->getSelectedSideAttribute(), 2);
    EXPECT_EQ (host->getSideCountAttribute(), 3);

    // Removes the side that is both last and selected, so the selection and the count must both
    // change.
    host->sendCommand (removeSide, 2);
    copiesMatch();
    EXPECT_EQ (host->getSideCountAttribute(), 2);

    host->sendCommand (setProjectName, "Side project");
    EXPECT_EQ (host->getProjectName(), "Side project");

    // Saving writes the attributes again; a restore brings the copies and the name back.
    juce::MemoryBlock state;
    host->getStateInformation (state);
    copiesMatch();

    // A new instance starts with its own defaults, so matching values here can only come from the
    // restored state.
    ProcessorHarness restored;
    restored->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (restored->getSelectedSideAttribute(), host->getSelectedSideAttribute());
    EXPECT_EQ (restored->getSideCountAttribute(), 2);
    EXPECT_EQ (restored->getProjectName(), "Side project");
}
