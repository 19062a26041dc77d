// The first opening of the groove microscope on a real X display while a host thread plays audio
// through the processor and the editor's frame thread runs: the 3D view starts its OpenGL context
// (Mesa's software renderer) without holding the message thread, so the editor goes on painting.
#include "core/MessagePump.h"
#include "processor/ParameterTable.h"
#include "support/GuiSnapshot.h"
#include "ui/editor/ZemOrvaneTwAudioProcessorEditor.h"
#include "window/GlTestView.h"
#include "window/ScreenGrab.h"
#include "window/editor/HostAudioThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>

namespace
{
using Editor = ZemOrvaneTwAudioProcessorEditor;

/** Generous for a loaded machine; sanitizer builds wait longer. */
const int waitLimitMs = testsupport::glWaitMs (60000);
/** The host's audio: 256-sample blocks at 48 kHz. */
constexpr double rate = 48000.0;
constexpr int blockSize = 256;

double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }

/** A speck on the editor that each of the editor's frames repaints, as the frames repaint its
    meters: when it was painted shows when the editor painted. */
struct FramePaintProbe : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::black);
        paintTimes.push_back (nowMs());
    }

    /** The first paint after `t`, or a negative time. */
    double firstPaintAfter (double t) const
    {
        for (const double painted : paintTimes)
            if (painted > t)
                return painted;
        return -1.0;
    }

    /** The longest time without a paint between `from` and `to`, leaving out the time the
        test itself spent in `busy` (a screen grab). */
    double longestGap (double from, double to, juce::Range<double> busy) const
    {
        double longest = 0.0, previous = from;
        const auto gapTo = [&] (double t) {
            longest = std::max (longest, t - previous - busy.getIntersectionWith ({ previous, t }).getLength());
            previous = t;
        };
        for (const double painted : paintTimes)
            if (painted > from && painted <= to)
                gapTo (painted);
        gapTo (to);
        return longest;
    }

    std::vector<double> paintTimes;
};

/** The editor with the probe over its top-left corner. */
struct ProbedEditor : Editor
{
    explicit ProbedEditor (ZemOrvaneTwAudioProcessor& owner) : Editor (owner)
    {
        addAndMakeVisible (probe);
        probe.setBounds (0, 0, 2, 2);
    }

    void frameCallback() override
    {
        Editor::frameCallback();
        probe.repaint();
    }

    FramePaintProbe probe;
};

/** How long messages wait for the message thread: a thread posts one every 5 ms and each notes
    how late it ran. */
class MessageLatencyProbe
{
public:
    MessageLatencyProbe() : thread ([this] { run(); }) {}

    ~MessageLatencyProbe()
    {
        state->stop = true;
        thread.join();
    }

    /** The longest wait of a message posted between `from` and `to`, less the time the test
        itself spent in `busy` (a screen grab). */
    double longestWait (double from, double to, juce::Range<double> busy) const
    {
        const std::scoped_lock lock (state->mutex);
        double longest = 0.0;
        for (const auto& [posted, ran] : state->messages)
            if (posted >= from && posted <= to)
                longest = std::max (longest, ran - posted - busy.getIntersectionWith ({ posted, ran }).getLength());
        return longest;
    }

private:
    struct State
    {
        std::atomic<bool> stop { false };
        mutable std::mutex mutex;
        std::vector<std::pair<double, double>> messages;
    };

    void run()
    {
        while (! state->stop)
        {
            juce::MessageManager::callAsync ([s = state, posted = nowMs()] {
                const std::scoped_lock lock (s->mutex);
                s->messages.emplace_back (posted, nowMs());
            });
            juce::Thread::sleep (5);
        }
    }

    std::shared_ptr<State> state = std::make_shared<State>();
    std::thread thread;
};
} // namespace

TEST (EditorMicroscopeOpening, TheFirstOpeningWhileAudioPlaysLeavesTheEditorPainting)
{
    testsupport::ProcessorHarness host;
    host.prepare (rate, blockSize);
    host.playHead.playing = true;

    auto editor = std::make_unique<ProbedEditor> (host.processor());
    auto& page = editor->inspectionPage;
    auto& view = page.microscope;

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

    testsupport::HostAudioThread audio (host, rate, blockSize);
    // The groove ring holds a few seconds of cut groove.
    ASSERT_TRUE (messagepump::pumpUntil ([&] { return audio.blocksDone() > (int) (3.0 * rate / blockSize); }, waitLimitMs));

    MessageLatencyProbe latency;
    messagepump::pumpUntil ([] { return false; }, 300);

    const auto area = editor->getScreenBounds();
    const double click = nowMs();
    editor->buttonClicked (&editor->microscopeButton);
    ASSERT_TRUE (page.isVisible());

    // The page on screen once the editor has painted after the click.
    ASSERT_TRUE (messagepump::pumpUntil ([&] { return editor->probe.firstPaintAfter (click) > 0.0; }, waitLimitMs));
    const double firstPaint = editor->probe.firstPaintAfter (click);
    const double grabStart = nowMs();
    const auto pageAtItsFirstPaint = testsupport::grabScreen (area);
    const juce::Range<double> grab (grabStart, nowMs());

    if (! messagepump::pumpUntil ([&] { return firstViewFrame.load() > 0.0; }, waitLimitMs))
        FAIL() << "the 3D view did not draw";
    const double viewFrame = firstViewFrame.load();
    // The view's first frame on screen too.
    messagepump::pumpUntil ([] { return false; }, 500);
    testsupport::writeArtefact (testsupport::grabScreen (area), {}, "firstViewFrame");

    const double longestWait = latency.longestWait (click, viewFrame, grab);
    const double longestGap = editor->probe.longestGap (click, viewFrame, grab);
    std::cout << "first paint " << firstPaint - click << " ms after the click, first 3D frame after " << viewFrame - click
              << " ms; until then the longest wait of a message " << longestWait << " ms, the longest time without a paint "
              << longestGap << " ms\n";
    testsupport::writeArtefact (pageAtItsFirstPaint, {}, "pageAtItsFirstPaint");
    // The page paints while the view sets itself up, not after it.
    EXPECT_LT (firstPaint, viewFrame) << "the editor waited for the 3D view";
    // Within 100 ms in a Release build. A sanitizer build's paint takes its own, load-dependent
    // time (under ThreadSanitizer 317 ms at load 2, 675 ms at load 15): there only the order holds.
   #if ORVANE_TEST_TIME_SCALE == 1
    EXPECT_LE (firstPaint - click, 100.0) << "the editor painted only " << firstPaint - click << " ms after the click";
   #endif

    editor->removeFromDesktop();
    editor.reset();
}
