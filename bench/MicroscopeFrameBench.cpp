// Frames of the 3D view on the machine's OpenGL (Mesa's software renderer under the virtual
// display that scripts/bench provides): time per frame by mesh size, and the CPU the frame loop
// takes while the view is idle and while its camera glides.
#include "core/MessagePump.h"
#include "support/MicroscopeDriver.h"
#include "ui/view3d/ViewScale.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>

namespace
{
/** The view on the desktop with its frames counted. */
class BenchMicroscope : public MicroscopeComponent
{
public:
    BenchMicroscope()
    {
        setBounds (100, 100, 600, 400);
        changeInputs ([] (ViewFrameInputs& in) {
            in.discRadius = 0.15f;
            in.staticMeshesDirty = true;
            in.animation[ViewAnimation::lightAzimuth].auxiliary = 40.0;
        });
        discSizeIndex = 2;
        setLightColours (juce::Colour (0xffffe8c0), juce::Colour (0xffc0d8ff));
    }

    ~BenchMicroscope() override
    {
        shutdownOpenGL();
        removeFromDesktop();
    }

    bool start()
    {
        addToDesktop (0);
        setVisible (true);
        return messagepump::pumpUntil ([this] { return renders.load() >= 2; }, 20000);
    }

    /** Asks for one frame and waits for it. */
    void drawOneFrame()
    {
        const int before = renders.load();
        changeInputs ([] (ViewFrameInputs&) {});
        messagepump::pumpUntil ([&] { return renders.load() > before; }, 30000);
    }

    void render() override
    {
        MicroscopeComponent::render();
        juce::gl::glFinish();
        ++renders;
    }

    std::atomic<int> renders { 0 };
};

double cpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_utime.tv_sec + (double) usage.ru_stime.tv_sec
         + ((double) usage.ru_utime.tv_usec + (double) usage.ru_stime.tv_usec) * 1e-6;
}

std::vector<CoarseRecord> side (double minutes)
{
    const double recordsPerTurn = 60.0 / 33.333333333333336 * coarseRecordsPerSecond;
    std::vector<CoarseRecord> records ((std::size_t) (minutes * 60.0 * coarseRecordsPerSecond));
    for (std::size_t j = 0; j < records.size(); ++j)
        records[j] = { 0.146 - 0.00009 * (double) j / recordsPerTurn, 20e-6, -20e-6, 60e-6, 0.1, 30e-6 };
    return records;
}

std::vector<GroovePoint> toneGroove()
{
    constexpr double rate = 176400.0;
    std::vector<GroovePoint> points ((std::size_t) (2.0 * rate));
    for (std::size_t j = 0; j < points.size(); ++j)
    {
        const double t = (double) j / rate;
        const double centre = 0.1 - t * 0.0001 / 1.8;
        const double swing = 15e-6 * std::sin (juce::MathConstants<double>::twoPi * 1000.0 * t);
        points[j] = { centre - 30e-6 + swing, centre + 30e-6 + swing, t / 1.8, centre };
    }
    return points;
}

// A frame of a whole side in the disc statistics mode: 1, 5 and 20 minutes.
void microscopeFrameOfASide (benchmark::State& state)
{
    BenchMicroscope view;
    testsupport::MicroscopeDriver driver (view);
    driver.switchMode (false);
    driver.showCoarse (side ((double) state.range (0)));
    view.setZoom (10.0f);
    if (! view.start())
    {
        state.SkipWithError ("no OpenGL context (run under scripts/bench's virtual display)");
        return;
    }
    for (auto _ : state)
        view.drawOneFrame();
    state.counters["records"] = (double) driver.records.size();
}
BENCHMARK (microscopeFrameOfASide)->Arg (1)->Arg (5)->Arg (20)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (5);

// A frame of the groove microscope at zoom 32, 700 and 16384 (2 s of a 1 kHz tone).
void microscopeFrameOfTheGroove (benchmark::State& state)
{
    BenchMicroscope view;
    testsupport::MicroscopeDriver driver (view);
    driver.showGroove (toneGroove(), 176400.0);
    view.setZoom ((float) state.range (0));
    view.followPosition (1.0, 2.0);
    if (! view.start())
    {
        state.SkipWithError ("no OpenGL context (run under scripts/bench's virtual display)");
        return;
    }
    view.updateView (true, true);
    for (auto _ : state)
        view.drawOneFrame();
    state.counters["step"] = ViewScale::automaticStepFor (false, (float) state.range (0), 16384.0f);
}
BENCHMARK (microscopeFrameOfTheGroove)->Arg (32)->Arg (700)->Arg (16384)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (5);

// CPU seconds per second of the whole process: idle (settled, no frames) and while the camera
// keeps gliding.
void microscopeFrameLoopCpu (benchmark::State& state)
{
    const bool animating = state.range (0) != 0;
    BenchMicroscope view;
    testsupport::MicroscopeDriver driver (view);
    driver.switchMode (false);
    driver.showCoarse (side (1.0));
    view.setZoom (10.0f);
    if (! view.start())
    {
        state.SkipWithError ("no OpenGL context (run under scripts/bench's virtual display)");
        return;
    }
    // Snap the camera to its targets and let the last requested frames pass.
    view.resetAnimation();
    view.changeInputs ([] (ViewFrameInputs&) {});
    messagepump::pumpFor (1000);
    double cpu = 0.0, frames = 0.0;
    for (auto _ : state)
    {
        const double cpuBefore = cpuSeconds();
        const int framesBefore = view.renders.load();
        for (int tick = 0; tick < 10; ++tick)
        {
            if (animating)
                view.changeInputs ([tick] (ViewFrameInputs& in) { in.animation[ViewAnimation::discRotation].target += tick % 2 == 0 ? 1.0 : -1.0; });
            messagepump::pumpFor (100);
        }
        cpu += cpuSeconds() - cpuBefore;
        frames += view.renders.load() - framesBefore;
    }
    state.counters["CPU s per s"] = cpu / (double) state.iterations();
    state.counters["frames per s"] = frames / (double) state.iterations();
}
BENCHMARK (microscopeFrameLoopCpu)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (2);
} // namespace
