#include "processor/ZemOrvaneTwAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
template <typename Sample>
juce::AudioBuffer<Sample> makeProgramme (int numFrames)
{
    juce::AudioBuffer<Sample> buffer (2, numFrames);
    juce::Random random (17);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < numFrames; ++i)
            buffer.setSample (channel, i, (Sample) (random.nextDouble() * 2.0 - 1.0));
    return buffer;
}

template <typename Sample>
class PlaceholderProcessorTest : public testing::Test
{
};

using SampleTypes = testing::Types<float, double>;
TYPED_TEST_SUITE (PlaceholderProcessorTest, SampleTypes);

TYPED_TEST (PlaceholderProcessorTest, ABlockPassesThroughUnchanged)
{
    ZemOrvaneTwAudioProcessor processor;
    ASSERT_TRUE (processor.supportsDoublePrecisionProcessing());
    processor.setProcessingPrecision (std::is_same_v<TypeParam, double> ? juce::AudioProcessor::doublePrecision
                                                                        : juce::AudioProcessor::singlePrecision);
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    processor.prepareToPlay (48000.0, 512);

    const auto input = makeProgramme<TypeParam> (512);
    auto buffer = input;
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (buffer.getSample (channel, i), input.getSample (channel, i)) << "channel " << channel << " frame " << i;
}
} // namespace

TEST (PlaceholderProcessor, IsAStereoEffectNamedAfterTheProduct)
{
    ZemOrvaneTwAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "ZEM Orvane");
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
    EXPECT_FALSE (processor.acceptsMidi());
}

TEST (PlaceholderProcessor, StateWrittenAndReadBackIsAccepted)
{
    ZemOrvaneTwAudioProcessor processor;
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "ZEMOrvane");
    EXPECT_EQ (xml->getNumChildElements(), 0);

    ZemOrvaneTwAudioProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    juce::MemoryBlock again;
    restored.getStateInformation (again);
    EXPECT_EQ (again, state);
}
