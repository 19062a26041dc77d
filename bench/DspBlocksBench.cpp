#include "dsp/DelayLine.h"
#include "dsp/FirStage.h"
#include "dsp/SlidingTree.h"
#include "dsp/WindowedSincFir.h"
#include "engine/LatheEngine.h"
#include "engine/ResamplerSet.h"
#include "lathe/GroovePlayback.h"

#include <benchmark/benchmark.h>
#include <immintrin.h>

#include <set>
#include <type_traits>
#include <vector>

namespace
{
// Per-frame cost of the building blocks; items are frames.
constexpr std::uint32_t blockFrames = 32;

std::vector<StereoFrame> testSignal (std::size_t frames)
{
    std::vector<StereoFrame> signal (frames);
    for (std::size_t i = 0; i < frames; ++i)
        signal[i] = { (double) (i % 97) / 97.0 - 0.5, (double) (i % 89) / 89.0 - 0.5 };
    return signal;
}

// The reference: moving one stereo frame, no arithmetic.
void plainFrameCopy (benchmark::State& state)
{
    const auto input = testSignal (4096 + blockFrames);
    std::vector<StereoFrame> output (blockFrames);
    std::size_t offset = 0;

    for (auto _ : state)
    {
        for (std::uint32_t i = 0; i < blockFrames; ++i)
            output[i] = input[offset + i];
        offset = (offset + blockFrames) % 4096;
        benchmark::DoNotOptimize (output.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * blockFrames);
}
BENCHMARK (plainFrameCopy);

// One output frame of a windowed-sinc FIR of the given length.
void firStageFrame (benchmark::State& state)
{
    const auto length = (std::uint32_t) state.range (0);
    const auto kernel = designWindowedSincFir (length, blackmanHarris7Window, 4.0);
    const FirStage stage (kernel.data(), length, 0);
    const auto input = testSignal (4096 + length + blockFrames);
    std::vector<StereoFrame> output (blockFrames);
    std::size_t offset = 0;

    for (auto _ : state)
    {
        for (std::uint32_t i = 0; i < blockFrames; ++i)
            output[i] = stage.apply (&input[offset + i]);
        offset = (offset + blockFrames) % 4096;
        benchmark::DoNotOptimize (output.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * blockFrames);
}
// Every tap count an FIR stage of the engine runs: the phases of each resampling set's
// up-sampler (but a phase that runs as a delay) and its decimators, the side taps of the
// playback's half-band stages, and the safety filter as the engine designs it at 44.1, 48, 88.2,
// 96, 176.4 and 192 kHz.
void firTapCounts (benchmark::internal::Benchmark* b)
{
    std::set<std::uint32_t> counts;
    for (const double rate : { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
        counts.insert (LatheEngine::designSafetyKernel (rate).getTapCount());
    for (const auto& design : resamplerSetDesigns)
    {
        ResamplerSet set;
        set.design (design.prototypeLength, design.factor, resamplerWindow);
        for (std::uint32_t p = set.upsampler.isPureDelayPhase() ? 1 : 0; p < design.factor; ++p)
            counts.insert (set.upsampler.getPhase (p).getTapCount());
        counts.insert (set.decimatorMain.getStage().getTapCount());
    }
    FirResampler2x halfBand;
    halfBand.setup (GroovePlayback::halfBandTaps, 1.0);
    counts.insert (halfBand.getSideTaps().getTapCount());

    for (std::uint32_t count : counts)
        b->Arg (count);
}
BENCHMARK (firStageFrame)->Apply (firTapCounts);

// The FIR's roofline, written apart from the stage: the taps laid out once as (t, t) pairs per
// frame, zero-padded to a multiple of 4 taps, over the same frames in an inline AVX2 loop of
// fused multiply-adds with four sums, two frames per register.
__attribute__ ((target ("avx2,fma"))) void firStageFrameFloor (benchmark::State& state)
{
    if (! __builtin_cpu_supports ("avx2") || ! __builtin_cpu_supports ("fma"))
    {
        state.SkipWithError ("no AVX2 and FMA");
        return;
    }

    const auto length = (std::uint32_t) state.range (0);
    const auto kernel = designWindowedSincFir (length, blackmanHarris7Window, 4.0);
    const std::uint32_t padded = (length + 3) / 4 * 4;
    std::vector<double> pairs (2 * (std::size_t) padded, 0.0);
    for (std::uint32_t k = 0; k < length; ++k)
        pairs[2 * k] = pairs[2 * k + 1] = kernel[k];
    const auto input = testSignal (4096 + padded + blockFrames);
    std::vector<StereoFrame> output (blockFrames);
    std::size_t offset = 0;

    for (auto _ : state)
    {
        for (std::uint32_t i = 0; i < blockFrames; ++i)
        {
            const double* window = input[offset + i].data();
            const double* t = pairs.data();
            __m256d s0 = _mm256_setzero_pd(), s1 = s0, s2 = s0, s3 = s0;
            std::uint32_t k = 0;
            for (; k + 8 <= padded; k += 8)
            {
                s0 = _mm256_fmadd_pd (_mm256_loadu_pd (t + 2 * k), _mm256_loadu_pd (window + 2 * k), s0);
                s1 = _mm256_fmadd_pd (_mm256_loadu_pd (t + 2 * k + 4), _mm256_loadu_pd (window + 2 * k + 4), s1);
                s2 = _mm256_fmadd_pd (_mm256_loadu_pd (t + 2 * k + 8), _mm256_loadu_pd (window + 2 * k + 8), s2);
                s3 = _mm256_fmadd_pd (_mm256_loadu_pd (t + 2 * k + 12), _mm256_loadu_pd (window + 2 * k + 12), s3);
            }
            if (k < padded)
            {
                s0 = _mm256_fmadd_pd (_mm256_loadu_pd (t + 2 * k), _mm256_loadu_pd (window + 2 * k), s0);
                s1 = _mm256_fmadd_pd (_mm256_loadu_pd (t + 2 * k + 4), _mm256_loadu_pd (window + 2 * k + 4), s1);
            }
            const __m256d s = _mm256_add_pd (_mm256_add_pd (s0, s1), _mm256_add_pd (s2, s3));
            _mm_storeu_pd (output[i].data(), _mm_add_pd (_mm256_castpd256_pd128 (s), _mm256_extractf128_pd (s, 1)));
        }
        offset = (offset + blockFrames) % 4096;
        benchmark::DoNotOptimize (output.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * blockFrames);
}
BENCHMARK (firStageFrameFloor)->Apply (firTapCounts);

void stereoDelayFrame (benchmark::State& state)
{
    StereoDelayLine line;
    line.resize ((std::uint32_t) state.range (0), 0.0, 0.0, {});
    const auto input = testSignal (blockFrames);
    std::vector<StereoFrame> output (blockFrames);

    for (auto _ : state)
    {
        for (std::uint32_t i = 0; i < blockFrames; ++i)
            output[i] = line.process (input[i]);
        benchmark::DoNotOptimize (output.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * blockFrames);
}
BENCHMARK (stereoDelayFrame)->Arg (444);

// One push and one read of the extremum; the window sets the number of levels.
template <typename Tree>
void treePush (benchmark::State& state)
{
    Tree tree;
    tree.prepare ((std::uint32_t) state.range (0));
    const auto input = testSignal (4096);
    std::size_t n = 0;

    for (auto _ : state)
    {
        if constexpr (std::is_same_v<typename Tree::Value, double>)
            tree.push (input[n][0]);
        else
            tree.push (input[n]);
        benchmark::DoNotOptimize (tree.extremum());
        n = (n + 1) & 4095;
    }
    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (treePush<SlidingMaxTree>)->Arg (8)->Arg (288)->Arg (2304)->Arg (18432);
BENCHMARK (treePush<LookaheadTree>)->Arg (288)->Arg (2304);
} // namespace
