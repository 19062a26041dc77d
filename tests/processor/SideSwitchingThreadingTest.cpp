// Disc sides switched by the play position on the audio thread and by the editor on another,
// while that thread also stores the shown side and saves and restores the session: run it under
// ThreadSanitizer to see the locks. A deadlock shows as the test's timeout.

#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

using testsupport::ProcessorHarness;

namespace
{
enum
{
    selectSide = 3,
    storeSide = 6
};

/** What a side's model has recorded: its written slot count and the sums over its slots. */
struct Recorded
{
    std::int32_t written = 0;
    std::array<double, SlotSummary::numValues> sums {};

    bool operator!= (const Recorded& other) const { return written != other.written || sums != other.sums; }
};

/** What every side's model has recorded. [callback lock held] Each side is read under its side
    mutex: a thread that holds it, such as the model's refresh, writes the slots the audio thread
    kept while it was busy. */
std::vector<Recorded> recordedBySide (ZemOrvaneTwAudioProcessor& processor)
{
    std::vector<Recorded> recorded;
    for (const auto& side : processor.engine.lathe.sides)
    {
        const juce::ScopedLock sideLock (side->sideMutex);
        recorded.push_back ({ side->live.writtenCount, side->live.sums });
    }
    return recorded;
}
} // namespace

TEST (SideSwitchingThreading, TheLatheCutsTheSideSelectedForEachBlockWhileSidesSwitchOnTwoThreads)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 128;

    // Side A from 0 to 2 s, side B from 2 to 4 s; the play head runs from 1.4 to 2.6 s again and
    // again, so that the automatic selection takes A and then B in every pass.
    ProcessorHarness host;
    host.prepare (rate, blockSize);
    {
        auto& processor = host.processor();
        const juce::ScopedLock callbackLock (processor.getCallbackLock());
        const juce::ScopedLock processorLock (processor.getProcessorMutex());
        processor.discSides.resize (2, processor.discSides[0]);
        processor.discSides[0].begin = 0.0;
        processor.discSides[0].end = 2.0;
        processor.discSides[1].begin = 2.0;
        processor.discSides[1].end = 4.0;
        processor.engine.setNumSides (2);
        processor.configureSideModel ({}, 0);
        processor.configureSideModel ({}, 1);
        processor.applySideValues();
    }
    ASSERT_EQ (host->selectedSideIndex, 0);
    host.playHead.playing = true;

    std::atomic<bool> stop { false };
    std::atomic<int> passes { 0 }, switches { 0 }, messages { 0 }, blocks { 0 };
    std::atomic<int> wrongSideCut { 0 }, writesIntoOtherSides { 0 };
    std::array<std::atomic<int>, 2> writesInto {};

    std::thread audio ([&]
    {
        const auto passStart = (std::int64_t) (1.4 * rate);
        const auto passEnd = (std::int64_t) (2.6 * rate);
        juce::AudioBuffer<float> buffer (2, blockSize);
        std::int64_t position = passStart;
        int lastCut = -1;

        while (! stop)
        {
            // A tone whose level changes with every pass, so that each pass rewrites its slots.
            const float level = 0.1f + 0.1f * (float) (passes % 4);
            for (int i = 0; i < blockSize; ++i)
                for (int channel = 0; channel < 2; ++channel)
                    buffer.setSample (channel, i, level * (float) std::sin (0.13 * (double) (position + i)));

            // Held over the block, so that no command comes between it and the reading after it.
            const juce::ScopedLock lock (host->getCallbackLock());
            const auto before = recordedBySide (host.processor());
            host.playHead.samples = position;
            host.process (buffer);
            const auto after = recordedBySide (host.processor());

            const int cut = host->engine.lathe.selectedSide;
            if (cut != host->selectedSideIndex)
                ++wrongSideCut;
            if (lastCut >= 0 && cut != lastCut)
                ++switches;
            lastCut = cut;

            for (size_t side = 0; side < std::min (before.size(), after.size()); ++side)
            {
                if (after[side] != before[side])
                {
                    if ((int) side == cut && side < writesInto.size())
                        ++writesInto[side];
                    else
                        ++writesIntoOtherSides;
                }
            }

            ++blocks;
            position += blockSize;
            if (position >= passEnd)
            {
                position = passStart;
                ++passes;
            }
        }
    });

    // The message thread: the editor selects a side or stores the shown one; the host saves the
    // session and restores it. One message per few blocks of audio, whatever the build's speed,
    // so that a side stays selected long enough for its cut to reach the side's slots.
    std::thread messageThread ([&]
    {
        constexpr int blocksPerMessage = 16;
        juce::Random random (11);
        int blocksAtLastMessage = 0;
        while (! stop)
        {
            if (blocks - blocksAtLastMessage < blocksPerMessage)
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
                continue;
            }
            blocksAtLastMessage = blocks;

            switch (random.nextInt (3))
            {
                case 0: host->sendCommand (selectSide, random.nextInt (2)); break;
                case 1: host->sendCommand (storeSide, {}); break;
                default:
                {
                    juce::MemoryBlock state;
                    host->getStateInformation (state);
                    host->setStateInformation (state.getData(), (int) state.getSize());
                    break;
                }
            }
            ++messages;
        }
    });

    // Generous for a sanitizer build on a loaded machine.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes (4);
    while ((passes < 4 || messages < 100 || writesInto[0] == 0 || writesInto[1] == 0)
           && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));

    stop = true;
    audio.join();
    messageThread.join();

    EXPECT_GE (passes.load(), 4);
    EXPECT_GE (messages.load(), 100);
    EXPECT_GT (writesInto[0].load(), 0);
    EXPECT_GT (writesInto[1].load(), 0);
    EXPECT_GT (switches.load(), 0);
    EXPECT_EQ (wrongSideCut.load(), 0);
    EXPECT_EQ (writesIntoOtherSides.load(), 0);
}
