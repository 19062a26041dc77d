// The groove microscope's first opening as a user meets it, in a fresh process: the editor on the
// virtual display with its frame thread, a host thread running the processor as a user runs it
// ("Insane" at 48 kHz, "Pickup: Hifi", the three limiters on) faster than real time until the
// groove ring is full (18 s), then the click on the microscope button. Measured on the message
// thread itself: when the page was first painted after the click, when the snapshot was shown,
// and in the 10 s after the click the longest wait of a message posted every 5 ms (the longest
// stretch in which the message thread was held) and the longest time without an editor frame's
// paint; the same two for the 2 s before the click, as the baseline of the machine; then "Back to
// Lathe" 3 s after a second opening, until the lathe page paints. One opening per process: run
// the binary once per sample (--benchmark_filter=MicroscopeOpening).
#include "ProbeClocks.h"
#include "core/MessagePump.h"
#include "processor/ParameterTable.h"
#include "support/HostAudioThread.h"
#include "support/MessageThreadProbes.h"
#include "ui/editor/ZemOrvaneTwAudioProcessorEditor.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
using testsupport::nowMs;

constexpr double rate = 48000.0;
constexpr int blockSize = 256;

/** The editor with a speck repainted by every frame (as the meters are) and one on each page,
    painted whenever that page is. */
struct ProbedEditor : ZemOrvaneTwAudioProcessorEditor
{
    explicit ProbedEditor (ZemOrvaneTwAudioProcessor& owner) : ZemOrvaneTwAudioProcessorEditor (owner)
    {
        for (auto [probe, parent] : { std::pair { &frameProbe, static_cast<juce::Component*> (this) },
                                      std::pair { &pageProbe, static_cast<juce::Component*> (&inspectionPage) },
                                      std::pair { &lathePageProbe, &mainPage } })
        {
            parent->addAndMakeVisible (*probe);
            probe->setBounds (0, 0, 2, 2);
            probe->setInterceptsMouseClicks (false, false);
        }
    }

    void frameCallback() override
    {
        ZemOrvaneTwAudioProcessorEditor::frameCallback();
        frameProbe.repaint();
    }

    testsupport::FramePaintProbe frameProbe, pageProbe, lathePageProbe;
};

void MicroscopeOpening (benchmark::State& state)
{
    using Host = testsupport::ProcessorHarness;
    auto options = Host::testOptions();
    options.grooveBufferSeconds = GrooveBuffer::defaultLengthSeconds;
    Host host (options);
    host.parameter (ParamIndex::Quality).setValue (2.0);    // "Insane"
    host.parameter (ParamIndex::PickupType).setValue (2.0); // "Pickup: Hifi"
    for (const int limiter : { ParamIndex::ExcursionActive, ParamIndex::WidthActive, ParamIndex::VelocityActive })
        host.parameter (limiter).setValue (1.0);
    host.prepare (rate, blockSize);
    host.playHead.playing = true;

    ProbedEditor editor (host.processor());
    editor.setTopLeftPosition (50, 50);
    editor.addToDesktop (0);
    editor.setVisible (true);
    if (! messagepump::pumpUntil ([&] { return editor.isShowing(); }, 20000))
    {
        state.SkipWithError ("no window (run under scripts/bench's virtual display)");
        return;
    }

    testsupport::HostAudioThread audio (host, rate, blockSize);
    if (! messagepump::pumpUntil ([&] { return editor.microscopeButton.getButtonText() == "Inspect last 18.0 s"; }, 600000))
    {
        state.SkipWithError ("the groove ring did not fill");
        return;
    }

    testsupport::MessageLatencyProbe latency;
    for (auto _ : state)
    {
        const double before = nowMs();
        messagepump::pumpFor (2000);
        const double click = nowMs();
        editor.buttonClicked (&editor.microscopeButton);
        double shown = -1.0;
        messagepump::pumpUntil ([&] {
            if (shown < 0.0 && ! editor.isPreparingGrooveSnapshot())
                shown = nowMs();
            return nowMs() > click + 10000.0;
        }, 20000);
        const double end = click + 10000.0;

        state.counters["clickToPagePaintMs"] = editor.pageProbe.firstPaintAfter (click) - click;
        state.counters["clickToSnapshotShownMs"] = shown - click;
        state.counters["longestMessageWaitMs"] = latency.longestWait (click, end);
        state.counters["longestFrameGapMs"] = editor.frameProbe.longestGap (click, end);
        state.counters["baselineMessageWaitMs"] = latency.longestWait (before, click);
        state.counters["baselineFrameGapMs"] = editor.frameProbe.longestGap (before, click);

        // "Back to Lathe" 3 s after the next opening, while the view still glides.
        editor.backToLatheRequested();
        editor.buttonClicked (&editor.microscopeButton);
        messagepump::pumpFor (3000);
        const double back = nowMs();
        editor.backToLatheRequested();
        messagepump::pumpUntil ([&] { return editor.lathePageProbe.firstPaintAfter (back) > 0.0; }, 20000);
        state.counters["backToLathePaintMs"] = editor.lathePageProbe.firstPaintAfter (back) - back;
        state.counters["load"] = loadAverage();
    }
    editor.removeFromDesktop();
}
BENCHMARK (MicroscopeOpening)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
} // namespace
