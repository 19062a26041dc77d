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

TEST (PlaceholderProcessor, TheHostBypassIsTheMasterBypassParameterAndLeavesTheAudioAlone)
{
    ZemOrvaneTwAudioProcessor processor;
    auto* bypass = processor.getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass->getName (64), "MasterBypass");
    processor.setRateAndBufferSizeDetails (48000.0, 64);
    processor.prepareToPlay (48000.0, 64);

    const auto input = makeProgramme<float> (64);
    juce::MidiBuffer midi;
    for (const float hostBypass : { 1.0f, 0.0f })
    {
        bypass->setValueNotifyingHost (hostBypass);
        auto buffer = input;
        processor.processBlock (buffer, midi);
        EXPECT_EQ (processor.wasLastBlockBypassed(), hostBypass > 0.5f);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 64; ++i)
                ASSERT_EQ (buffer.getSample (channel, i), input.getSample (channel, i));
    }

    auto buffer = input;
    processor.processBlockBypassed (buffer, midi);
    EXPECT_TRUE (processor.wasLastBlockBypassed());
}
