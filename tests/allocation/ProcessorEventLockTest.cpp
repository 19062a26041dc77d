// What runs while a thread that changes the processor holds the callback lock, with "Pickup:
// Hifi" and audio running on a thread of its own: a quality change through every mode, a
// preparation at a new rate, a new seed, a restore of a saved session, a sibling's preparation
// and a switch between two sides of the same values. Under the lock only an exchange of what was
// built beforehand may run: no reset, fill, resize, design, seeding or slot copy (each reports
// itself through HeldLockWork) and no allocation of the changing thread. The audio thread
// allocates nothing meanwhile, also when the play head jumps. And a change taken in by exchange
// sounds, sample for sample, as the same change sized in place between the same two blocks.

#include "AllocationCounter.h"

#include "core/HeldLockWork.h"
#include "processor/CommandIds.h"
#include "processor/DiscSessionCopy.h"
#include "processor/ParameterTable.h"
#include "processor/ProcessorThreads.h"
#include "support/LockHeldElsewhere.h"
#include "support/ProcessorHarness.h"
#include "support/TemporaryFolder.h"
#include "support/WavFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using testsupport::ProcessorHarness;

namespace
{
constexpr int blockFrames = 256;

/** Block `b` of the sine the audio threads of these tests play. */
void fillSineBlock (juce::AudioBuffer<float>& buffer, int b)
{
    for (int i = 0; i < blockFrames; ++i)
        for (int c = 0; c < 2; ++c)
            buffer.setSample (c, i, (float) (0.3 * std::sin (0.02 * (b * blockFrames + i) + c)));
}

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

    /** Holds the audio thread between two blocks until resume(), so that the callback lock is
        free meanwhile. */
    void pause()
    {
        pauseRequested = true;
        while (! paused)
            std::this_thread::yield();
    }

    void resume()
    {
        pauseRequested = false;
        while (paused)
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
            fillSineBlock (buffer, b);
            {
                const ScopedAllocationCount count;
                host.process (buffer);
                allocations += count.count();
            }
            host.playHead.samples += jumpRequested.exchange (false) ? 480000 : blockFrames;
            ++blocks;

            while (pauseRequested && ! stopping)
            {
                paused = true;
                std::this_thread::yield();
            }
            paused = false;
        }
    }

    ProcessorHarness& host;
    std::atomic<bool> stopping { false }, pauseRequested { false }, paused { false };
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
        {
            EXPECT_GT (recorder.sections.load(), 0);
        }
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
        EXPECT_EQ (recorder.allocations.load(), 0u);
        EXPECT_EQ (audio.allocations.load(), 0u);
    }
}

namespace
{
/** Sets `index` to `value` from the message thread as the editor does. With `lockFree` the
    editor's dispatch finds the callback lock free (the audio thread held between two blocks);
    otherwise it finds it held, as during a block, and the audio thread hands the change on. Either
    way the work left to the message thread then runs as its poll runs it, for a few blocks. */
void pollUntilHandedOn (ProcessorHarness& host, RunningAudio& audio, int index);

void editAsTheEditor (ProcessorHarness& host, RunningAudio& audio, int index, double value, bool lockFree)
{
    const float normalised = host.parameter (index).valueToNormalised (value);
    if (lockFree)
    {
        audio.pause();
        host->setParameterFromEditor (index, normalised);
        audio.resume();
    }
    else
    {
        const testsupport::LockHeldElsewhere blockInProgress (host->getCallbackLock());
        host->setParameterFromEditor (index, normalised);
    }
    pollUntilHandedOn (host, audio, index);
}

/** The message thread's poll, until the audio thread handed the change of `index` on and nothing
    is left (bounded in seconds). */
void pollUntilHandedOn (ProcessorHarness& host, RunningAudio& audio, int index)
{
    const auto& parameter = host.parameter (index);
    const auto giveUp = juce::Time::getMillisecondCounter() + 20000;
    do
    {
        audio.waitForBlocks (2);
        host->applyChangesLeftForMessageThread();
    } while ((parameter.testChangeBits (Parameter::processorChange) || host->hasChangesLeftForMessageThread())
             && juce::Time::getMillisecondCounter() < giveUp);
    audio.waitForBlocks (2);
}

/** The lathe's disc speed and preview, read between blocks. */
std::pair<double, double> latheSpeedAndPreview (ProcessorHarness& host)
{
    const juce::ScopedLock lock (host->getCallbackLock());
    return { host->engine.lathe.rpm, host->engine.lathe.previewFraction };
}

/** The selected side's outer radius (m), read between blocks. */
double outerRadius (ProcessorHarness& host)
{
    const juce::ScopedLock lock (host->getCallbackLock());
    return host->engine.lathe.selectedModel()->outerRadius;
}

/** The sides of the session's list, each of which the lathe holds a model for. */
int sideCount (ProcessorHarness& host)
{
    const juce::ScopedLock lock (host->getCallbackLock());
    EXPECT_GE (host->engine.lathe.sides.size(), host->discSides.size());
    return (int) host->discSides.size();
}

struct EditEvent
{
    std::string name;
    std::function<void (ProcessorHarness& host, RunningAudio& audio)> run;
    /** What the event made of the instance, checked after it. */
    std::function<void (ProcessorHarness& host)> check;
    std::function<void (ProcessorHarness& host)> setUp = [] (ProcessorHarness&) {};
};

/** Two sides: the second at 45 rpm, a preview of a quarter turn and a 7" disc; the first shown. */
void makeSecondSideOfOtherSpeed (ProcessorHarness& host)
{
    using namespace ParamIndex;
    host.setValue (HostPlayHeadSync, 0.0);
    host->sendCommand (CommandId::addSide, 0.0);
    host->sendCommand (CommandId::addSide, 0.0);
    host->sendCommand (CommandId::selectSide, 1);
    host.setValue (DiscSpeedRPM, 1);
    host.setValue (PreviewLookaheadR, 4);
    host.setValue (DiscDiameterType, 0);
    host.setValue (DiscDiameterMaxMM, 172.0);
    host->sendCommand (CommandId::storeSide, {});
    host->sendCommand (CommandId::selectSide, 0);
    host.processSilence (4 * blockFrames, blockFrames);
}

std::unique_ptr<ProcessorHarness> leavingSibling;
} // namespace

// The edits a user makes while audio runs, from the editor and through the disc session's
// commands (typed side times among them), restores of every shape, an analysis and a hand-over:
// under the callback lock only an exchange of what was built beforehand runs, and nothing
// allocates there; the audio thread allocates nothing. Each change is also seen to have been made.
TEST (ProcessorEventLock, EveryEditAndSideChangeOnlyExchangesUnderTheCallbackLockWhileAudioRuns)
{
    using namespace ParamIndex;
    testsupport::TemporaryFolder folder;
    const auto programme = folder.file ("programme.wav");
    testsupport::writeWav (programme, testsupport::makeProgramme (2, 96000, 48000.0), 48000.0, 24);

    juce::MemoryBlock markedSession, twoSideSession, slowerSession, singleSideSession, otherModeSession;
    const auto restoreOf = [] (const juce::MemoryBlock& session)
    {
        return [&session] (ProcessorHarness& host, RunningAudio& audio)
        {
            host->setStateInformation (session.getData(), (int) session.getSize());
            audio.waitForBlocks (4);
            host->applyChangesLeftForMessageThread();
            audio.waitForBlocks (2);
        };
    };
    const auto speedIs = [] (double rpm, double preview)
    {
        return [rpm, preview] (ProcessorHarness& host)
        {
            const auto [speed, fraction] = latheSpeedAndPreview (host);
            EXPECT_DOUBLE_EQ (speed, rpm);
            EXPECT_DOUBLE_EQ (fraction, preview);
        };
    };

    std::vector<EditEvent> events;
    for (const bool lockFree : { true, false })
    {
        const std::string how = lockFree ? ", its dispatch at once" : ", its dispatch by the audio thread";
        // A choice there and back: the lathe is seen at the first, and ends at the second.
        struct ThereAndBack
        {
            const char* name;
            int index;
            double there, back;
            bool speed;
            double seenThere, preview;
        };
        for (const auto& edit : { ThereAndBack { "disc speed 45, 33 1/3 from the editor", DiscSpeedRPM, 1, 0, true, 45.0, 0.5 },
                                  ThereAndBack { "preview a whole turn, a quarter from the editor", PreviewLookaheadR, 16, 4, false, 1.0, 0.25 } })
            events.push_back ({ edit.name + how,
                                [lockFree, edit] (ProcessorHarness& host, RunningAudio& audio)
                                {
                                    editAsTheEditor (host, audio, edit.index, edit.there, lockFree);
                                    const auto [rpm, fraction] = latheSpeedAndPreview (host);
                                    EXPECT_DOUBLE_EQ (edit.speed ? rpm : fraction, edit.seenThere);
                                    editAsTheEditor (host, audio, edit.index, edit.back, lockFree);
                                },
                                speedIs (100.0 / 3.0, edit.preview) });
        events.push_back ({ "disc diameter 7 inch from the editor" + how,
                            [lockFree] (ProcessorHarness& host, RunningAudio& audio)
                            {
                                editAsTheEditor (host, audio, DiscDiameterType, 0, lockFree);
                                editAsTheEditor (host, audio, DiscDiameterMaxMM, 172.0, lockFree);
                                editAsTheEditor (host, audio, DiscDiameterMinMM, 90.0, lockFree);
                            },
                            [] (ProcessorHarness& host) { EXPECT_NEAR (outerRadius (host), 0.086, 1.0e-6); } });
    }

    events.push_back ({ "switches to a side of another speed, preview and disc size",
                        [] (ProcessorHarness& host, RunningAudio& audio)
                        {
                            for (const int side : { 1, 0, 1 })
                            {
                                host->sendCommand (CommandId::selectSide, side);
                                audio.waitForBlocks (2);
                            }
                        },
                        [&speedIs] (ProcessorHarness& host)
                        {
                            speedIs (45.0, 0.25) (host);
                            EXPECT_NEAR (outerRadius (host), 0.086, 1.0e-6);
                        },
                        makeSecondSideOfOtherSpeed });
    events.push_back ({ "restore of a session with track marks", restoreOf (markedSession),
                        [] (ProcessorHarness& host)
                        {
                            const juce::ScopedLock lock (host->getCallbackLock());
                            EXPECT_EQ (host->engine.lathe.selectedModel()->trackMarks.size(), 3u);
                        },
                        [&markedSession] (ProcessorHarness& host)
                        {
                            host->getParamController().setNamedValue (NamedValueKey::markers, "0:00:10.000 0:00:20.000 0:00:30.000", false);
                            host->sendCommand (CommandId::reloadMarkers, {});
                            host->getStateInformation (markedSession);
                            host->getParamController().setNamedValue (NamedValueKey::markers, "", false);
                            host->sendCommand (CommandId::reloadMarkers, {});
                        } });
    events.push_back ({ "restore of a session with a side fewer", restoreOf (twoSideSession),
                        [] (ProcessorHarness& host) { EXPECT_EQ (sideCount (host), 3); },
                        [&twoSideSession] (ProcessorHarness& host)
                        {
                            host->sendCommand (CommandId::addSide, 0.0);
                            host->sendCommand (CommandId::addSide, 0.0);
                            host.processSilence (48000, blockFrames);
                            host->getStateInformation (twoSideSession);
                            host->sendCommand (CommandId::addSide, 0.0);
                        } });
    events.push_back ({ "restore of a session at another speed and preview", restoreOf (slowerSession), speedIs (45.0, 0.25),
                        [&slowerSession] (ProcessorHarness& host)
                        {
                            host.setValue (DiscSpeedRPM, 1);
                            host.setValue (PreviewLookaheadR, 4);
                            host.processSilence (48000, blockFrames);
                            host->getStateInformation (slowerSession);
                            host.setValue (DiscSpeedRPM, 0);
                            host.setValue (PreviewLookaheadR, 8);
                            host.processSilence (4 * blockFrames, blockFrames);
                        } });
    events.push_back ({ "restore of a single-side session at another speed, preview, seed and fixed pitch", restoreOf (singleSideSession),
                        [&speedIs] (ProcessorHarness& host)
                        {
                            speedIs (45.0, 0.25) (host);
                            const juce::ScopedLock lock (host->getCallbackLock());
                            EXPECT_TRUE (host->singleSideMode);
                            EXPECT_GT (host->engine.lathe.fixedPitch, 0.0);
                        },
                        [&singleSideSession] (ProcessorHarness& host)
                        {
                            host->sendCommand (CommandId::removeSide, 0);
                            host.setValue (DiscSpeedRPM, 1);
                            host.setValue (PreviewLookaheadR, 4);
                            host.setValue (FixedPitchMode, 1);
                            host.processSilence (48000, blockFrames);
                            host->getStateInformation (singleSideSession);
                            host->sendCommand (CommandId::newSeed, {});
                            host.setValue (DiscSpeedRPM, 0);
                            host.setValue (PreviewLookaheadR, 8);
                            host.setValue (FixedPitchMode, 0);
                            host.processSilence (4 * blockFrames, blockFrames);
                        } });
    events.push_back ({ "restore of a session in another quality mode", restoreOf (otherModeSession),
                        [] (ProcessorHarness& host)
                        {
                            const juce::ScopedLock lock (host->getCallbackLock());
                            EXPECT_EQ (host->engine.qualityMode, 0);
                        },
                        [&otherModeSession] (ProcessorHarness& host)
                        {
                            const auto takeMode = [&host] (int mode)
                            {
                                host.setValue (Quality, mode);
                                for (int block = 0; block < 100 && ! inMode (host, mode); ++block)
                                {
                                    host.processSilence (blockFrames, blockFrames);
                                    host->applyRequestedQualityMode();
                                }
                                ASSERT_TRUE (inMode (host, mode));
                            };
                            takeMode (0);
                            host.processSilence (48000, blockFrames);
                            host->getStateInformation (otherModeSession);
                            takeMode (1);
                            host.processSilence (4 * blockFrames, blockFrames);
                        } });
    events.push_back ({ "analysis of a file into the side",
                        [&programme] (ProcessorHarness& host, RunningAudio& audio)
                        {
                            host->sendCommand (CommandId::analyseFile, programme.getFullPathName());
                            ASSERT_NE (host->analyzerThread, nullptr);
                            ASSERT_TRUE (host->analyzerThread->waitForThreadToExit (60000));
                            audio.waitForBlocks (4);
                            host->applyChangesLeftForMessageThread();
                        },
                        [] (ProcessorHarness& host)
                        {
                            const juce::ScopedLock lock (host->getCallbackLock());
                            EXPECT_GT (host->engine.lathe.selectedModel()->live.writtenCount, 300);
                        } });
    events.push_back ({ "hand-over of an offline instance's slots to this one",
                        [] (ProcessorHarness&, RunningAudio& audio)
                        {
                            leavingSibling.reset();
                            audio.waitForBlocks (2);
                        },
                        [] (ProcessorHarness&) {},
                        [] (ProcessorHarness&)
                        {
                            leavingSibling = std::make_unique<ProcessorHarness>();
                            leavingSibling->setValue (PickupType, 2);
                            leavingSibling->prepare (48000.0, blockFrames, true);
                            leavingSibling->playHead.playing = true;
                            leavingSibling->processSilence (48000, blockFrames);
                        } });
    events.push_back ({ "Add side twice",
                        [] (ProcessorHarness& host, RunningAudio& audio)
                        {
                            host->sendCommand (CommandId::addSide, 0.0);
                            host->sendCommand (CommandId::addSide, 0.0);
                            audio.waitForBlocks (2);
                        },
                        [] (ProcessorHarness& host) { EXPECT_EQ (sideCount (host), 4); },
                        [] (ProcessorHarness& host) { host->sendCommand (CommandId::addSide, 0.0); } });
    events.push_back ({ "Remove side",
                        [] (ProcessorHarness& host, RunningAudio& audio)
                        {
                            host->sendCommand (CommandId::removeSide, 1);
                            audio.waitForBlocks (2);
                        },
                        [] (ProcessorHarness& host) { EXPECT_EQ (sideCount (host), 3); },
                        [] (ProcessorHarness& host)
                        {
                            for (int i = 0; i < 3; ++i)
                                host->sendCommand (CommandId::addSide, 0.0);
                        } });
    for (const bool sideList : { false, true })
        events.push_back ({ std::string ("typed side times, longer, shorter, later") + (sideList ? " on a side of a list" : ""),
                            [] (ProcessorHarness& host, RunningAudio& audio)
                            {
                                for (const auto& [begin, end] : { std::pair { 0.0, 600.0 }, { 0.0, 300.0 }, { 5.0, 65.0 } })
                                {
                                    host->sendCommand (CommandId::setSideTimes, juce::Array<juce::var> { begin, end });
                                    audio.waitForBlocks (2);
                                }
                            },
                            [] (ProcessorHarness& host)
                            {
                                // 5 to 65 s: 60 s of slots at 195 a second, 20 level slots of 3 s.
                                const juce::ScopedLock lock (host->getCallbackLock());
                                const auto& model = *host->engine.lathe.selectedModel();
                                EXPECT_EQ (model.live.slotCount, 60 * GrooveModel::slotsPerSecond);
                                EXPECT_DOUBLE_EQ ((double) model.beginSample / model.sampleRate, 5.0);
                                EXPECT_EQ (host->engine.levelRecorders[(size_t) host->engine.lathe.selectedSide].slots.size(), 20u);
                            },
                            [sideList] (ProcessorHarness& host)
                            {
                                if (sideList)
                                    host->sendCommand (CommandId::addSide, 0.0);
                            } });
    events.push_back ({ "typed side times while the editor's disc speed waits for the message thread",
                        [] (ProcessorHarness& host, RunningAudio& audio)
                        {
                            // Set while a block held the lock: the audio thread leaves it to the poll.
                            {
                                const testsupport::LockHeldElsewhere blockInProgress (host->getCallbackLock());
                                host->setParameterFromEditor (DiscSpeedRPM, host.parameter (DiscSpeedRPM).valueToNormalised (1));
                            }
                            const auto giveUp = juce::Time::getMillisecondCounter() + 20000;
                            while (! host->hasChangesLeftForMessageThread() && juce::Time::getMillisecondCounter() < giveUp)
                                audio.waitForBlocks (1);
                            ASSERT_TRUE (host->hasChangesLeftForMessageThread());

                            host->sendCommand (CommandId::setSideTimes, juce::Array<juce::var> { 5.0, 65.0 });
                            audio.waitForBlocks (2);
                            pollUntilHandedOn (host, audio, DiscSpeedRPM);
                        },
                        [] (ProcessorHarness& host)
                        {
                            EXPECT_EQ (latheSpeedAndPreview (host).first, 45.0);
                            const juce::ScopedLock lock (host->getCallbackLock());
                            const auto& model = *host->engine.lathe.selectedModel();
                            EXPECT_EQ (model.rpm.get(), 45.0);
                            EXPECT_EQ (model.live.slotCount, 60 * GrooveModel::slotsPerSecond);
                            EXPECT_DOUBLE_EQ ((double) model.beginSample / model.sampleRate, 5.0);
                        } });
    for (const auto& event : events)
    {
        SCOPED_TRACE (event.name);
        ProcessorHarness host;
        prepareWithPickup (host, 48000.0);
        event.setUp (host);

        RunningAudio audio (host);
        audio.waitForBlocks (8);

        LockWorkRecorder recorder;
        event.run (host, audio);
        audio.waitForBlocks (2);

        EXPECT_GT (recorder.sections.load(), 0);
        EXPECT_EQ (recorder.notes.load(), 0) << recorder.describe();
        EXPECT_EQ (recorder.allocations.load(), 0u);
        EXPECT_EQ (audio.allocations.load(), 0u);
        event.check (host);
    }
}

namespace
{
/** How a change reaches an instance between two blocks by exchange. */
enum class ChangePath
{
    /** The editor's dispatch or a command finds the callback lock free: what the change resizes
        is built first and exchanged under the lock. */
    lockFree,
    /** The editor's dispatch finds the lock held, as during a block: the audio thread hands the
        change to the message thread, whose poll builds and exchanges it. */
    lockHeld,
};

/** One instance of the output-equality test: "Pickup: Hifi" with the pitch free running and the
    pickup's defects off, so that its output is deterministic, and with the "Mod" and "Preview"
    outputs; it renders the sine block by block and keeps every output sample. */
struct RecordedInstance
{
    explicit RecordedInstance (const std::function<void (ProcessorHarness&)>& setUp)
        : host (optionsWithExtraOutputs())
    {
        host.setValue (ParamIndex::HostPlayHeadSync, 0.0);
        host.setValue (ParamIndex::PickupDefectActive, 0.0);
        prepareWithPickup (host, 48000.0);
        setUp (host);
    }

    static ZemOrvaneTwAudioProcessor::Options optionsWithExtraOutputs()
    {
        auto options = ProcessorHarness::testOptions();
        options.hostIsReaper = true;
        return options;
    }

    /** Renders the blocks up to `end`. */
    void renderTo (int end)
    {
        juce::AudioBuffer<float> buffer (host->getTotalNumOutputChannels(), blockFrames);
        for (; block < end; ++block)
        {
            buffer.clear();
            fillSineBlock (buffer, block);
            host.playHead.samples = (juce::int64) block * blockFrames;
            host.process (buffer);
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                output.insert (output.end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + blockFrames);
        }
    }

    /** Runs `change` as the host renders offline: what it resizes is sized in place. */
    void changeInPlace (const std::function<void()>& change)
    {
        host->setNonRealtime (true);
        change();
        host->setNonRealtime (false);
    }

    ProcessorHarness host;
    std::vector<float> output;
    int block = 0;
};

/** A change of the output-equality test and what shows it made. */
struct ChangeRow
{
    const char* name;
    std::function<void (ProcessorHarness& host)> setUp;
    /** The change, made on the message thread. */
    std::function<void (ProcessorHarness& host)> change;
    /** The paths by exchange it is made by, each checked against the change sized in place. */
    std::vector<ChangePath> paths;
    std::function<bool (ProcessorHarness& host)> made;
};
} // namespace

// A new disc speed from the editor (its dispatch finding the callback lock free, and held as
// during a block) and a switch to a side of another speed, preview and disc size: made between
// the same two blocks, each gives the output, on every output, sample for sample, of the same
// change sized in place, through the preview time after which the groove cut since plays back.
TEST (ProcessorEventLock, AChangeTakenInByExchangeSoundsAsTheSameChangeSizedInPlace)
{
    using namespace ParamIndex;
    const ChangeRow rows[] {
        { "disc speed 45 from the editor", [] (ProcessorHarness&) {},
          [] (ProcessorHarness& host) { host.setValue (DiscSpeedRPM, 1); },
          { ChangePath::lockFree, ChangePath::lockHeld },
          [] (ProcessorHarness& host) { return latheSpeedAndPreview (host).first == 45.0; } },
        { "switch to a side of another speed, preview and disc size", makeSecondSideOfOtherSpeed,
          [] (ProcessorHarness& host) { host->sendCommand (CommandId::selectSide, 1); },
          { ChangePath::lockFree },
          [] (ProcessorHarness& host) { return latheSpeedAndPreview (host) == std::pair { 45.0, 0.25 }; } },
    };
    constexpr int firstChangeBlock = 20, blocksAfter = 300; // 1.6 s: the preview (0.9 s) and the chain

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);

        // Where the editor meets a held lock, the change is taken in between the blocks after
        // which the message thread's poll finds it handed on; every other path makes it there.
        int changeBlock = firstChangeBlock;
        std::unique_ptr<RecordedInstance> heldLock;
        if (std::find (row.paths.begin(), row.paths.end(), ChangePath::lockHeld) != row.paths.end())
        {
            heldLock = std::make_unique<RecordedInstance> (row.setUp);
            heldLock->renderTo (firstChangeBlock);
            {
                const testsupport::LockHeldElsewhere blockInProgress (heldLock->host->getCallbackLock());
                row.change (heldLock->host);
            }
            ASSERT_FALSE (row.made (heldLock->host));
            while (! heldLock->host->hasChangesLeftForMessageThread() && heldLock->block < firstChangeBlock + 200)
                heldLock->renderTo (heldLock->block + 1);
            ASSERT_FALSE (row.made (heldLock->host));
            heldLock->host->applyChangesLeftForMessageThread();
            changeBlock = heldLock->block;
        }

        RecordedInstance inPlace (row.setUp), unchanged (row.setUp);
        inPlace.renderTo (changeBlock);
        inPlace.changeInPlace ([&] { row.change (inPlace.host); });
        EXPECT_TRUE (row.made (inPlace.host));

        std::vector<std::pair<ChangePath, std::unique_ptr<RecordedInstance>>> exchanged;
        for (const auto path : row.paths)
        {
            if (path == ChangePath::lockHeld)
            {
                exchanged.emplace_back (path, std::move (heldLock));
                continue;
            }
            auto instance = std::make_unique<RecordedInstance> (row.setUp);
            instance->renderTo (changeBlock);
            row.change (instance->host);
            exchanged.emplace_back (path, std::move (instance));
        }

        const int end = changeBlock + blocksAfter;
        inPlace.renderTo (end);
        unchanged.renderTo (end);
        for (auto& [path, instance] : exchanged)
        {
            SCOPED_TRACE (path == ChangePath::lockFree ? "the lock free" : "the lock held");
            EXPECT_TRUE (row.made (instance->host));
            instance->renderTo (end);
            ASSERT_EQ (instance->output.size(), inPlace.output.size());
            int differing = 0;
            std::size_t first = 0;
            for (std::size_t i = inPlace.output.size(); i-- > 0;)
                if (instance->output[i] != inPlace.output[i])
                {
                    ++differing;
                    first = i;
                }
            const auto samplesPerBlock = inPlace.output.size() / (std::size_t) end;
            EXPECT_EQ (differing, 0) << "of " << inPlace.output.size() << " samples, the first in block " << first / samplesPerBlock
                                     << " channel " << first % samplesPerBlock / blockFrames << " (change after block " << changeBlock << ")";
        }

        // The change is heard.
        float difference = 0.0f;
        for (std::size_t i = 0; i < inPlace.output.size(); ++i)
            difference = std::max (difference, std::abs (inPlace.output[i] - unchanged.output[i]));
        EXPECT_GT (difference, 1.0e-3f);
    }
}
