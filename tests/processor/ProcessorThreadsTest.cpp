/*
 * Drives the processor's background work from outside: the periodic refresh of a side's placement,
 * the stop of a thread within a time limit, the analysis of a sound file, and the passing of
 * written slots to a sibling when an instance is destroyed. Commands go in through `sendCommand`;
 * results are read from the engine, under the callback lock where a test looks into the live
 * slots. The analysis tests wait for the analyser thread to end before they read what it
 * installed. The hand-over tests act by destroying one instance and then counting slots in those
 * that remain.
 */
#include "processor/ProcessorThreads.h"
#include "support/ProcessorHarness.h"
#include "support/TemporaryFolder.h"
#include "support/WavFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using testsupport::ProcessorHarness;

namespace
{
// The command's argument is the full path of the file, as a string.
constexpr int analyseFile = 9;

// The argument of command 0: where a side begins and ends, in seconds.
juce::var span (double begin, double end)
{
    return juce::Array<juce::var> { begin, end };
}

/** Polls `condition` for up to ten seconds. */
template <typename Condition>
bool eventually (Condition condition)
{
    // 1000 pauses of 10 ms make the ten seconds; the time spent in `condition` itself comes on
    // top.
    for (int i = 0; i < 1000; ++i)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    // One more look, so that a condition which came true during the last pause still counts.
    return condition();
}

/** Starts an analysis of `file` and waits for it to end. */
void analyse (ProcessorHarness& host, const juce::File& file)
{
    // The command returns while the analysis is still running, so reading results without the wait
    // below would race with the thread.
    host->sendCommand (analyseFile, file.getFullPathName());
    ASSERT_NE (host->analyzerThread, nullptr);
    ASSERT_TRUE (host->analyzerThread->waitForThreadToExit (60000));
}

/** Six floats per slot, all 0.5. */
juce::MemoryBlock writtenSlots (int slots)
{
    // 100 slots, for example, are 600 floats or 2400 bytes.
    std::vector<float> values ((size_t) slots * 6, 0.5f);
    return { values.data(), values.size() * sizeof (float) };
}

int writtenCount (ZemOrvaneTwAudioProcessor& processor, int side = 0)
{
    // Held while reading, because the audio or analyser thread may change the side's live data
    // under the same lock.
    const juce::ScopedLock lock (processor.getCallbackLock());
    return processor.engine.lathe.sides[(size_t) side]->live.writtenCount;
}
} // namespace

//==============================================================================
TEST (RefreshThread, RoundsRunUnderTheProcessorMutexEveryTimeTheWaitTimesOutAndANotificationEndsIt)
{
    LatheEngine engine (ProcessorHarness::grooveSeconds);
    engine.prepareEngine (44100.0, 1);
    auto& side = *engine.lathe.sides[0];
    // 10 * 176400 samples at 176400 Hz: ten seconds of side.
    side.configure (0, 10 * 176400, 100.0 / 3.0, 0.5, 176400.0);
    side.live.dirty = true;

    ZemOrvaneTwAudioProcessor::RefreshThread thread (engine);
    {
        // Taken before the thread starts, so that no round can slip through ahead of the check.
        const juce::ScopedLock lock (thread.processorMutex);
        thread.startThread();

        // Rounds are due every 200 ms, but a round waits for the mutex.
        std::this_thread::sleep_for (std::chrono::milliseconds (450));
        // 450 ms covers two due rounds, at 200 and 400 ms. A flag still set shows that neither got
        // past the mutex.
        EXPECT_TRUE (side.live.dirty.load());
    }

    // The dirty flag drops when a round begins; its placement is published when it ends.
    EXPECT_TRUE (eventually ([&] { return ! side.live.dirty.load() && side.publishPlacement (nullptr) != nullptr; }));

    // A model that has not changed stays as it is.
    const auto placement = side.publishPlacement (nullptr);
    // Long enough for two more rounds; the same pointer afterwards means that neither published a
    // new placement.
    std::this_thread::sleep_for (std::chrono::milliseconds (450));
    EXPECT_EQ (side.publishPlacement (nullptr), placement);

    thread.notify();
    EXPECT_TRUE (thread.waitForThreadToExit (5000));
}

//==============================================================================
namespace
{
/** A thread that ignores its exit flag until the test lets it go, spinning without a call at
    which a forced stop could act, so that it then ends as it would have. */
struct StubbornThread : juce::Thread
{
    StubbornThread() : juce::Thread ("stubborn") {}

    void run() override
    {
        while (! released)
            std::this_thread::yield();
        // Reached only by leaving the loop normally, so a set flag proves that the native thread
        // survived the forced stop.
        ended = true;
    }

    // Atomic because the test thread and the stubborn thread share them without a lock.
    std::atomic<bool> released { false }, ended { false };
};

/** Keeps every logged line. */
struct LogRecorder : juce::Logger
{
    LogRecorder() { juce::Logger::setCurrentLogger (this); }
    // JUCE keeps only a plain pointer to the current logger, so it must be cleared before this
    // object goes.
    ~LogRecorder() override { juce::Logger::setCurrentLogger (nullptr); }

    void logMessage (const juce::String& message) override
    {
        // Lines can arrive from a thread other than the one that calls `text()`.
        const juce::ScopedLock lock (mutex);
        lines.add (message);
    }

    juce::String text()
    {
        const juce::ScopedLock lock (mutex);
        return lines.joinIntoString ("\n");
    }

    juce::CriticalSection mutex;
    juce::StringArray lines;
};
} // namespace

TEST (BackgroundThreadStop, AThreadThatEndsIsStoppedQuietlyAndOneStillRunningAtTheBoundIsLoggedAndLeftBehind)
{
    // Declared first, so that it records before any thread starts and outlives the refresh thread
    // and its engine.
    LogRecorder log;

    // The refresh thread ends at its notification, long before the bound.
    LatheEngine engine (ProcessorHarness::grooveSeconds);
    ZemOrvaneTwAudioProcessor::RefreshThread refresh (engine);
    ASSERT_TRUE (refresh.startThread());
    EXPECT_TRUE (stopWithinBound (refresh, backgroundThreadStopBoundMs));
    EXPECT_FALSE (refresh.isThreadRunning());
    EXPECT_EQ (log.text(), "");

    // One that does not end holds the caller only for the bound. The object outlives the native
    // thread, which a forced stop no longer follows.
    static StubbornThread stubborn;
    // The object is static and keeps its values when the test is repeated in one process, so both
    // flags are reset before each start.
    stubborn.released = stubborn.ended = false;
    ASSERT_TRUE (stubborn.startThread());
    EXPECT_FALSE (stopWithinBound (stubborn, 50));
    // False although `run()` is still spinning: after the forced stop the object no longer counts
    // the native thread as its own.
    EXPECT_FALSE (stubborn.isThreadRunning());
    EXPECT_TRUE (log.text().contains ("\"stubborn\" thread did not stop within 50 ms")) << log.text();

    // Let go and waited for here, so that the thread does not go on spinning through the tests
    // that follow.
    stubborn.released = true;
    EXPECT_TRUE (eventually ([] { return stubborn.ended.load(); }));
}

//==============================================================================
TEST (Analyser, ATenSecondFileBecomesTheSelectedSideWithItsSlotsAndLevels)
{
    testsupport::TemporaryFolder folder;
    const auto file = folder.file ("ten seconds.wav");
    testsupport::writeWav (file, testsupport::makeProgramme (2, 441000, 44100.0), 44100.0, 24);

    ProcessorHarness host;
    auto& speed = host.parameter (ParamIndex::DiscSpeedRPM);
    // Clears any mark left by construction, so that the check at the end sees only the one set by
    // the analysis.
    speed.testAndClearChangeBits (Parameter::processorChange);

    analyse (host, file);

    ASSERT_EQ (host->discSides.size(), 1u);
    EXPECT_EQ (host->discSides[0].begin, 0.0);
    EXPECT_EQ (host->discSides[0].end, 10.0);
    EXPECT_EQ (host->getParamController().getManager().getProperty ("project_end_time_sec"), "0:00:10.000");

    const juce::ScopedLock lock (host->getCallbackLock());
    const auto& live = host->engine.lathe.sides[0]->live;
    EXPECT_EQ (live.slotCount, 1950);
    // The last slot may stay unwritten.
    EXPECT_GE (live.writtenCount, 1949);
    EXPECT_TRUE (live.hasCurrent.load());

    const auto& levels = host->engine.levelRecorders[0].slots;
    ASSERT_EQ (levels.size(), 3u);
    for (const auto& slot : levels)
    {
        // Tones of 0.4 with a little noise: peaks near 0.43, mean squares near 0.08.
        EXPECT_NEAR (slot.peakLeft, 0.425, 0.03);
        // A sine of amplitude 0.4 has a mean square of 0.4 * 0.4 / 2 = 0.08.
        EXPECT_NEAR (slot.meanSquareRight, 0.08, 0.01);
    }

    EXPECT_TRUE (speed.testChangeBits (Parameter::processorChange));
}

TEST (Analyser, AMonoFileIsCutOnBothChannelsSoNothingMovesVertically)
{
    testsupport::TemporaryFolder folder;
    const auto file = folder.file ("mono.wav");
    testsupport::writeWav (file, testsupport::makeProgramme (1, 48000 * 4, 48000.0), 48000.0, 16);

    ProcessorHarness host;
    analyse (host, file);

    const juce::ScopedLock lock (host->getCallbackLock());
    const auto& live = host->engine.lathe.sides[0]->live;
    // The ten-second test gets 1950 slots, or 195 per second, at which four seconds would give
    // 780; 700 leaves a margin.
    ASSERT_GT (live.writtenCount, 700);

    float lateral = 0.0f;
    for (int k = 0; k < live.slotCount; ++k)
    {
        if (! live.writtenSlots[(size_t) k])
            continue;
        // Equal channels have a difference of exactly zero, so the comparison needs no tolerance.
        EXPECT_EQ (live.slots[(size_t) k].verticalMax, 0.0f) << k;
        EXPECT_EQ (live.slots[(size_t) k].verticalMin, 0.0f) << k;
        lateral = std::max (lateral, live.slots[(size_t) k].lateralMax);
    }
    // Rules out a silent cut, which would pass the vertical checks as well.
    EXPECT_GT (lateral, 0.1f);
}

TEST (Analyser, AnAnalysisIsOneAtATime)
{
    testsupport::TemporaryFolder folder;
    const auto first = folder.file ("first.wav");
    const auto second = folder.file ("second.wav");
    testsupport::writeWav (first, testsupport::makeProgramme (2, 44100 * 6, 44100.0), 44100.0, 16);
    testsupport::writeWav (second, testsupport::makeProgramme (2, 44100 * 3, 44100.0), 44100.0, 16);

    ProcessorHarness host;
    {
        // The first analysis cannot install while the callback lock is held, so it still runs.
        const juce::ScopedLock lock (host->getCallbackLock());
        host->sendCommand (analyseFile, first.getFullPathName());
        const auto* running = host->analyzerThread.get();
        // Without this, two null pointers would satisfy the comparison below.
        ASSERT_NE (running, nullptr);

        host->sendCommand (analyseFile, second.getFullPathName());
        EXPECT_EQ (host->analyzerThread.get(), running);
    }

    // Waited for only after the lock is released: waiting inside the block would keep the analysis
    // from installing, and the wait would time out.
    ASSERT_TRUE (host->analyzerThread->waitForThreadToExit (60000));
    EXPECT_EQ (host->discSides[0].end, 6.0);

    // Once it has ended, the next one replaces it.
    analyse (host, second);
    EXPECT_EQ (host->discSides[0].end, 3.0);
}

TEST (Analyser, FilesThatNoFormatReadsOrThatClaimNoRateChangeNothing)
{
    testsupport::TemporaryFolder folder;

    const auto corrupt = folder.file ("corrupt.wav");
    corrupt.replaceWithText ("RIFF this is not a wave file at all");

    // A canonical header of 16-bit stereo at 0 Hz with one frame.
    const auto zeroRate = folder.file ("zero rate.wav");
    {
        juce::MemoryOutputStream out;
        out.write ("RIFF", 4);
        // The size of all that follows: 4 for "WAVE", 8 + 16 for the format chunk and 8 + 4 for
        // the data chunk.
        out.writeInt (40);
        out.write ("WAVEfmt ", 8);
        out.writeInt (16);
        out.writeShort (1);
        out.writeShort (2);
        out.writeInt (0);
        out.writeInt (0);
        // Bytes per frame: two channels of two bytes.
        out.writeShort (4);
        out.writeShort (16);
        out.write ("data", 4);
        out.writeInt (4);
        out.writeInt (0);
        zeroRate.replaceWithData (out.getData(), out.getDataSize());
    }

    // A readable file, passed below by its bare name, so that its refusal is due to the path and
    // not to the content.
    const auto relative = folder.file ("relative.wav");
    testsupport::writeWav (relative, testsupport::makeProgramme (2, 4410, 44100.0), 44100.0, 16);

    for (const auto& path : { folder.file ("missing.wav").getFullPathName(), corrupt.getFullPathName(),
                              zeroRate.getFullPathName(), folder.get().getFullPathName(), juce::String ("relative.wav"),
                              juce::String() })
    {
        ProcessorHarness host;
        // A span that no analysis here would give, since an analysed side begins at 0.
        host->sendCommand (0, span (5.0, 65.0));
        host->sendCommand (6, {});

        host->sendCommand (analyseFile, path);

        // No thread is even started, so the span can be checked at once.
        EXPECT_EQ (host->analyzerThread, nullptr) << path;
        EXPECT_EQ (host->discSides[0].begin, 5.0) << path;
        EXPECT_EQ (host->discSides[0].end, 65.0) << path;
    }
}

TEST (Analyser, DestroyingTheProcessorStopsAnAnalysisOfALongFile)
{
    testsupport::TemporaryFolder folder;
    const auto file = folder.file ("long.wav");
    testsupport::writeWav (file, testsupport::makeProgramme (1, 8000 * 600, 8000.0), 8000.0, 16);

    // Pauses of 0, 5 and 10 ms let the destruction meet the analysis at different stages. The
    // destructor runs at the end of each round, with no wait before it.
    for (int round = 0; round < 3; ++round)
    {
        ProcessorHarness host;
        host->sendCommand (analyseFile, file.getFullPathName());
        ASSERT_NE (host->analyzerThread, nullptr);
        std::this_thread::sleep_for (std::chrono::milliseconds (5 * round));
    }
}

//==============================================================================
namespace
{
/** An instance whose only side spans 0 to 30 s, seed `seed`. */
std::unique_ptr<ProcessorHarness> makeInstance (int seed, double end = 30.0, bool singleSide = false)
{
    auto options = ProcessorHarness::testOptions();
    options.seed = seed;
    auto host = std::make_unique<ProcessorHarness> (options);
    (*host)->sendCommand (0, span (0.0, end));
    (*host)->sendCommand (6, {});
    // Sent once the span is in place; command 4 switches the instance to single-side mode.
    if (singleSide)
        (*host)->sendCommand (4, 0);
    (*host)->configureSideModel ({}, 0);
    return host;
}

void recordSlots (ProcessorHarness& host)
{
    host->configureSideModel (writtenSlots (100), 0);
    // A peak for the receiver to show, as evidence that levels travel along with the slots.
    host->engine.levelRecorders[0].slots[2] = { 0.5, 0.5, 0.25, 0.25 };
}
} // namespace

TEST (HandOver, AnOfflineInstanceGivesItsSlotsToTheFirstLiveSiblingOfTheSameProject)
{
    auto first = makeInstance (7);
    auto second = makeInstance (7);
    auto otherSeed = makeInstance (8);
    // The registry lists instances by address.
    auto* receiver = &first->processor() < &second->processor() ? first.get() : second.get();
    // Same seed and span as the receiver, but later in the registry: it must stay empty, since
    // only one sibling is served.
    auto* bystander = receiver == first.get() ? second.get() : first.get();

    auto leaving = makeInstance (7);
    recordSlots (*leaving);
    // The hand-over happens during destruction.
    leaving.reset();

    EXPECT_EQ (writtenCount (receiver->processor()), 100);
    EXPECT_EQ ((*receiver)->engine.levelRecorders[0].slots[2].peakLeft, 0.5);
    EXPECT_EQ (writtenCount (bystander->processor()), 0);
    EXPECT_EQ (writtenCount (otherSeed->processor()), 0);
}

TEST (HandOver, NothingIsHandedOverByARealtimeInstanceOrBetweenDifferentSpans)
{
    struct Case
    {
        const char* what;
        bool realtime;
        double receiverEnd;
        bool handedOver;
    };

    // A difference of 1 ms in the end is enough to prevent it. The last case differs in nothing
    // and must succeed, which shows that the other two fail for the reason they name.
    for (const auto& c : { Case { "realtime", true, 30.0, false }, Case { "end differs", false, 30.001, false },
                           Case { "same project", false, 30.0, true } })
    {
        auto receiver = makeInstance (7, c.receiverEnd);
        auto leaving = makeInstance (7);
        recordSlots (*leaving);
        (*leaving)->neverRealtime = ! c.realtime;
        leaving.reset();

        EXPECT_EQ (writtenCount (receiver->processor()), c.handedOver ? 100 : 0) << c.what;
    }
}

TEST (HandOver, ASingleSideInstanceHandsOverItsOneSide)
{
    auto receiver = makeInstance (7, 30.0, true);
    auto leaving = makeInstance (7, 30.0, true);
    // Makes sure the mode is really on; otherwise the test would only repeat the ordinary
    // hand-over.
    ASSERT_TRUE ((*leaving)->singleSideMode);
    recordSlots (*leaving);
    leaving.reset();

    EXPECT_EQ (writtenCount (receiver->processor()), 100);
}
