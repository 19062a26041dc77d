/*
 * Times the gain computations of the band limiter and the excursion detector, and the whole
 * velocity limiter, one 32-frame block per iteration. Each benchmark prepares and resets its
 * object, then builds 64 input blocks before the timed loop, so signal synthesis and band
 * splitting are not counted. The loop cycles through those blocks while the limiter object lives
 * on from one iteration to the next.
 */
#include "engine/BandLimiter.h"
#include "engine/ExcursionDetector.h"
#include "engine/VelocityLimiter.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
// Per-frame cost of the limiters at 44.1 kHz four times oversampled, driven into reduction;
// items are oversampled frames.
constexpr double rate = 176400.0;
constexpr int blockFrames = 32;
constexpr int blocks = 64; // a cycle of different blocks

// Time runs on from the index, so block 1 starts at frame 32 and consecutive blocks join without a
// phase break. Only the wrap from block 63 to block 0 jumps, after 2048 frames or about 11.6 ms,
// where 300 Hz is at about 3.48 cycles.
StereoBlock loudBlock (int index)
{
    StereoBlock block;
    block.count = blockFrames;
    for (int i = 0; i < blockFrames; ++i)
    {
        const double t = (double) (index * blockFrames + i) / rate;
        block[i] = { 3.0 * std::sin (2.0 * M_PI * 300.0 * t) + 0.5 * std::sin (2.0 * M_PI * 9000.0 * t),
                     2.0 * std::sin (2.0 * M_PI * 210.0 * t) };
    }
    return block;
}

// The detector's band split feeding one band limiter's gains and their application: the cost
// of one of the two band limiters in the pipeline.
void bandLimiterFrame (benchmark::State& state)
{
    ExcursionDetector detector;
    BandLimiter limiter;
    detector.prepare (rate);
    limiter.prepare (rate);
    limiter.setTimes (1.0, 50.0, rate);
    detector.reset();
    limiter.reset();
    limiter.limit = 20e-6;

    std::array<std::array<MonoBlock, 3>, blocks> mid;
    for (int b = 0; b < blocks; ++b)
    {
        std::array<StereoBlock, 3> bands;
        detector.splitIntoBands (loudBlock (b), bands);
        for (std::size_t k = 0; k < 3; ++k)
        {
            mid[(std::size_t) b][k].count = blockFrames;
            // The mono input is half the sum of both channels: left 3.0 and right 1.0 give 2.0.
            for (int i = 0; i < blockFrames; ++i)
                mid[(std::size_t) b][k][i] = 0.5 * (bands[k][i][0] + bands[k][i][1]);
        }
    }

    BandGains gains[blockFrames];
    MonoBlock out;
    out.count = blockFrames;
    int b = 0;
    for (auto _ : state)
    {
        const auto& c = mid[(std::size_t) b];
        limiter.computeGains (c[0], c[1], c[2], gains);
        // Uses the gains computed just above, so the order matters; the bands are const and stay
        // the same for every cycle.
        limiter.applyGains (c[0], c[1], c[2], gains, out);
        benchmark::DoNotOptimize (out.data());
        b = (b + 1) % blocks;
    }
    state.SetItemsProcessed (state.iterations() * blockFrames);
}
BENCHMARK (bandLimiterFrame);

// The fixed-pitch path: both walls' gain computations and their minimum.
void excursionWallsFrame (benchmark::State& state)
{
    ExcursionDetector detector;
    detector.prepare (rate);
    detector.setTimes (1.0, 50.0, rate);
    detector.reset();
    detector.limit = 20e-6;

    std::array<std::array<StereoBlock, 3>, blocks> bands;
    for (int b = 0; b < blocks; ++b)
        detector.splitIntoBands (loudBlock (b), bands[(std::size_t) b]);

    BandGains gains[blockFrames];
    int b = 0;
    for (auto _ : state)
    {
        detector.computeWallGains (bands[(std::size_t) b], gains);
        benchmark::DoNotOptimize (gains);
        b = (b + 1) % blocks;
    }
    state.SetItemsProcessed (state.iterations() * blockFrames);
}
BENCHMARK (excursionWallsFrame);

void velocityLimiterFrame (benchmark::State& state)
{
    VelocityLimiter limiter;
    limiter.prepare (rate);
    limiter.setTimes (1.0, 50.0, rate);
    limiter.reset();
    limiter.limit = 0.1;

    std::array<StereoBlock, blocks> input;
    for (int b = 0; b < blocks; ++b)
        input[(std::size_t) b] = loudBlock (b);

    int b = 0;
    for (auto _ : state)
    {
        // The limiter works in place, so each iteration takes a fresh copy; otherwise later cycles
        // would get already limited blocks. The copy is part of the measured time.
        StereoBlock block = input[(std::size_t) b];
        limiter.process (block);
        benchmark::DoNotOptimize (block.frames.data());
        b = (b + 1) % blocks;
    }
    state.SetItemsProcessed (state.iterations() * blockFrames);
}
BENCHMARK (velocityLimiterFrame);
} // namespace
