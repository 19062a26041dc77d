// The editor base's frame callback on the message thread: an idle frame (nothing changed) over
// the product's parameters with registered sliders, and a frame after a preset change.
#include "support/EditorFixture.h"
#include "ui/widgets/BetterSlider.h"

#include <benchmark/benchmark.h>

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
} // namespace
