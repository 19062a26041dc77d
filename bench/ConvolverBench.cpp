#include "dsp/FftConvolver.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
// The stereo convolver at the block size of a 0.05 s kernel at 44.1 kHz, one frame per call;
// items are stereo frames, so the cost of the block ends is spread over all frames.
void stereoConvolverPerFrame (benchmark::State& state)
{
    const auto n = (uint32_t) state.range (0);
    StereoFftConvolver convolver;
    convolver.setup (n, true);
    std::vector<double> kernel (n);
    for (uint32_t i = 0; i < n; ++i)
        kernel[i] = std::sin (0.001 * i) / (1.0 + i);
    convolver.loadKernel (kernel.data(), n);

    std::vector<double> input (2 * (size_t) n);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = std::sin (0.01 * (double) i);

    for (auto _ : state)
    {
        double sum = 0.0;
        for (size_t i = 0; i < input.size(); i += 2)
        {
            const auto y = convolver.processSample (input[i], input[i + 1]);
            sum += y[0] + y[1];
        }
        benchmark::DoNotOptimize (sum);
    }
    state.SetItemsProcessed (state.iterations() * n);
}
BENCHMARK (stereoConvolverPerFrame)->Arg (2304);

// The mono convolver as the linear-phase filters run it.
void monoConvolverPerSample (benchmark::State& state)
{
    const auto n = (uint32_t) state.range (0);
    FftConvolver convolver;
    convolver.setup (n, true);
    std::vector<double> kernel (n, 1.0 / n), input (n);
    convolver.loadKernel (kernel.data(), n);
    for (uint32_t i = 0; i < n; ++i)
        input[i] = std::sin (0.01 * i);

    for (auto _ : state)
    {
        double sum = 0.0;
        for (double x : input)
            sum += convolver.processSample (x);
        benchmark::DoNotOptimize (sum);
    }
    state.SetItemsProcessed (state.iterations() * n);
}
BENCHMARK (monoConvolverPerSample)->Arg (2304);
} // namespace
