#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using testsupport::ProcessorHarness;

// Preparation, quality changes from the editor, the message thread and the audio thread, and
// instances built and destroyed elsewhere, all at once: run it under ThreadSanitizer to see
// the locks. A deadlock shows as the test's timeout.
TEST (ProcessorThreading, PreparationQualityBurstsAndOtherInstancesRunTogetherWithoutDeadlock)
{
    ProcessorHarness host;
    host.prepare (44100.0, 128);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 }, preparations { 0 }, qualityChanges { 0 }, instances { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 128);
        while (! stop)
        {
            buffer.clear();
            host.process (buffer);
            ++blocks;
        }
    });

    std::thread preparer ([&]
    {
        const double rates[] { 44100.0, 48000.0, 96000.0 };
        for (int i = 0; ! stop; ++i)
        {
            host->prepareToPlay (rates[i % 3], 128);
            ++preparations;
        }
    });

    std::thread editor ([&]
    {
        juce::Random random (5);
        while (! stop)
        {
            const int mode = random.nextInt (3);
            // From the editor (applied at once) and as automation (recorded by the audio thread).
            if (random.nextBool())
                host.setValue (ParamIndex::Quality, mode);
            else
                host.parameter (ParamIndex::Quality).setValue (mode);
            ++qualityChanges;
        }
    });

    std::thread messageThread ([&]
    {
        while (! stop)
        {
            host->applyRequestedQualityMode();
            std::this_thread::yield();
        }
    });

    std::thread sibling ([&]
    {
        while (! stop)
        {
            auto options = ProcessorHarness::testOptions();
            ZemOrvaneTwAudioProcessor other (options);
            other.setRateAndBufferSizeDetails (48000.0, 64);
            other.prepareToPlay (48000.0, 64);
            ++instances;
        }
    });

    while (preparations < 6 || qualityChanges < 50 || instances < 3 || blocks < 50)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));

    stop = true;
    for (auto* thread : { &audio, &preparer, &editor, &messageThread, &sibling })
        thread->join();

    // The last request is applied by the message thread or the next preparation.
    host->applyRequestedQualityMode();
    host.prepare (44100.0, 128);
    EXPECT_EQ (host->engine.qualityMode, host.parameter (ParamIndex::Quality).getIntValue());
}
