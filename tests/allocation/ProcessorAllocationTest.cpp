/*
 * Runs the whole processor as a host would, in single and in double precision, and returns the
 * allocations made once it has warmed up. One full-size block runs before the counter starts, so
 * whatever is set up on first use is left out.
 */
#include "AllocationCounter.h"

#include "processor/ZemOrvaneTwAudioProcessor.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

namespace
{
/** Runs host blocks of changing sizes up to the prepared size through the product processor
    and counts the allocations of every block after the first. */
template <typename Sample>
std::size_t allocationsAfterTheFirstBlock (juce::AudioProcessor::ProcessingPrecision precision)
{
    // Declared before the processor, so it is destroyed after it and the folder outlives its user.
    testsupport::ScopedDataFolder data;
    ZemOrvaneTwAudioProcessor processor (testsupport::ProcessorHarness::testOptions());
    processor.setProcessingPrecision (precision);
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    processor.prepareToPlay (48000.0, 512);

    juce::AudioBuffer<Sample> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int i = 0; i < 512; ++i)
        buffer.setSample (i % 2, i, (Sample) std::sin (0.01 * i));

    auto runBlock = [&] (int numSamples, bool bypassed)
    {
        // Refers to the samples of the outer buffer without copying them, so each call's output is
        // the next call's input.
        juce::AudioBuffer<Sample> block (buffer.getArrayOfWritePointers(), 2, numSamples);
        const juce::ScopedLock lock (processor.getCallbackLock());
        if (bypassed)
            processor.processBlockBypassed (block, midi);
        else
            processor.processBlock (block, midi);
    };

    runBlock (512, false);

    ScopedAllocationCount count;
    // 250 blocks in all; rounds 3, 10, 17 and so on up to 45 are bypassed, which switches bypass
    // on and off seven times.
    for (int round = 0; round < 50; ++round)
        for (const int numSamples : { 512, 1, 100, 333, 512 })
            runBlock (numSamples, round % 7 == 3);
    return count.count();
}
} // namespace

TEST (ProcessorAllocation, FloatBlocksAllocateNothingAfterTheFirst)
{
    EXPECT_EQ (allocationsAfterTheFirstBlock<float> (juce::AudioProcessor::singlePrecision), 0u);
}

TEST (ProcessorAllocation, DoubleBlocksAllocateNothingAfterTheFirst)
{
    EXPECT_EQ (allocationsAfterTheFirstBlock<double> (juce::AudioProcessor::doublePrecision), 0u);
}
