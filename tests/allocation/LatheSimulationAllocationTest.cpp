/*
 * Cuts a test signal through one lathe that holds a single side, 400 short blocks for each of the
 * ten pairs of play-head mode and pickup type. All sizing happens before the counter is
 * constructed, so only the resets between pairs and the block cuts are counted. The position runs
 * on through all the pairs, so the side has to be long enough for the whole run.
 */
#include "AllocationCounter.h"

#include "lathe/LatheSimulation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

// The per-block cut in every pickup type, synchronised and free running, with the groove
// recorded, the crossfades, a transport start, position jumps and the breaker acting: nothing
// allocates and the output stays finite.
TEST (LatheSimulationAllocation, BlocksInEveryPickupTypeAndModeAllocateNothing)
{
    const double rate = 176400.0;
    auto lathe = std::make_unique<LatheSimulation> (0.05);
    lathe->sides.push_back (std::make_unique<GrooveModel>());
    GrooveModel& side = *lathe->sides[0];
    // 600 × 176400 gives 105,840,000 samples, while the position starts at 1,000,000 and ends
    // below 1,430,000.
    side.configure (0, (std::int64_t) (600.0 * rate), 100.0 / 3.0, 0.5, rate);
    side.configureWithMarkers (0.1463, 0.0532, 100.0 / 3.0, 75e-6, 50e-6, 25e-6, 0.001, 1.0, 0.0, 0.0, 0.5, 1.0, 1.0,
                               0.07 / 6283.185307179586, 1.0, 1.0);
    lathe->grooveRecording = true;
    lathe->freeRadius = 0.1;
    lathe->configureSimulation (rate, 3);
    auto& chain = lathe->playback.chain;
    chain.fs = rate;
    chain.pickupModel = 3;
    chain.update();
    lathe->resetSimulation();

    ScopedAllocationCount count;
    double sum = 0.0;
    std::int64_t position = 1000000;
    for (std::int32_t mode = 0; mode < 2; ++mode)
        for (std::int32_t pickup = 0; pickup < 5; ++pickup)
        {
            lathe->playheadMode = mode;
            lathe->pickupType = pickup;
            lathe->latheOutputSelected = pickup < 2;
            lathe->fixedPitch = pickup == 4 ? 1.0 / 7000.0 : 0.0;
            lathe->cutterHead.setBreakerMode (pickup == 1 ? CutterHead::breakerAction : CutterHead::breakerIndication);
            lathe->cutterHead.breakerTripped = pickup == 1;
            lathe->resetSimulation();

            for (int b = 0; b < 400; ++b)
            {
                StereoBlock block;
                // Sizes cover 1 to 32 in any 32 successive blocks, because 7 and 32 share no
                // factor: for pickup 0, blocks 0, 1 and 5 hold 1, 8 and 4 frames.
                block.count = 1 + (b * 7 + pickup) % 32;
                for (int i = 0; i < block.count; ++i)
                {
                    const double t = (double) (position + i) / rate;
                    block[i] = { 0.9 * std::sin (2.0 * M_PI * 1000.0 * t), 0.6 * std::sin (2.0 * M_PI * 5000.0 * t) };
                }
                // Stops for the single blocks 10, 110, 210 and 310, so each following block is a
                // transport start.
                const bool playing = b % 100 != 10;
                lathe->simulateBlock (block, position, playing);
                // Blocks 75, 225 and 375 move on by 10000 frames instead of their own length,
                // which makes the next block a jump.
                position += b % 150 == 75 ? 10000 : block.count;
                for (int i = 0; i < block.count; ++i)
                    sum += block[i][0] + block[i][1];
            }
        }
    EXPECT_EQ (count.count(), 0u);
    // A NaN or infinity in any output sample stays in the sum to the end, so one check covers
    // every block.
    EXPECT_TRUE (std::isfinite (sum));
    // Shows that the groove was recorded, without which the zero count would say nothing about
    // that path.
    EXPECT_GT (lathe->grooveBuffer.getRing().fillCount, 0u);
}
