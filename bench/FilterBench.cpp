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

// The same cascade one section after the other over the block, each recursion waiting on its
// own chain: what the pairing of sections in the cascade is measured against.
void stereoCascadeSectionBySection (benchmark::State& state)
{
    auto cascade = eightSections();
    const auto input = stereoSignal (512);
    auto block = input;

    for (auto _ : state)
    {
        block = input;
        for (auto& section : cascade.sections)
            section.processInterleaved (block.data(), 512);
        benchmark::DoNotOptimize (block.data());
    }
    state.SetItemsProcessed (state.iterations() * 512);
}
BENCHMARK (stereoCascadeSectionBySection);

// The floor of both: a plain direct-form-I loop per section over the block, coefficients and
// state in locals, left and right side by side.
void stereoCascadePerBlockFloor (benchmark::State& state)
{
    auto cascade = eightSections();
    const auto input = stereoSignal (512);
    auto block = input;
    std::vector<double> states (8 * cascade.sections.size(), 0.0);

    for (auto _ : state)
    {
        block = input;
        double* s = states.data();
        for (const auto& section : cascade.sections)
        {
            const double b0 = section.b0, b1 = section.b1, b2 = section.b2, a1 = section.a1, a2 = section.a2;
            double lx1 = s[0], lx2 = s[1], ly1 = s[2], ly2 = s[3], rx1 = s[4], rx2 = s[5], ry1 = s[6], ry2 = s[7];
            for (size_t i = 0; i < block.size(); i += 2)
            {
                const double l = block[i], r = block[i + 1];
                const double yl = b0 * l + b1 * lx1 + b2 * lx2 + a2 * ly2 + a1 * ly1;
                const double yr = b0 * r + b1 * rx1 + b2 * rx2 + a2 * ry2 + a1 * ry1;
                lx2 = lx1, lx1 = l, ly2 = ly1, ly1 = yl;
                rx2 = rx1, rx1 = r, ry2 = ry1, ry1 = yr;
                block[i] = yl, block[i + 1] = yr;
            }
            s[0] = lx1, s[1] = lx2, s[2] = ly1, s[3] = ly2, s[4] = rx1, s[5] = rx2, s[6] = ry1, s[7] = ry2;
            s += 8;
        }
        benchmark::DoNotOptimize (block.data());
    }
    state.SetItemsProcessed (state.iterations() * 512);
}
BENCHMARK (stereoCascadePerBlockFloor);
} // namespace
