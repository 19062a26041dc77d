// The groove microscope opened on a real X display with a full groove ring (18 s at "Insane",
// 48 kHz: millions of points) while a host thread plays audio through the processor and the
// editor's frame thread runs: the snapshot, its statistics, its waveform and its mesh are
// prepared off the message thread, the page and the moving meters paint meanwhile, "Back to
// Lathe" is honoured at once, and the 3D view's frames never hold the message-manager lock.
#include "core/MessagePump.h"
#include "processor/ParameterTable.h"
#include "support/GuiSnapshot.h"
#include "support/HostAudioThread.h"
#include "support/MessageThreadProbes.h"
#include "ui/editor/ZemOrvaneTwAudioProcessorEditor.h"
#include "window/GlTestView.h"
#include "window/ScreenGrab.h"

#include <gtest/gtest.h>

#include <atomic>
#include <iostream>
#include <memory>

namespace
{
using Editor = ZemOrvaneTwAudioProcessorEditor;
using testsupport::nowMs;

/** Generous for a loaded machine; sanitizer builds wait longer. */
const int waitLimitMs = testsupport::glWaitMs (120000);
/** The host's audio: 256-sample blocks at 48 kHz. */
constexpr double rate = 48000.0;
constexpr int blockSize = 256;
/** The editor's worker lane that prepares the groove snapshot. */
constexpr int snapshotLane = 1;

/** The product's processor, noting whether the editor takes its groove snapshot on the message
    thread. */
struct NotingProcessor : ZemOrvaneTwAudioProcessor
{
    using ZemOrvaneTwAudioProcessor::ZemOrvaneTwAudioProcessor;

    /** Notes the thread, and while `held` waits for `release` first. */
    GrooveBuffer::Buffer::Ptr takeGrooveSnapshot() override
    {
        ++snapshots;
        if (juce::MessageManager::getInstance()->isThisTheMessageThread())
            ++snapshotsOnMessageThread;
        if (held)
            release.wait (waitLimitMs);
        return ZemOrvaneTwAudioProcessor::takeGrooveSnapshot();
    }

    std::atomic<int> snapshots { 0 }, snapshotsOnMessageThread { 0 };
    std::atomic<bool> held { false };
    juce::WaitableEvent release;
};
using Host = testsupport::BasicProcessorHarness<NotingProcessor>;

/** The editor with a speck over its top-left corner that each of its frames repaints, as the
    frames repaint the meters, and one on the inspection page, painted whenever the page is. */
struct ProbedEditor : Editor
{
    explicit ProbedEditor (ZemOrvaneTwAudioProcessor& owner) : Editor (owner)
    {
        addAndMakeVisible (probe);
        probe.setBounds (0, 0, 2, 2);
        inspectionPage.addAndMakeVisible (pageProbe);
        pageProbe.setBounds (0, 0, 2, 2);
        pageProbe.setInterceptsMouseClicks (false, false);
    }

    void frameCallback() override
    {
        Editor::frameCallback();
        probe.repaint();
    }

    testsupport::FramePaintProbe probe, pageProbe;
};

/** Runs `start` on the message thread and holds it there, as a long paint would, until `done`
    or the limit: true when `done` came while it was held. */
template <typename Start, typename Predicate>
bool heldAfter (Start start, Predicate done)
{
    std::atomic<int> result { -1 };
    juce::MessageManager::callAsync ([&] {
        start();
        const double end = nowMs() + waitLimitMs;
        while (! done() && nowMs() < end)
            juce::Thread::sleep (2);
        result = done() ? 1 : 0;
    });
    messagepump::pumpUntil ([&] { return result.load() >= 0; }, 2 * waitLimitMs);
    return result.load() == 1;
}
} // namespace

TEST (EditorMicroscopeOpening, AFullRingIsPreparedOffTheMessageThreadWhileTheEditorPaints)
{
    auto options = Host::testOptions();
    options.grooveBufferSeconds = GrooveBuffer::defaultLengthSeconds;
    Host host (options);
    host.parameter (ParamIndex::Quality).setValue (2.0); // "Insane": 8 times 48 kHz
    host.prepare (rate, blockSize);
    host.playHead.playing = true;

    auto editor = std::make_unique<ProbedEditor> (host.processor());
    auto& page = editor->inspectionPage;
    auto& view = page.microscope;
    auto& worker = view.getPreparationThread();

    // The view's animation reads its clock once in every frame it draws.
    std::atomic<double> firstViewFrame { -1.0 };
    view.clockMs = [&firstViewFrame] {
        const double t = nowMs();
        double none = -1.0;
        firstViewFrame.compare_exchange_strong (none, t);
        return t;
    };

    editor->setTopLeftPosition (50, 50);
    editor->addToDesktop (0);
    editor->setVisible (true);
    ASSERT_TRUE (messagepump::pumpUntil ([&] { return editor->isShowing(); }, waitLimitMs));

    // The ring fills with 18 s of groove, fed faster than real time; the editor's frames say so.
    testsupport::HostAudioThread audio (host, rate, blockSize);
    ASSERT_TRUE (messagepump::pumpUntil ([&] { return editor->microscopeButton.getButtonText() == "Inspect last 18.0 s"; }, 4 * waitLimitMs))
        << editor->microscopeButton.getButtonText() << " after " << audio.blocksDone() << " blocks";

    // The first opening, as the user clicks.
    testsupport::MessageLatencyProbe latency;
    messagepump::pumpFor (300);
    const auto area = editor->getScreenBounds();
    const double click = nowMs();
    editor->buttonClicked (&editor->microscopeButton);
    ASSERT_TRUE (page.isVisible());
    EXPECT_FALSE (editor->mainPage.isVisible());
    EXPECT_TRUE (editor->isPreparingGrooveSnapshot());
    EXPECT_EQ (view.groovePoints, nullptr);
    EXPECT_EQ (page.categoryValueLabels[0].getText(), "-");

    ASSERT_TRUE (messagepump::pumpUntil ([&] { return editor->pageProbe.firstPaintAfter (click) > 0.0; }, waitLimitMs));
    const double firstPaint = editor->pageProbe.firstPaintAfter (click);
    const double grabStart = nowMs();
    const auto pageAtItsFirstPaint = testsupport::grabScreen (area);
    const juce::Range<double> grab (grabStart, nowMs());

    ASSERT_TRUE (messagepump::pumpUntil ([&] { return ! editor->isPreparingGrooveSnapshot(); }, 4 * waitLimitMs));
    const double handedOver = nowMs();
    ASSERT_NE (editor->grooveSnapshot, nullptr);
    const auto& snapshot = *editor->grooveSnapshot;
    EXPECT_EQ (snapshot.fillCount, (std::uint64_t) (GrooveBuffer::defaultLengthSeconds * rate * 8.0));
    EXPECT_TRUE (snapshot.statisticsDone);
    EXPECT_EQ (view.groovePoints, &snapshot.points);
    EXPECT_NEAR (page.thumbnail.thumbnail->getTotalLength(), GrooveBuffer::defaultLengthSeconds, 0.001);
    EXPECT_TRUE (page.statsPanels[(int) StatisticCategory::excursion].maxValueValid) << "the hotspots of the snapshot";
    EXPECT_EQ (host->snapshotsOnMessageThread.load(), 0);

    // The page painted before the preparation ended, and the meters went on moving meanwhile.
    EXPECT_LT (firstPaint, handedOver) << "the page waited for the preparation";
    EXPECT_GE (editor->probe.paintsBetween (click, handedOver), 3) << "the frames stood still while the snapshot was prepared";

    if (! messagepump::pumpUntil ([&] { return firstViewFrame.load() > 0.0 && view.getGrooveMeshesBuilt() > 0; }, waitLimitMs))
        FAIL() << "the 3D view did not draw the groove";
    messagepump::pumpFor (1000);
    const double settled = nowMs();
    std::cout << "full ring: first paint " << firstPaint - click << " ms after the click, snapshot shown after "
              << handedOver - click << " ms, first 3D frame after " << firstViewFrame.load() - click
              << " ms; until a second after both the longest wait of a message " << latency.longestWait (click, settled, grab)
              << " ms, the longest time without a paint " << editor->probe.longestGap (click, settled, grab) << " ms\n";
    testsupport::writeArtefact (pageAtItsFirstPaint, {}, "pageAtItsFirstPaint");
    testsupport::writeArtefact (testsupport::grabScreen (area), {}, "firstOpeningWithAFullRing");

    // Reopened, and the message thread held from the click on, as a long paint would hold it:
    // the snapshot is taken, gathered and drawn into its waveform without it. Then the mesh
    // the view builds from it, asked for in the same way.
    editor->backToLatheRequested();
    EXPECT_TRUE (heldAfter ([&] { editor->buttonClicked (&editor->microscopeButton); },
                            [&] { return worker.hasResultWaiting (snapshotLane); }))
        << "the snapshot's preparation needed the message thread";
    ASSERT_TRUE (messagepump::pumpUntil ([&] { return ! editor->isPreparingGrooveSnapshot(); }, waitLimitMs));
    ASSERT_NE (view.groovePoints, nullptr);
    int meshesBefore = 0;
    EXPECT_TRUE (heldAfter ([&] { meshesBefore = view.getGrooveMeshesBuilt(); view.rebuildMesh(); },
                            [&] { return view.getGrooveMeshesBuilt() > meshesBefore; }))
        << "the groove mesh needed the message thread";
    EXPECT_EQ (host->snapshotsOnMessageThread.load(), 0);

    // "Back to Lathe" while a preparation is under way (held at its start here): the lathe page
    // at once, and the late result is dropped.
    const int snapshotsBefore = host->snapshots.load();
    host->held = true;
    editor->backToLatheRequested();
    editor->buttonClicked (&editor->microscopeButton);
    ASSERT_TRUE (messagepump::pumpUntil ([&] { return host->snapshots.load() > snapshotsBefore; }, waitLimitMs));
    editor->backToLatheRequested();
    EXPECT_TRUE (editor->mainPage.isVisible());
    EXPECT_FALSE (page.isVisible());
    EXPECT_FALSE (editor->isPreparingGrooveSnapshot());
    host->held = false;
    host->release.signal();
    worker.cancelAndWait (snapshotLane);
    messagepump::pumpFor (300);
    EXPECT_EQ (editor->grooveSnapshot, nullptr);
    EXPECT_EQ (view.groovePoints, nullptr);

    EXPECT_EQ (view.getFramesUnderMessageLock(), 0);
    editor->removeFromDesktop();
    editor.reset();
}
