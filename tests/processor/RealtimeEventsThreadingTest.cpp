#include "processor/CommandIds.h"
#include "processor/ParameterTable.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using testsupport::ProcessorHarness;

namespace
{
constexpr int blockFrames = 256;

/** The engine's own Bypass On and a trim of 0 dB: the processor only delays its input by the
    latency, so that every output can be checked against its input. */
void prepareTransparent (ProcessorHarness& host, double rate)
{
    host.setValue (ParamIndex::Bypass, 1);
    host.setValue (ParamIndex::InputTrim, 0.0);
    host.prepare (rate, blockFrames);
    host.playHead.playing = true;
}

/** Renders a two-tone programme in blocks and returns the largest difference between each
    output and its input `latency` frames earlier. */
double worstMisalignment (ProcessorHarness& host, int latency)
{
    const int frames = latency + 8 * blockFrames;
    juce::AudioBuffer<float> input (2, frames);
    for (int i = 0; i < frames; ++i)
    {
        input.setSample (0, i, (float) (0.5 * std::sin (0.013 * i)));
        input.setSample (1, i, (float) (0.4 * std::sin (0.029 * i + 1.0)));
    }
    juce::AudioBuffer<float> output (input);
    host.processInBlocks (output, blockFrames);

    double worst = 0.0;
    for (int c = 0; c < 2; ++c)
        for (int i = latency; i < frames; ++i)
            worst = std::max (worst, (double) std::abs (output.getSample (c, i) - input.getSample (c, i - latency)));
    return worst;
}

enum class Event
{
    qualityChange,
    rateChange,
    grooveSnapshot
};
} // namespace

// While a quality change, a preparation at a new rate or the editor's groove snapshot runs on
// another thread, the audio thread goes on completing blocks with finite output; afterwards the
// new mode and rate are in force and the output lines up with the input by the reported latency.
TEST (RealtimeEventsThreading, AudioKeepsFlowingWhileTheModeTheRateOrTheSnapshotChangeElsewhere)
{
    for (const auto event : { Event::qualityChange, Event::rateChange, Event::grooveSnapshot })
    {
        SCOPED_TRACE ((int) event);
        ProcessorHarness host;
        prepareTransparent (host, 48000.0);

        std::atomic<bool> stop { false }, allFinite { true };
        std::atomic<int> blocks { 0 };
        std::thread audio ([&]
        {
            juce::AudioBuffer<float> buffer (2, blockFrames);
            for (int b = 0; ! stop; ++b)
            {
                for (int i = 0; i < blockFrames; ++i)
                    for (int c = 0; c < 2; ++c)
                        buffer.setSample (c, i, (float) (0.5 * std::sin (0.01 * (b * blockFrames + i) + c)));
                host.process (buffer);
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < blockFrames; ++i)
                        if (! std::isfinite (buffer.getSample (c, i)))
                            allFinite = false;
                host.playHead.samples += blockFrames;
                ++blocks;
            }
        });

        // Each event a number of times, and at least as long as the audio needs to run blocks
        // between them on a loaded machine.
        int snapshotsTaken = 0;
        double lastRate = 48000.0;
        for (int n = 0; n < 12 || blocks < 40; ++n)
        {
            switch (event)
            {
                case Event::qualityChange:
                    host.setValue (ParamIndex::Quality, n % 3);
                    host->applyRequestedQualityMode();
                    break;
                case Event::rateChange:
                    lastRate = n % 2 == 0 ? 44100.0 : 48000.0;
                    host->prepareToPlay (lastRate, blockFrames);
                    break;
                case Event::grooveSnapshot:
                    host->requestQuery (3);
                    host->pollQueries();
                    if (host->isQueryResultChanged (3))
                        ++snapshotsTaken;
                    host->sendQueryRequests();
                    break;
            }
            std::this_thread::yield();
        }
        const int blocksDuringEvents = blocks;
        stop = true;
        audio.join();

        EXPECT_GE (blocksDuringEvents, 40);
        EXPECT_TRUE (allFinite);
        if (event == Event::grooveSnapshot)
        {
            EXPECT_GT (snapshotsTaken, 0);
        }

        // The last mode and rate are the engine's: a change left pending reaches the handler in
        // the next blocks (a few parameters per block), and the message thread applies it.
        const int quality = host.parameter (ParamIndex::Quality).getIntValue();
        for (int b = 0; b < 100 && host->engine.qualityMode != quality; ++b)
        {
            host.processSilence (blockFrames, blockFrames);
            host->applyRequestedQualityMode();
        }
        EXPECT_EQ (host->engine.qualityMode, host.parameter (ParamIndex::Quality).getIntValue());
        if (event == Event::rateChange)
        {
            EXPECT_EQ (host->engine.hostSampleRate, lastRate);
        }
        EXPECT_LE (worstMisalignment (host, host->computeReportedLatency()), 1.0e-6);
    }
}

namespace
{
/** Input block `b` of a programme that exercises the cut: two tones and a slow sweep. */
void fillProgrammeBlock (juce::AudioBuffer<float>& buffer, int b)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const double n = (double) (b * buffer.getNumSamples() + i);
        buffer.setSample (0, i, (float) (0.4 * std::sin (0.031 * n) + 0.1 * std::sin (1.0e-6 * n * n)));
        buffer.setSample (1, i, (float) (0.3 * std::sin (0.047 * n + 1.0)));
    }
}

/** "Pickup: Hifi" playing the groove back, the pitch free running and the pickup's defects off:
    what is left of the output is deterministic. */
void prepareDeterministicPickup (ProcessorHarness& host, int mode)
{
    host.setValue (ParamIndex::PickupType, 2);
    host.setValue (ParamIndex::HostPlayHeadSync, 0.0);
    host.setValue (ParamIndex::PickupDefectActive, 0.0);
    host.setValue (ParamIndex::Quality, mode);
    host.prepare (48000.0, blockFrames);
    host.playHead.playing = true;
}
} // namespace

// The quality mode changes from another thread while audio runs, Eco, Precise, Insane, Eco: from
// the first block in each new mode on, the output is that of an instance prepared in that mode
// from the start and fed the same blocks, sample for sample, through the preview time after
// which the groove cut since the change plays back.
TEST (RealtimeEventsThreading, AfterAQualityChangeTheOutputIsThatOfAnInstancePreparedInTheNewMode)
{
    ProcessorHarness host;
    prepareDeterministicPickup (host, 0);

    std::vector<juce::AudioBuffer<float>> outputs;
    std::vector<int> modes;
    outputs.reserve (4000);
    modes.reserve (4000);
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, blockFrames);
        juce::MidiBuffer midi;
        for (int b = 0; ! stop && b < 4000; ++b)
        {
            fillProgrammeBlock (buffer, b);
            {
                const juce::ScopedLock lock (host->getCallbackLock());
                modes.push_back (host->engine.qualityMode);
                host->processBlock (buffer, midi);
            }
            outputs.push_back (buffer);
            ++blocks;
        }
    });

    const auto waitForBlocks = [&] (int count)
    {
        const int target = blocks + count;
        while (blocks < target)
            std::this_thread::yield();
    };

    waitForBlocks (8);
    for (const int mode : { 1, 2, 0 })
    {
        host.setValue (ParamIndex::Quality, mode);
        for (;;)
        {
            host->applyRequestedQualityMode();
            waitForBlocks (1);
            const juce::ScopedLock lock (host->getCallbackLock());
            if (host->engine.qualityMode == mode)
                break;
        }
        waitForBlocks (260); // 1.4 s: the preview (0.9 s) and the chain
    }
    stop = true;
    audio.join();

    int changes = 0;
    for (std::size_t first = 1; first < modes.size(); ++first)
    {
        if (modes[first] == modes[first - 1])
            continue;
        ++changes;
        SCOPED_TRACE ("mode " + std::to_string (modes[first]) + " from block " + std::to_string (first));

        ProcessorHarness fresh;
        prepareDeterministicPickup (fresh, modes[first]);
        juce::AudioBuffer<float> buffer (2, blockFrames);
        double energy = 0.0;
        for (auto b = first; b < modes.size() && modes[b] == modes[first]; ++b)
        {
            fillProgrammeBlock (buffer, (int) b);
            fresh.process (buffer);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockFrames; ++i)
                {
                    ASSERT_EQ (buffer.getSample (c, i), outputs[b].getSample (c, i)) << "block " << b << " channel " << c << " frame " << i;
                    energy += (double) buffer.getSample (c, i) * buffer.getSample (c, i);
                }
        }
        // The groove played back, not only silence.
        EXPECT_GT (energy, 1.0);
    }
    EXPECT_EQ (changes, 3);
}

namespace
{
/** One event of the output-equality test below. */
struct EventInScene
{
    const char* name;
    /** Made from another thread while `host`'s audio runs; `sibling` is prepared like it. */
    std::function<void (ProcessorHarness& host, ProcessorHarness& sibling)> made;
    /** The same event made on the rendering thread between two blocks of `reference`, as the
        host made it: its state after the event, from `host`. */
    std::function<void (ProcessorHarness& reference, ProcessorHarness& host)> betweenBlocks;
    /** What the event changes, read under the callback lock before each block (0 when the
        event changes nothing the blocks can see, which the reference then leaves out). */
    std::function<std::int64_t (ProcessorHarness& host)> marker;
    /** The block at which the audio thread moves the play head ahead, or -1. */
    int jumpBlock = -1;
    /** True where the event changes the output, so that the test also sees it heard. */
    bool heard = false;
    /** What every instance of the scene holds before its first block. */
    std::function<void (ProcessorHarness& instance)> setUp = [] (ProcessorHarness&) {};
};

/** Two sides, the second with 6 dB more lathe gain; the first shown. */
void makeTwoSidesOfOtherGain (ProcessorHarness& instance)
{
    instance->sendCommand (CommandId::addSide, 0.0);
    instance->sendCommand (CommandId::addSide, 0.0);
    instance->sendCommand (CommandId::selectSide, 1);
    instance.setValue (ParamIndex::LatheGain, instance.parameter (ParamIndex::LatheGain).getProcessingValue() + 6.0);
    instance->sendCommand (CommandId::storeSide, {});
    instance->sendCommand (CommandId::selectSide, 0);
}

/** The play position of block `b` for `event`. */
juce::int64 blockPosition (const EventInScene& event, int b)
{
    const juce::int64 jump = event.jumpBlock >= 0 && b >= event.jumpBlock ? 480000 : 0;
    return (juce::int64) b * blockFrames + jump;
}

/** Renders blocks `first` .. `last` - 1 of the programme through `host`, appending to `out`. */
void renderBlocks (ProcessorHarness& host, const EventInScene& event, int first, int last, std::vector<juce::AudioBuffer<float>>& out)
{
    juce::AudioBuffer<float> buffer (2, blockFrames);
    for (int b = first; b < last; ++b)
    {
        fillProgrammeBlock (buffer, b);
        host.playHead.samples = blockPosition (event, b);
        host.process (buffer);
        out.push_back (buffer);
    }
}

/** The seed-only preparation as a new seed made it when it ran whole under the callback lock. */
void takeSeedTheWholeWay (ProcessorHarness& host, int seed)
{
    const juce::ScopedLock lock (host->getCallbackLock());
    host->seed = seed;
    host->engine.prepareEngine (host->getPreparedSampleRate(), seed);
    host.parameter (ParamIndex::PickupType).setChangeBits (Parameter::processorChange);
}
} // namespace

// A new seed, a restore of a saved session (with another seed), a play-head jump, a sibling's
// preparation and a switch to a side of other values, made while audio runs: the output is, sample for sample, that of an instance
// which made the same event between the same two blocks the whole way, as a new seed was made
// before it was designed ahead (a seed-only preparation keeps every running state), or that of an
// instance without the event where it changes nothing the instance hears.
TEST (RealtimeEventsThreading, AfterEachEventTheOutputIsThatOfTheEventMadeBetweenBlocks)
{
    // The session restored: this scene's values with another seed.
    juce::MemoryBlock otherSeedSession;
    {
        auto options = ProcessorHarness::testOptions();
        options.seed = 1234;
        ProcessorHarness saver (options);
        prepareDeterministicPickup (saver, 0);
        saver->getStateInformation (otherSeedSession);
    }

    const EventInScene events[] {
        { "new seed",
          [] (ProcessorHarness& host, ProcessorHarness&) { host->sendCommand (CommandId::newSeed, {}); },
          [] (ProcessorHarness& reference, ProcessorHarness& host) { takeSeedTheWholeWay (reference, host->seed); },
          [] (ProcessorHarness& host) { return (std::int64_t) host->seed; }, -1, true },
        { "state restore",
          [&otherSeedSession] (ProcessorHarness& host, ProcessorHarness&)
          { host->setStateInformation (otherSeedSession.getData(), (int) otherSeedSession.getSize()); },
          [&otherSeedSession] (ProcessorHarness& reference, ProcessorHarness&)
          {
              reference->setStateInformation (otherSeedSession.getData(), (int) otherSeedSession.getSize());
          },
          [] (ProcessorHarness& host) { return (std::int64_t) host->seed; }, -1, true },
        { "play-head jump",
          [] (ProcessorHarness&, ProcessorHarness&) {},
          [] (ProcessorHarness&, ProcessorHarness&) {},
          [] (ProcessorHarness&) { return std::int64_t { 0 }; }, 40 },
        { "sibling's preparation",
          [] (ProcessorHarness&, ProcessorHarness& sibling) { sibling.prepare (96000.0, blockFrames); },
          [] (ProcessorHarness&, ProcessorHarness&) {},
          [] (ProcessorHarness&) { return std::int64_t { 0 }; } },
        { "side switch",
          [] (ProcessorHarness& host, ProcessorHarness&) { host->sendCommand (CommandId::selectSide, 1); },
          [] (ProcessorHarness& reference, ProcessorHarness&) { reference->sendCommand (CommandId::selectSide, 1); },
          [] (ProcessorHarness& host) { return (std::int64_t) host->engine.lathe.selectedSide; }, -1, true,
          makeTwoSidesOfOtherGain },
    };

    constexpr int blocksInAll = 600; // 3.2 s: the event at about 0.2 s, then the preview and the chain
    for (const auto& event : events)
    {
        SCOPED_TRACE (event.name);
        ProcessorHarness host, sibling;
        prepareDeterministicPickup (host, 0);
        prepareDeterministicPickup (sibling, 0);
        event.setUp (host);

        std::vector<juce::AudioBuffer<float>> outputs;
        std::vector<std::int64_t> markers;
        outputs.reserve (blocksInAll);
        markers.reserve (blocksInAll);
        std::atomic<int> blocks { 0 };
        std::atomic<bool> made { false };
        std::thread audio ([&]
        {
            juce::AudioBuffer<float> buffer (2, blockFrames);
            juce::MidiBuffer midi;
            for (int b = 0; b < blocksInAll; ++b)
            {
                // The blocks wait for the event (bounded), so that a busy machine cannot let them
                // all run before the event takes the lock.
                const auto giveUp = juce::Time::getMillisecondCounter() + 30000;
                while (b == 48 && ! made && juce::Time::getMillisecondCounter() < giveUp)
                    std::this_thread::yield();

                fillProgrammeBlock (buffer, b);
                {
                    const juce::ScopedLock lock (host->getCallbackLock());
                    markers.push_back (event.marker (host));
                    host.playHead.samples = blockPosition (event, b);
                    host->processBlock (buffer, midi);
                }
                outputs.push_back (buffer);
                ++blocks;
            }
        });

        while (blocks < 40)
            std::this_thread::yield();
        event.made (host, sibling);
        made = true;
        audio.join();

        // The first block after the event, where it changes what the blocks see.
        int first = blocksInAll;
        for (int b = 1; b < blocksInAll && first == blocksInAll; ++b)
            if (markers[(size_t) b] != markers[0])
                first = b;
        if (event.heard)
        {
            ASSERT_LT (first, blocksInAll - 300) << "the event came too late to be heard";
        }

        ProcessorHarness reference, unchanged;
        prepareDeterministicPickup (reference, 0);
        event.setUp (reference);
        std::vector<juce::AudioBuffer<float>> expected;
        expected.reserve (blocksInAll);
        renderBlocks (reference, event, 0, first, expected);
        if (first < blocksInAll)
            event.betweenBlocks (reference, host);
        renderBlocks (reference, event, first, blocksInAll, expected);

        for (int b = 0; b < blocksInAll; ++b)
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockFrames; ++i)
                    ASSERT_EQ (outputs[(size_t) b].getSample (c, i), expected[(size_t) b].getSample (c, i))
                        << "block " << b << " channel " << c << " frame " << i << " (event at block " << first << ")";

        // Where the event changes the output, the instance heard it.
        if (event.heard)
        {
            prepareDeterministicPickup (unchanged, 0);
            event.setUp (unchanged);
            std::vector<juce::AudioBuffer<float>> without;
            renderBlocks (unchanged, event, 0, blocksInAll, without);
            double difference = 0.0;
            for (int b = first; b < blocksInAll; ++b)
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < blockFrames; ++i)
                        difference = std::max (difference, (double) std::abs (outputs[(size_t) b].getSample (c, i) - without[(size_t) b].getSample (c, i)));
            EXPECT_GT (difference, 1.0e-4);
        }
    }
}
