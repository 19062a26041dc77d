#include "engine/LatheEngine.h"

#include "support/EngineDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <tuple>
#include <vector>

namespace
{
void setStage (CrossfadeRamp& ramp, bool on)
{
    ramp.closing = ! on;
    ramp.settle();
}

/** The frame of the largest magnitude in the left channel. */
std::size_t peakFrame (const std::vector<StereoFrame>& frames)
{
    std::size_t peak = 0;
    for (std::size_t i = 1; i < frames.size(); ++i)
        if (std::abs (frames[i][0]) > std::abs (frames[peak][0]))
            peak = i;
    return peak;
}
} // namespace

/** A host rate and a quality mode. */
class EngineLatency : public ::testing::TestWithParam<std::tuple<double, std::int32_t>>
{
};

TEST_P (EngineLatency, AnImpulseLeavesTheWholeEngineAfterTheBaseLatency)
{
    // Through the input stage, the resamplers, the oversampled pipeline with each combination
    // of the limiter switches, the lathe and the factor pad.
    constexpr double amplitude = 0.05;
    const auto [rate, mode] = GetParam();

    auto engine = std::make_unique<LatheEngine> (0.05);
    engine->qualityMode = mode;
    engine->prepareEngine (rate, 1);
    engine->computeLatency();

    // Bits 0 to 2: excursion, width and velocity limiter; bit 3 the limiter section; bit 4 the
    // lathe ("Lathe: Input").
    for (int switches = 0; switches < 32; ++switches)
    {
        const bool sectionOn = (switches & 8) != 0;
        const bool latheOn = (switches & 16) != 0;
        if (! sectionOn && (switches & 7) != 0)
            continue; // with the section off the limiter switches do nothing
        if (latheOn && (switches & 7) != 0 && (switches & 7) != 7)
            continue; // the lathe once with all limiters on and once with none

        setStage (engine->preprocessorRampOversampled, sectionOn);
        setStage (engine->excursionLimiterRamp, (switches & 1) != 0);
        setStage (engine->widthLimiterRamp, (switches & 2) != 0);
        setStage (engine->velocityLimiterRamp, (switches & 4) != 0);
        setStage (engine->latheRamp, latheOn);
        engine->resetEngine();

        const std::size_t latency = engine->baseLatency();
        // The impulse waits for the 0.5 ms fade-in of the input.
        const std::size_t at = 64;
        std::vector<StereoFrame> input (at + latency + 200, StereoFrame {});
        input[at] = { amplitude, amplitude };

        EngineDriver driver (*engine);
        const auto output = driver.run (input, 32);

        EXPECT_EQ (peakFrame (output), at + latency) << "switches " << switches;
        EXPECT_NEAR (output[at + latency][0], amplitude, 0.1 * amplitude) << "switches " << switches;
        EXPECT_NEAR (output[at + latency][1], amplitude, 0.1 * amplitude) << "switches " << switches;
    }
}

INSTANTIATE_TEST_SUITE_P (RatesAndModes, EngineLatency,
                          ::testing::Combine (::testing::Values (44100.0, 48000.0, 88200.0, 96000.0),
                                              ::testing::Values (LatheEngine::eco, LatheEngine::precise, LatheEngine::insane)));
