#pragma once

#include "engine/LatheEngine.h"

#include <algorithm>
#include <cstdint>
#include <vector>

/** Runs a LatheEngine the way the processor's block loop does, without the processor: sub-blocks
    of at most 32 host frames through LatheEngine::processHostSubBlock() while the play position
    advances. Trim and the two bypass fades are left out (they sit outside the engine). The engine must have been prepared (and usually reset) first.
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
        engine.processHostSubBlock (frames, position, rolling, nonRealtime, secondary, extraOutputs);
        if (rolling)
            position += frames.count;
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
};
