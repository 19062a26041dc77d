/*
 * Checks the two signals a lathe can put out: its own input, delayed to line up with the playback,
 * and the groove played back. A helper sets the lathe's fields directly, configures the outputs,
 * designs the pickup chain and then resets the outputs. One test times an impulse through the
 * delay at several rates; the other trips the breaker and compares both paths.
 */
#include "lathe/LatheSimulation.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>

namespace
{
std::unique_ptr<LatheSimulation> latheAt (double rate, int32_t pickupType)
{
    auto lathe = std::make_unique<LatheSimulation> (0.05);
    lathe->sampleRate = rate;
    lathe->seed = 11;
    lathe->pickupType = pickupType;
    lathe->latheOutputSelected = pickupType < 2;
    // The count starts at 0 for the lathe output and at the full length for a pickup, matching the
    // selection made above.
    lathe->crossfadeCount = lathe->latheOutputSelected ? 0 : lathe->crossfadeLength;
    lathe->configureOutputs();

    auto& chain = lathe->playback.chain;
    chain.fs = rate;
    chain.pickupModel = pickupType < 2 ? 2 : pickupType;
    chain.update();
    lathe->resetOutputs();
    return lathe;
}
} // namespace

TEST (LatheOutput, LatheInputLeavesAlignedWithThePlaybackLatency)
{
    // The latency of the playback: the half-band pair, half the tracers' ring and the centre of
    // the speed variation; the tracers' rings grow with the rate.
    for (const double rate : { 88200.0, 96000.0, 176400.0, 352800.0 })
    {
        auto lathe = latheAt (rate, 0);
        const auto& playback = lathe->playback;
        const auto halfHistory = (int32_t) playback.chain.tracers[0].getRingLength() / 2;
        const int32_t parity = (halfHistory + 24) % 2;
        // Parity keeps the halving exact: a half history of 40 gives (0 - 2 + 24 + 40) / 2 = 31,
        // and 41 gives (1 - 2 + 24 + 41) / 2 = 32.
        const auto expected = (uint32_t) ((parity - 2 + 24 + halfHistory) / 2 + playback.unevenness.getCentreDelay());
        ASSERT_EQ (lathe->latheOutputDelay.getLength(), expected) << rate;

        StereoBlock input, signal;
        input.count = 32;
        int found = -1;
        for (int block = 0; block * 32 < (int) expected + 64; ++block)
        {
            // Opposite signs in the two channels make a swap or a polarity flip miss the exact
            // match below.
            for (int i = 0; i < 32; ++i)
                input[i] = block == 0 && i == 0 ? StereoFrame { 1.0, -1.0 } : StereoFrame {};
            lathe->makeLatheSignal (input, input, signal);
            for (int i = 0; i < 32; ++i)
                if (signal[i][0] == 1.0 && signal[i][1] == -1.0)
                    found = block * 32 + i;
        }
        EXPECT_EQ (found, (int) expected) << rate;
    }
}

TEST (LatheOutput, BreakerActingSilencesThePlaybackAndKeepsTheFeedback)
{
    auto lathe = latheAt (88200.0, 2);
    lathe->cutterHead.setBreakerMode (CutterHead::breakerAction);
    lathe->cutterHead.breakerTripped = true;
    lathe->playbackDistortion = 0.25;

    std::array<double, 32> inner {}, outer {}, radii {}, halfWidths {};
    for (int i = 0; i < 32; ++i)
    {
        halfWidths[(size_t) i] = -30.0e-06;
        // The half width is negative, so inner is -25 µm and outer 35 µm, centred on 5 µm.
        inner[(size_t) i] = 5.0e-06 + halfWidths[(size_t) i];
        outer[(size_t) i] = 5.0e-06 - halfWidths[(size_t) i];
        radii[(size_t) i] = 0.1;
    }
    const GrooveFrames groove { inner.data(), outer.data(), radii.data(), halfWidths.data(), 32 };

    StereoBlock block;
    block.count = 32;
    // Nonzero on entry, so the zeros expected below must be written by the call.
    for (int i = 0; i < 32; ++i)
        block[i] = { 0.3, 0.3 };
    lathe->playGroove (block, groove, true);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ (block[i], (StereoFrame { 0.0, 0.0 }));
    EXPECT_EQ (lathe->playbackDistortion, 0.25); // the meter holds

    // The feedback still sounds, through the trip limiter.
    lathe->pickupType = 1;
    StereoBlock input, signal;
    input.count = 32;
    double energy = 0.0;
    for (int n = 0; n < 400; ++n)
    {
        // The phase runs on across blocks.
        for (int i = 0; i < 32; ++i)
            input[i] = { 0.1 * std::sin (0.2 * (n * 32 + i)), 0.0 };
        lathe->makeLatheSignal (input, input, signal);
        for (int i = 0; i < 32; ++i)
            energy += signal[i][0] * signal[i][0];
    }
    EXPECT_GT (energy, 0.1);
}
