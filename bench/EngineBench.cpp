#include "support/EngineDriver.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace
{
// The whole engine per host frame at 44.1 kHz, as the processor's block loop runs it: input
// stage, up-sampling, the oversampled pipeline with every limiter at work and the lathe, and
// decimation, on a 20-minute side at 33 1/3 rpm. The argument is the quality mode (0 "Eco",
// 1 "Precise", 2 "Insane"); items are host frames, so the rate reads as host frames per second.
void engineFrame (benchmark::State& state)
{
    constexpr double rate = 44100.0;
    auto engine = std::make_unique<LatheEngine> (1.0);
    engine->qualityMode = (std::int32_t) state.range (0);
    engine->prepareEngine (rate, 1);
    engine->setDiscSpeed (100.0 / 3.0, 0.5, 0, (std::int64_t) (20.0 * 60.0 * rate), rate);
    engine->computeLatency();

    const double oversampled = rate * engine->oversamplingFactor;
    engine->excursionLimiter.limit = engine->excursionDetector.limit = 5.0e-6;
    engine->widthLimiter.limit = 5.0e-6;
    engine->velocityLimiter.limit = 0.1;
    engine->excursionLimiter.setTimes (1.0, 50.0, oversampled);
    engine->widthLimiter.setTimes (1.0, 50.0, oversampled);
    engine->velocityLimiter.setTimes (1.0, 50.0, oversampled);
    for (auto* ramp : { &engine->safetyRamp, &engine->preprocessorRampOversampled, &engine->excursionLimiterRamp,
                        &engine->widthLimiterRamp, &engine->velocityLimiterRamp, &engine->latheRamp })
        ramp->closing = false;
    engine->resetEngine();

    // A loud programme that keeps the limiters working, a cycle of 64 different sub-blocks.
    constexpr int blockFrames = 32;
    constexpr int blocks = 64;
    std::vector<StereoFrame> programme (blockFrames * blocks);
    for (std::size_t i = 0; i < programme.size(); ++i)
    {
        const double t = (double) i / rate;
        programme[i] = { 0.9 * std::sin (2.0 * M_PI * 220.0 * t) + 0.3 * std::sin (2.0 * M_PI * 7000.0 * t),
                         0.7 * std::sin (2.0 * M_PI * 330.0 * t) };
    }

    EngineDriver driver (*engine);
    int index = 0;
    for (auto _ : state)
    {
        StereoBlock frames, secondary;
        frames.count = blockFrames;
        std::copy_n (programme.begin() + index * blockFrames, blockFrames, frames.frames.begin());
        driver.processSubBlock (frames, secondary);
        benchmark::DoNotOptimize (frames.frames.data());
        index = (index + 1) % blocks;
    }
    state.SetItemsProcessed (state.iterations() * blockFrames);
}
BENCHMARK (engineFrame)->Arg (LatheEngine::eco)->Arg (LatheEngine::precise)->Arg (LatheEngine::insane);
} // namespace
