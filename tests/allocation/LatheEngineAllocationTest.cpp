#include "AllocationCounter.h"

#include "engine/LatheEngine.h"

#include <gtest/gtest.h>

TEST (LatheEngineAllocation, ResetAndAnUnchangedLatencyAllocateNothing)
{
    LatheEngine engine (0.05);
    engine.prepareEngine (44100.0, 3);
    engine.lathe.pickupType = 2;
    engine.computeLatency();

    ScopedAllocationCount count;
    engine.resetEngine();
    engine.computeLatency();
    engine.resetEngine();
    EXPECT_EQ (count.count(), 0u);
}
