// The built VST3 and LV2 bundles loaded in-process through JUCE's own plug-in hosting, as a
// host loads them: identity and buses, audio through the host's buffers in both precisions,
// and the session state through the host's interface. Each test runs once per format.

#include "BuiltPlugin.h"

#include <gtest/gtest.h>

#include <cmath>

// The bundled LV2 host library leaks its world data when the world is reloaded (host side
// only); LeakSanitizer reads these suppressions in sanitizer builds.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:lilv_world_load_all\n"
           "leak:lilv_world_set_option\n";
}

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int maximumBlockSize = 512;

// Host block sizes as hosts vary them: full, single frames, odd sizes.
constexpr int blockSizes[] = { 512, 1, 37, 256, 511, 2, 512 };

/** A stereo test signal with a different tone per channel, so that swapped or copied channels
    show: sample n of channel c. */
double testSignal (int channel, int n)
{
    const double frequency = channel == 0 ? 440.0 : 1250.0;
    return 0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * frequency * n / sampleRate);
}

/** Runs the test signal through the plug-in in blocks of varying size and returns the largest
    difference between output and input. */
template <typename Sample>
double processTestSignal (juce::AudioPluginInstance& plugin)
{
    juce::AudioBuffer<Sample> buffer (2, maximumBlockSize);
    juce::MidiBuffer midi;
    double largestDifference = 0.0;
    int position = 0;

    for (int round = 0; round < 4; ++round)
        for (const int frames : blockSizes)
        {
            buffer.setSize (2, frames, false, false, true);
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < frames; ++i)
                    buffer.setSample (channel, i, (Sample) testSignal (channel, position + i));

            plugin.processBlock (buffer, midi);

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < frames; ++i)
                    largestDifference = std::max (largestDifference,
                                                  std::abs ((double) buffer.getSample (channel, i)
                                                            - (double) (Sample) testSignal (channel, position + i)));
            position += frames;
        }
    return largestDifference;
}

juce::MemoryBlock saveState (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    return state;
}

struct PluginHosting : testing::TestWithParam<const char*>
{
    void SetUp() override
    {
        ASSERT_NE (plugin.getInstance(), nullptr) << plugin.getError();
        instance().enableAllBuses();
    }

    juce::AudioPluginInstance& instance() { return *plugin.getInstance(); }

    void prepare (juce::AudioProcessor::ProcessingPrecision precision)
    {
        instance().releaseResources();
        instance().setProcessingPrecision (precision);
        instance().prepareToPlay (sampleRate, maximumBlockSize);
    }

    BuiltPlugin plugin { GetParam(), sampleRate, maximumBlockSize };
};
} // namespace

TEST_P (PluginHosting, IsFoundWithItsNameMakerAndStereoBuses)
{
    const auto& description = plugin.getDescription();
    EXPECT_EQ (description.name, "ZEM Orvane");
    EXPECT_EQ (description.manufacturerName, "Quorvane");
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);
    EXPECT_FALSE (description.isInstrument);

    EXPECT_EQ (instance().getName(), "ZEM Orvane");
    EXPECT_EQ (instance().getTotalNumInputChannels(), 2);
    EXPECT_EQ (instance().getTotalNumOutputChannels(), 2);
}

TEST_P (PluginHosting, PassesAudioThroughUnchangedInEveryBlockSize)
{
    prepare (juce::AudioProcessor::singlePrecision);
    EXPECT_EQ (processTestSignal<float> (instance()), 0.0);

    if (instance().supportsDoublePrecisionProcessing())
    {
        prepare (juce::AudioProcessor::doublePrecision);
        EXPECT_EQ (processTestSignal<double> (instance()), 0.0);
    }
    instance().releaseResources();
}

TEST_P (PluginHosting, RestoresItsStateThroughTheHostInterface)
{
    prepare (juce::AudioProcessor::singlePrecision);
    const auto saved = saveState (instance());
    ASSERT_GT (saved.getSize(), 0u);

    instance().setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (saveState (instance()), saved);
    EXPECT_EQ (processTestSignal<float> (instance()), 0.0) << "audio after a restore";

    // A second instance, as in a reopened session, takes the state and gives it back unchanged.
    BuiltPlugin reopened (GetParam(), sampleRate, maximumBlockSize);
    ASSERT_NE (reopened.getInstance(), nullptr) << reopened.getError();
    reopened.getInstance()->setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (saveState (*reopened.getInstance()), saved);
    instance().releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Formats, PluginHosting, testing::Values ("VST3", "LV2"),
                          [] (const testing::TestParamInfo<const char*>& format)
                          { return std::string (format.param); });
