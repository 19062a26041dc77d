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
