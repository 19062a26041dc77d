// orvane_realtime_probe: what the audio thread of a host meets while a user edits, measured by a
// program of its own beside the events benchmark (which shares none of its pacing, threads or
// reading of the figures).
//
//   orvane_realtime_probe [seconds per trial (2)] [row names, comma-separated (all)]
//
// Per row, output ("Lathe: Input", "Pickup: Hifi"), rate (44.1, 48 kHz) and quality mode (Eco,
// Precise, Insane) one trial: a fresh processor with the full 18 s groove ring, recording into
// it, cutting a 21-minute side, runs 512-frame blocks through processBlock on an audio thread at
// SCHED_FIFO 80 (normal priority where the system refuses it: the line says "normal"), paced at
// real time by absolute sleeps. The main thread, which is JUCE's message thread, makes the row's
// events as the editor, the host or the disc session's commands make them, and runs the message
// loop between them, so that the processor's poll takes what an event left to it. The whole
// process runs on two cores (the last two it may use, or those ORVANE_BENCH_CPUS names, "6,7"),
// as a host's audio thread shares its core with other threads.
//
// Each block tries the callback lock first and times its acquisition only when it finds it held;
// the side, model and groove-ring locks inside the block report their waits through LockWaits.
// A canary thread at SCHED_FIFO 99 on each of the two cores wakes every millisecond at an
// absolute time and keeps how late it woke: at that priority nothing of this process can delay
// it, so its lateness is time the machine itself took from the cores (interrupts, the kernel,
// the host of a virtual machine). It is reported apart from the lock waits, for the whole trial
// and for the block of the longest callback-lock wait; a block's callback-lock wait less the
// canary's stall in that block is the part of it the machine's stall does not explain. The audio
// thread's heap allocations (operator new and the C allocation functions, counted at link time as
// the allocation tests count them) and page faults (minor and major, getrusage RUSAGE_THREAD) are
// summed over the trial's blocks.
//
// Output: a line per trial with the waits as shares of the block period (the target is below
// 0.05): the callback lock's, the longest of it beyond the canary's stall ("beyond"), the side,
// model and groove-ring locks' and how often each was found held; allocations, faults, the
// canary's longest stall (ms) and its stall in the block of the longest callback-lock wait, blocks
// that ended after their period and the machine's load; then per row the worst of its trials.

#include "ProgrammeFile.h"
#include "allocation/AllocationCounter.h"
#include "core/LockWaits.h"
#include "core/MessagePump.h"
#include "processor/CommandIds.h"
#include "processor/ParameterTable.h"
#include "processor/ProcessorThreads.h"
#include "processor/ZemOrvaneTwAudioProcessor.h"
#include "support/ScopedDataFolder.h"
#include "support/TemporaryFolder.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <time.h>

namespace
{
constexpr int blockFrames = 512;
constexpr double sideSeconds = 1260.0;
constexpr int analysedSeconds = 60;
constexpr int audioPriority = 80;
constexpr int canaryPriority = 99;
constexpr double target = 0.05;

double monotonicSeconds() noexcept
{
    timespec now {};
    clock_gettime (CLOCK_MONOTONIC, &now);
    return (double) now.tv_sec + 1e-9 * (double) now.tv_nsec;
}

timespec toTimespec (double seconds) noexcept
{
    timespec t {};
    t.tv_sec = (time_t) seconds;
    t.tv_nsec = (long) ((seconds - (double) t.tv_sec) * 1e9);
    return t;
}

void sleepUntil (double seconds) noexcept
{
    const auto until = toTimespec (seconds);
    while (clock_nanosleep (CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) != 0)
    {
    }
}

long threadFaults() noexcept
{
    rusage usage {};
    getrusage (RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

bool makeRealtime (int priority) noexcept
{
    sched_param parameters {};
    parameters.sched_priority = priority;
    return pthread_setschedparam (pthread_self(), SCHED_FIFO, &parameters) == 0;
}

void pinTo (std::size_t cpu) noexcept
{
    cpu_set_t one;
    CPU_ZERO (&one);
    CPU_SET (cpu, &one);
    pthread_setaffinity_np (pthread_self(), sizeof (one), &one);
}

/** The two cores the process runs on. */
std::vector<std::size_t> chooseCores()
{
    std::vector<std::size_t> cores;
    if (const char* named = std::getenv ("ORVANE_BENCH_CPUS"))
    {
        for (const auto& text : juce::StringArray::fromTokens (named, ",", ""))
            if (text.trim().isNotEmpty())
                cores.push_back ((std::size_t) std::max (0, text.trim().getIntValue()));
        return cores;
    }
    cpu_set_t allowed;
    sched_getaffinity (0, sizeof (allowed), &allowed);
    for (std::size_t cpu = CPU_SETSIZE; cpu-- > 0 && cores.size() < 2;)
        if (CPU_ISSET (cpu, &allowed))
            cores.push_back (cpu);
    return cores;
}

/** A thread at top priority on one core that wakes every millisecond and keeps how late it woke:
    the longest since the last takeBlockStall() (for the audio thread's blocks) and overall. */
class Canary
{
public:
    explicit Canary (std::size_t cpu)
        : thread ([this, cpu] { run (cpu); })
    {
    }

    ~Canary()
    {
        stopping = true;
        thread.join();
    }

    double takeBlockStall() noexcept { return sinceTaken.exchange (0.0); }
    double longest() const noexcept { return overall.load(); }
    bool realtime() const noexcept { return granted.load(); }

private:
    void run (std::size_t cpu)
    {
        pinTo (cpu);
        granted = makeRealtime (canaryPriority);
        double next = monotonicSeconds();
        while (! stopping)
        {
            next += 0.001;
            sleepUntil (next);
            const double late = monotonicSeconds() - next;
            if (late > sinceTaken.load())
                sinceTaken = late;
            if (late > overall.load())
                overall = late;
            // After a stall longer than a period the next wake is counted from now.
            next = std::max (next, monotonicSeconds() - 0.001);
        }
    }

    std::atomic<double> sinceTaken { 0.0 }, overall { 0.0 };
    std::atomic<bool> stopping { false }, granted { false };
    std::thread thread;
};

/** The host's transport: playing, moved by the audio thread. */
struct PlayHead : juce::AudioPlayHead
{
    std::atomic<juce::int64> samples { 0 };
    double rate = 48000.0;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setTimeInSamples (samples.load());
        info.setTimeInSeconds ((double) samples.load() / rate);
        info.setIsPlaying (true);
        return info;
    }
};

struct Figures
{
    /** Seconds: the longest callback-lock wait and inner-lock waits, the longest callback-lock
        wait less the canary's stall in its block (the part the machine's own stall does not
        explain), the canary's longest stall overall and in the block of the longest
        callback-lock wait. */
    double callbackWait = 0.0, callbackWaitBeyondStall = 0.0, canaryStall = 0.0, canaryInWorstBlock = 0.0;
    std::array<double, 3> innerWait {};
    std::array<long, 3> innerHeld {};
    std::size_t allocations = 0;
    long faults = 0;
    int blocks = 0, late = 0, events = 0;
    bool realtime = false;
};

constexpr LockWaits::Lock innerLocks[] { LockWaits::Lock::side, LockWaits::Lock::model, LockWaits::Lock::grooveRing };

/** The audio thread: blocks of a sine through processBlock at the pace of a sound card. */
class AudioThread
{
public:
    AudioThread (ZemOrvaneTwAudioProcessor& processorToRun, PlayHead& playHeadToMove, std::vector<std::unique_ptr<Canary>>& canariesToRead,
                 std::size_t cpu)
        : processor (processorToRun)
        , playHead (playHeadToMove)
        , canaries (canariesToRead)
        , thread ([this, cpu] { run (cpu); })
    {
    }

    Figures stop()
    {
        stopping = true;
        thread.join();
        return figures;
    }

private:
    void run (std::size_t cpu)
    {
        pinTo (cpu);
        figures.realtime = makeRealtime (audioPriority);
        touchStack();

        const double rate = playHead.rate, period = blockFrames / rate;
        juce::AudioBuffer<float> buffer (2, blockFrames);
        juce::MidiBuffer midi;
        const auto& callbackLock = processor.getCallbackLock();
        for (const auto lock : innerLocks)
            LockWaits::take (lock);
        for (auto& canary : canaries)
            canary->takeBlockStall();

        double next = monotonicSeconds();
        for (long frame = 0; ! stopping; frame += blockFrames)
        {
            for (int i = 0; i < blockFrames; ++i)
                for (int c = 0; c < 2; ++c)
                    buffer.setSample (c, i, (float) (0.3 * std::sin (2.0 * M_PI * 440.0 * (double) (frame + i) / rate)));

            const ScopedAllocationCount allocations;
            const long faultsBefore = threadFaults();
            double wait = 0.0;
            if (! callbackLock.tryEnter())
            {
                const double start = monotonicSeconds();
                callbackLock.enter();
                wait = monotonicSeconds() - start;
            }
            processor.processBlock (buffer, midi);
            callbackLock.exit();
            figures.faults += threadFaults() - faultsBefore;
            figures.allocations += allocations.count();

            double canaryStall = 0.0;
            for (auto& canary : canaries)
                canaryStall = std::max (canaryStall, canary->takeBlockStall());
            figures.callbackWaitBeyondStall = std::max (figures.callbackWaitBeyondStall, wait - canaryStall);
            if (wait > figures.callbackWait)
            {
                figures.callbackWait = wait;
                figures.canaryInWorstBlock = canaryStall;
            }
            for (std::size_t k = 0; k < std::size (innerLocks); ++k)
            {
                const auto reading = LockWaits::take (innerLocks[k]);
                figures.innerWait[k] = std::max (figures.innerWait[k], reading.longestSeconds);
                figures.innerHeld[k] += reading.heldCount;
            }
            ++figures.blocks;
            playHead.samples += blockFrames;

            next += period;
            if (monotonicSeconds() > next)
                ++figures.late;
            sleepUntil (next);
        }
    }

    [[gnu::noinline]] static void touchStack()
    {
        volatile char stack[512 * 1024];
        for (std::size_t i = 0; i < sizeof (stack); i += 4096)
            stack[i] = 0;
    }

    ZemOrvaneTwAudioProcessor& processor;
    PlayHead& playHead;
    std::vector<std::unique_ptr<Canary>>& canaries;
    Figures figures;
    std::atomic<bool> stopping { false };
    std::thread thread;
};

/** One instance as a host holds it, with what a row's events need. */
class Instance
{
public:
    Instance (double rate, int mode, int output)
        : processor (options())
    {
        playHead.rate = rate;
        processor.setPlayHead (&playHead);
        setAsTheEditor (ParamIndex::Quality, mode);
        setAsTheEditor (ParamIndex::PickupType, output);
        processor.setNonRealtime (false);
        processor.setRateAndBufferSizeDetails (rate, blockFrames);
        processor.prepareToPlay (rate, blockFrames);
        processor.sendCommand (CommandId::setGrooveRecording, true);
        processor.sendCommand (CommandId::setSideTimes, juce::Array<juce::var> { 0.0, sideSeconds });
    }

    ~Instance() { processor.releaseResources(); }

    static ZemOrvaneTwAudioProcessor::Options options()
    {
        ZemOrvaneTwAudioProcessor::Options options;
        options.grooveBufferSeconds = GrooveBuffer::defaultLengthSeconds;
        options.seed = 4711;
        options.hostIsReaper = false;
        return options;
    }

    /** `seconds` of blocks as fast as they run, the play head moving along. */
    void run (double seconds)
    {
        juce::AudioBuffer<float> buffer (2, blockFrames);
        juce::MidiBuffer midi;
        for (double done = 0.0; done < seconds; done += blockFrames / playHead.rate)
        {
            buffer.clear();
            const juce::ScopedLock lock (processor.getCallbackLock());
            processor.processBlock (buffer, midi);
            playHead.samples += blockFrames;
        }
    }

    /** A plain value set as the editor sets it, then the message loop until the processor took
        it (at most five seconds). */
    void setAsTheEditor (int index, double value)
    {
        auto& parameter = processor.getParamController().getManager().getParameter (index);
        processor.setParameterFromEditor (index, parameter.valueToNormalised (value));
        messagepump::pumpUntil ([&] { return ! parameter.testChangeBits (Parameter::processorChange) && ! processor.hasChangesLeftForMessageThread(); },
                                5000);
    }

    ZemOrvaneTwAudioProcessor processor;
    PlayHead playHead;
    juce::MemoryBlock session;
    testsupport::TemporaryFolder folder;
};

struct Row
{
    const char* name;
    /** Prepares the instance for the row's events. */
    std::function<void (Instance&)> setUp;
    /** Event `n`. */
    std::function<void (Instance&, int n)> event;
    int pauseMs;
};

void select (Instance& instance, int side) { instance.processor.sendCommand (CommandId::selectSide, side); }
void restore (Instance& instance, int) { instance.processor.setStateInformation (instance.session.getData(), (int) instance.session.getSize()); }
void save (Instance& instance) { instance.processor.getStateInformation (instance.session); }

const std::vector<Row>& rows()
{
    using namespace ParamIndex;
    static const std::vector<Row> all {
        { "no-event", [] (Instance&) {}, [] (Instance&, int) {}, 100 },
        { "editor-disc-speed", [] (Instance&) {}, [] (Instance& i, int n) { i.setAsTheEditor (DiscSpeedRPM, n % 2 == 0 ? 1 : 0); }, 200 },
        { "editor-preview", [] (Instance&) {}, [] (Instance& i, int n) { i.setAsTheEditor (PreviewLookaheadR, n % 2 == 0 ? 16 : 8); }, 200 },
        { "editor-disc-size", [] (Instance&) {}, [] (Instance& i, int n) { i.setAsTheEditor (DiscDiameterType, n % 2 == 0 ? 0 : 2); }, 200 },
        { "other-speed-side",
          [] (Instance& i)
          {
              // A second side at 45 rpm, a quarter turn of preview, a 7" disc; the play position
              // selects no side by itself.
              i.setAsTheEditor (HostPlayHeadSync, 0.0);
              i.processor.sendCommand (CommandId::addSide, 0.0);
              select (i, 1);
              i.setAsTheEditor (DiscSpeedRPM, 1);
              i.setAsTheEditor (PreviewLookaheadR, 4);
              i.setAsTheEditor (DiscDiameterType, 0);
              i.processor.sendCommand (CommandId::storeSide, {});
              select (i, 0);
          },
          [] (Instance& i, int n) { select (i, n % 2 == 0 ? 1 : 0); }, 100 },
        { "marked-restore",
          [] (Instance& i)
          {
              i.processor.getParamController().setNamedValue (NamedValueKey::markers, "0:00:10.000 0:05:00.000 0:12:30.000", false);
              i.processor.sendCommand (CommandId::reloadMarkers, {});
              i.run (0.5);
              save (i);
          },
          restore, 200 },
        { "analysis",
          [] (Instance& i) { writeProgrammeFile (i.folder.file ("programme.wav"), analysedSeconds, i.playHead.rate); },
          [] (Instance& i, int)
          {
              i.processor.sendCommand (CommandId::analyseFile, i.folder.file ("programme.wav").getFullPathName());
              if (i.processor.analyzerThread != nullptr)
                  i.processor.analyzerThread->waitForThreadToExit (60000);
          },
          100 },
        // The events the exchange already served before these rows: for comparison.
        { "quality", [] (Instance&) {},
          [] (Instance& i, int n)
          {
              const int mode = (int) i.processor.getParamController().getManager().getParameter (Quality).getIntValue();
              i.setAsTheEditor (Quality, (mode + 1 + n % 2) % 3);
          },
          200 },
        { "same-speed-side", [] (Instance& i) { i.processor.sendCommand (CommandId::addSide, 60.0); },
          [] (Instance& i, int n) { select (i, n % 2); }, 100 },
        { "restore", [] (Instance& i) { i.run (0.5); save (i); }, restore, 200 },
        { "save", [] (Instance&) {}, [] (Instance& i, int) { save (i); }, 200 },
        { "new-seed", [] (Instance&) {}, [] (Instance& i, int) { i.processor.sendCommand (CommandId::newSeed, {}); }, 200 },
    };
    return all;
}

const char* const modeNames[] { "Eco", "Precise", "Insane" };

Figures runTrial (const Row& row, double rate, int mode, int output, double seconds, const std::vector<std::size_t>& cores)
{
    Instance instance (rate, mode, output);
    row.setUp (instance);
    // A second of groove in the ring before the audio thread starts.
    instance.run (1.0);

    std::vector<std::unique_ptr<Canary>> canaries;
    for (const auto cpu : cores)
        canaries.push_back (std::make_unique<Canary> (cpu));
    AudioThread audio (instance.processor, instance.playHead, canaries, cores.front());

    int events = 0;
    const double until = monotonicSeconds() + seconds;
    messagepump::pumpFor (200);
    for (int n = 0; monotonicSeconds() < until; ++n, ++events)
    {
        row.event (instance, n);
        messagepump::pumpFor (row.pauseMs);
    }

    auto figures = audio.stop();
    figures.events = events;
    for (auto& canary : canaries)
    {
        figures.canaryStall = std::max (figures.canaryStall, canary->longest());
        figures.realtime = figures.realtime && canary->realtime();
    }
    return figures;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const testsupport::ScopedDataFolder dataFolder;
    const double seconds = argc > 1 ? std::max (0.5, std::atof (argv[1])) : 2.0;
    const auto chosen = juce::StringArray::fromTokens (argc > 2 ? argv[2] : "", ",", "");

    const auto cores = chooseCores();
    cpu_set_t two;
    CPU_ZERO (&two);
    for (const auto cpu : cores)
        CPU_SET (cpu, &two);
    const bool pinned = ! cores.empty() && sched_setaffinity (0, sizeof (two), &two) == 0;
    std::printf ("cores %s%s, %.1f s per trial, target: every wait below %.2f period, 0 allocations, 0 faults\n",
                 juce::String (cores.empty() ? -1 : (int) cores.front()).toRawUTF8(),
                 cores.size() > 1 ? (", " + juce::String ((int) cores[1])).toRawUTF8() : "", seconds, target);
    if (! pinned)
        std::printf ("(not pinned: the process runs on every core it may use)\n");
    std::printf ("%-18s %-6s %-5s %-7s %-8s %6s %5s %8s %8s %8s %8s %8s %6s %6s %5s %6s %9s %9s %5s %5s\n", "row", "output", "kHz",
                 "mode", "priority", "blocks", "evts", "callback", "beyond", "side", "model", "ring", "s/m/r", "held", "alloc",
                 "faults", "canary ms", "in-worst", "late", "load");

    struct Worst
    {
        double wait = 0.0, beyondStall = 0.0, canary = 0.0;
        std::size_t allocations = 0;
        long faults = 0;
        int trials = 0;
    };
    std::vector<std::pair<std::string, Worst>> summary;

    for (const auto& row : rows())
    {
        if (! chosen.isEmpty() && ! chosen.contains (row.name))
            continue;
        Worst worst;
        for (const int output : { 0, 2 })
            for (const double rate : { 44100.0, 48000.0 })
                for (int mode = 0; mode < 3; ++mode)
                {
                    const auto f = runTrial (row, rate, mode, output, seconds, cores);
                    const double period = blockFrames / rate;
                    double load[1] {};
                    getloadavg (load, 1);
                    std::printf ("%-18s %-6s %-5.1f %-7s %-8s %6d %5d %8.4f %8.4f %8.4f %8.4f %8.4f %2ld/%ld/%ld %5zu %6ld %9.3f %9.3f %5d %5.1f\n",
                                 row.name, output == 0 ? "input" : "hifi", rate / 1000.0, modeNames[mode],
                                 f.realtime ? "fifo" : "normal", f.blocks, f.events, f.callbackWait / period,
                                 f.callbackWaitBeyondStall / period, f.innerWait[0] / period, f.innerWait[1] / period, f.innerWait[2] / period, f.innerHeld[0],
                                 f.innerHeld[1], f.innerHeld[2], f.allocations, f.faults, 1000.0 * f.canaryStall,
                                 1000.0 * f.canaryInWorstBlock, f.late, load[0]);
                    std::fflush (stdout);
                    worst.wait = std::max ({ worst.wait, f.callbackWait / period, f.innerWait[0] / period, f.innerWait[1] / period,
                                             f.innerWait[2] / period });
                    worst.beyondStall = std::max ({ worst.beyondStall, f.callbackWaitBeyondStall / period, f.innerWait[0] / period,
                                                    f.innerWait[1] / period, f.innerWait[2] / period });
                    worst.canary = std::max (worst.canary, f.canaryStall);
                    worst.allocations += f.allocations;
                    worst.faults += f.faults;
                    ++worst.trials;
                }
        summary.push_back ({ row.name, worst });
    }

    // The target is judged on the waits beyond the machine's own stalls.
    std::printf ("\n%-18s %6s %12s %13s %11s %7s %15s  %s\n", "row", "trials", "worst wait", "beyond stall", "allocations",
                 "faults", "canary worst ms", "target");
    for (const auto& [name, worst] : summary)
        std::printf ("%-18s %6d %12.4f %13.4f %11zu %7ld %15.3f  %s\n", name.c_str(), worst.trials, worst.wait, worst.beyondStall,
                     worst.allocations, worst.faults, 1000.0 * worst.canary,
                     worst.beyondStall < target && worst.allocations == 0 && worst.faults == 0 ? "met" : "MISSED");
    return 0;
}
