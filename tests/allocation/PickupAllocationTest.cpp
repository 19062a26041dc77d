/*
 * Switches a playback chain between pickup models, speeds and rates, with even the first design of
 * the new chain counted.
 */
#include "AllocationCounter.h"

#include "lathe/PlaybackChain.h"

#include <gtest/gtest.h>

TEST (PickupAllocation, ModelChangesSpeedChangesAndRateChangesAllocateNothing)
{
    PlaybackChain chain;
    chain.fs = 176400.0;
    chain.designSeed = 17;

    ScopedAllocationCount count;
    // Models 2 and 4 come twice, so returning to an earlier model is counted too.
    for (int32_t model : { 2, 4, 3, 0, 2, 1, 4 })
    {
        chain.pickupModel = model;
        chain.update();
    }
    chain.rpm = 45.0;
    chain.design();
    chain.fs = 88200.0; // a new rate rebuilds the response grid in its reserved room
    chain.pickupModel = 3;
    chain.update();
    EXPECT_EQ (count.count(), 0u);
    EXPECT_EQ (chain.resonanceA.numStages, 2);
}
