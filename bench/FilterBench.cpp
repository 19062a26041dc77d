#include "dsp/FilterDesign.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
FilterCascade eightSections()
{
    FilterCascade cascade;
    std::vector<AnalogSection> analog;
    designBiquadCascade (designAnalogPrototype (8), cascade, analog, 0.1, 48000.0);
    return cascade;
}

std::vector<double> stereoSignal (int frames)
{
    std::vector<double> block (2 * (size_t) frames);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = std::sin (0.01 * (double) i);
    return block;
}

// A stereo 8-section cascade stepped one frame at a time, as the per-sample paths run it;
// items are stereo frames.
void stereoCascadePerFrame (benchmark::State& state)
{
    auto cascade = eightSections();
    const auto input = stereoSignal (512);

    for (auto _ : state)
    {
        double sum = 0.0;
        for (size_t i = 0; i < input.size(); i += 2)
        {
            double left = input[i], right = input[i + 1];
            cascade.processFrame (left, right);
            sum += left + right;
        }
        benchmark::DoNotOptimize (sum);
    }
    state.SetItemsProcessed (state.iterations() * 512);
}
BENCHMARK (stereoCascadePerFrame);

// The same cascade over blocks of 512 interleaved frames, section by section.
void stereoCascadePerBlock (benchmark::State& state)
{
    auto cascade = eightSections();
    const auto input = stereoSignal (512);
    auto block = input;

    for (auto _ : state)
    {
        block = input;
        cascade.processInterleaved (block.data(), 512);
        benchmark::DoNotOptimize (block.data());
    }
    state.SetItemsProcessed (state.iterations() * 512);
}
BENCHMARK (stereoCascadePerBlock);
} // namespace
