#pragma once

#include "processor/ParameterTable.h"
#include "processor/ZemOrvaneTwAudioProcessor.h"
#include "support/ScopedDataFolder.h"

#include <atomic>
#include <memory>

namespace testsupport
{
/** A host play head whose position and transport the test sets, from any thread. */
struct SettablePlayHead : juce::AudioPlayHead
{
    std::atomic<juce::int64> samples { 0 };
    std::atomic<bool> playing { false };
    /** False: the host gives no position. */
    std::atomic<bool> available { true };

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! available.load())
            return {};

        PositionInfo info;
        info.setTimeInSamples (samples.load());
        info.setTimeInSeconds ((double) samples.load() / 48000.0);
        info.setIsPlaying (playing.load());
        return info;
    }
};

/** Counts what a host hears of the processor: latency changes and parameter notifications. */
struct LatencyListener : juce::AudioProcessorListener
{
    std::atomic<int> latencyChanges { 0 };
    std::atomic<int> parameterNotifications { 0 };

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++parameterNotifications; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.latencyChanged)
            ++latencyChanges;
    }
};

/** A millisecond clock that moves only when a test moves it. */
struct TestClock
{
    static std::atomic<juce::uint32>& now()
    {
        static std::atomic<juce::uint32> value { 1000 };
        return value;
    }
    static juce::uint32 read() { return now().load(); }
};

/** Drives a ZemOrvaneTwAudioProcessor (or a test's subclass of it) as a host does: with its own
    maker's folder, a short groove ring (so that many instances fit in memory), a fixed seed and
    the test clock; preparation as a host wrapper does it; blocks under JUCE's callback lock; a
    settable play head; a listener that counts latency changes. */
template <typename Processor>
class BasicProcessorHarness
{
public:
    /** Seconds of groove ring that processor tests keep. */
    static constexpr double grooveSeconds = 0.05;
    static constexpr int defaultSeed = 4711;

    static ZemOrvaneTwAudioProcessor::Options testOptions()
    {
        ZemOrvaneTwAudioProcessor::Options options;
        options.grooveBufferSeconds = grooveSeconds;
        options.seed = defaultSeed;
        options.hostIsReaper = false;
        options.millisecondClock = &TestClock::read;
        return options;
    }

    explicit BasicProcessorHarness (const ZemOrvaneTwAudioProcessor::Options& options = testOptions())
        : instance (std::make_unique<Processor> (options))
    {
        instance->addListener (&listener);
        instance->setPlayHead (&playHead);
    }

    ~BasicProcessorHarness()
    {
        instance->removeListener (&listener);
        instance.reset();
    }

    Processor& processor() noexcept { return *instance; }
    Processor* operator->() noexcept { return instance.get(); }

    Parameter& parameter (int index) { return instance->getParamController().getManager().getParameter (index); }

    /** Sets a plain value as the editor does (its change reaches the handler at once when the
        callback lock is free). */
    void setValue (int index, double value)
    {
        instance->setParameterFromEditor (index, parameter (index).valueToNormalised (value));
    }

    /** Gives the engine `n` side models as the processor's commands do: under the callback lock
        and the processor mutex, so that neither a block nor the model refresh meets the change. */
    void setNumSides (int n)
    {
        const juce::ScopedLock callbackLock (instance->getCallbackLock());
        const juce::ScopedLock processorLock (instance->getProcessorMutex());
        instance->engine.setNumSides (n);
    }

    /** Rate and block size as a host wrapper hands them over, then prepareToPlay. */
    void prepare (double rate, int blockSize, bool offline = false)
    {
        instance->setNonRealtime (offline);
        instance->setRateAndBufferSizeDetails (rate, blockSize);
        instance->prepareToPlay (rate, blockSize);
    }

    /** One host block, under the callback lock as the wrappers call it; bypassed by the host
        when asked. */
    template <typename Sample>
    void process (juce::AudioBuffer<Sample>& buffer, bool hostBypassed = false)
    {
        juce::MidiBuffer midi;
        const juce::ScopedLock lock (instance->getCallbackLock());
        if (hostBypassed)
            instance->processBlockBypassed (buffer, midi);
        else
            instance->processBlock (buffer, midi);
    }

    /** `buffer` through in place, in host blocks of `blockSize` frames (the last one shorter). */
    template <typename Sample>
    void processInBlocks (juce::AudioBuffer<Sample>& buffer, int blockSize, bool hostBypassed = false)
    {
        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            const int frames = juce::jmin (blockSize, buffer.getNumSamples() - start);
            juce::AudioBuffer<Sample> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, frames);
            process (block, hostBypassed);
        }
    }

    /** `frames` of silence in blocks of `blockSize`. */
    void processSilence (int frames, int blockSize)
    {
        juce::AudioBuffer<float> buffer (juce::jmax (2, instance->getTotalNumOutputChannels()), blockSize);
        for (int done = 0; done < frames; done += blockSize)
        {
            buffer.clear();
            process (buffer);
        }
    }

    ScopedDataFolder dataFolder;
    SettablePlayHead playHead;
    LatencyListener listener;

private:
    std::unique_ptr<Processor> instance;
};

using ProcessorHarness = BasicProcessorHarness<ZemOrvaneTwAudioProcessor>;
} // namespace testsupport
