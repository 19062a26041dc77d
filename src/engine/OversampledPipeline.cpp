#include "engine/LatheEngine.h"

#include "dsp/VectorOps.h"
#include "engine/BlockOps.h"

#include <algorithm>
#include <array>

namespace
{
using BlockOps::crossfade;
using BlockOps::delayInto;

using GainBlock = std::array<BandGains, MonoBlock::capacity>;

/** Blends the `n` gains towards 1 by the ramp of their limiter while it moves, one step per
    frame; an open ramp leaves them as they are. */
void fadeGains (CrossfadeRamp& ramp, GainBlock& gains, int n) noexcept
{
    if (ramp.isIdleOpen())
        return;

    for (int i = 0; i < n; ++i)
    {
        const double r = ramp.nextGain();
        auto& g = gains[(std::size_t) i];
        for (std::size_t k = 0; k < 3; ++k)
        {
            g.smoothed[k] = g.smoothed[k] * r + (1.0 - r);
            g.released[k] = g.released[k] * r + (1.0 - r);
        }
    }
}

/** A mono block of `n` samples, count set. */
MonoBlock monoBlock (int n) noexcept
{
    MonoBlock block;
    block.count = n;
    return block;
}
} // namespace

//==============================================================================
void LatheEngine::processOversampledBlock (StereoBlock& block, std::int64_t position, bool rolling, bool nonRealtime,
                                           StereoBlock& secondary, bool extraOutputs) noexcept
{
    block.count = std::clamp (block.count, 0, StereoBlock::maxFrames);
    if (block.count == 0)
    {
        if (extraOutputs)
            secondary.count = 0;
        return;
    }

    writeGrooveModel (block, position, rolling);
    applyLatheGainAndWidth (block);

    StereoBlock limiterInput;
    const bool limited = BlockOps::runSwitchable (preprocessorRampOversampled, limiterDeltaDelay, block, limiterInput,
                                                  [this] (StereoBlock& b) { runLimiters (b); });

    // What the limiters removed, with opposite sign, instead of the limited programme.
    const bool anyLimiter = ! excursionLimiterRamp.isIdleClosed() || ! widthLimiterRamp.isIdleClosed()
                         || ! velocityLimiterRamp.isIdleClosed();
    if (limited && limiterDelta && anyLimiter)
        VectorOps::subtract (block.interleaved(), block.interleaved(), limiterInput.interleaved(), 2 * (std::size_t) block.count);

    StereoBlock latheInput;
    delayInto (latheDryDelay, block, latheInput);

    runLatheStage (block, latheInput, position, rolling, nonRealtime);

    if (extraOutputs)
        secondary = latheInput;

    compensateLatheGain (block, secondary, extraOutputs);
}

void LatheEngine::writeGrooveModel (const StereoBlock& block, std::int64_t position, bool rolling) noexcept
{
    if (! lathe.isSynchronised() || ! rolling || processorOnly)
        return;

    GrooveModel* model = lathe.selectedModel();
    if (model == nullptr)
        return;

    // A fresh cut skips the frames that were in flight before it, then warms the side filter up
    // without recording.
    const auto skipped = (std::uint64_t) std::max (lathe.grooveWriteDelay, 0);
    const std::uint64_t recordFrom = skipped + lathe.grooveWarmupLength;

    for (int i = 0; i < block.count; ++i)
    {
        const std::uint64_t count = lathe.grooveWriteCount;
        if (count < skipped)
        {
            ++lathe.grooveWriteCount;
            continue;
        }

        double lateral = (block[i][0] + block[i][1]) * 0.5;
        double vertical = (block[i][0] - block[i][1]) * 0.5;
        model->sideFilter.processFrame (lateral, vertical);

        if (count < recordFrom)
            ++lathe.grooveWriteCount;
        else
            model->writeSample (position + i, lateral, vertical);
    }
}

void LatheEngine::applyLatheGainAndWidth (StereoBlock& block) noexcept
{
    const double g = latheGain;
    const double w = latheGain * latheWidth;

    if (g != w)
    {
        for (int i = 0; i < block.count; ++i)
        {
            const double m = (block[i][0] + block[i][1]) * 0.5 * g;
            const double s = (block[i][0] - block[i][1]) * 0.5 * w;
            block[i] = { m + s, m - s };
        }
    }
    else if (g != 1.0)
    {
        VectorOps::multiply (block.interleaved(), g, 2 * (std::size_t) block.count);
    }
}

void LatheEngine::runLimiters (StereoBlock& block) noexcept
{
    runBandLimiters (block);
    BlockOps::runSwitchable (velocityLimiterRamp, velocityLimiterDryDelay, block,
                             [this] (StereoBlock& b) { velocityLimiter.process (b); });
}

void LatheEngine::runBandLimiters (StereoBlock& block) noexcept
{
    const int n = block.count;
    const auto values = 2 * (std::size_t) n;

    // The band limiters see the programme without its subsonic part, which joins again after
    // them.
    StereoBlock unfiltered = block;
    dcHighPassOversampled.processInterleaved (block.interleaved(), n);
    StereoBlock residual;
    residual.count = n;
    VectorOps::subtract (residual.interleaved(), unfiltered.interleaved(), block.interleaved(), values);
    BlockOps::delayInPlace (bandLimiterDryDelay, unfiltered);
    BlockOps::delayInPlace (subsonicResidualDelay, residual);

    if (excursionLimiterRamp.isIdleClosed() && widthLimiterRamp.isIdleClosed())
    {
        block = unfiltered;
        return;
    }

    std::array<StereoBlock, 3> bands;
    excursionDetector.splitIntoBands (block, bands);

    std::array<MonoBlock, 3> mid { monoBlock (n), monoBlock (n), monoBlock (n) };
    std::array<MonoBlock, 3> side { monoBlock (n), monoBlock (n), monoBlock (n) };
    for (std::size_t k = 0; k < 3; ++k)
    {
        for (int i = 0; i < n; ++i)
        {
            mid[k][i] = (bands[k][i][0] + bands[k][i][1]) * 0.5;
            side[k][i] = (bands[k][i][0] - bands[k][i][1]) * 0.5;
        }
    }

    GainBlock widthGains, excursionGains;
    if (! widthLimiterRamp.isIdleClosed())
    {
        widthLimiter.computeGains (side[0], side[1], side[2], widthGains.data());
        fadeGains (widthLimiterRamp, widthGains, n);
    }
    if (! excursionLimiterRamp.isIdleClosed())
    {
        // With a fixed pitch each groove wall has its own room: the louder wall decides.
        if (lathe.fixedPitch != 0.0)
            excursionDetector.computeWallGains (bands, excursionGains.data());
        else
            excursionLimiter.computeGains (mid[0], mid[1], mid[2], excursionGains.data());
        fadeGains (excursionLimiterRamp, excursionGains, n);
    }

    // The side always takes at least the excursion reduction, so limiting the excursion never
    // widens the stereo image.
    for (int i = 0; i < n; ++i)
        widthGains[(std::size_t) i].takeMinimum (excursionGains[(std::size_t) i]);

    MonoBlock outMid = monoBlock (n), outSide = monoBlock (n);
    excursionLimiter.applyGains (mid[0], mid[1], mid[2], excursionGains.data(), outMid);
    widthLimiter.applyGains (side[0], side[1], side[2], widthGains.data(), outSide);

    for (int i = 0; i < n; ++i)
        block[i] = { outMid[i] + outSide[i], outMid[i] - outSide[i] };
    VectorOps::add (block.interleaved(), block.interleaved(), residual.interleaved(), values);
}

void LatheEngine::runLatheStage (StereoBlock& block, const StereoBlock& latheInput, std::int64_t position, bool rolling,
                                 bool nonRealtime) noexcept
{
    // Offline, "Lathe: Input" sounds the same without the lathe, so a bounce skips it.
    const bool off = processorOnly || latheRamp.isIdleClosed();
    const bool skippedOffline = ! off && nonRealtime && lathe.pickupType == 0;
    latheSkippedOffline = latheSkippedOffline || skippedOffline;

    if (off || skippedOffline)
    {
        // The lathe's input meters keep following the signal.
        StereoBlock metered = block;
        lathe.subsonicFilter.processInterleaved (metered.interleaved(), metered.count);
        lathe.analyser.process (metered, lathe.inverseReference);
        block = latheInput;
        return;
    }

    // The lathe's time line is the input's: its positions are shifted back by the limiters.
    lathe.simulateBlock (block, position - limiterLatency, rolling);
    latheSimulated = true;
    crossfade (latheRamp, block, latheInput);
}

void LatheEngine::compensateLatheGain (StereoBlock& block, StereoBlock& secondary, bool extraOutputs) noexcept
{
    const int n = block.count;
    std::array<double, StereoBlock::capacity> mainFactor, secondFactor;

    // The lines run always, so that the factors arrive with the audio that carried the gain.
    for (int i = 0; i < n; ++i)
        mainFactor[(std::size_t) i] = gainCompensationDelayPreview.process (latheGainInverse);
    if (extraOutputs)
        for (int i = 0; i < n; ++i)
            secondFactor[(std::size_t) i] = gainCompensationDelay.process (latheGainInverse);

    if (elGainRamp.isIdleClosed())
        return;

    const bool open = elGainRamp.isIdleOpen();
    for (int i = 0; i < n; ++i)
    {
        const double g = open ? 1.0 : elGainRamp.nextGain();
        const double mainGain = g * mainFactor[(std::size_t) i] + (1.0 - g);
        block[i] = { block[i][0] * mainGain, block[i][1] * mainGain };
        if (extraOutputs)
        {
            const double secondGain = g * secondFactor[(std::size_t) i] + (1.0 - g);
            secondary[i] = { secondary[i][0] * secondGain, secondary[i][1] * secondGain };
        }
    }
}
