#pragma once

#include "support/ProcessorHarness.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <thread>

namespace testsupport
{
/** A host's audio thread: a tone through the processor block by block under the callback lock,
    as fast as the processor takes it (faster than real time), the host's play head moving with
    it, until destroyed. The host is prepared at `rate` with blocks of `blockSize`. */
template <typename Harness>
class HostAudioThread
{
public:
    HostAudioThread (Harness& hostToRun, double rate, int blockSize)
        : host (hostToRun), sampleRate (rate), samplesPerBlock (blockSize), thread ([this] { run(); })
    {
    }

    ~HostAudioThread()
    {
        stop = true;
        thread.join();
    }

    /** Blocks processed so far. [any thread] */
    int blocksDone() const noexcept { return blocks.load(); }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, samplesPerBlock);
        // The play head starts a second into the side and runs on while the host plays.
        auto position = (std::int64_t) sampleRate;
        while (! stop)
        {
            for (int i = 0; i < samplesPerBlock; ++i)
            {
                const auto phase = 2.0 * juce::MathConstants<double>::pi * 440.0 * (double) (position + i) / sampleRate;
                buffer.setSample (0, i, 0.3f * (float) std::sin (phase));
                buffer.setSample (1, i, 0.2f * (float) std::sin (1.5 * phase));
            }
            host.playHead.samples = position;
            host.process (buffer);
            position += samplesPerBlock;
            ++blocks;
        }
    }

    Harness& host;
    const double sampleRate;
    const int samplesPerBlock;
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread thread;
};
} // namespace testsupport
