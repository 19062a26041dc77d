#include "processor/CommandIds.h"
#include "support/ProcessorHarness.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include <ctime>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

// What the audio thread of a host meets while something else happens to the instance: an audio
// thread paced at the block period (512 frames) runs blocks through a processor with the full
// 18 s groove ring while another thread changes the quality mode, prepares a sibling at a new
// rate, switches the disc side or asks for the groove snapshot at 30 frames per second, or while
// the host's play head jumps. Each row reports the worst block as a share of the block period
// (the target is 0.5 at most) beside the typical block, measured in the same run. Then the
// memory an instance holds per mode and the CPU time its construction takes.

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
    grooveSnapshots
};

double rateOf (std::int64_t index) { return index == 0 ? 44100.0 : 48000.0; }

ZemOrvaneTwAudioProcessor::Options fullRingOptions()
{
    auto options = Host::testOptions();
    options.grooveBufferSeconds = GrooveBuffer::defaultLengthSeconds;
    return options;
}

/** Blocks at the pace of a sound card, each timed; the play head moves with them and jumps ten
    seconds ahead on request. */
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

    /** Worst and median block in seconds, from the blocks run so far. */
    std::pair<double, double> stopAndMeasure()
    {
        stopping = true;
        thread.join();
        thread = std::thread ([] {});
        std::sort (times.begin(), times.end());
        const double median = times.empty() ? 0.0 : times[times.size() / 2];
        return { times.empty() ? 0.0 : times.back(), median };
    }

    std::atomic<bool> jumpRequested { false };
    std::atomic<int> blocks { 0 };

private:
    void run (double rate)
    {
        // As a host's audio thread: real-time priority where the system grants it, so that the
        // blocks measure the plug-in and not the scheduler of a loaded machine.
        sched_param priority {};
        priority.sched_priority = 70;
        pthread_setschedparam (pthread_self(), SCHED_FIFO, &priority);

        times.reserve (100000);
        auto next = Clock::now();
        for (int b = 0; ! stopping; ++b)
        {
            for (int i = 0; i < blockFrames; ++i)
                for (int c = 0; c < 2; ++c)
                    buffer.setSample (c, i, (float) (0.3 * std::sin (2.0 * M_PI * 1000.0 / rate * (b * blockFrames + i))));

            const auto start = Clock::now();
            host.process (buffer);
            times.push_back (std::chrono::duration<double> (Clock::now() - start).count());
            ++blocks;

            host.playHead.samples += jumpRequested.exchange (false) ? (juce::int64) (10.0 * rate) : blockFrames;
            next += std::chrono::duration_cast<Clock::duration> (period);
            std::this_thread::sleep_until (next);
        }
    }

    Host& host;
    std::chrono::duration<double> period;
    juce::AudioBuffer<float> buffer;
    std::vector<double> times;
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

void prepareHost (Host& host, double rate, int mode)
{
    host.setValue (ParamIndex::Quality, mode);
    host.prepare (rate, blockFrames);
    host.playHead.playing = true;
    // As while the editor's groove view is open: the ring fills.
    host->sendCommand (CommandId::setGrooveRecording, true);
}

/** Arguments: rate (0: 44.1 kHz, 1: 48 kHz), quality mode, event. */
void audioDuringEvent (benchmark::State& state)
{
    const double rate = rateOf (state.range (0));
    const int mode = (int) state.range (1);
    const auto event = (Event) state.range (2);

    Host host (fullRingOptions());
    prepareHost (host, rate, mode);
    std::unique_ptr<Host> sibling;
    if (event == prepareAtNewRate)
    {
        sibling = std::make_unique<Host> (fullRingOptions());
        prepareHost (*sibling, rate, mode);
    }
    if (event == sideSwitch)
        host->sendCommand (CommandId::addSide, 60.0);

    // The ring fills for a second first, so the snapshot and the ring's pages are not empty.
    runSilence (host, (int) rate);

    for (auto _ : state)
    {
        PacedAudio audio (host, rate);
        const auto until = Clock::now() + eventSeconds;
        for (int n = 0; Clock::now() < until; ++n)
        {
            switch (event)
            {
                case qualityChange:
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
            }
        }
        const auto [worst, median] = audio.stopAndMeasure();
        const double period = blockFrames / rate;
        state.counters["worst/period"] = worst / period;
        state.counters["median/period"] = median / period;
        state.counters["blocks"] = audio.blocks.load();
    }

    static const char* const names[] { "quality change", "prepare sibling", "play-head jump", "side switch", "snapshot 30 fps" };
    static const char* const modes[] { "Eco", "Precise", "Insane" };
    state.SetLabel (std::string (names[event]) + " " + modes[mode] + " " + std::to_string ((int) rate));
}

void allRatesModesAndEvents (benchmark::internal::Benchmark* b)
{
    for (int event = qualityChange; event <= grooveSnapshots; ++event)
        for (int rate = 0; rate < 2; ++rate)
            for (int mode = 0; mode < 3; ++mode)
                b->Args ({ rate, mode, event });
}
BENCHMARK (audioDuringEvent)->Apply (allRatesModesAndEvents)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();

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

double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + 1e-9 * (double) now.tv_nsec;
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
} // namespace
