#include "lathe/LatheSimulation.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace
{
// The whole per-block cut at 176.4 kHz ("Precise" at 44.1 kHz), free running with the dynamic
// pitch and the groove recorded, over blocks of 32 frames of a two-tone programme; items are
// oversampled frames. Argument: the pickup type (0 "Lathe: Input", 2 "Pickup: Hifi").
void latheBlockPerFrame (benchmark::State& state)
{
    constexpr double rate = 176400.0, rpm = 100.0 / 3.0;
    auto lathe = std::make_unique<LatheSimulation>();
    lathe->sides.push_back (std::make_unique<GrooveModel>());
    GrooveModel& side = *lathe->sides[0];
    side.configure (0, (std::int64_t) (600.0 * rate), rpm, 0.5, rate);
    side.configureWithMarkers (0.1463, 0.0532, rpm, 75e-6, 50e-6, 25e-6, 0.001, 1.0, 0.0, 0.0, 0.5, 1.0, 1.0,
                               0.07 / 6283.185307179586, 1.0, 1.0);

    const auto pickup = (std::int32_t) state.range (0);
    lathe->playheadMode = 1;
    lathe->pickupType = pickup;
    lathe->latheOutputSelected = pickup < 2;
    lathe->freeRadius = 0.1;
    lathe->grooveRecording = true;
    lathe->configureSimulation (rate, 7);
    auto& chain = lathe->playback.chain;
    chain.fs = rate;
    chain.pickupModel = pickup < 2 ? 2 : pickup;
    chain.update();
    lathe->resetSimulation();

    StereoBlock block;
    std::int64_t n = 0;
    for (auto _ : state)
    {
        block.count = 32;
        for (int i = 0; i < 32; ++i, ++n)
        {
            const double t = (double) n / rate;
            block[i] = { 0.5 * std::sin (2.0 * M_PI * 1000.0 * t), 0.3 * std::sin (2.0 * M_PI * 3000.0 * t) };
        }
        lathe->simulateBlock (block, n - 32, true);
        benchmark::DoNotOptimize (block.frames.data());
    }
    state.SetItemsProcessed (state.iterations() * 32);
    state.SetLabel (pickup == 0 ? "Lathe: Input" : "Pickup: Hifi");
}
BENCHMARK (latheBlockPerFrame)->Arg (0)->Arg (2);
} // namespace
