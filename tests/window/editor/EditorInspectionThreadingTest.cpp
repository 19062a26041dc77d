// The main editor on a real X display switching between the groove microscope and the disc
// statistics again and again, while a host thread runs audio blocks through the real processor
// and the 3D view draws its frames on JUCE's OpenGL thread (Mesa): run it under ThreadSanitizer
// to see the hand-overs between the three threads and the processor's own refresh thread.
#include "core/MessagePump.h"
#include "processor/ParameterTable.h"
#include "support/ProcessorHarness.h"
#include "ui/editor/ZemOrvaneTwAudioProcessorEditor.h"
#include "window/GlTestView.h"
#include "support/HostAudioThread.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
using testsupport::HostAudioThread;
using testsupport::ProcessorHarness;
using Editor = ZemOrvaneTwAudioProcessorEditor;

constexpr double rate = 48000.0;
constexpr int blockSize = 256;
/** Generous for a loaded machine; sanitizer builds wait longer. */
const int waitLimitMs = testsupport::glWaitMs (60000);

/** What went wrong in the openings, counted rather than reported 200 times over. */
struct Misses
{
    int emptyGrooves = 0, staleGrooves = 0, emptyStatistics = 0, emptyRefreshes = 0;
};
} // namespace

TEST (EditorInspectionThreading, TwoHundredMicroscopeAndStatisticsOpeningsWhileAudioRunsAndTheViewDraws)
{
    ProcessorHarness host;
    host.prepare (rate, blockSize);
    host.playHead.playing = true;
    ASSERT_TRUE (host.parameter (ParamIndex::HostPlayHeadSync).getBoolValue());

    auto editor = std::make_unique<Editor> (host.processor());
    auto& page = editor->inspectionPage;
    auto& view = page.microscope;

    // The view's animation reads its clock once in every frame it draws: the count of drawn
    // frames. Set before the page shows, so before the OpenGL thread starts.
    std::atomic<int> framesDrawn { 0 };
    view.clockMs = [&framesDrawn] {
        ++framesDrawn;
        return juce::Time::getMillisecondCounterHiRes();
    };

    editor->setTopLeftPosition (50, 50);
    editor->addToDesktop (0);
    editor->setVisible (true);
    ASSERT_TRUE (messagepump::pumpUntil ([&] { return editor->isShowing(); }, waitLimitMs));

    HostAudioThread audio (host, rate, blockSize);

    // The editor's own frames fetch the side's placement once the refresh thread has placed it.
    ASSERT_TRUE (messagepump::pumpUntil ([&] { return editor->coarseModel != nullptr && audio.blocksDone() > 20; }, waitLimitMs))
        << "no placement model after " << audio.blocksDone() << " blocks";

    // The view has begun a frame since the data was handed over: it draws while the editor
    // goes on to the next hand-over. Frames come only when asked for.
    const auto viewDraws = [&] {
        const int from = framesDrawn.load();
        view.changeInputs ([] (ViewFrameInputs&) {});
        return messagepump::pumpUntil ([&] { return framesDrawn.load() > from; }, waitLimitMs);
    };

    // The first opening starts the view's OpenGL context.
    editor->buttonClicked (&editor->microscopeButton);
    if (! messagepump::pumpUntil ([&] { return view.areTexturesLoaded(); }, waitLimitMs))
        FAIL() << "the 3D view did not draw";
    editor->buttonClicked (&editor->coarseModelButton);

    constexpr int openings = 200;
    Misses misses;
    std::int64_t newestShown = -1;
    for (int opening = 0; opening < openings; ++opening)
    {
        // Audio cuts more groove between two openings (the ring records outside the microscope).
        const int blocksBefore = audio.blocksDone();
        ASSERT_TRUE (messagepump::pumpUntil ([&] { return audio.blocksDone() >= blocksBefore + 4; }, waitLimitMs));

        editor->buttonClicked (&editor->microscopeButton);
        // The snapshot is prepared on the view's worker and handed over once ready.
        ASSERT_TRUE (messagepump::pumpUntil ([&] { return ! editor->isPreparingGrooveSnapshot(); }, waitLimitMs)) << "opening " << opening;
        if (view.groovePoints == nullptr || view.groovePoints != &editor->grooveSnapshot->points || view.groovePointCount == 0)
            ++misses.emptyGrooves;
        else
        {
            const auto newest = editor->grooveSnapshot->lastPosition;
            if (newest <= newestShown)
                ++misses.staleGrooves;
            newestShown = newest;
        }
        ASSERT_TRUE (viewDraws()) << "opening " << opening;

        editor->buttonClicked (&editor->coarseModelButton);
        if (view.coarseRecords != &editor->coarseRecords || editor->coarseRecords.empty())
            ++misses.emptyStatistics;
        ASSERT_TRUE (viewDraws()) << "opening " << opening;

        page.buttonClicked (&page.refreshButton);
        if (view.coarseRecords != &editor->coarseRecords || editor->coarseRecords.empty())
            ++misses.emptyRefreshes;
        ASSERT_TRUE (viewDraws()) << "opening " << opening;
    }

    EXPECT_EQ (misses.emptyGrooves, 0) << "microscope openings without groove points";
    EXPECT_EQ (misses.emptyStatistics, 0) << "disc statistics openings without coarse records";
    EXPECT_EQ (misses.emptyRefreshes, 0) << "refreshes without coarse records";
    EXPECT_EQ (misses.staleGrooves, 0) << "microscope openings that showed no newer groove";

    // Back on the lathe page, then the editor closes while the audio still runs.
    editor->backToLatheRequested();
    EXPECT_TRUE (editor->mainPage.isVisible());
    editor->removeFromDesktop();
    editor.reset();
}
