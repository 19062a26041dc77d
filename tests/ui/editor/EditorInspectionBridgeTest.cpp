// The main editor's switch to the inspection page's two views and the data it hands them: the
// prepared groove snapshot in the microscope, the held placement model in the disc statistics.
#include "core/MessagePump.h"
#include "processor/CommandIds.h"
#include "processor/ParameterTable.h"
#include "support/ProcessorHarness.h"
#include "support/ScopedDataFolder.h"
#include "support/ScriptedProcessor.h"
#include "ui/editor/ZemOrvaneTwAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>

namespace
{
using namespace ParamIndex;
using Editor = ZemOrvaneTwAudioProcessorEditor;

// Query ids, used as keys into the scripted processor's table. offer() fills these two entries,
// and erasing one takes that answer away again.
constexpr int snapshotQuery = 3;
constexpr int modelQuery = 2;

/** A straight groove of `n` points at 1000 points per second, its newest at `lastPosition`. */
GrooveBuffer::Buffer::Ptr snapshotOf (std::size_t n, std::int64_t lastPosition)
{
    // The position counts points, so the window runs from lastPosition - n + 1 to lastPosition:
    // 400 points ending at 5000 cover 4601 to 5000, or 4.601 s to 5.0 s at this rate.
    GrooveBuffer::Buffer::Ptr snapshot = new GrooveBuffer::Buffer();
    snapshot->rate = 1000.0;
    snapshot->rpm = 600.0;
    snapshot->fillCount = n;
    snapshot->lastPosition = lastPosition;
    // The first two values lie 50 um apart in each point, so a point whose two edges are equal
    // later on can only have been changed by the preparation.
    snapshot->points.assign (n, GroovePoint { 0.1 - 25e-6, 0.1 + 25e-6, 0.0, 0.1 });
    snapshot->lateralLevel.assign (n, 0.25f);
    snapshot->verticalLevel.assign (n, -0.25f);
    return snapshot;
}

CoarsePlacementModel::Ptr modelOf (int count)
{
    // Record i lies 0.3 um further in than the one before, has a half width of 20 um, and its
    // lateral peak cycles through 0 to 6 um. The expected land and normalisers further down are
    // worked out from these three numbers.
    CoarsePlacementModel::Ptr model = new CoarsePlacementModel();
    for (int i = 0; i < count; ++i)
    {
        GrooveRecord g;
        g.radius = 0.14 - 3e-7 * i;
        g.negHalfWidth = -20e-6;
        g.lateralMax = 1e-6 * (i % 7);
        model->records.push_back (g);
    }
    // The count is kept beside the vector and has to agree with its size.
    model->recordCount = count;
    return model;
}

struct EditorInspectionBridgeTest : ::testing::Test
{
    // Declaration order matters: the folder exists before the processor, and the processor before
    // the editor that refers to it. Destruction runs the other way round, so the editor goes
    // first.
    testsupport::ScopedDataFolder data;
    testsupport::ScriptedProcessor processor { testsupport::ProcessorHarness::testOptions() };
    Editor editor { processor };
    InspectionPage& page = editor.inspectionPage;

    Parameter& parameter (int index) { return processor.getParamController().getManager().getParameter (index); }

    // The var holds a counted reference, so the offered object lives on in the table after the
    // caller's pointer is gone. A second offer replaces the first.
    void offer (GrooveBuffer::Buffer::Ptr snapshot) { processor.queryTable[snapshotQuery] = juce::var (snapshot.get()); }
    void offer (CoarsePlacementModel::Ptr model) { processor.queryTable[modelQuery] = juce::var (model.get()); }

    std::vector<juce::var> recordingSwitches() const { return processor.argumentsOf (CommandId::setGrooveRecording); }

    /** Opens a mode and, for the microscope, waits until its snapshot is prepared and shown. */
    void open (int mode)
    {
        editor.updateDiscStatistics (mode);
        // The prepared result arrives through the message loop, so the loop has to be pumped here;
        // merely sleeping would never deliver it.
        ASSERT_TRUE (messagepump::pumpUntil ([this] { return ! editor.isPreparingGrooveSnapshot(); }, 10000));
    }
};

TEST_F (EditorInspectionBridgeTest, ModeChangesSwitchTheRecordingAndTheSameModeOnlyRenewsTheProjectName)
{
    auto first = snapshotOf (400, 5000);
    offer (first);
    // Commands logged up to this point would otherwise be counted among the recording switches
    // below.
    processor.commandLog.clear();

    open (1);
    EXPECT_EQ (recordingSwitches(), std::vector<juce::var> { false });
    EXPECT_EQ (page.titleLabel.getText(), "Microscope");
    EXPECT_TRUE (page.isVisible());
    EXPECT_FALSE (editor.mainPage.isVisible());
    // Comparing addresses shows that the microscope reads the snapshot's own vector and not a copy
    // of it.
    EXPECT_EQ (page.microscope.groovePoints, &first->points);

    // Opening the microscope again fetches nothing new.
    offer (snapshotOf (300, 6000));
    // Set without a notification, so the typed text reaches nobody else and the reopening has a
    // stale name to replace.
    page.projectNameEditor.setText ("typed", juce::dontSendNotification);
    open (1);
    EXPECT_EQ (page.projectNameEditor.getText(), processor.getProjectName());
    EXPECT_EQ (page.microscope.groovePoints, &first->points);
    EXPECT_EQ (page.microscope.groovePointCount, 400u);
    EXPECT_EQ (recordingSwitches().size(), 1u);

    editor.updateDiscStatistics (2);
    EXPECT_EQ (page.titleLabel.getText(), "Disc Statistics");
    editor.updateDiscStatistics (0);
    // One switch for each real change of mode: off for the microscope, on for the disc statistics,
    // on again for the lathe page. The extra parentheses keep the macro from splitting its
    // argument at the commas.
    EXPECT_EQ (recordingSwitches(), (std::vector<juce::var> { false, true, true }));
    EXPECT_TRUE (editor.mainPage.isVisible());
    EXPECT_FALSE (page.isVisible());
    EXPECT_EQ (processor.getInspectionMode(), 0);
}

TEST_F (EditorInspectionBridgeTest, EachModeShowsItsOwnControlsAndAThresholdOnlyForItsCategoryInTheDiscStatistics)
{
    // The order has to match page.categoryButtons, because the loop below compares the two by
    // index.
    const std::array<juce::Slider*, 4> thresholds { &editor.excursionThresholdSlider, &editor.widthThresholdSlider,
                                                    &editor.velocityThresholdSlider, &editor.landThresholdSlider };
    offer (snapshotOf (400, 5000));
    open (1);
    for (auto* c : std::initializer_list<juce::Component*> { &page.meshDetailCombo, &page.wireframeButton, &page.lightAngleSlider,
                                                              &page.cutterIllustration, &page.grooveReadButton })
        EXPECT_TRUE (c->isVisible()) << c->getName();
    for (auto* c : std::initializer_list<juce::Component*> { &page.heatmapLabel, &page.reportButton, &page.discReadButton,
                                                              &page.sideCombo, &page.colourCircle })
        EXPECT_FALSE (c->isVisible()) << c->getName();
    for (auto* slider : thresholds)
        EXPECT_FALSE (slider->isVisible());

    editor.updateDiscStatistics (2);
    EXPECT_FALSE (page.meshDetailCombo.isVisible());
    EXPECT_FALSE (page.grooveReadButton.isVisible());
    EXPECT_TRUE (page.heatmapLabel.isVisible());
    EXPECT_TRUE (page.discReadButton.isVisible());
    int shown = 0;
    for (std::size_t i = 0; i < thresholds.size(); ++i)
    {
        EXPECT_EQ (thresholds[i]->isVisible(), page.categoryButtons[i].getToggleState()) << i;
        shown += thresholds[i]->isVisible() ? 1 : 0;
    }
    // No more than one category may have its threshold out; none at all would pass as well.
    EXPECT_LE (shown, 1);
}

TEST_F (EditorInspectionBridgeTest, TheMicroscopeGetsThePreparedSnapshotAndKeepsThePlayHeadInsideTheNewWindow)
{
    auto first = snapshotOf (400, 5000);  // 4.601 s to 5.0 s
    offer (first);
    open (1);
    EXPECT_TRUE (first->statisticsDone);
    EXPECT_EQ (first->points[0].outerEdge, first->points[0].innerEdge);  // soft end
    EXPECT_EQ (editor.microscopeButton.getButtonText(), "Inspect last 0.4 sec");
    EXPECT_EQ (page.microscope.groovePointCount, 400u);
    EXPECT_DOUBLE_EQ (page.microscope.dataRate, 1000.0);
    EXPECT_EQ (page.thumbnail.thumbnail->getNumChannels(), 2);
    EXPECT_DOUBLE_EQ (page.thumbnail.thumbnail->getTotalLength(), 0.4);
    // The window's first point, 5000 - 400 + 1 = 4601, at 1000 points per second.
    EXPECT_NEAR (page.inspectedStartSec, 4.601, 1e-9);

    struct Case { std::int64_t lastPosition; double playHead, expected; };
    // The cases build on each other. The first starts from the window at 4.601 s, so 0.3 means
    // 4.901 s, which is 0.2 s into the window from 4.701 s. The second starts from that window, so
    // 0.3 means 5.001 s, which the new window no longer holds, and the play head goes to 0.
    for (const auto& c : { Case { 5100, 0.3, 0.2 },    // 4.901 s lies in 4.701 .. 5.1
                           Case { 6000, 0.3, 0.0 } })  // 5.001 s lies before 5.601
    {
        page.setPlayHeadSec (0, c.playHead);
        // Leaving first is necessary, since opening the mode that is already on would not fetch
        // the new snapshot.
        editor.updateDiscStatistics (0);
        offer (snapshotOf (400, c.lastPosition));
        open (1);
        EXPECT_NEAR (page.playHeadOverlay.getPositionSec(), c.expected, 1e-9) << c.lastPosition;
    }
}

TEST_F (EditorInspectionBridgeTest, TheMicroscopeShowsBlankAtOnceAndOnlyTheNewestPreparationArrives)
{
    // The first snapshot's preparation is held up on the worker until the test lets it go.
    juce::WaitableEvent release;
    // Atomic because the hook counts on the worker while the test reads the counter on its own
    // thread.
    std::atomic<int> taken { 0 };
    processor.beforeSnapshot = [&] {
        // Only the call that finds the counter at 0 waits; later ones run straight through. The
        // timeout keeps a failing test from hanging the worker for good.
        if (taken++ == 0)
            release.wait (10000);
    };
    auto first = snapshotOf (400, 5000);
    offer (first);

    editor.updateDiscStatistics (1);
    EXPECT_TRUE (page.isVisible());
    EXPECT_FALSE (editor.mainPage.isVisible());
    EXPECT_TRUE (editor.isPreparingGrooveSnapshot());
    EXPECT_EQ (page.microscope.groovePoints, nullptr);
    EXPECT_EQ (page.categoryValueLabels[0].getText(), "-");
    // Wait until the worker is really inside the hook, so that what gets dropped is a running
    // preparation and not one still queued.
    ASSERT_TRUE (messagepump::pumpUntil ([&] { return taken.load() == 1; }, 10000));

    // "Back to Lathe" and a new opening while the worker is still busy with the first: both
    // honoured at once, and the first one's result is dropped.
    editor.backToLatheRequested();
    EXPECT_TRUE (editor.mainPage.isVisible());
    EXPECT_FALSE (editor.isPreparingGrooveSnapshot());
    auto second = snapshotOf (300, 6000);
    offer (second);
    editor.updateDiscStatistics (1);
    // Released only after the second opening, so the late first result meets an editor that
    // already expects another one.
    release.signal();
    ASSERT_TRUE (messagepump::pumpUntil ([this] { return ! editor.isPreparingGrooveSnapshot(); }, 10000));
    EXPECT_EQ (editor.grooveSnapshot, second);
    EXPECT_EQ (page.microscope.groovePoints, &second->points);
    EXPECT_EQ (page.microscope.groovePointCount, 300u);
    EXPECT_EQ (editor.microscopeButton.getButtonText(), "Inspect last 0.3 sec");

    // Left for the disc statistics while a preparation runs: nothing arrives afterwards.
    taken = 0;
    editor.updateDiscStatistics (0);
    offer (first);
    editor.updateDiscStatistics (1);
    ASSERT_TRUE (messagepump::pumpUntil ([&] { return taken.load() == 1; }, 10000));
    editor.updateDiscStatistics (2);
    release.signal();
    // There is no event to wait for when nothing should happen, so a late result gets 300 ms in
    // which it could show up.
    messagepump::pumpFor (300);
    EXPECT_EQ (editor.grooveSnapshot, nullptr);
    EXPECT_EQ (page.microscope.groovePoints, nullptr);
    // The flag covers both rounds, as this snapshot was offered and dropped in each of them.
    EXPECT_FALSE (first->statisticsDone) << "the dropped preparation went on";
}

TEST_F (EditorInspectionBridgeTest, TheGrooveStripScalesTheSpansLoudestPointToItsBandsInTheWaveformBlue)
{
    // A burst of 3 um of excursion (level 0.02) in an otherwise silent groove.
    auto quiet = snapshotOf (400, 5000);
    for (std::size_t i = 0; i < 400; ++i)
    {
        // The two peaks differ on purpose: the larger one, 0.02, sets the zoom, 1 / 0.02 = 50.
        quiet->lateralLevel[i] = i >= 100 && i < 200 ? (i % 2 == 0 ? 0.02f : -0.015f) : 0.0f;
        quiet->verticalLevel[i] = 0.0f;
    }
    offer (quiet);
    open (1);
    auto& strip = page.thumbnail;
    EXPECT_FLOAT_EQ (strip.verticalZoom, 50.0f);
    for (const double at : { 0.0, 0.5, 1.0 })
        EXPECT_EQ (strip.fill.getColourAtPosition (at), juce::Colour (0xff8bb9e7)) << at;

    // Silence is not blown up beyond 1.5 um to the band's edge.
    for (auto& level : quiet->lateralLevel)
        level *= 1e-3f;
    editor.updateDiscStatistics (0);
    open (1);
    EXPECT_FLOAT_EQ (strip.verticalZoom, 100.0f);

    // The disc statistics' series come scaled to a peak of 1 already.
    editor.coarseModel = modelOf (600);
    parameter (HostPlayHeadSync).setValue (1.0);
    editor.updateDiscStatistics (2);
    EXPECT_FLOAT_EQ (strip.verticalZoom, 1.0f);
}

TEST_F (EditorInspectionBridgeTest, AnUnshowableOrMissingSnapshotShowsEmpty)
{
    auto broken = snapshotOf (400, 5000);
    // One more than the 400 points the vectors hold, so the snapshot contradicts itself and must
    // not be read.
    broken->fillCount = 401;
    offer (broken);
    open (1);
    EXPECT_FALSE (broken->statisticsDone);
    EXPECT_EQ (page.microscope.groovePointCount, 0u);
    EXPECT_EQ (page.thumbnail.thumbnail->getTotalLength(), 0.0);

    editor.updateDiscStatistics (0);
    processor.queryTable.erase (snapshotQuery);
    open (1);
    EXPECT_EQ (page.microscope.groovePointCount, 0u);
}

TEST_F (EditorInspectionBridgeTest, TheDiscStatisticsNeedHostSyncAndAModel)
{
    editor.coarseModel = modelOf (600);
    // A model is there, so the empty records that follow are due to the sync being off.
    parameter (HostPlayHeadSync).setValue (0.0);
    editor.updateDiscStatistics (2);
    // The page points at the editor's own vector even while that is empty, and so sees later
    // refills without being told.
    ASSERT_EQ (page.microscope.coarseRecords, &editor.coarseRecords);
    EXPECT_TRUE (editor.coarseRecords.empty());
    EXPECT_DOUBLE_EQ (page.microscope.dataRate, coarseRecordsPerSecond);
    EXPECT_EQ (page.playHeadOverlay.getPositionSec(), 0.0);

    parameter (HostPlayHeadSync).setValue (1.0);
    editor.coarseModel = nullptr;
    // Reloads the data without a change of mode, this time with the sync on and only the model
    // absent.
    editor.refreshInspectionData (false);
    EXPECT_TRUE (editor.coarseRecords.empty());
}

TEST_F (EditorInspectionBridgeTest, SwitchingToTheDiscStatisticsFollowsTheHostAndTheRefreshButtonKeepsThePlayHead)
{
    parameter (HostPlayHeadSync).setValue (1.0);
    parameter (DiscSpeedRPM).setValue (1.0);  // 45 rpm
    offer (snapshotOf (400, 5000));
    offer (modelOf (600));
    editor.refreshRequested();
    open (1);

    // The host's position, which the play head must take over when the mode changes.
    editor.lastRelativePosition = 1.5;
    editor.updateDiscStatistics (2);
    ASSERT_EQ (editor.coarseRecords.size(), 600u);
    // Between the records 260 apart the radius falls by 78 um. Less the 40 um groove width and the
    // 1 um swing of record 400 (400 % 7 = 1), 37 um of land remain.
    EXPECT_NEAR (editor.coarseRecords[400].land, 260 * 3e-7 - 40e-6 - 1e-6 * (400 % 7), 1e-12);  // outer wall swings
    EXPECT_EQ (editor.coarseSeries.getNumChannels(), 4);
    EXPECT_EQ (editor.coarseSeries.getNumSamples(), 600);
    EXPECT_FLOAT_EQ (page.categoryNormalisers[0], 6e-6f);
    // A series of zeros gets the normaliser 1 and not its peak of 0.
    EXPECT_FLOAT_EQ (page.categoryNormalisers[2], 1.0f);  // no velocity anywhere
    EXPECT_NEAR (page.playHeadOverlay.getPositionSec(), 1.5, 1e-9);

    page.setPlayHeadSec (0, 2.0);
    // The host position is still 1.5, so staying at 2.0 shows that a refresh does not follow the
    // host as the change of mode did.
    editor.refreshRequested();
    EXPECT_NEAR (page.playHeadOverlay.getPositionSec(), 2.0, 1e-9);
}

/** Two sides, each with its own placement model, answered as the product answers query 2: a
    model only once (an unchanged one gives nothing) until the editor asks for it again. */
struct TwoSidedProcessor : testsupport::ScriptedProcessor
{
    using ScriptedProcessor::ScriptedProcessor;

    // The record counts differ so that a size alone tells which side's model is on show.
    std::array<CoarsePlacementModel::Ptr, 2> models { modelOf (600), modelOf (250) };
    int side = 0;
    // Kept for comparing addresses only; it is never dereferenced and owns nothing.
    const void* lastAnswered = nullptr;

    juce::var queryData (int id) override
    {
        if (id != modelQuery)
            return ScriptedProcessor::queryData (id);
        auto* model = models[(std::size_t) side].get();
        // A side without a model ends here too when nothing has been answered since the last
        // reset, because null equals null.
        if (model == lastAnswered)
            return {};
        lastAnswered = model;
        return juce::var (model);
    }

    void performCommand (int id, const juce::var& argument) override
    {
        // The base class goes first, so the command is on record for argumentsOf() whatever the
        // side switch then sets off.
        ScriptedProcessor::performCommand (id, argument);
        if (id == CommandId::selectSide)
            switchSide (argument);
        else if (id == CommandId::rearmPlacementModel)
            lastAnswered = nullptr;
    }

    void switchSide (int index)
    {
        // The side changes before the attributes announce it, so a query made in response already
        // finds the new side's model.
        side = index;
        writeSideAttributes (index, 2);
    }
};

TEST (EditorInspectionSides, TheDiscStatisticsFollowASideChosenInTheBoxOrByTheProcessor)
{
    testsupport::ScopedDataFolder data;
    TwoSidedProcessor processor { testsupport::ProcessorHarness::testOptions() };
    processor.getParamController().getManager().getParameter (HostPlayHeadSync).setValue (1.0);
    processor.writeSideAttributes (0, 2);
    Editor editor { processor };
    auto& page = editor.inspectionPage;

    // The frame thread runs; the statistics are shown for side A.
    ASSERT_TRUE (messagepump::pumpUntil ([&] { return page.sideCombo.getNumItems() == 2; }, 5000));
    editor.updateDiscStatistics (2);
    editor.refreshRequested();
    ASSERT_EQ (editor.coarseRecords.size(), 600u);

    // Box, records, series and model must agree at the same moment; a mix of two sides does not
    // count. Box ids start at 1 because JUCE keeps 0 for no selection.
    const auto showsSide = [&] (int index)
    {
        const auto count = (std::size_t) processor.models[(std::size_t) index]->recordCount;
        return page.sideCombo.getSelectedId() == index + 1 && editor.coarseRecords.size() == count
               && editor.coarseSeries.getNumSamples() == (int) count && editor.coarseModel == processor.models[(std::size_t) index];
    };

    // Chosen in the page's box.
    page.sideCombo.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (processor.argumentsOf (CommandId::selectSide), std::vector<juce::var> { 1 });
    EXPECT_TRUE (messagepump::pumpUntil ([&] { return showsSide (1); }, 5000));

    // Switched by the processor, whose poll handed the new side's model out before the editor
    // saw the side change: the editor asks for it again.
    processor.side = 0;
    processor.queryNow (modelQuery);
    processor.writeSideAttributes (0);
    EXPECT_TRUE (messagepump::pumpUntil ([&] { return showsSide (0); }, 5000));

    // A side without a finished model shows none, never the side before it.
    processor.models[1] = nullptr;
    processor.lastAnswered = nullptr;
    page.sideCombo.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_TRUE (messagepump::pumpUntil ([&] { return editor.coarseModel == nullptr && page.sideCombo.getSelectedId() == 2; }, 5000));
    EXPECT_TRUE (editor.coarseRecords.empty());
    EXPECT_EQ (editor.coarseSeries.getNumSamples(), 0);
}
} // namespace
