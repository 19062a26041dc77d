#include "dsp/FftConvolver.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <complex>
#include <utility>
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
    RealFft::finishMeasuring(); // timed with the plans it runs once measured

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
    RealFft::finishMeasuring();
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

// Plans measured by FFTW for the floor alone: FFTW's wisdom, which the convolvers' measured
// plans fill, is set aside while they are made and restored after, so that the floor neither
// reuses the convolvers' plans nor leaves its own to them.
std::pair<fftw_plan, fftw_plan> measureFloorPlans (int points, int channels, double* signal, fftw_complex* spectrum, double* result)
{
    RealFft::finishMeasuring(); // no plan of the program's is being made meanwhile
    char* programWisdom = fftw_export_wisdom_to_string();
    fftw_forget_wisdom();

    const int bins = points / 2 + 1;
    const int size[] = { points };
    auto forward = fftw_plan_many_dft_r2c (1, size, channels, signal, nullptr, 1, points, spectrum, nullptr, 1, bins, FFTW_MEASURE);
    auto inverse = fftw_plan_many_dft_c2r (1, size, channels, spectrum, nullptr, 1, bins, result, nullptr, 1, points, FFTW_MEASURE);

    fftw_forget_wisdom();
    if (programWisdom != nullptr)
    {
        fftw_import_wisdom_from_string (programWisdom);
        fftw_free (programWisdom);
    }
    return { forward, inverse };
}

// The floor of a convolver of block size N with `channels` channels: bare FFTW transforms of 2N
// points with plans measured for it alone on planar channels (each channel's 2N points in one
// run), and the spectral product, once per block; no per-frame work at all. Items are frames.
void convolverFloor (benchmark::State& state, int channels)
{
    const auto n = (int) state.range (0);
    const int points = 2 * n, bins = n + 1;
    auto* signal = fftw_alloc_real ((size_t) (points * channels));
    auto* result = fftw_alloc_real ((size_t) (points * channels));
    auto* spectrum = fftw_alloc_complex ((size_t) (bins * channels));
    auto* kernel = fftw_alloc_complex ((size_t) bins);

    const auto [forward, inverse] = measureFloorPlans (points, channels, signal, spectrum, result);

    for (int i = 0; i < points * channels; ++i)
        signal[i] = i % points < n ? std::sin (0.01 * i) : 0.0;
    for (int k = 0; k < bins; ++k)
    {
        kernel[k][0] = std::cos (0.1 * k) / points;
        kernel[k][1] = std::sin (0.1 * k) / points;
    }

    for (auto _ : state)
    {
        fftw_execute_dft_r2c (forward, signal, spectrum);
        for (int c = 0; c < channels; ++c)
            for (int k = 0; k < bins; ++k)
            {
                auto& bin = spectrum[c * bins + k];
                const double re = bin[0] * kernel[k][0] - bin[1] * kernel[k][1];
                bin[1] = bin[0] * kernel[k][1] + bin[1] * kernel[k][0];
                bin[0] = re;
            }
        fftw_execute_dft_c2r (inverse, spectrum, result);
        benchmark::DoNotOptimize (result);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * n);

    fftw_destroy_plan (forward);
    fftw_destroy_plan (inverse);
    for (void* p : { (void*) signal, (void*) result, (void*) spectrum, (void*) kernel })
        fftw_free (p);
}

void stereoConvolverPerFrameFloor (benchmark::State& state) { convolverFloor (state, 2); }
void monoConvolverPerSampleFloor (benchmark::State& state) { convolverFloor (state, 1); }
BENCHMARK (stereoConvolverPerFrameFloor)->Arg (2304);
BENCHMARK (monoConvolverPerSampleFloor)->Arg (2304);
} // namespace
