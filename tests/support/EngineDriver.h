#pragma once

#include "engine/LatheEngine.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

/** Runs a LatheEngine the way the processor's block loop does, without the processor: per
    sub-block of at most 32 host frames the input fade, the input stage, the up-sampling, one
    oversampled pipeline call per oversampled chunk with the factor pad, and the decimation of
    the main and the secondary signal. Trim and the two bypass fades are left out (they sit
    outside the engine). The engine must have been prepared (and usually reset) first.
*/
struct EngineDriver
{
    explicit EngineDriver (LatheEngine& e) : engine (e) {}

    LatheEngine& engine;
    /** Host-rate play position of the next sub-block. */
    std::int64_t position = 0;
    bool rolling = true;
    bool nonRealtime = false;
    bool extraOutputs = false;

    /** One sub-block in place (at most 32 frames); `secondary` receives the lathe input at the
        host rate while `extraOutputs` is set. */
    void processSubBlock (StereoBlock& frames, StereoBlock& secondary)
    {
        const int n = frames.count;
        secondary.count = n;
        std::fill (secondary.frames.begin(), secondary.frames.end(), StereoFrame {});

        fadeIn (frames);
        engine.processInputStage (frames);

        const std::int64_t hostPosition = position - engine.hostLatency;
        const std::uint32_t factor = engine.oversamplingFactor;

        if (factor > 1)
        {
            std::array<StereoFrame, 32 * 8> up {}, upSecondary {};
            engine.activeUpsampler->process (frames, up.data());
            std::int64_t oversampledPosition = (std::int64_t) factor * hostPosition
                                             - (std::int64_t) (engine.activeUpsampler->getPrototypeLength() / 2);

            const auto subBlockFrames = (std::size_t) n;
            for (std::size_t k = 0; k < factor; ++k)
            {
                StereoBlock chunk, secondChunk;
                chunk.count = secondChunk.count = n;
                std::copy_n (up.begin() + (std::ptrdiff_t) (k * subBlockFrames), n, chunk.frames.begin());

                engine.processOversampledBlock (chunk, oversampledPosition, rolling, nonRealtime, secondChunk, extraOutputs);

                for (int i = 0; i < n; ++i)
                    up[k * subBlockFrames + (std::size_t) i] = engine.factorAlignDelayMain.process (chunk[i]);
                if (extraOutputs)
                    for (int i = 0; i < n; ++i)
                        upSecondary[k * subBlockFrames + (std::size_t) i] = engine.factorAlignDelaySecond.process (secondChunk[i]);

                if (rolling)
                    oversampledPosition += n;
            }

            engine.activeDecimatorMain->process (up.data(), frames.frames.data(), (std::uint32_t) n);
            if (extraOutputs)
                engine.activeDecimatorSecond->process (upSecondary.data(), secondary.frames.data(), (std::uint32_t) n);
        }
        else
        {
            engine.processOversampledBlock (frames, hostPosition, rolling, nonRealtime, secondary, extraOutputs);
        }

        if (rolling)
            position += n;
    }

    /** `input` through the engine in sub-blocks of `blockSize` frames (1 to 32); the secondary
        signal goes to `secondaryOut` when given. */
    std::vector<StereoFrame> run (const std::vector<StereoFrame>& input, int blockSize = 32,
                                  std::vector<StereoFrame>* secondaryOut = nullptr)
    {
        std::vector<StereoFrame> output (input.size());
        if (secondaryOut != nullptr)
            secondaryOut->assign (input.size(), StereoFrame {});

        for (std::size_t offset = 0; offset < input.size(); offset += (std::size_t) blockSize)
        {
            const int n = (int) std::min<std::size_t> ((std::size_t) blockSize, input.size() - offset);
            StereoBlock frames, secondary;
            frames.count = n;
            std::copy_n (input.begin() + (std::ptrdiff_t) offset, n, frames.frames.begin());

            processSubBlock (frames, secondary);

            std::copy_n (frames.frames.begin(), n, output.begin() + (std::ptrdiff_t) offset);
            if (secondaryOut != nullptr)
                std::copy_n (secondary.frames.begin(), n, secondaryOut->begin() + (std::ptrdiff_t) offset);
        }
        return output;
    }

private:
    void fadeIn (StereoBlock& frames)
    {
        auto& ramp = engine.inputRamp;
        if (ramp.isIdleOpen())
            return;
        for (int i = 0; i < frames.count; ++i)
        {
            const double g = ramp.nextGain();
            frames[i] = { frames[i][0] * g, frames[i][1] * g };
        }
    }
};
