// The editor base's frame callback on the message thread: an idle frame (nothing changed) over
// the product's parameters with registered sliders, and a frame after a preset change. Then the
// product editor fed by a processor whose every answer moves from frame to frame: its frame loop
// in a window at 30 and 60 frames per second (the CPU the whole process spends per frame and per
// second, painting included), and its frame callback alone, without a window to paint, also with
// help mode on. Last, what each of the painting shortcuts buys a moving frame, in the window and
// by painting the frames' repainted regions without one.
#include "ProbeClocks.h"
#include "core/MessagePump.h"
#include "dsp/RealFft.h"
#include "processor/ParameterTable.h"
#include "support/EditorFixture.h"
#include "support/FakeHelpDesktop.h"
#include "support/ScriptedProcessor.h"
#include "ui/editor/ZemOrvaneTwAudioProcessorEditor.h"
#include "ui/rendering/PaintingSwitches.h"
#include "ui/widgets/BetterSlider.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace
{
constexpr int sliderCount = 40;

/** The editor base driven frame by frame (its frame thread stopped), with sliders bound to the
    first parameters registered as the product editor registers its own. */
struct BenchEditor : QuorvaneEditor
{
    explicit BenchEditor (QuorvaneAudioProcessor& p) : QuorvaneEditor (p)
    {
        timerThread.stop();
        setSize (400, 328);
        auto& manager = p.getParamController().getManager();
        for (int i = 0; i < sliderCount; ++i)
        {
            auto& slider = sliders.emplace_back (std::make_unique<BetterSlider>());
            slider->attachToParameter (&manager.getParameter (i), i);
            registeredSliders.add (slider.get());
        }
        for (int i = 0; i < 60; ++i) // past the curtain and the first-frame work
            frameCallback();
    }

    std::vector<std::unique_ptr<BetterSlider>> sliders;
};

void BM_EditorFrameIdle (benchmark::State& state)
{
    testsupport::EditorFixture f;
    BenchEditor editor (f.processor);
    state.counters["parameters"] = f.config().getManager().getCount();

    for (auto _ : state)
        editor.frameCallback();
}
BENCHMARK (BM_EditorFrameIdle)->Unit (benchmark::kMicrosecond);

void BM_EditorFrameAfterPresetChange (benchmark::State& state)
{
    testsupport::EditorFixture f;
    BenchEditor editor (f.processor);
    int slot = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        slot = (slot + 1) % ParamManager::factorySlotCount;
        f.config().selectPreset (slot);
        state.ResumeTiming();
        editor.frameCallback();
    }
}
BENCHMARK (BM_EditorFrameAfterPresetChange)->Unit (benchmark::kMicrosecond);

//==============================================================================
/** The product processor answering every query of the frame with a value that moves each frame:
    levels, widths, pitch, velocities, currents, correlation, filter states, limiter rings and a
    disc turning under the manual position. */
class MovingProcessor : public testsupport::ScriptedProcessor
{
public:
    using ScriptedProcessor::ScriptedProcessor;

    juce::var queryData (int id) override
    {
        const double t = 0.04 * (double) (still.load() ? 0 : tick);
        const double wave = 0.5 + 0.45 * std::sin (t + 0.7 * (double) id);
        const auto pair = [] (double a, double b) { return juce::var (juce::Array<juce::var> { a, b }); };
        switch (id)
        {
            case 0: return false; // not bypassed: every section's controls lit
            case 4: return 1.0;   // the preview buffer full, as from a few seconds after the start
            case 20: return 0.0;  // the circuit breaker holds: no warning over the meters
            case 7: case 9: case 10: case 11: case 14: case 30: return pair (wave, 1.0 - wave);
            case 12: case 13: return pair (0.3 * wave, 0.3 * (1.0 - wave));
            case 15: return -40.0e-6 * wave;
            case 16: return 80.0e-6 + 40.0e-6 * wave;
            case 21: return 0.146 - 0.004 * t;
            case 22: return std::fmod (200.0 * t, 360.0);
            case 24: return 600.0 - t;
            case 31: case 33: return 20.0e-6 * wave;
            default: return wave;
        }
    }

    /** Frames so far: the answers' time. */
    int tick = 0;
    /** Every answer stays as it was at the first frame. */
    std::atomic<bool> still { false };
};

/** The product editor on the moving processor, with every section whose display moves switched
    on; its frame thread waits for the case's frame rate. */
struct MovingEditorFixture
{
    testsupport::ScopedDataFolder data;
    MovingProcessor processor { testsupport::ProcessorHarness::testOptions() };

    struct Editor : ZemOrvaneTwAudioProcessorEditor
    {
        explicit Editor (MovingProcessor& p) : ZemOrvaneTwAudioProcessorEditor (p), moving (p)
        {
            timerThread.stop();
            helpDesktop = &helpWindows;
        }
        ~Editor() override
        {
            timerThread.stop();
            setHelp (false); // before the help desktop goes
        }

        void frameCallback() override
        {
            ++moving.tick;
            ZemOrvaneTwAudioProcessorEditor::frameCallback();
            ++frames;
        }
        void runFrames (int rate) { timerThread.start (*this, rate); }
        /** Help mode on or off, as its button switches it; while on, every frame registers the
            help regions anew. */
        void setHelp (bool on)
        {
            helpButton.setToggleState (on, juce::dontSendNotification);
            buttonClicked (&helpButton);
        }
        void stopFrames() { timerThread.stop(); }

        int helpRegionCount() const { return currentOverlay != nullptr ? (int) currentOverlay->getHelpRegions().size() : 0; }
        /** The help tip's window stays off the desktop. */
        testsupport::FakeHelpDesktop helpWindows;
        MovingProcessor& moving;
        int frames = 0;
    };

    MovingEditorFixture()
    {
        using namespace ParamIndex;
        auto& manager = processor.getParamController().getManager();
        const std::pair<int, double> settings[] = {
            { HostPlayHeadSync, 0 },   { ProcessorOnly, 0 },      { LatheActive, 1 },       { ProcessorActive, 1 },
            { ExcursionActive, 1 },    { WidthActive, 1 },        { VelocityActive, 1 },    { ExcursionHPActive, 1 },
            { HPType, 1 },             { EllipticalHPActive, 1 }, { EllipticalHPType, 1 },  { VelocityLPActive, 1 },
            { VelocityLPType, 1 },     { PickupType, 2 },
        };
        for (const auto& [index, value] : settings)
            manager.getParameter (index).setValue (value);
        editor = std::make_unique<Editor> (processor);
        for (int i = 0; i < 60; ++i) // past the curtain and the first-frame work
            editor->frameCallback();
    }

    std::unique_ptr<Editor> editor;
};

double processCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &now);
    return (double) now.tv_sec + 1e-9 * (double) now.tv_nsec;
}

// The frame loop in a window: process CPU per frame, in per cent of one core, and beside its
// floor, the same loop while no answer changes, per frame and in ms of CPU per second. The two take turns of 30 frames in one window,
// so that both meet the same load of a shared machine, and each turn starts the frames anew, so
// that both meet the window's own timers at every moment of a frame; the first frames of each
// turn (the change from one to the other, which the display shows within four frames) are not
// counted. The message loop waits for its messages as a host's does (a loop that wakes to look
// would add its own CPU to both). On a shared (virtual) machine a turn now and then takes twice
// its CPU, which a sum would carry into the ratio: the CPU per frame of each kind is the median
// of its turns, and the ratio the median of each moving turn's to the next still turn's.
void BM_MainEditorFrameLoop (benchmark::State& state)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
    {
        state.SkipWithError ("no display (run under scripts/bench's virtual display)");
        return;
    }
    constexpr int turns = 20, framesPerTurn = 30, settlingFrames = 6;
    const int framesPerSecond = (int) state.range (0);
    MovingEditorFixture f;
    auto& editor = *f.editor;
    editor.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor.setVisible (true);
    messagepump::pumpFor (500); // the first paint of the whole window
    RealFft::finishMeasuring();  // the processor's plans are measured now, not during the frames

    struct Measured
    {
        std::vector<double> msPerFrame;
        double cpu = 0.0, wall = 0.0;
        int frames = 0;
    } measured[2]; // still, moving
    const auto runUntil = [&] (int frames) { messagepump::waitUntil ([&] { return editor.frames >= frames; }, 60000); };

    for (auto _ : state)
    {
        for (int turn = 0; turn < 2 * turns; ++turn)
        {
            const bool moving = turn % 2 == 0;
            f.processor.still = ! moving;
            editor.runFrames (framesPerSecond); // anew, so that each turn meets the window's own timers at another moment
            runUntil (editor.frames + settlingFrames);
            const int first = editor.frames;
            const double cpuBefore = processCpuSeconds();
            const double wallBefore = juce::Time::getMillisecondCounterHiRes();
            runUntil (first + framesPerTurn);
            const double cpu = processCpuSeconds() - cpuBefore;
            auto& m = measured[moving ? 1 : 0];
            if (editor.frames > first)
                m.msPerFrame.push_back (1000.0 * cpu / (editor.frames - first));
            m.cpu += cpu;
            m.wall += (juce::Time::getMillisecondCounterHiRes() - wallBefore) * 0.001;
            m.frames += editor.frames - first;
            editor.stopFrames();
        }
    }
    const auto median = [] (std::vector<double> values)
    {
        if (values.empty())
            return 0.0;
        const auto middle = values.begin() + (std::ptrdiff_t) (values.size() / 2);
        std::nth_element (values.begin(), middle, values.end());
        return *middle;
    };
    const auto& [still, moving] = measured;
    // Each moving turn beside the still turn after it, so that a slow spell of the machine
    // that spans both cancels.
    std::vector<double> ratios;
    for (size_t i = 0; i < std::min (moving.msPerFrame.size(), still.msPerFrame.size()); ++i)
        if (still.msPerFrame[i] > 0.0)
            ratios.push_back (moving.msPerFrame[i] / still.msPerFrame[i]);
    state.counters["CPU ms per frame"] = median (moving.msPerFrame);
    state.counters["floor ms per frame"] = median (still.msPerFrame);
    // The floor as the CPU an editor that shows nothing new takes each second: most of it is
    // paid per second (window system, timers), not per frame.
    state.counters["floor CPU ms per s"] = still.wall > 0.0 ? 1000.0 * still.cpu / still.wall : 0.0;
    state.counters["x floor"] = median (ratios);
    state.counters["CPU % of a core"] = moving.wall > 0.0 ? 100.0 * moving.cpu / moving.wall : 0.0;
    state.counters["frames per s"] = moving.wall > 0.0 ? moving.frames / moving.wall : 0.0;
}
BENCHMARK (BM_MainEditorFrameLoop)->Arg (30)->Arg (60)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (1);

// The main editor's frame callback alone: no window, so nothing is painted.
void BM_MainEditorFrameCallback (benchmark::State& state)
{
    MovingEditorFixture f;
    for (auto _ : state)
        f.editor->frameCallback();
}
BENCHMARK (BM_MainEditorFrameCallback)->Unit (benchmark::kMicrosecond);

// The same with help mode on: each frame also rebuilds the help regions of the lathe page (its
// floor is the case above).
void BM_MainEditorFrameCallbackHelpMode (benchmark::State& state)
{
    MovingEditorFixture f;
    f.editor->setHelp (true);
    for (auto _ : state)
        f.editor->frameCallback();
    state.counters["help regions"] = (double) f.editor->helpRegionCount();
}
BENCHMARK (BM_MainEditorFrameCallbackHelpMode)->Unit (benchmark::kMicrosecond);

//==============================================================================
// What each painting shortcut buys a moving main page: the CPU per frame with all of them on
// beside the same with one turned back to JUCE's own path. On and off take turns, one after the
// other, so that both meet the same load of a shared machine; a piece's share is the median over
// its pairs of the off turn's CPU per frame less the on turn's before it. The machine's load
// (one-minute average, as uptime prints it) is printed beside the figures.
struct PaintingShares
{
    using Switches = rendering::PaintingSwitches;
    struct Piece
    {
        const char* name;
        Switches off;
        std::vector<double> savedMs;
    };

    /** Every piece, as the switches with it off. */
    static std::vector<Piece> pieces()
    {
        Switches withoutKeptPictures;
        withoutKeptPictures.keptPictures = false;
        return { { "kept pictures", withoutKeptPictures, {} } };
    }

    /** Runs `pairs` rounds of on and off turns for every piece; `msPerFrame` measures a turn. */
    template <class Turn>
    void measure (int pairs, Turn&& msPerFrame)
    {
        double load[1] {};
        getloadavg (load, 1);
        for (int pair = 0; pair < pairs; ++pair)
            for (auto& piece : measured)
            {
                const double on = msPerFrame();
                allOnMs.push_back (on);
                rendering::paintingSwitches() = piece.off;
                piece.savedMs.push_back (msPerFrame() - on);
                rendering::paintingSwitches() = {};
            }
        double loadAfter[1] {};
        getloadavg (loadAfter, 1);
        meanLoad = 0.5 * (load[0] + loadAfter[0]);
    }

    void report (benchmark::State& state, const char* allOnName) const
    {
        state.counters[allOnName] = median (allOnMs);
        for (const auto& piece : measured)
            state.counters[std::string (piece.name) + " saves ms"] = median (piece.savedMs);
        state.counters["load"] = meanLoad;
    }

    static double median (std::vector<double> values)
    {
        if (values.empty())
            return 0.0;
        const auto middle = values.begin() + (std::ptrdiff_t) (values.size() / 2);
        std::nth_element (values.begin(), middle, values.end());
        return *middle;
    }

    std::vector<Piece> measured = pieces();
    std::vector<double> allOnMs;
    double meanLoad = 0.0;
};

// In the window at 30 frames per second: the process CPU of turns of 30 frames.
void BM_MainEditorPaintingShares (benchmark::State& state)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
    {
        state.SkipWithError ("no display (run under scripts/bench's virtual display)");
        return;
    }
    constexpr int pairs = 15, framesPerTurn = 30, settlingFrames = 6, framesPerSecond = 30;
    MovingEditorFixture f;
    auto& editor = *f.editor;
    editor.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor.setVisible (true);
    messagepump::pumpFor (500);
    RealFft::finishMeasuring();

    PaintingShares shares;
    for (auto _ : state)
        shares.measure (pairs, [&]
        {
            editor.runFrames (framesPerSecond);
            messagepump::waitUntil ([&, until = editor.frames + settlingFrames] { return editor.frames >= until; }, 60000);
            const int first = editor.frames;
            const double cpuBefore = processCpuSeconds();
            messagepump::waitUntil ([&] { return editor.frames >= first + framesPerTurn; }, 60000);
            const double ms = 1000.0 * (processCpuSeconds() - cpuBefore) / std::max (1, editor.frames - first);
            editor.stopFrames();
            return ms;
        });
    shares.report (state, "CPU ms per frame");
}
BENCHMARK (BM_MainEditorPaintingShares)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (1);

/** Collects what the editor's frames repaint, in place of a window: set as the editor's cached
    image, it is told every area its children repaint. */
struct RepaintedRegion : juce::CachedComponentImage
{
    explicit RepaintedRegion (juce::Component& c) : owner (c) {}
    void paint (juce::Graphics& g) override { owner.paintEntireComponent (g, false); }
    bool invalidateAll() override { return invalidate (owner.getLocalBounds()); }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        region.add (area);
        return true;
    }
    void releaseResources() override {}

    juce::Component& owner;
    juce::RectangleList<int> region;
};

// The same shares by a second method, finer than the window's turns on a loaded machine: no
// window, timers or display server; each frame's callback runs, and the region it repainted is
// painted as JUCE's window paints it on Linux (one image of the region's bounds, its rectangles
// cleared, the editor painted through them) at the argument's pixel scale in per cent; only the
// painting's CPU on this thread is counted, in turns of 20 frames.
void BM_MainPagePaintShares (benchmark::State& state)
{
    constexpr int pairs = 60, framesPerTurn = 20, settlingFrames = 2;
    const float pixelScale = (float) state.range (0) / 100.0f;
    MovingEditorFixture f;
    auto& editor = *f.editor;
    editor.setVisible (true);
    auto* repainted = new RepaintedRegion (editor);
    editor.setCachedComponentImage (repainted);
    juce::Image window (juce::Image::ARGB, (int) std::ceil ((float) editor.getWidth() * pixelScale),
                        (int) std::ceil ((float) editor.getHeight() * pixelScale), true);
    double rectangles = 0.0, pixels = 0.0;
    int paints = 0;
    const auto paintFrame = [&]
    {
        editor.frameCallback();
        messagepump::dispatchPending();
        juce::RectangleList<int> region;
        for (const auto& area : repainted->region)
            region.add ((area.toFloat() * pixelScale).getSmallestIntegerContainer());
        repainted->region.clear();
        const auto total = region.getBounds();
        if (total.isEmpty())
            return 0.0;
        const double before = threadCpuSeconds();
        auto clip = region;
        clip.offsetAll (-total.getX(), -total.getY());
        for (const auto& area : region)
            window.clear (area - total.getPosition());
        {
            juce::LowLevelGraphicsSoftwareRenderer renderer (window, -total.getPosition(), clip);
            juce::Graphics g (renderer);
            g.addTransform (juce::AffineTransform::scale (pixelScale));
            editor.paintEntireComponent (g, true);
        }
        const double seconds = threadCpuSeconds() - before;
        rectangles += region.getNumRectangles();
        for (const auto& area : region)
            pixels += (double) area.getWidth() * area.getHeight();
        ++paints;
        return seconds;
    };
    for (int i = 0; i < 30; ++i) // the first paint of the whole editor, and the pictures kept
        paintFrame();
    paints = 0;
    rectangles = pixels = 0.0;

    PaintingShares shares;
    for (auto _ : state)
        shares.measure (pairs, [&]
        {
            for (int i = 0; i < settlingFrames; ++i)
                paintFrame();
            double seconds = 0.0;
            for (int i = 0; i < framesPerTurn; ++i)
                seconds += paintFrame();
            return 1000.0 * seconds / framesPerTurn;
        });
    shares.report (state, "paint ms per frame");
    state.counters["rectangles per frame"] = paints > 0 ? rectangles / paints : 0.0;
    state.counters["kpixels per frame"] = paints > 0 ? pixels / paints / 1000.0 : 0.0;
    editor.setCachedComponentImage (nullptr);
}
BENCHMARK (BM_MainPagePaintShares)->Arg (100)->Arg (200)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (1);
} // namespace
