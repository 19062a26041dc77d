#include "engine/ResamplerSet.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr std::uint32_t blockFrames = 32;

// Up-sampling plus `decimators` decimations (1: the render path's main signal; 2: with the
// second signal REAPER takes as well) of one resampling set, in sub-blocks of 32 host frames:
// the floor of the oversampled pipeline. Items are host frames.
void resampleSet (benchmark::State& state, int decimators)
{
    const auto k = (std::size_t) state.range (0);
    ResamplerSet set;
    set.design (resamplerSetDesigns[k].prototypeLength, resamplerSetDesigns[k].factor, resamplerWindow);

    std::vector<StereoFrame> input (4096), up (blockFrames * resamplerSetDesigns[k].factor), main (blockFrames), second (blockFrames);
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = { std::sin (0.01 * (double) i), std::cos (0.013 * (double) i) };
    std::size_t offset = 0;

    for (auto _ : state)
    {
        set.upsampler.process (&input[offset], up.data(), blockFrames);
        set.decimatorMain.process (up.data(), main.data(), blockFrames);
        if (decimators > 1)
            set.decimatorSecond.process (up.data(), second.data(), blockFrames);
        offset = (offset + blockFrames) % input.size();
        benchmark::DoNotOptimize (main.data());
        benchmark::DoNotOptimize (second.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * blockFrames);
    state.SetLabel ("F=" + std::to_string (resamplerSetDesigns[k].factor) + " N=" + std::to_string (resamplerSetDesigns[k].prototypeLength));
}

// The resampling every render runs: up-sampler and the main decimator.
void resamplingSetRenderPath (benchmark::State& state) { resampleSet (state, 1); }
// REAPER's path: the second decimator as well.
void resamplingSetRoundTrip (benchmark::State& state) { resampleSet (state, 2); }
BENCHMARK (resamplingSetRenderPath)->DenseRange (0, 5);
BENCHMARK (resamplingSetRoundTrip)->DenseRange (0, 5);
} // namespace
