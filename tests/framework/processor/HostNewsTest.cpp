#include "support/RecordingProcessor.h"
#include "support/ScopedDataFolder.h"
#include "core/MessagePump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using testsupport::RecordingProcessor;

// JUCE keeps the latency in a plain int. Whichever thread asks for a new latency (the message
// thread's quality change, a preview setting dispatched between the audio thread's sub-blocks),
// the int is written only on the thread the plug-in format's client reads it on: after each
// block on the audio thread under LV2, on the host's message thread under VST 3 (here this
// thread). Everything of the plug-in's own reads the reported copy. Under ThreadSanitizer a
// write elsewhere is reported as a race with the client's read.
TEST (HostNews, TheLatencyIsWrittenOnlyWhereThePluginFormatReadsIt)
{
    const struct
    {
        juce::AudioProcessor::WrapperType type;
        const char* name;
        bool readOnTheAudioThread;
    } cases[] = { { juce::AudioProcessor::wrapperType_LV2, "LV2", true },
                  { juce::AudioProcessor::wrapperType_VST3, "VST3", false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        testsupport::ScopedDataFolder data;
        juce::AudioProcessor::setTypeOfNextNewPlugin (c.type);
        RecordingProcessor processor;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        processor.setRateAndBufferSizeDetails (48000.0, 64);
        processor.prepareToPlay (48000.0, 64);

        std::atomic<bool> requestInBlocks { true }, running { true };
        std::atomic<int> blocks { 0 }, readByTheClient { -1 };
        processor.onBlock = [&] (juce::AudioBuffer<double>&, bool)
        {
            if (requestInBlocks)
                processor.requestLatency (1000 + blocks % 7);
        };

        std::thread audio ([&]
                           {
                               juce::AudioBuffer<float> buffer (2, 64);
                               juce::MidiBuffer midi;
                               while (running)
                               {
                                   {
                                       const juce::ScopedLock lock (processor.getCallbackLock());
                                       buffer.clear();
                                       processor.processBlock (buffer, midi);
                                   }
                                   // As JUCE's LV2 client writes its latency port, outside the lock.
                                   if (c.readOnTheAudioThread)
                                   {
                                       readByTheClient = processor.getLatencySamples();
                                   }
                                   ++blocks;
                                   std::this_thread::yield();
                               }
                           });

        for (int i = 0; i < 2000; ++i)
        {
            processor.requestLatency (2000 + i % 13);
            EXPECT_GE (processor.getHostNews().getReportedLatency(), 0); // the editor's read
            if (! c.readOnTheAudioThread)
            {
                EXPECT_GE (processor.getLatencySamples(), 0); // JUCE's VST 3 client's read
            }
            if (i % 50 == 0)
                messagepump::pumpFor (1);
        }

        // The audio thread's last request is over once it began another block.
        requestInBlocks = false;
        const int after = blocks + 2;
        while (blocks < after)
            std::this_thread::yield();

        processor.requestLatency (4321);
        messagepump::pumpUntil ([&] { return processor.getHostNews().getReportedLatency() == 4321; }, 2000);
        const int seen = blocks + 2;
        while (blocks < seen)
            std::this_thread::yield();
        running = false;
        audio.join();

        EXPECT_EQ (processor.getRequestedLatency(), 4321);
        EXPECT_EQ (processor.getHostNews().getReportedLatency(), 4321);
        EXPECT_EQ (processor.getLatencySamples(), 4321);
        if (c.readOnTheAudioThread)
        {
            EXPECT_EQ (readByTheClient.load(), 4321);
        }
    }
}
