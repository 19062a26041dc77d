/*
 * Times GroovePlayback::play on a synthetic 1 kHz groove, one run per pickup model, with setup
 * kept outside the timed loop and the playback state carried from block to block.
 */
#include "lathe/GroovePlayback.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>

namespace
{
// The pickup path at 176.4 kHz ("Precise" at 44.1 kHz) with wear, dust and surface noise on,
// over blocks of 32 frames of a moderate groove; items are oversampled frames.
void pickupPathPerFrame (benchmark::State& state)
{
    constexpr double rate = 176400.0, displacementPerUnit = 1.1140846016432676e-05;
    auto playback = std::make_unique<GroovePlayback>();
    playback->configure (rate);
    auto& chain = playback->chain;
    chain.fs = rate;
    chain.pickupModel = (int32_t) state.range (0);
    chain.update();
    chain.applyWear (true, true, 50.0);
    chain.applyDust (true, true, 0.0, 50.0, 50.0);
    chain.applyNoise (true, true, 0.0);
    playback->reset();

    std::array<double, 32> inner {}, outer {}, radii {}, halfWidths {};
    radii.fill (0.1);
    halfWidths.fill (-30.0e-06);
    // Holds pointers into the arrays, so the loop refills inner and outer in place and must keep
    // 32 frames throughout.
    const GrooveFrames groove { inner.data(), outer.data(), radii.data(), halfWidths.data(), 32 };
    StereoBlock out;
    out.count = 32;
    double distortion = 0.0, noise = 0.0;
    // Runs on across iterations to keep the sine continuous: a cycle takes 176.4 frames, so a
    // block of 32 ends mid-cycle.
    int64_t n = 0;

    for (auto _ : state)
    {
        for (size_t i = 0; i < 32; ++i, ++n)
        {
            // Both walls share this displacement; with x = 0 they sit at -30 and +30 micrometres,
            // a constant width.
            const double x = 0.3 * displacementPerUnit * std::sin (2.0 * M_PI * 1000.0 * (double) n / rate);
            inner[i] = x + halfWidths[i];
            outer[i] = x - halfWidths[i];
        }
        playback->play (groove, out, true, displacementPerUnit, OutputEqualiser::normal, distortion, noise);
        benchmark::DoNotOptimize (out.frames.data());
    }
    state.SetItemsProcessed (state.iterations() * 32);
    // Any model other than 2 or 3 is labelled Midfi, here 4.
    state.SetLabel (chain.pickupModel == 2 ? "Hifi" : chain.pickupModel == 3 ? "Club" : "Midfi");
}
BENCHMARK (pickupPathPerFrame)->Arg (2)->Arg (3)->Arg (4);
} // namespace
