#include "ConstructionProbe.h"
#include "ProbeClocks.h"
#include "ProgrammeFile.h"
#include "allocation/AllocationCounter.h"
#include "core/LockWaits.h"
#include "core/MessagePump.h"
#include "processor/CommandIds.h"
#include "processor/ProcessorThreads.h"
#include "support/ProcessorHarness.h"
#include "support/TemporaryFolder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

// What the audio thread of a host meets while something else happens to the instance: an audio
// thread paced at the block period (512 frames, SCHED_FIFO where the system grants it) runs
// blocks through a processor with the full 18 s groove ring while another thread changes the
// quality mode as the editor requests it, prepares a sibling at a new rate, switches the disc
// side, asks for the groove snapshot at 30 frames per second, restores the session, saves it
// as a host does while it plays, or draws a new seed, or while the host's play head jumps, or
// while nothing happens at all (the "no event" row: what the audio thread meets anyway). The
// editor's rows change the disc speed (33 1/3 and 45), the preview (a whole turn and half a
// turn) and the disc size (7" and 12") through the editor's dispatch on the message thread;
// further rows switch between two sides of another speed, preview and disc size, restore a
// session with three track marks, and analyse a one-minute file into the side. Between events
// the message thread's loop runs, as a host's does, so that the processor's poll takes what was
// left to it. The side cut is 21 minutes long, as an LP side, so that its recorded slots weigh
// what they do for a user. The whole process runs on two cores, as a host's audio thread shares
// its core with other threads, and every event runs with the output "Lathe: Input" and with
// "Pickup: Hifi", which plays the groove back.
//
// Waits are measured where they happen: each block tries the callback lock first and times its
// acquisition only when it finds it held, and the locks the processor takes inside the block do
// the same (LockWaits): each row gives, per inner lock (the side mutex, the model mutex, the
// groove ring's lock), the longest wait as a share of the period and how many tries found it
// held (the audio thread goes on without those locks then, so a wait is 0 unless a store of
// what it keeps meanwhile ran full). Beside them each block's wall time less its CPU time (off the processor
// for any reason), the part of it the thread waited runnable for a processor (the scheduler's
// run-queue delay), its minor page faults (getrusage of the thread) and its CPU time. Each row
// gives, as shares of the block period, the longest lock wait (target below 0.05), the longest
// time off the processor (below 0.1), the longest of it that neither a lock, a fault nor the
// run queue explains (on a virtual machine the time the host gave the processor to others; the
// thread's CPU time leaves it out) and the worst block; the CPU time of the first block after
// each event against the median block of the same mode (at most 1.5), the worst of them and their
// median, beside the worst steady block against that median (how far one block strays with no
// event at all); the page faults and the heap allocations of all blocks (none of either); and the
// machine's load.
//
// A second benchmark measures how long each event holds the instance's callback lock, without
// audio: a thread of the audio thread's priority enters the lock every 100 µs and keeps its
// longest wait. Then, per mode and each in a fresh process, the memory an instance holds (at
// least its ring and snapshot), its peak during a change and the CPU time of its construction.

namespace
{
using Host = testsupport::BasicProcessorHarness<ZemOrvaneTwAudioProcessor>;
using Clock = std::chrono::steady_clock;

constexpr int blockFrames = 512;
/** How long each event is repeated while the audio runs. */
constexpr auto eventSeconds = std::chrono::seconds (3);
/** The length of the side cut: an LP side. */
constexpr double sideSeconds = 1260.0;

enum Event : int
{
    qualityChange,
    prepareAtNewRate,
    playHeadJump,
    sideSwitch,
    grooveSnapshots,
    stateRestore,
    newSeed,
    stateSave,
    editorDiscSpeed,
    editorPreview,
    editorDiscSize,
    otherSpeedSideSwitch,
    markedRestore,
    analysisInstall,
    noEvent,
    eventCount
};

constexpr const char* eventNames[] { "quality change",   "prepare sibling",   "play-head jump", "side switch",
                                     "snapshot 30 fps",  "state restore",     "new seed",       "state save",
                                     "editor disc speed", "editor preview",   "editor disc size",
                                     "other-speed side", "marked restore",    "analysis",       "no event" };
static_assert (std::size (eventNames) == eventCount, "a name per event");

/** The seconds of programme the analysis row analyses into the side. */
constexpr int analysedSeconds = 60;
constexpr const char* modeNames[] { "Eco", "Precise", "Insane" };

/** The locks the audio thread takes inside a block, as the rows report them. */
constexpr LockWaits::Lock innerLocks[] { LockWaits::Lock::side, LockWaits::Lock::model, LockWaits::Lock::grooveRing };
constexpr int innerLockCount = (int) std::size (innerLocks);
constexpr const char* innerLockLabels[] { "side", "model", "ring" };

/** The outputs each event runs with: "Lathe: Input" and "Pickup: Hifi". */
constexpr int outputs[] { 0, 2 };

double rateOf (std::int64_t index) { return index == 0 ? 44100.0 : 48000.0; }

/** Reads the calling thread's run-queue delay (ns: time runnable but waiting for a processor,
    from the scheduler's statistics) through a descriptor opened once, so that no block pays
    for opening it. */
class RunQueueDelay
{
public:
    RunQueueDelay()
        : descriptor (open ("/proc/thread-self/schedstat", O_RDONLY))
    {
    }
    ~RunQueueDelay()
    {
        if (descriptor >= 0)
            close (descriptor);
    }

    double seconds() const noexcept
    {
        char text[96] {};
        if (descriptor < 0 || pread (descriptor, text, sizeof (text) - 1, 0) <= 0)
            return 0.0;
        unsigned long long running = 0, waiting = 0;
        return std::sscanf (text, "%llu %llu", &running, &waiting) == 2 ? 1.0e-9 * (double) waiting : 0.0;
    }

private:
    int descriptor;
};

long threadMinorFaults()
{
    rusage usage {};
    getrusage (RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

ZemOrvaneTwAudioProcessor::Options fullRingOptions()
{
    auto options = Host::testOptions();
    options.grooveBufferSeconds = GrooveBuffer::defaultLengthSeconds;
    return options;
}

/** Keeps the calling thread, and every thread it starts meanwhile, on two cores: the last two
    this process may use, or those ORVANE_BENCH_CPUS names ("6,7"). The affinity before is
    restored at the end. */
class TwoCores
{
public:
    TwoCores()
    {
        sched_getaffinity (0, sizeof (before), &before);
        if (const char* named = std::getenv ("ORVANE_BENCH_CPUS"))
        {
            for (const auto& text : juce::StringArray::fromTokens (named, ",", ""))
                if (text.trim().isNotEmpty())
                    chosen.push_back ((std::size_t) std::max (0, text.trim().getIntValue()));
        }
        else
        {
            for (std::size_t cpu = CPU_SETSIZE; cpu-- > 0 && chosen.size() < 2;)
                if (CPU_ISSET (cpu, &before))
                    chosen.push_back (cpu);
        }

        cpu_set_t two;
        CPU_ZERO (&two);
        for (const auto cpu : chosen)
            CPU_SET (cpu, &two);
        pinned = sched_setaffinity (0, sizeof (two), &two) == 0;
    }

    ~TwoCores() { sched_setaffinity (0, sizeof (before), &before); }

    /** Milliseconds the cores were given to other guests by the host of a virtual machine, as
        the system counts it (the "steal" time of /proc/stat, in steps of its clock tick). */
    double stolenMilliseconds() const
    {
        std::ifstream stat ("/proc/stat");
        std::string line;
        double ticks = 0.0;
        while (std::getline (stat, line))
        {
            std::istringstream fields (line);
            std::string name;
            fields >> name;
            if (name.rfind ("cpu", 0) != 0 || name == "cpu")
                continue;
            const auto cpu = (std::size_t) std::atoi (name.c_str() + 3);
            if (std::find (chosen.begin(), chosen.end(), cpu) == chosen.end())
                continue;
            double value = 0.0;
            for (int i = 0; i < 8 && fields >> value; ++i)
                if (i == 7)
                    ticks += value;
        }
        return 1000.0 * ticks / (double) sysconf (_SC_CLK_TCK);
    }

    bool pinned = false;

private:
    cpu_set_t before {};
    std::vector<std::size_t> chosen;
};

/** What tells a block that an event happened since the block before: a value read under the
    callback lock at the start of each block that changes with each event (the quality mode, the
    selected side, the seed, a count of events). For a quality change it is also the block's
    mode. */
using EventMarker = std::function<std::int64_t()>;

/** Blocks at the pace of a sound card, each entered as a host's callback enters it (the
    callback lock tried first, a wait timed) and measured; the play head moves with them and
    jumps ten seconds ahead on request. */
class PacedAudio
{
public:
    PacedAudio (Host& hostToRun, double rate, EventMarker markerToRead)
        : host (hostToRun)
        , marker (std::move (markerToRead))
        , period (std::chrono::duration<double> (blockFrames / rate))
        , buffer (2, blockFrames)
        , thread ([this, rate] { run (rate); })
    {
    }

    ~PacedAudio() { stop(); }

    struct Measured
    {
        /** Seconds: the longest wait for the callback lock, the longest time off the processor,
            the longest of it that no lock wait, fault or run-queue delay explains, the worst
            block. */
        double lockWait = 0.0, offCpu = 0.0, unexplained = 0.0, worst = 0.0;
        /** Per inner lock: the longest wait (seconds) and the tries that found it held. */
        std::array<double, innerLockCount> innerWait {};
        std::array<long, innerLockCount> innerHeld {};
        /** The CPU time of the first block after each event over the median CPU time of the
            other blocks of its mode: the costliest and the median of these (0 without an
            event); and the costliest of the other blocks over the same median. */
        double firstPerSteady = 0.0, medianFirstPerSteady = 0.0, worstSteadyPerSteady = 0.0;
        /** Minor page faults of all blocks together, and of the worst block. */
        long faults = 0, worstFaults = 0;
        /** Heap allocations of all blocks together. */
        std::size_t allocations = 0;
        int events = 0;
    };

    Measured stopAndMeasure()
    {
        stop();
        Measured measured;
        std::map<std::int64_t, std::vector<double>> steadyCpu;
        for (const auto& block : blocks)
        {
            measured.lockWait = std::max (measured.lockWait, block.lockWait);
            for (int k = 0; k < innerLockCount; ++k)
            {
                measured.innerWait[(std::size_t) k] = std::max (measured.innerWait[(std::size_t) k], block.innerWait[(std::size_t) k]);
                measured.innerHeld[(std::size_t) k] += block.innerHeld[(std::size_t) k];
            }
            measured.offCpu = std::max (measured.offCpu, block.wall - block.cpu);
            if (block.faults == 0)
                measured.unexplained = std::max (measured.unexplained, block.wall - block.cpu - block.runQueue - block.allWaits());
            measured.worst = std::max (measured.worst, block.wall);
            measured.faults += block.faults;
            measured.worstFaults = std::max (measured.worstFaults, block.faults);
            measured.allocations += block.allocations;
            if (! block.firstAfterEvent)
                steadyCpu[block.mode].push_back (block.cpu);
        }
        for (auto& [mode, times] : steadyCpu)
        {
            std::sort (times.begin(), times.end());
            if (! times.empty())
                measured.worstSteadyPerSteady = std::max (measured.worstSteadyPerSteady, times.back() / times[times.size() / 2]);
        }

        std::vector<double> firstPerSteady;
        for (const auto& block : blocks)
        {
            if (! block.firstAfterEvent)
                continue;
            ++measured.events;
            const auto& steady = steadyCpu[block.mode];
            if (! steady.empty())
                firstPerSteady.push_back (block.cpu / steady[steady.size() / 2]);
        }
        if (! firstPerSteady.empty())
        {
            std::sort (firstPerSteady.begin(), firstPerSteady.end());
            measured.firstPerSteady = firstPerSteady.back();
            measured.medianFirstPerSteady = firstPerSteady[firstPerSteady.size() / 2];
        }
        return measured;
    }

    std::atomic<bool> jumpRequested { false };
    std::atomic<int> blockCount { 0 };
    /** True when the system granted SCHED_FIFO. */
    std::atomic<bool> realtime { false };

private:
    void stop()
    {
        stopping = true;
        if (thread.joinable())
            thread.join();
    }

    void run (double rate)
    {
        // As a host's audio thread: real-time priority where the system grants it, so that the
        // blocks measure the plug-in and not the scheduler of a loaded machine.
        sched_param priority {};
        priority.sched_priority = 70;
        realtime = pthread_setschedparam (pthread_self(), SCHED_FIFO, &priority) == 0;
        pthread_setname_np (pthread_self(), "audio");

        // A host's audio thread has long had its stack in memory: so has this one before its
        // first block, and its own records.
        touchStack();
        blocks.reserve (100000);
        for (std::size_t i = 0; i < blocks.capacity(); ++i)
            blocks.emplace_back();
        blocks.clear();

        auto& processor = host.processor();
        const auto& callbackLock = processor.getCallbackLock();
        juce::MidiBuffer midi;
        const RunQueueDelay runQueue;
        bool jumped = false;
        std::int64_t lastMarker = 0;
        for (int k = 0; k < LockWaits::lockCount; ++k)
            LockWaits::take ((LockWaits::Lock) k);

        auto next = Clock::now();
        for (int b = 0; ! stopping; ++b)
        {
            for (int i = 0; i < blockFrames; ++i)
                for (int c = 0; c < 2; ++c)
                    buffer.setSample (c, i, (float) (0.3 * std::sin (2.0 * M_PI * 1000.0 / rate * (b * blockFrames + i))));

            BlockRecord block;
            const double waitingBefore = runQueue.seconds();
            const long faultsBefore = threadMinorFaults();
            const double cpuStart = threadCpuSeconds();
            const auto start = Clock::now();
            const ScopedAllocationCount allocations;
            {
                LockWaits::enter (callbackLock, LockWaits::Lock::callback);
                const auto value = marker();
                block.mode = value;
                block.firstAfterEvent = b > 0 && (value != lastMarker || jumped);
                lastMarker = value;
                processor.processBlock (buffer, midi);
                callbackLock.exit();
            }
            block.wall = std::chrono::duration<double> (Clock::now() - start).count();
            block.cpu = threadCpuSeconds() - cpuStart;
            block.faults = threadMinorFaults() - faultsBefore;
            block.allocations = allocations.count();
            block.runQueue = runQueue.seconds() - waitingBefore;
            block.lockWait = LockWaits::take (LockWaits::Lock::callback).longestSeconds;
            for (int k = 0; k < innerLockCount; ++k)
            {
                const auto reading = LockWaits::take (innerLocks[k]);
                block.innerWait[(std::size_t) k] = reading.longestSeconds;
                block.innerHeld[(std::size_t) k] = reading.heldCount;
            }
            blocks.push_back (block);
            ++blockCount;

            jumped = jumpRequested.exchange (false);
            host.playHead.samples += jumped ? (juce::int64) (10.0 * rate) : blockFrames;
            next += std::chrono::duration_cast<Clock::duration> (period);
            std::this_thread::sleep_until (next);
        }
    }

    /** Writes 512 KB of the calling thread's stack, in a frame of its own, so that the frames of
        the calls after it find their pages in memory. */
    [[gnu::noinline]] static void touchStack()
    {
        volatile char stack[512 * 1024];
        for (std::size_t i = 0; i < sizeof (stack); i += 4096)
            stack[i] = 0;
    }

    struct BlockRecord
    {
        double wall = 0.0, cpu = 0.0, lockWait = 0.0, runQueue = 0.0;
        std::array<double, innerLockCount> innerWait {};
        std::array<int, innerLockCount> innerHeld {};
        long faults = 0;
        std::size_t allocations = 0;
        std::int64_t mode = 0;
        bool firstAfterEvent = false;

        /** The block's waits for every lock together. */
        double allWaits() const noexcept
        {
            double sum = lockWait;
            for (const double wait : innerWait)
                sum += wait;
            return sum;
        }
    };

    Host& host;
    EventMarker marker;
    std::chrono::duration<double> period;
    juce::AudioBuffer<float> buffer;
    std::vector<BlockRecord> blocks;
    std::atomic<bool> stopping { false };
    std::thread thread;
};

/** `frames` of silence in blocks, the play head moving along, as fast as the machine runs. */
void runSilence (Host& host, int frames)
{
    juce::AudioBuffer<float> buffer (2, blockFrames);
    for (int done = 0; done < frames; done += blockFrames)
    {
        buffer.clear();
        host.process (buffer);
        host.playHead.samples += blockFrames;
    }
}

void prepareHost (Host& host, double rate, int mode, int output = 0)
{
    host.setValue (ParamIndex::Quality, mode);
    host.setValue (ParamIndex::PickupType, output);
    host.prepare (rate, blockFrames);
    host.playHead.playing = true;
    // As while the editor's groove view is open: the ring fills.
    host->sendCommand (CommandId::setGrooveRecording, true);
}

/** An instance prepared for an event row, cutting a side of sideSeconds, with what the event
    needs: a sibling, a second side, a saved session, a file to analyse; its ring filled for a
    second, so that the snapshot and the ring's pages are not empty. */
struct EventScene
{
    EventScene (double rateToRun, int modeToRun, Event eventToRun, int output)
        : rate (rateToRun)
        , mode (modeToRun)
        , event (eventToRun)
        , host (fullRingOptions())
    {
        prepareHost (host, rate, mode, output);
        host->sendCommand (CommandId::setSideTimes, juce::Array<juce::var> { 0.0, sideSeconds });
        if (event == prepareAtNewRate)
        {
            sibling = std::make_unique<Host> (fullRingOptions());
            prepareHost (*sibling, rate, mode, output);
        }
        if (event == sideSwitch)
            host->sendCommand (CommandId::addSide, 60.0);
        if (event == otherSpeedSideSwitch)
            makeSecondSideOfOtherSpeed();
        if (event == markedRestore)
        {
            host->getParamController().setNamedValue (NamedValueKey::markers, "0:00:10.000 0:05:00.000 0:12:30.000", false);
            host->sendCommand (CommandId::reloadMarkers, {});
        }
        if (event == analysisInstall)
            writeProgrammeFile (programme(), analysedSeconds, rate);

        runSilence (host, (int) rate);

        if (event == stateRestore || event == markedRestore)
            host->getStateInformation (session);
    }

    /** A second side at 45 rpm with a preview of a quarter turn on a 7" disc; the first, at
        33 1/3 with half a turn on a 12" disc, shown. Free running, so that the play position
        selects no side by itself. */
    void makeSecondSideOfOtherSpeed()
    {
        using namespace ParamIndex;
        host.setValue (HostPlayHeadSync, 0.0);
        host->sendCommand (CommandId::addSide, 0.0);
        host->sendCommand (CommandId::selectSide, 1);
        host.setValue (DiscSpeedRPM, 1);
        host.setValue (PreviewLookaheadR, 4);
        host.setValue (DiscDiameterType, 0);
        host->sendCommand (CommandId::storeSide, {});
        host->sendCommand (CommandId::selectSide, 0);
    }

    juce::File programme() const { return folder.file ("programme.wav"); }

    /** What changes with each event, read under the callback lock. */
    EventMarker marker()
    {
        auto& processor = host.processor();
        switch (event)
        {
            case qualityChange:
                return [&processor] { return (std::int64_t) processor.engine.qualityMode; };
            case sideSwitch:
            case otherSpeedSideSwitch:
                return [&processor] { return (std::int64_t) processor.engine.lathe.selectedSide; };
            case editorDiscSpeed:
                return [&processor] { return (std::int64_t) processor.engine.lathe.rpm; };
            case editorPreview:
                return [&processor] { return (std::int64_t) (4.0 * processor.engine.lathe.previewFraction); };
            case newSeed:
                return [&processor] { return (std::int64_t) processor.seed; };
            case prepareAtNewRate:
            case stateRestore:
            case stateSave:
            case grooveSnapshots:
            case markedRestore:
            case analysisInstall:
            // The disc's type resizes the lathe but moves no radius (those are values of their own).
            case editorDiscSize:
                return [this] { return (std::int64_t) eventsDone.load(); };
            case playHeadJump:
            case noEvent:
            case eventCount:
                break;
        }
        return [] { return std::int64_t { 0 }; };
    }

    /** Event `n` of the row, with the pause after it. */
    void runEvent (int n, PacedAudio* audio)
    {
        switch (event)
        {
            case qualityChange:
                // As the editor asks, then as the message thread's poll finds it when the
                // audio thread held the lock at that moment.
                host.setValue (ParamIndex::Quality, n % 2 == 0 ? (mode + 1) % 3 : mode);
                host->applyRequestedQualityMode();
                break;
            case prepareAtNewRate:
                sibling->prepare (n % 2 == 0 ? 96000.0 : rate, blockFrames);
                break;
            case playHeadJump:
                if (audio != nullptr)
                    audio->jumpRequested = true;
                break;
            case sideSwitch:
                host->sendCommand (CommandId::selectSide, n % 2);
                break;
            case grooveSnapshots:
                host->requestQuery (3);
                host->pollQueries();
                host->sendQueryRequests();
                break;
            case stateRestore:
                host->setStateInformation (session.getData(), (int) session.getSize());
                break;
            case newSeed:
                host->sendCommand (CommandId::newSeed, {});
                break;
            case stateSave:
            {
                juce::MemoryBlock saved;
                host->getStateInformation (saved);
                break;
            }
            case editorDiscSpeed:
                editAsTheEditor (ParamIndex::DiscSpeedRPM, n % 2 == 0 ? 1 : 0);
                break;
            case editorPreview:
                editAsTheEditor (ParamIndex::PreviewLookaheadR, n % 2 == 0 ? 16 : 8);
                break;
            case editorDiscSize:
                editAsTheEditor (ParamIndex::DiscDiameterType, n % 2 == 0 ? 0 : 2);
                break;
            case otherSpeedSideSwitch:
                host->sendCommand (CommandId::selectSide, n % 2 == 0 ? 1 : 0);
                break;
            case markedRestore:
                host->setStateInformation (session.getData(), (int) session.getSize());
                break;
            case analysisInstall:
                host->sendCommand (CommandId::analyseFile, programme().getFullPathName());
                if (host->analyzerThread != nullptr)
                    host->analyzerThread->waitForThreadToExit (60000);
                break;
            case noEvent:
            case eventCount:
                break;
        }
        ++eventsDone;

        // The message thread's loop meanwhile, as a host runs it: the processor's poll takes
        // what an event left to it.
        static constexpr int pauseMs[] { 200, 50, 100, 100, 33, 200, 200, 200, 200, 200, 200, 100, 200, 100, 100 };
        static_assert (std::size (pauseMs) == eventCount, "a pause per event");
        messagepump::pumpFor (pauseMs[event]);
    }

    /** Sets `index` to the plain `value` as the editor does on the message thread: its dispatch
        under the callback lock when it finds the lock free, otherwise by the audio thread at
        its next dispatch; what either left to the message thread is taken by the processor's
        poll, for which the message loop runs until nothing is left (at most five seconds). */
    void editAsTheEditor (int index, double value)
    {
        host->setParameterFromEditor (index, host.parameter (index).valueToNormalised (value));
        const auto& parameter = host.parameter (index);
        messagepump::pumpUntil ([&]
                                { return ! parameter.testChangeBits (Parameter::processorChange) && ! host->hasChangesLeftForMessageThread(); },
                                5000);
    }

    /** The instance whose callback lock the event takes. */
    Host& changed() { return event == prepareAtNewRate ? *sibling : host; }

    std::string label (int output) const
    {
        return std::string (eventNames[event]) + " " + modeNames[mode] + " " + std::to_string ((int) rate) + " "
             + (output == 0 ? "input" : "hifi");
    }

    const double rate;
    const int mode;
    const Event event;
    Host host;
    std::unique_ptr<Host> sibling;
    juce::MemoryBlock session;
    testsupport::TemporaryFolder folder;
    std::atomic<int> eventsDone { 0 };
};

/** Arguments: rate (0: 44.1 kHz, 1: 48 kHz), quality mode, event, output (PickupType). */
void audioDuringEvent (benchmark::State& state)
{
    const int output = (int) state.range (3);
    const TwoCores cores;
    EventScene scene (rateOf (state.range (0)), (int) state.range (1), (Event) state.range (2), output);

    for (auto _ : state)
    {
        const double stolenBefore = cores.stolenMilliseconds();
        PacedAudio audio (scene.host, scene.rate, scene.marker());
        const auto until = Clock::now() + eventSeconds;
        for (int n = 0; Clock::now() < until; ++n)
            scene.runEvent (n, &audio);

        const auto measured = audio.stopAndMeasure();
        const double period = blockFrames / scene.rate;
        state.counters["lock wait/period"] = measured.lockWait / period;
        for (int k = 0; k < innerLockCount; ++k)
        {
            const std::string lock = innerLockLabels[k];
            state.counters[lock + " wait/period"] = measured.innerWait[(std::size_t) k] / period;
            state.counters[lock + " held"] = (double) measured.innerHeld[(std::size_t) k];
        }
        state.counters["off-CPU/period"] = measured.offCpu / period;
        state.counters["unexplained/period"] = measured.unexplained / period;
        state.counters["host steal ms"] = cores.stolenMilliseconds() - stolenBefore;
        state.counters["worst/period"] = measured.worst / period;
        state.counters["first/steady"] = measured.firstPerSteady;
        state.counters["first/steady median"] = measured.medianFirstPerSteady;
        state.counters["steady worst/median"] = measured.worstSteadyPerSteady;
        state.counters["faults"] = (double) measured.faults;
        state.counters["allocations"] = (double) measured.allocations;
        state.counters["worst block faults"] = (double) measured.worstFaults;
        state.counters["events"] = measured.events;
        state.counters["blocks"] = audio.blockCount.load();
        state.counters["fifo"] = audio.realtime ? 1 : 0;
        state.counters["two cores"] = cores.pinned ? 1 : 0;
        state.counters["load"] = loadAverage();
    }
    state.SetLabel (scene.label (output));
}

void allRatesModesEventsAndOutputs (benchmark::internal::Benchmark* b)
{
    for (int event = qualityChange; event < eventCount; ++event)
        for (const int output : outputs)
            for (int rate = 0; rate < 2; ++rate)
                for (int mode = 0; mode < 3; ++mode)
                    b->Args ({ rate, mode, event, output });
}
BENCHMARK (audioDuringEvent)->Apply (allRatesModesEventsAndOutputs)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();

/** Measures how long the callback lock of `host` stays held: a thread with the audio thread's
    priority enters it every 100 µs as the audio thread would (trying first, timing the wait
    when it is held) and keeps the longest wait, which is the rest of a hold from the moment it
    found it. Priority inheritance lends the holder its priority meanwhile, as it would lend it
    the audio thread's. */
class LockHoldProbe
{
public:
    explicit LockHoldProbe (Host& host)
        : lock (host->getCallbackLock())
        , thread ([this] { run(); })
    {
    }

    double stopAndTakeLongest()
    {
        stopping = true;
        thread.join();
        return longest;
    }

private:
    void run()
    {
        sched_param priority {};
        priority.sched_priority = 70;
        pthread_setschedparam (pthread_self(), SCHED_FIFO, &priority);

        while (! stopping)
        {
            if (! lock.tryEnter())
            {
                const double start = LockWaits::now();
                lock.enter();
                longest = std::max (longest, LockWaits::now() - start);
            }
            lock.exit();
            std::this_thread::sleep_for (std::chrono::microseconds (100));
        }
    }

    const juce::CriticalSection& lock;
    double longest = 0.0;
    std::atomic<bool> stopping { false };
    std::thread thread;
};

/** Arguments as audioDuringEvent; the play-head jump, which the audio thread makes itself, and
    the snapshot, served outside the lock, hold nothing. */
void lockHoldDuringEvent (benchmark::State& state)
{
    const int output = (int) state.range (3);
    const TwoCores cores;
    EventScene scene (rateOf (state.range (0)), (int) state.range (1), (Event) state.range (2), output);

    for (auto _ : state)
    {
        LockHoldProbe probe (scene.changed());
        const auto until = Clock::now() + eventSeconds;
        for (int n = 0; Clock::now() < until; ++n)
            scene.runEvent (n, nullptr);
        state.counters["longest hold ms"] = 1000.0 * probe.stopAndTakeLongest();
        state.counters["events"] = scene.eventsDone.load();
        state.counters["load"] = loadAverage();
    }
    state.SetLabel (scene.label (output));
}

void lockTakingEvents (benchmark::internal::Benchmark* b)
{
    for (const int event : { qualityChange, prepareAtNewRate, sideSwitch, stateRestore, newSeed, stateSave, editorDiscSpeed,
                             editorPreview, editorDiscSize, otherSpeedSideSwitch, markedRestore, analysisInstall })
        for (const int output : outputs)
            for (int rate = 0; rate < 2; ++rate)
                for (int mode = 0; mode < 3; ++mode)
                    b->Args ({ rate, mode, event, output });
}
BENCHMARK (lockHoldDuringEvent)->Apply (lockTakingEvents)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();

//==============================================================================
double residentMegabytes()
{
    std::ifstream statm ("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return (double) resident * (double) sysconf (_SC_PAGESIZE) / 1048576.0;
}

double peakResidentMegabytes()
{
    std::ifstream status ("/proc/self/status");
    std::string line;
    while (std::getline (status, line))
        if (line.rfind ("VmHWM:", 0) == 0)
            return std::stod (line.substr (6)) / 1024.0;
    return 0.0;
}

/** Starts the peak resident size afresh (Linux: 5 into clear_refs). */
void resetPeakResident()
{
    std::ofstream ("/proc/self/clear_refs") << "5";
}

/** The ring and snapshot of `mode` at `rate` in MB: 40 bytes per point each. */
double ringMegabytes (double rate, int mode)
{
    const int factor = mode == 0 ? 2 : mode == 1 ? 4 : 8;
    return 2.0 * (double) GrooveBuffer::capacityFor (GrooveBuffer::defaultLengthSeconds, rate * factor)
         * (sizeof (GroovePoint) + 2 * sizeof (float)) / 1048576.0;
}

struct InstanceMemory
{
    double held, heldPerRing, peakPerLargerRing, constructionCpuMs;
};

/** The instance's resident memory once its ring is full and the editor took a snapshot, as a
    share of its ring and snapshot; the peak while it changes to the next mode and back and to
    the other rate, as a share of the larger ring; its construction's CPU time. */
InstanceMemory measureInstance (double rate, int mode)
{
    const double before = residentMegabytes();
    const double cpuBefore = threadCpuSeconds();
    auto host = std::make_unique<Host> (fullRingOptions());
    const double constructionCpu = threadCpuSeconds() - cpuBefore;

    prepareHost (*host, rate, mode);
    host->playHead.playing = true;
    runSilence (*host, (int) (rate * (GrooveBuffer::defaultLengthSeconds + 1.0)));
    (*host)->queryNow (3);
    const double held = residentMegabytes() - before;

    const int larger = std::max (mode, (mode + 1) % 3);
    resetPeakResident();
    const double peakBase = residentMegabytes();
    host->setValue (ParamIndex::Quality, (mode + 1) % 3);
    (*host)->applyRequestedQualityMode();
    runSilence (*host, blockFrames * 4);
    const double otherRate = rate == 44100.0 ? 48000.0 : 44100.0;
    host->setValue (ParamIndex::Quality, mode);
    host->prepare (otherRate, blockFrames);
    runSilence (*host, blockFrames * 4);
    const double peakAdded = peakResidentMegabytes() - peakBase + held;

    return { held, held / ringMegabytes (rate, mode),
             peakAdded / std::max ({ ringMegabytes (rate, mode), ringMegabytes (rate, larger), ringMegabytes (otherRate, mode) }),
             1000.0 * constructionCpu };
}

/** Arguments: rate, mode. What one instance adds, measured by measureInstance() in a fresh
    process (this executable started again with the probe flag): memory the allocator kept from
    an earlier instance would otherwise stand in for the new one's and read as less than it
    holds. An instance holds at least its ring and snapshot: a held/ring below 1 fails. */
void instanceMemory (benchmark::State& state)
{
    const double rate = rateOf (state.range (0));
    const int mode = (int) state.range (1);
    for (auto _ : state)
    {
        const auto figures = runProbe (state, { instanceMemoryProbeFlag, juce::String (rate), juce::String (mode) }, 4);
        if (figures.isEmpty())
            return;
        state.counters["MB held"] = figures[0].getDoubleValue();
        state.counters["held/ring"] = figures[1].getDoubleValue();
        state.counters["peak/larger ring"] = figures[2].getDoubleValue();
        state.counters["construction CPU ms"] = figures[3].getDoubleValue();
        if (figures[1].getDoubleValue() < 1.0)
            state.SkipWithError ("held/ring below 1: the instance holds less than its ring and snapshot");
    }
    static const char* const modes[] { "Eco", "Precise", "Insane" };
    state.SetLabel (std::string (modes[mode]) + " " + std::to_string ((int) rate));
}
BENCHMARK (instanceMemory)->ArgsProduct ({ { 0, 1 }, { 0, 1, 2 } })->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();

//==============================================================================
/** The CPU time of constructing instances in a fresh process (this executable started again
    with the probe flag): the first one, which also sets up what the process shares, and the
    slowest of the later ones. Construction sizes nothing for a rate or mode (the targets: the
    first under 100 ms, later ones under 20 ms). */
void instanceConstruction (benchmark::State& state)
{
    constexpr int instances = 8;
    for (auto _ : state)
    {
        const auto times = runProbe (state, { constructionProbeFlag, juce::String (instances) }, instances);
        if (times.isEmpty())
            return;
        double later = 0.0;
        for (int i = 1; i < times.size(); ++i)
            later = std::max (later, times[i].getDoubleValue());
        state.counters["first CPU ms"] = times[0].getDoubleValue();
        state.counters["later CPU ms (worst)"] = later;
        state.counters["load"] = loadAverage();
    }
}
BENCHMARK (instanceConstruction)->Iterations (1)->Repetitions (3)->Unit (benchmark::kMillisecond)->UseRealTime();
} // namespace

int printConstructionCpu (int instances)
{
    // Each instance with its own maker's folder, as the tests keep the user's files out, and the
    // full groove ring of the product.
    const testsupport::ScopedDataFolder folder;
    std::vector<std::unique_ptr<ZemOrvaneTwAudioProcessor>> processors;
    for (int i = 0; i < instances; ++i)
    {
        const double before = threadCpuSeconds();
        processors.push_back (std::make_unique<ZemOrvaneTwAudioProcessor> (fullRingOptions()));
        std::printf ("%s%.2f", i == 0 ? "" : " ", 1000.0 * (threadCpuSeconds() - before));
    }
    std::printf ("\n");
    return 0;
}

int printInstanceMemory (double rate, int mode)
{
    const testsupport::ScopedDataFolder folder;
    const auto measured = measureInstance (rate, mode);
    std::printf ("%.3f %.4f %.4f %.2f\n", measured.held, measured.heldPerRing, measured.peakPerLargerRing, measured.constructionCpuMs);
    return 0;
}
