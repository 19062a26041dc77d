#include "dsp/DelayLine.h"
#include "dsp/FirStage.h"
#include "dsp/SlidingTree.h"
#include "dsp/WindowedSincFir.h"

#include <benchmark/benchmark.h>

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
// Tap counts around every length the pipeline runs, so that no count falls off a cliff.
void firTapCounts (benchmark::internal::Benchmark* b)
{
    for (int count : { 23, 24, 25, 26, 27, 28, 172, 173, 174, 175, 688, 689, 690 })
        b->Arg (count);
}
BENCHMARK (firStageFrame)->Apply (firTapCounts);

// The FIR's roofline: the same taps over the same frames in a plain multiply-add loop with four
// accumulators, run over the taps padded with zeros to a multiple of 4.
void firStageFrameFloor (benchmark::State& state)
{
    const auto length = (std::uint32_t) state.range (0);
    auto taps = designWindowedSincFir (length, blackmanHarris7Window, 4.0);
    const std::uint32_t padded = (length + 3) / 4 * 4;
    taps.resize (padded, 0.0);
    const auto input = testSignal (4096 + padded + blockFrames);
    std::vector<StereoFrame> output (blockFrames);
    std::size_t offset = 0;

    for (auto _ : state)
    {
        for (std::uint32_t i = 0; i < blockFrames; ++i)
        {
            const StereoFrame* window = &input[offset + i];
            double l0 = 0, l1 = 0, l2 = 0, l3 = 0, r0 = 0, r1 = 0, r2 = 0, r3 = 0;
            for (std::uint32_t k = 0; k < padded; k += 4)
            {
                l0 += taps[k] * window[k][0];
                r0 += taps[k] * window[k][1];
                l1 += taps[k + 1] * window[k + 1][0];
                r1 += taps[k + 1] * window[k + 1][1];
                l2 += taps[k + 2] * window[k + 2][0];
                r2 += taps[k + 2] * window[k + 2][1];
                l3 += taps[k + 3] * window[k + 3][0];
                r3 += taps[k + 3] * window[k + 3][1];
            }
            output[i] = { (l0 + l1) + (l2 + l3), (r0 + r1) + (r2 + r3) };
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
