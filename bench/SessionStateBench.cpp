#include "ConstructionProbe.h"
#include "ProbeClocks.h"
#include "processor/DiscSides.h"
#include "processor/TimeText.h"
#include "support/ProcessorHarness.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
using testsupport::ProcessorHarness;

/** An instance as a user runs it: 48 kHz "Insane", "Pickup: Hifi", the limiters on and a full
    groove ring. */
std::unique_ptr<ProcessorHarness> preparedAsAUserRunsIt()
{
    auto options = ProcessorHarness::testOptions();
    options.grooveBufferSeconds = GrooveBuffer::defaultLengthSeconds;
    auto host = std::make_unique<ProcessorHarness> (options);

    using namespace ParamIndex;
    for (const auto& [index, value] : { std::pair<int, double> { Quality, 2 }, { PickupType, 2 }, { ExcursionActive, 1 },
                                        { VelocityActive, 1 }, { WidthActive, 1 } })
        host->setValue (index, value);
    host->prepare (48000.0, 512);
    return host;
}

/** The longest session the editor makes, as a user runs it: two sides of its longest length
    with every slot and level slot recorded. */
std::unique_ptr<ProcessorHarness> longestSession()
{
    auto host = preparedAsAUserRunsIt();

    const int slots = (int) (longestEditedSideSeconds * GrooveModel::slotsPerSecond);
    for (int side = 0; side < 2; ++side)
    {
        if (side > 0)
            (*host)->sendCommand (5, 0);
        (*host)->sendCommand (3, side);
        (*host)->sendCommand (0, juce::Array<juce::var> { longestEditedSideSeconds * side, longestEditedSideSeconds * (side + 1) });
        (*host)->sendCommand (6, {});

        // Every slot written, with values that vary as a programme's do.
        std::vector<float> values;
        values.reserve ((size_t) slots * 6);
        juce::Random random (side + 1);
        for (int k = 0; k < slots * 6; ++k)
            values.push_back (random.nextFloat() * 2.0f - 1.0f);
        (*host)->configureSideModel ({ values.data(), values.size() * sizeof (float) }, side);

        for (auto& slot : (*host)->engine.levelRecorders[(size_t) side].slots)
            slot = { random.nextDouble(), random.nextDouble(), random.nextDouble(), random.nextDouble() };
    }
    return host;
}

// A host's save of the longest session: what its message thread waits for at every project save.
void saveLongestSession (benchmark::State& state)
{
    const auto host = longestSession();
    juce::MemoryBlock block;
    for (auto _ : state)
    {
        (*host)->getStateInformation (block);
        benchmark::DoNotOptimize (block.getData());
    }
    state.counters["MB"] = (double) block.getSize() / 1.0e6;
}
BENCHMARK (saveLongestSession)->Unit (benchmark::kMillisecond)->UseRealTime();

// The same save into a new block each time, as a host's wrapper hands one over.
void saveLongestSessionIntoNewBlock (benchmark::State& state)
{
    const auto host = longestSession();
    size_t bytes = 0;
    for (auto _ : state)
    {
        juce::MemoryBlock block;
        (*host)->getStateInformation (block);
        benchmark::DoNotOptimize (block.getData());
        bytes = block.getSize();
    }
    state.counters["MB"] = (double) bytes / 1.0e6;
}
BENCHMARK (saveLongestSessionIntoNewBlock)->Unit (benchmark::kMillisecond)->UseRealTime();

// A host's restore of the same session into a running instance (loading a project).
void restoreLongestSession (benchmark::State& state)
{
    const auto host = longestSession();
    juce::MemoryBlock block;
    (*host)->getStateInformation (block);
    for (auto _ : state)
        (*host)->setStateInformation (block.getData(), (int) block.getSize());
    state.counters["MB"] = (double) block.getSize() / 1.0e6;
}
BENCHMARK (restoreLongestSession)->Unit (benchmark::kMillisecond)->UseRealTime();

/** The state block of the longest session, saved once per run of the benchmarks. */
const juce::File& longestSessionFile()
{
    static const juce::TemporaryFile file (".state");
    static const bool written = []
    {
        juce::MemoryBlock block;
        (*longestSession())->getStateInformation (block);
        return file.getFile().replaceWithData (block.getData(), block.getSize());
    }();
    juce::ignoreUnused (written);
    return file.getFile();
}

// A host opening a project with the longest session: the first restore in a new instance of a
// fresh process (this executable started again with the probe flag), then the first save into
// a new block. The CPU figures are the host thread's; "process" adds every thread of the
// process meanwhile. Beside them, their floor on this machine at this load: the first write of
// as many fresh bytes as the state holds, which the save cannot do with less (the host's block
// is new) and the restore does about twice over (the slots, the shown side's placement).
void firstRestoreAndSaveInNewProcess (benchmark::State& state)
{
    const auto& file = longestSessionFile();
    for (auto _ : state)
    {
        const auto figures = runProbe (state, { sessionProbeFlag, file.getFullPathName() }, 7);
        if (figures.isEmpty())
            return;
        state.SetIterationTime (figures[1].getDoubleValue() / 1000.0);
        state.counters["restore CPU ms"] = figures[0].getDoubleValue();
        state.counters["restore process CPU ms"] = figures[2].getDoubleValue();
        state.counters["save CPU ms"] = figures[3].getDoubleValue();
        state.counters["save wall ms"] = figures[4].getDoubleValue();
        state.counters["save process CPU ms"] = figures[5].getDoubleValue();
        state.counters["first write of as many bytes CPU ms"] = figures[6].getDoubleValue();
        state.counters["load"] = loadAverage();
    }
    state.counters["MB"] = (double) file.getSize() / 1.0e6;
}
BENCHMARK (firstRestoreAndSaveInNewProcess)->Iterations (1)->Repetitions (3)->UseManualTime()->Unit (benchmark::kMillisecond);

// A host's restore and save of the damaged long-side sessions of the corpus (sides whose texts
// ask for more than a session keeps): the time a project load and its next save take.
void restoreAndSaveLongSideCorpus (benchmark::State& state)
{
    const auto host = preparedAsAUserRunsIt();
    std::vector<juce::MemoryBlock> blocks;
    for (const auto* name : { "long-side-struct-66.state", "long-side-struct-1332.state" })
        juce::File (ORVANE_SESSION_CORPUS).getChildFile (name).loadFileAsData (blocks.emplace_back());

    juce::MemoryBlock saved;
    for (auto _ : state)
        for (const auto& block : blocks)
        {
            (*host)->setStateInformation (block.getData(), (int) block.getSize());
            (*host)->getStateInformation (saved);
            benchmark::DoNotOptimize (saved.getData());
        }
    state.counters["sessions"] = (double) blocks.size();
}
BENCHMARK (restoreAndSaveLongSideCorpus)->Unit (benchmark::kMillisecond)->UseRealTime();
} // namespace

int printFirstRestoreAndSave (const char* stateFile)
{
    juce::MemoryBlock block;
    if (! juce::File (stateFile).loadFileAsData (block))
        return 1;

    const auto host = preparedAsAUserRunsIt();
    struct Figures
    {
        double threadCpu, wall, processCpu;
    };
    const auto measure = [] (auto&& call)
    {
        const double cpu = threadCpuSeconds(), process = processCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        call();
        const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
        return Figures { 1000.0 * (threadCpuSeconds() - cpu), 1000.0 * wall.count(), 1000.0 * (processCpuSeconds() - process) };
    };

    const auto restore = measure ([&] { (*host)->setStateInformation (block.getData(), (int) block.getSize()); });
    juce::MemoryBlock saved;
    const auto save = measure ([&] { (*host)->getStateInformation (saved); });
    if (saved.getSize() != block.getSize())
        return 1;

    // Pages the system has not handed out yet, written for the first time.
    juce::MemoryBlock fresh (block.getSize(), true);
    const auto firstWrite = measure ([&] { std::memset (fresh.getData(), 1, fresh.getSize()); });
    benchmark::DoNotOptimize (fresh.getData());

    std::printf ("%.2f %.2f %.2f %.2f %.2f %.2f %.2f\n", restore.threadCpu, restore.wall, restore.processCpu, save.threadCpu, save.wall,
                 save.processCpu, firstWrite.threadCpu);
    return 0;
}
