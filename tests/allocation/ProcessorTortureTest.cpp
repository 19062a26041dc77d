// The product processor under what a strict plug-in validator does to it: every common sample
// rate, block sizes from 1 to 8192 changing from block to block, single and double precision,
// the host's bypass switched while processing, parameters changed from other threads while
// processing (as an editor and as host automation), the session state saved and restored
// while processing, and the editor's queries, every one polled at 30 frames per second, which
// the audio thread serves between its sub-blocks whenever it holds the callback lock as the
// poll tries it. Every output sample must be finite, a block the host bypasses after its
// fade has closed must be the input delayed by the bypass delay (the latency of the processed
// path), and the audio thread must neither allocate nor take a page fault (what it writes was
// in memory before its first block). A fault in a block during which the kernel migrated pages
// (compaction, on a loaded machine) may be the migration's; such faults are counted apart.
//
// The short run takes about a minute and a half in Release, about 6 minutes under AddressSanitizer
// and about 25 minutes under ThreadSanitizer on a busy machine; ORVANE_LONG_TORTURE=1 runs fifty
// times as many blocks.

#include "AllocationCounter.h"

#include "processor/ParameterTable.h"
#include "processor/ZemOrvaneTwAudioProcessor.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <thread>

namespace
{
constexpr int maximumBlockSize = 8192;
constexpr double sampleRates[] = { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };

int blocksPerRate()
{
    const auto* longRun = std::getenv ("ORVANE_LONG_TORTURE");
    return longRun != nullptr && std::string (longRun) == "1" ? 200000 : 4000;
}

/** What the audio thread saw in one run at one rate. */
struct AudioResult
{
    std::size_t allocations = 0;
    long pageFaults = 0; ///< minor page faults inside the blocks while the kernel moved no page
    long faultsWhilePagesMoved = 0; ///< those in blocks during which the kernel migrated pages
    long nonFinite = 0; ///< output samples that are NaN or infinite
    long mismatches = 0; ///< samples of fully bypassed blocks that differ from the delayed input
    long bypassedFrames = 0; ///< frames of fully bypassed blocks
    long frames = 0;
};

/** Host blocks of random sizes on this thread; each block may flip the host's bypass first, as
    JUCE's clients set the bypass parameter before they process. */
template <typename Sample>
AudioResult processBlocks (ZemOrvaneTwAudioProcessor& processor, int blocks, juce::Random random)
{
    juce::AudioBuffer<Sample> input (2, maximumBlockSize), output (2, maximumBlockSize);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < maximumBlockSize; ++i)
            input.setSample (channel, i, (Sample) (random.nextDouble() * 2.0 - 1.0));

    auto* bypass = processor.getBypassParameter();
    juce::MidiBuffer midi;
    AudioResult result;
    touchStack();

    // What a bypassed block should give: the input delayed as the processed path delays it. The
    // copy follows the processor's bypass delay when parameter changes move it between two
    // blocks, keeping the newest samples as one resize keeps them, however often it moved.
    StereoDelayLine expected;
    expected.resize (processor.bypassDelay.getLength(), 0.0, 0.0, {});

    for (int block = 0; block < blocks; ++block)
    {
        const int frames = random.nextBool() ? 1 + random.nextInt (maximumBlockSize) : 1 + random.nextInt (64);
        const int offset = random.nextInt (maximumBlockSize - frames + 1);
        for (int channel = 0; channel < 2; ++channel)
            output.copyFrom (channel, 0, input, channel, offset, frames);

        juce::AudioBuffer<Sample> hostBlock (output.getArrayOfWritePointers(), 2, frames);
        bool fullyBypassed = false, delayKept = false;
        std::uint32_t delayBefore = 0;
        {
            const ScopedFaultCount faults;
            const ScopedAllocationCount count;
            const juce::ScopedLock lock (processor.getCallbackLock());

            if (random.nextInt (8) == 0)
                bypass->setValueNotifyingHost (bypass->getValue() < 0.5f ? 1.0f : 0.0f);

            // The fade had closed before the block, and the block ran bypassed.
            const bool closedBefore = processor.bypassRamp.isIdleClosed();
            delayBefore = processor.bypassDelay.getLength();
            const auto realignmentsBefore = processor.bypassRealignments;

            if (random.nextInt (16) == 0)
                processor.processBlockBypassed (hostBlock, midi);
            else
                processor.processBlock (hostBlock, midi);

            fullyBypassed = closedBefore && processor.wasLastBlockBypassed();
            delayKept = processor.bypassDelay.getLength() == delayBefore && processor.bypassRealignments == realignmentsBefore;
            result.allocations += count.count();
            faults.addTo (result.pageFaults, result.faultsWhilePagesMoved);
        }

        // The copy follows the delay the block started with (its own allocation is not counted).
        expected.resize (delayBefore, 0.0, 0.0, {});
        const bool compare = fullyBypassed && delayKept;
        for (int i = 0; i < frames; ++i)
        {
            const auto frame = expected.process ({ (double) input.getSample (0, offset + i), (double) input.getSample (1, offset + i) });
            for (int channel = 0; channel < 2; ++channel)
            {
                const auto sample = output.getSample (channel, i);
                if (! std::isfinite ((double) sample))
                    ++result.nonFinite;
                else if (compare && ! (sample == (Sample) frame[(size_t) channel]))
                    ++result.mismatches;
            }
        }
        result.frames += frames;
        if (compare)
            result.bypassedFrames += frames;
    }
    return result;
}

/** The work of the threads beside the audio thread, counted. */
struct Helpers
{
    std::atomic<bool> stop { false };
    std::atomic<int> parameterChanges { 0 }, restores { 0 };
    /** Polls, and those that found the audio thread inside a block (the audio thread serves them). */
    std::atomic<int> polls { 0 }, pollsDuringBlocks { 0 };
};

/** Runs until stopped: random parameter changes as the editor and the host make them. */
void changeParameters (ZemOrvaneTwAudioProcessor& processor, Helpers& helpers, juce::Random random)
{
    auto& parameters = processor.getParameters();
    while (! helpers.stop)
    {
        const int index = random.nextInt (ParamIndex::count);
        if (index == ParamIndex::MasterBypass)
            continue; // the audio thread switches the bypass
        if (index == ParamIndex::Quality)
            continue; // it moves the latency that the output is checked against

        if (random.nextBool())
            processor.setParameterFromEditor (index, random.nextFloat());
        else
            parameters[index]->setValueNotifyingHost (random.nextFloat());

        if (random.nextInt (32) == 0)
            processor.syncParametersToHost();
        ++helpers.parameterChanges;
    }
}

/** Runs until stopped: every query the editor knows requested and polled at 30 frames per
    second, as an open editor polls them. */
void pollQueries (ZemOrvaneTwAudioProcessor& processor, Helpers& helpers)
{
    while (! helpers.stop)
    {
        for (int id = 0; id < DataInterface::numQueryIds; ++id)
            processor.requestQuery (id);

        bool duringBlock = false;
        {
            const juce::ScopedTryLock tryLock (processor.getCallbackLock());
            duringBlock = ! tryLock.isLocked();
        }
        processor.pollQueries();
        processor.sendQueryRequests();

        ++helpers.polls;
        if (duringBlock)
            ++helpers.pollsDuringBlocks;
        std::this_thread::sleep_for (std::chrono::milliseconds (33));
    }
}

/** Runs until stopped: the session state saved and restored, now and then a preset chosen. */
void saveAndRestore (ZemOrvaneTwAudioProcessor& processor, Helpers& helpers, juce::Random random)
{
    while (! helpers.stop)
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        processor.setStateInformation (state.getData(), (int) state.getSize());

        if (random.nextInt (4) == 0)
            processor.setCurrentProgram (random.nextInt (ParamManager::factorySlotCount));
        ++helpers.restores;
        std::this_thread::yield();
    }
}
} // namespace

TEST (ProcessorTorture, EveryRateAndBlockSizeWithChangesFromOtherThreadsGivesFiniteAlignedAudioWithoutAllocationsOrPageFaults)
{
    testsupport::ScopedDataFolder data;
    ZemOrvaneTwAudioProcessor processor (testsupport::ProcessorHarness::testOptions());
    juce::Random random (314159);
    const int blocks = blocksPerRate();

    for (size_t rateIndex = 0; rateIndex < std::size (sampleRates); ++rateIndex)
    {
        const auto rate = sampleRates[rateIndex];
        const bool doublePrecision = rateIndex % 2 == 1;
        processor.releaseResources();
        processor.setProcessingPrecision (doublePrecision ? juce::AudioProcessor::doublePrecision
                                                          : juce::AudioProcessor::singlePrecision);
        processor.setRateAndBufferSizeDetails (rate, maximumBlockSize);
        processor.prepareToPlay (rate, maximumBlockSize);

        Helpers helpers;
        std::thread editor (changeParameters, std::ref (processor), std::ref (helpers), juce::Random (random.nextInt64()));
        std::thread session (saveAndRestore, std::ref (processor), std::ref (helpers), juce::Random (random.nextInt64()));
        std::thread queries (pollQueries, std::ref (processor), std::ref (helpers));
        while (helpers.parameterChanges == 0 || helpers.restores == 0 || helpers.polls == 0)
            std::this_thread::yield();

        const auto result = doublePrecision ? processBlocks<double> (processor, blocks, juce::Random (random.nextInt64()))
                                            : processBlocks<float> (processor, blocks, juce::Random (random.nextInt64()));
        helpers.stop = true;
        editor.join();
        session.join();
        queries.join();

        EXPECT_EQ (result.allocations, 0u) << rate << " Hz";
        if (pageFaultsAreTheCodesOwn)
        {
            EXPECT_EQ (result.pageFaults, 0) << rate << " Hz";
        }
        EXPECT_EQ (result.nonFinite, 0) << rate << " Hz, of " << result.frames * 2 << " samples";
        EXPECT_GT (result.bypassedFrames, 0) << rate << " Hz";
        EXPECT_EQ (result.mismatches, 0) << rate << " Hz, of " << result.bypassedFrames * 2 << " bypassed samples";
        EXPECT_GT (helpers.pollsDuringBlocks, 0) << rate << " Hz";
        std::cout << rate << " Hz: " << blocks << " blocks, " << result.frames << " frames, " << helpers.parameterChanges
                  << " parameter changes, " << helpers.restores << " state restores, " << helpers.polls << " query polls ("
                  << helpers.pollsDuringBlocks << " during a block) meanwhile, "
                  << result.pageFaults << " page faults, " << result.faultsWhilePagesMoved << " while the kernel moved pages\n";
    }
}
