#include "processor/ProcessorThreads.h"
#include "support/ProcessorHarness.h"
#include "support/TemporaryFolder.h"
#include "support/WavFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using testsupport::ProcessorHarness;

// Commands, state saves and restores, analyses and instances destroyed with a hand-over, all
// while audio runs: run under ThreadSanitizer to see the locks. A deadlock shows as the test's
// timeout.

namespace
{
#if defined(__SANITIZE_THREAD__)
constexpr bool underThreadSanitizer = true;
#elif defined(__has_feature)
constexpr bool underThreadSanitizer = __has_feature (thread_sanitizer);
#else
constexpr bool underThreadSanitizer = false;
#endif

juce::var span (double begin, double end)
{
    return juce::Array<juce::var> { begin, end };
}

/** Runs blocks of silence on its own thread until destroyed. */
struct AudioThread
{
    explicit AudioThread (ProcessorHarness& h)
        : host (h)
        , thread ([this]
                  {
                      juce::AudioBuffer<float> buffer (2, 128);
                      while (! stop)
                      {
                          buffer.clear();
                          host.process (buffer);
                          ++blocks;
                      }
                  })
    {
    }

    ~AudioThread()
    {
        stop = true;
        thread.join();
    }

    ProcessorHarness& host;
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread thread;
};
} // namespace

TEST (DiscSessionThreading, CommandsStateAndAnalysesRunBesideTheAudioWithoutDeadlock)
{
    testsupport::TemporaryFolder folder;
    const auto file = folder.file ("short.wav");
    testsupport::writeWav (file, testsupport::makeProgramme (2, 44100, 44100.0), 44100.0, 16);

    ProcessorHarness host;
    host.prepare (44100.0, 128);
    host->sendCommand (0, span (0.0, 60.0));

    std::atomic<bool> stop { false };
    std::atomic<int> commands { 0 }, saves { 0 };
    AudioThread audio (host);

    std::thread editor ([&]
    {
        juce::Random random (3);
        while (! stop)
        {
            const int id = random.nextInt (17);
            // An added side is 20 minutes long, and a save encodes and a restore decodes all of
            // its slots under the callback lock (megabytes per side). Two sides keep each save
            // short under ThreadSanitizer, and the commands still meet saves and blocks.
            if (id == 5 && host->getSideCountAttribute() >= 2)
                continue;
            juce::var argument;
            switch (id)
            {
                case 0: argument = span (random.nextInt (100), 100 + random.nextInt (300)); break;
                case 2: argument = "project"; break;
                case 3:
                case 4: argument = random.nextInt (4); break;
                case 9: argument = file.getFullPathName(); break;
                case 13: argument = random.nextBool(); break;
                default: break;
            }
            host->sendCommand (id, argument);
            ++commands;
        }
    });

    std::thread stateThread ([&]
    {
        while (! stop)
        {
            juce::MemoryBlock block;
            host->getStateInformation (block);
            host->setStateInformation (block.getData(), (int) block.getSize());
            ++saves;
        }
    });

    std::thread messageThread ([&]
    {
        while (! stop)
        {
            host->applyRequestedQualityMode();
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    // ThreadSanitizer makes each locked command and save many times slower: there a fifth of
    // the rounds still lets every thread meet the others many times.
    const int slowdown = underThreadSanitizer ? 5 : 1;
    while (commands < 300 / slowdown || saves < 20 / slowdown || audio.blocks < 100 / slowdown)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));

    stop = true;
    editor.join();
    stateThread.join();
    messageThread.join();

    if (host->analyzerThread != nullptr)
    {
        EXPECT_TRUE (host->analyzerThread->waitForThreadToExit (60000));
    }
}

TEST (DiscSessionThreading, InstancesDestroyedTogetherHandOverIntoAnInstanceWhoseAudioRuns)
{
    const auto makeInstance = []
    {
        auto processor = std::make_unique<ZemOrvaneTwAudioProcessor> (ProcessorHarness::testOptions());
        processor->sendCommand (0, span (0.0, 30.0));
        processor->sendCommand (6, {});
        processor->configureSideModel ({}, 0);
        return processor;
    };

    ProcessorHarness receiver;
    receiver->sendCommand (0, span (0.0, 30.0));
    receiver->sendCommand (6, {});
    receiver->configureSideModel ({}, 0);
    receiver.prepare (44100.0, 128);
    AudioThread audio (receiver);

    std::vector<float> slots (6 * 50, 0.5f);
    const juce::MemoryBlock recorded (slots.data(), slots.size() * sizeof (float));

    for (int round = 0; round < 4; ++round)
    {
        auto first = makeInstance();
        auto second = makeInstance();
        first->configureSideModel (recorded, 0);
        second->configureSideModel (recorded, 0);

        std::thread a ([&] { first.reset(); });
        std::thread b ([&] { second.reset(); });
        a.join();
        b.join();

        const juce::ScopedLock lock (receiver->getCallbackLock());
        EXPECT_GE (receiver->engine.lathe.sides[0]->live.writtenCount, 50);
        receiver->engine.lathe.sides[0]->clearRecordedAudio();
    }

    EXPECT_GT (audio.blocks.load(), 0);
}
