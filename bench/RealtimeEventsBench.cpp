#include "ConstructionProbe.h"
#include "processor/CommandIds.h"
#include "support/ProcessorHarness.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include <ctime>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

// What the audio thread of a host meets while something else happens to the instance: an audio
// thread paced at the block period (512 frames, SCHED_FIFO where the system grants it) runs
// blocks through a processor with the full 18 s groove ring while another thread changes the
// quality mode as the editor requests it, prepares a sibling at a new rate, switches the disc
// side, asks for the groove snapshot at 30 frames per second, restores the session or draws a
// new seed, or while the host's play head jumps. The whole process runs on two cores, as a
// host's audio thread shares its core with other threads, and every event runs with the output
// "Lathe: Input" and with "Pickup: Hifi", which plays the groove back. Each row reports the
// worst block and the worst wait of a block (its wall time less the audio thread's CPU time in
// it), both as a share of the block period (targets: a block at most 0.5, a wait below 0.1),
// beside the median block, measured in the same run, and the machine's load. Then the memory an
// instance holds per mode and the CPU time of its construction, first in a fresh process and
// later.

namespace
{
using Host = testsupport::BasicProcessorHarness<ZemOrvaneTwAudioProcessor>;
using Clock = std::chrono::steady_clock;

constexpr int blockFrames = 512;
/** How long each event is repeated while the audio runs. */
constexpr auto eventSeconds = std::chrono::seconds (3);

enum Event : int
{
    qualityChange,
    prepareAtNewRate,
    playHeadJump,
    sideSwitch,
    grooveSnapshots,
    stateRestore,
    newSeed,
    eventCount
};

/** The outputs each event runs with: "Lathe: Input" and "Pickup: Hifi". */
constexpr int outputs[] { 0, 2 };

double rateOf (std::int64_t index) { return index == 0 ? 44100.0 : 48000.0; }

double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + 1e-9 * (double) now.tv_nsec;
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
        std::vector<std::size_t> chosen;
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

    bool pinned = false;

private:
    cpu_set_t before {};
};

/** Blocks at the pace of a sound card, each timed by the wall clock and by the audio thread's
    CPU clock; the play head moves with them and jumps ten seconds ahead on request. */
class PacedAudio
{
public:
    PacedAudio (Host& hostToRun, double rate)
        : host (hostToRun)
        , period (std::chrono::duration<double> (blockFrames / rate))
        , buffer (2, blockFrames)
        , thread ([this, rate] { run (rate); })
    {
    }

    ~PacedAudio()
    {
        stopping = true;
        thread.join();
    }

    struct Measured
    {
        /** Seconds: the worst and the median block, and the longest wait within a block. */
        double worst = 0.0, median = 0.0, worstWait = 0.0;
    };

    Measured stopAndMeasure()
    {
        stopping = true;
        thread.join();
        thread = std::thread ([] {});
        Measured measured;
        for (const auto& block : times)
        {
            measured.worst = std::max (measured.worst, block.wall);
            measured.worstWait = std::max (measured.worstWait, block.wall - block.cpu);
        }
        std::vector<double> walls;
        walls.reserve (times.size());
        for (const auto& block : times)
            walls.push_back (block.wall);
        std::sort (walls.begin(), walls.end());
        measured.median = walls.empty() ? 0.0 : walls[walls.size() / 2];
        return measured;
    }

    std::atomic<bool> jumpRequested { false };
    std::atomic<int> blocks { 0 };
    /** True when the system granted SCHED_FIFO. */
    std::atomic<bool> realtime { false };

private:
    void run (double rate)
    {
        // As a host's audio thread: real-time priority where the system grants it, so that the
        // blocks measure the plug-in and not the scheduler of a loaded machine.
        sched_param priority {};
        priority.sched_priority = 70;
        realtime = pthread_setschedparam (pthread_self(), SCHED_FIFO, &priority) == 0;
        pthread_setname_np (pthread_self(), "audio");

        times.reserve (100000);
        auto next = Clock::now();
        for (int b = 0; ! stopping; ++b)
        {
            for (int i = 0; i < blockFrames; ++i)
                for (int c = 0; c < 2; ++c)
                    buffer.setSample (c, i, (float) (0.3 * std::sin (2.0 * M_PI * 1000.0 / rate * (b * blockFrames + i))));

            const double cpuStart = threadCpuSeconds();
            const auto start = Clock::now();
            host.process (buffer);
            const double wall = std::chrono::duration<double> (Clock::now() - start).count();
            times.push_back ({ wall, threadCpuSeconds() - cpuStart });
            ++blocks;

            host.playHead.samples += jumpRequested.exchange (false) ? (juce::int64) (10.0 * rate) : blockFrames;
            next += std::chrono::duration_cast<Clock::duration> (period);
            std::this_thread::sleep_until (next);
        }
    }

    struct BlockTime
    {
        double wall, cpu;
    };

    Host& host;
    std::chrono::duration<double> period;
    juce::AudioBuffer<float> buffer;
    std::vector<BlockTime> times;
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

double loadAverage()
{
    double load[1] {};
    return getloadavg (load, 1) == 1 ? load[0] : 0.0;
}

/** Arguments: rate (0: 44.1 kHz, 1: 48 kHz), quality mode, event, output (PickupType). */
void audioDuringEvent (benchmark::State& state)
{
    const double rate = rateOf (state.range (0));
    const int mode = (int) state.range (1);
    const auto event = (Event) state.range (2);
    const int output = (int) state.range (3);

    const TwoCores cores;
    Host host (fullRingOptions());
    prepareHost (host, rate, mode, output);
    std::unique_ptr<Host> sibling;
    if (event == prepareAtNewRate)
    {
        sibling = std::make_unique<Host> (fullRingOptions());
        prepareHost (*sibling, rate, mode, output);
    }
    if (event == sideSwitch)
        host->sendCommand (CommandId::addSide, 60.0);

    // The ring fills for a second first, so the snapshot and the ring's pages are not empty.
    runSilence (host, (int) rate);

    juce::MemoryBlock session;
    if (event == stateRestore)
        host->getStateInformation (session);

    for (auto _ : state)
    {
        PacedAudio audio (host, rate);
        const auto until = Clock::now() + eventSeconds;
        for (int n = 0; Clock::now() < until; ++n)
        {
            switch (event)
            {
                case qualityChange:
                    // As the editor asks, then as the message thread's poll finds it when the
                    // audio thread held the lock at that moment.
                    host.setValue (ParamIndex::Quality, n % 2 == 0 ? (mode + 1) % 3 : mode);
                    host->applyRequestedQualityMode();
                    std::this_thread::sleep_for (std::chrono::milliseconds (200));
                    break;
                case prepareAtNewRate:
                    sibling->prepare (n % 2 == 0 ? 96000.0 : rate, blockFrames);
                    std::this_thread::sleep_for (std::chrono::milliseconds (50));
                    break;
                case playHeadJump:
                    audio.jumpRequested = true;
                    std::this_thread::sleep_for (std::chrono::milliseconds (100));
                    break;
                case sideSwitch:
                    host->sendCommand (CommandId::selectSide, n % 2);
                    std::this_thread::sleep_for (std::chrono::milliseconds (100));
                    break;
                case grooveSnapshots:
                    host->requestQuery (3);
                    host->pollQueries();
                    host->sendQueryRequests();
                    std::this_thread::sleep_for (std::chrono::milliseconds (33));
                    break;
                case stateRestore:
                    host->setStateInformation (session.getData(), (int) session.getSize());
                    std::this_thread::sleep_for (std::chrono::milliseconds (200));
                    break;
                case newSeed:
                    host->sendCommand (CommandId::newSeed, {});
                    std::this_thread::sleep_for (std::chrono::milliseconds (200));
                    break;
                case eventCount:
                    break;
            }
        }
        const auto measured = audio.stopAndMeasure();
        const double period = blockFrames / rate;
        state.counters["worst/period"] = measured.worst / period;
        state.counters["wait/period"] = measured.worstWait / period;
        state.counters["median/period"] = measured.median / period;
        state.counters["blocks"] = audio.blocks.load();
        state.counters["fifo"] = audio.realtime ? 1 : 0;
        state.counters["two cores"] = cores.pinned ? 1 : 0;
        state.counters["load"] = loadAverage();
    }

    static const char* const names[] { "quality change", "prepare sibling", "play-head jump", "side switch",
                                       "snapshot 30 fps", "state restore", "new seed" };
    static const char* const modes[] { "Eco", "Precise", "Insane" };
    state.SetLabel (std::string (names[event]) + " " + modes[mode] + " " + std::to_string ((int) rate) + " "
                    + (output == 0 ? "input" : "hifi"));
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

/** Arguments: rate, mode. What one instance adds, measured by measureInstance(). */
void instanceMemory (benchmark::State& state)
{
    // What the process sets up once for all its instances (the library's statics, the memory
    // the allocator keeps, the FFT plans measured in the background) is not what one instance
    // adds: a first instance runs the same course unmeasured.
    static const bool warmedUp = (measureInstance (44100.0, LatheEngine::eco), true);
    juce::ignoreUnused (warmedUp);

    const double rate = rateOf (state.range (0));
    const int mode = (int) state.range (1);
    for (auto _ : state)
    {
        const auto measured = measureInstance (rate, mode);
        state.counters["MB held"] = measured.held;
        state.counters["held/ring"] = measured.heldPerRing;
        state.counters["peak/larger ring"] = measured.peakPerLargerRing;
        state.counters["construction CPU ms"] = measured.constructionCpuMs;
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
        juce::ChildProcess child;
        const juce::StringArray command { juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                                          constructionProbeFlag, juce::String (instances) };
        if (! child.start (command, juce::ChildProcess::wantStdOut))
        {
            state.SkipWithError ("the probe did not start");
            return;
        }
        const auto times = juce::StringArray::fromTokens (child.readAllProcessOutput().trim(), " ", "");
        if (times.size() != instances)
        {
            state.SkipWithError ("the probe printed no times");
            return;
        }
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
