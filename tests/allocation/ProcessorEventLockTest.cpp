// What runs while a thread that changes the processor holds the callback lock, with "Pickup:
// Hifi" and audio running on a thread of its own: a quality change through every mode, a
// preparation at a new rate, a new seed, a restore of a saved session, a sibling's preparation
// and a switch between two sides of the same values. Under the lock only an exchange of what was
// built beforehand may run: no reset, fill, resize, design, seeding or slot copy (each reports
// itself through HeldLockWork) and no allocation of the changing thread. The audio thread
// allocates nothing meanwhile, also when the play head jumps.

#include "AllocationCounter.h"

#include "core/HeldLockWork.h"
#include "processor/CommandIds.h"
#include "processor/DiscSessionCopy.h"
#include "processor/ParameterTable.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <string>
#include <thread>

using testsupport::ProcessorHarness;

namespace
{
constexpr int blockFrames = 256;

/** Hears the sections of the changing threads: how many began, the work noted inside them (the
    first few named) and the allocations of their threads in between. Allocates nothing itself. */
struct LockWorkRecorder : HeldLockWork::Observer
{
    LockWorkRecorder() { HeldLockWork::setObserver (this); }
    ~LockWorkRecorder() override { HeldLockWork::setObserver (nullptr); }

    void entered() override
    {
        ++sections;
        allocationsAtEntry() = AllocationCounter::allocationsOnThisThread();
    }

    void noted (HeldLockWork::Kind kind, const char* what) override
    {
        const int index = notes++;
        if (index < (int) named.size())
            named[(std::size_t) index] = { kind, what };
    }

    void left() override { allocations += AllocationCounter::allocationsOnThisThread() - allocationsAtEntry(); }

    /** The work noted, as text ("reset: engine, fill: delay line"), for a failure message. */
    std::string describe() const
    {
        std::string text;
        for (int i = 0; i < std::min (notes.load(), (int) named.size()); ++i)
            text += std::string (i > 0 ? ", " : "") + HeldLockWork::nameOf (named[(std::size_t) i].first) + ": "
                  + named[(std::size_t) i].second;
        return text;
    }

    static std::size_t& allocationsAtEntry()
    {
        thread_local std::size_t count = 0;
        return count;
    }

    std::atomic<int> sections { 0 }, notes { 0 };
    std::atomic<std::size_t> allocations { 0 };
    std::array<std::pair<HeldLockWork::Kind, const char*>, 8> named {};
};

/** Blocks of a sine on a thread of its own, as a host's audio thread runs them, with the play
    head moving along; counts the allocations of every block and jumps ahead on request. */
class RunningAudio
{
public:
    explicit RunningAudio (ProcessorHarness& hostToRun)
        : host (hostToRun)
        , thread ([this] { run(); })
    {
        while (blocks < 4)
            std::this_thread::yield();
    }

    ~RunningAudio()
    {
        stopping = true;
        thread.join();
    }

    /** Waits until `count` more blocks have run. */
    void waitForBlocks (int count)
    {
        const int target = blocks + count;
        while (blocks < target)
            std::this_thread::yield();
    }

    std::atomic<bool> jumpRequested { false };
    std::atomic<int> blocks { 0 };
    std::atomic<std::size_t> allocations { 0 };

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockFrames);
        for (int b = 0; ! stopping; ++b)
        {
            for (int i = 0; i < blockFrames; ++i)
                for (int c = 0; c < 2; ++c)
                    buffer.setSample (c, i, (float) (0.3 * std::sin (0.02 * (b * blockFrames + i) + c)));
            {
                const ScopedAllocationCount count;
                host.process (buffer);
                allocations += count.count();
            }
            host.playHead.samples += jumpRequested.exchange (false) ? 480000 : blockFrames;
            ++blocks;
        }
    }

    ProcessorHarness& host;
    std::atomic<bool> stopping { false };
    std::thread thread;
};

/** A processor playing "Pickup: Hifi" into its groove ring. */
void prepareWithPickup (ProcessorHarness& host, double rate)
{
    host.setValue (ParamIndex::PickupType, 2);
    host.prepare (rate, blockFrames);
    host.playHead.playing = true;
    host->sendCommand (CommandId::setGrooveRecording, true);
}

/** True once the engine runs in quality `mode`. */
bool inMode (ProcessorHarness& host, int mode)
{
    const juce::ScopedLock lock (host->getCallbackLock());
    return host->engine.qualityMode == mode;
}

struct Event
{
    const char* name;
    std::function<void (ProcessorHarness& host, ProcessorHarness& sibling, RunningAudio& audio)> run;
    /** False where the event takes no lock of this instance's (the audio thread's own jump). */
    bool takesTheLock = true;
    /** What the event needs before it is watched. */
    std::function<void (ProcessorHarness& host)> setUp = [] (ProcessorHarness&) {};
};
} // namespace

TEST (ProcessorEventLock, EveryEventOnlyExchangesUnderTheCallbackLockWhileAudioRuns)
{
    // The sessions the restores take back: saved before the seed changed, saved before the
    // first side was cut short (its recorded and level slots change their counts), and saved
    // before a side was removed.
    juce::MemoryBlock savedSession, longerSideSession, moreSidesSession;
    const auto restoreOf = [] (const juce::MemoryBlock& session)
    {
        return [&session] (ProcessorHarness& host, ProcessorHarness&, RunningAudio& audio)
        {
            host->setStateInformation (session.getData(), (int) session.getSize());
            audio.waitForBlocks (4);
        };
    };
    const Event events[] {
        { "quality Eco, Precise, Insane, Eco",
          [] (ProcessorHarness& host, ProcessorHarness&, RunningAudio& audio)
          {
              // The editor's change reaches the handler at once or, when the audio thread held
              // the lock, at its next dispatch; the message thread's poll then applies it.
              for (const int mode : { 0, 1, 2, 0 })
              {
                  host.setValue (ParamIndex::Quality, mode);
                  while (! inMode (host, mode))
                  {
                      host->applyRequestedQualityMode();
                      audio.waitForBlocks (1);
                  }
              }
          } },
        { "preparation at a new rate",
          [] (ProcessorHarness& host, ProcessorHarness&, RunningAudio& audio)
          {
              host.prepare (44100.0, blockFrames);
              audio.waitForBlocks (2);
          } },
        { "new seed",
          [] (ProcessorHarness& host, ProcessorHarness&, RunningAudio& audio)
          {
              host->sendCommand (CommandId::newSeed, {});
              audio.waitForBlocks (4);
          } },
        { "state restore of a saved session with two sides and another seed", restoreOf (savedSession), true,
          [&savedSession] (ProcessorHarness& host)
          {
              host->sendCommand (CommandId::addSide, 0.0);
              host.processSilence (48000, blockFrames);
              host->getStateInformation (savedSession);
              host->sendCommand (CommandId::newSeed, {});
          } },
        { "state restore of a session whose first side is longer", restoreOf (longerSideSession), true,
          [&longerSideSession] (ProcessorHarness& host)
          {
              host->sendCommand (CommandId::addSide, 0.0);
              host->sendCommand (CommandId::setSideTimes, juce::Array<juce::var> { 0.0, 600.0 });
              host.processSilence (48000, blockFrames);
              host->getStateInformation (longerSideSession);
              host->sendCommand (CommandId::setSideTimes, juce::Array<juce::var> { 0.0, 300.0 });
          } },
        { "state restore of a session with a side more", restoreOf (moreSidesSession), true,
          [&moreSidesSession] (ProcessorHarness& host)
          {
              host->sendCommand (CommandId::addSide, 0.0);
              host->sendCommand (CommandId::addSide, 0.0);
              host.processSilence (48000, blockFrames);
              host->getStateInformation (moreSidesSession);
              host->sendCommand (CommandId::removeSide, 1);
          } },
        { "side switch between sides of the same values",
          [] (ProcessorHarness& host, ProcessorHarness&, RunningAudio& audio)
          {
              for (const int side : { 1, 0, 1 })
              {
                  host->sendCommand (CommandId::selectSide, side);
                  audio.waitForBlocks (2);
              }
          },
          true,
          [] (ProcessorHarness& host)
          {
              // Free running, so that the play position selects no side by itself.
              host.setValue (ParamIndex::HostPlayHeadSync, 0.0);
              host->sendCommand (CommandId::addSide, 0.0);
          } },
        { "play-head jump",
          [] (ProcessorHarness&, ProcessorHarness&, RunningAudio& audio)
          {
              for (int jump = 0; jump < 3; ++jump)
              {
                  audio.jumpRequested = true;
                  audio.waitForBlocks (4);
              }
          },
          false },
        { "sibling's preparation",
          [] (ProcessorHarness&, ProcessorHarness& sibling, RunningAudio& audio)
          {
              sibling.prepare (96000.0, blockFrames);
              audio.waitForBlocks (2);
          } },
    };

    for (const auto& event : events)
    {
        SCOPED_TRACE (event.name);
        ProcessorHarness host, sibling;
        prepareWithPickup (host, 48000.0);
        prepareWithPickup (sibling, 48000.0);
        event.setUp (host);

        RunningAudio audio (host);
        audio.waitForBlocks (8);

        LockWorkRecorder recorder;
        event.run (host, sibling, audio);

        if (event.takesTheLock)
            EXPECT_GT (recorder.sections.load(), 0);
        EXPECT_EQ (recorder.notes.load(), 0) << recorder.describe();
        EXPECT_EQ (recorder.allocations.load(), 0u);
        EXPECT_EQ (audio.allocations.load(), 0u);
    }
}

TEST (ProcessorEventLock, ASaveAndADiscCopyCopyNoRecordedSlotsUnderTheCallbackLock)
{
    // A host saves its session while it plays, the disc report copies the session: both take the
    // callback lock for the level slots and settings only, and copy the recorded slots after it.
    const std::pair<const char*, std::function<void (ProcessorHarness&)>> readers[] {
        { "state save",
          [] (ProcessorHarness& host)
          {
              juce::MemoryBlock saved;
              host->getStateInformation (saved);
              EXPECT_GT (saved.getSize(), 0u);
          } },
        { "disc session copy",
          [] (ProcessorHarness& host)
          {
              const auto copy = copyDiscSession (host.processor());
              ASSERT_EQ (copy.sides.size(), 2u);
              EXPECT_GT (copy.sides[1].model->live.slotCount, 0);
          } },
    };

    for (const auto& [name, read] : readers)
    {
        SCOPED_TRACE (name);
        ProcessorHarness host;
        prepareWithPickup (host, 48000.0);
        host->sendCommand (CommandId::addSide, 0.0);

        RunningAudio audio (host);
        audio.waitForBlocks (8);

        LockWorkRecorder recorder;
        read (host);
        audio.waitForBlocks (2);

        EXPECT_GT (recorder.sections.load(), 0);
        EXPECT_EQ (recorder.notes.load(), 0) << recorder.describe();
        EXPECT_EQ (audio.allocations.load(), 0u);
    }
}
