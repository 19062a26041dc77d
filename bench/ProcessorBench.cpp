#include "processor/ZemOrvaneTwAudioProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
// Whole-processor throughput per host block; items are frames, so the rate reads as frames/s.
void processorBlock (benchmark::State& state)
{
    const int block = (int) state.range (0);
    ZemOrvaneTwAudioProcessor processor;
    processor.setProcessingPrecision (juce::AudioProcessor::doublePrecision);
    processor.setRateAndBufferSizeDetails (48000.0, block);
    processor.prepareToPlay (48000.0, block);

    juce::AudioBuffer<double> buffer (2, block);
    buffer.clear();
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    state.SetItemsProcessed (state.iterations() * block);
}
BENCHMARK (processorBlock)->Arg (64)->Arg (512);
} // namespace

namespace
{
// One query 3 of the editor with the groove ring full (18 s at the oversampled rate of 44.1 kHz
// "Precise"): the time the polling thread takes to unroll the ring (the groove buffer's lock is
// held for one chunk at a time; audioDuringEvent shows what the audio thread meets meanwhile).
void grooveSnapshotQuery (benchmark::State& state)
{
    ZemOrvaneTwAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (44100.0, 512);
    processor.prepareToPlay (44100.0, 512);

    auto& ring = processor.engine.lathe.grooveBuffer;
    const auto points = (std::int64_t) ring.getCapacity();
    for (std::int64_t position = 0; position < points; ++position)
        ring.writePoint (position, true, GroovePoint {}, 0.0f, 0.0f);

    constexpr int snapshotQuery = 3;
    for (auto _ : state)
    {
        auto snapshot = processor.queryData (snapshotQuery);
        benchmark::DoNotOptimize (snapshot.getObject());
    }
    state.SetItemsProcessed (state.iterations() * points);
    state.SetLabel (std::to_string (points) + " points");
}
BENCHMARK (grooveSnapshotQuery)->Unit (benchmark::kMillisecond);
} // namespace
