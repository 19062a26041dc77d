#include "processor/DiscSides.h"
#include "processor/TimeText.h"
#include "support/ProcessorHarness.h"

#include <benchmark/benchmark.h>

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
