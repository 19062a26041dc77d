/*
 * Runs the host-rate input processing in place: an FIR filter first, then, behind a common switch,
 * the excursion high-pass, a mid/side section and the velocity low-pass. The mid/side section can
 * lift the mid signal by gains that its detectors derive. Paths that are switched off still go
 * through delays, which keeps the latency constant and lets the ramps crossfade aligned signals.
 * Histories and delays run on across blocks.
 */
#include "engine/LatheEngine.h"

#include "dsp/VectorOps.h"
#include "engine/BlockOps.h"

#include <algorithm>

namespace
{
using BlockOps::crossfade;
using BlockOps::delayInPlace;
using BlockOps::delayInto;

/** Writes the `n` frames into the mirrored history of `stage` below its write position (the
    newest at the lowest index; the margin takes those below 0) and returns the index of the
    first one. */
std::ptrdiff_t writeHistory (FirStage& stage, const StereoBlock& block) noexcept
{
    StereoFrame* frames = stage.getHistory();
    const auto w = (std::ptrdiff_t) stage.getPosition();
    // Indices may go below 0: from position 10, 64 frames fill 9 down to -54, so the margin must
    // hold a whole block.
    for (int i = 0; i < block.count; ++i)
        frames[w - 1 - i] = block[i];
    return w - 1;
}

/** Moves the write position down past `n` frames just written; when it runs out, the newest
    history is copied behind itself so that every window stays in one piece. */
void advanceHistory (FirStage& stage, std::uint32_t n) noexcept
{
    const std::uint32_t w = stage.getPosition();
    if (w >= n)
    {
        stage.setPosition (w - n);
        return;
    }
    // With position 36 and 64 frames just written, the newest lies at -28. Copying `cap` frames
    // from there to `cap` lets the next block be written from `cap` - 1 downwards, directly in
    // front of them.
    const std::uint32_t cap = stage.getHistoryLength();
    StereoFrame* frames = stage.getHistory();
    const StereoFrame* newest = frames + ((std::ptrdiff_t) w - (std::ptrdiff_t) n);
    std::copy (newest, newest + cap, frames + cap);
    stage.setPosition (cap);
}
} // namespace

//==============================================================================
void LatheEngine::processInputStage (StereoBlock& block) noexcept
{
    runSafetyFilter (block);
    runPreprocessors (block);
}

void LatheEngine::runSafetyFilter (StereoBlock& block) noexcept
{
    const int n = block.count;
    StereoBlock dry;
    // Taken before the block is overwritten, and in the off state too, so that the delay holds
    // current frames when the ramp opens.
    delayInto (safetyDryDelay, block, dry);

    const std::ptrdiff_t newest = writeHistory (safetyFilter, block);
    const StereoFrame* frames = safetyFilter.getHistory();

    if (safetyRamp.isIdleClosed())
    {
        // Off: the history keeps filling, and the frames leave with the filter's delay.
        const std::ptrdiff_t delay = safetyFilter.getHistoryLength() / 2;
        for (int i = 0; i < n; ++i)
            block[i] = frames[newest - i + delay];
    }
    else
    {
        for (int i = 0; i < n; ++i)
            block[i] = safetyFilter.apply (frames + (newest - i));
        crossfade (safetyRamp, block.frames.data(), dry.frames.data(), n);
    }

    // Comes last, since the copy may overwrite old frames that the windows above still read.
    advanceHistory (safetyFilter, (std::uint32_t) n);
}

void LatheEngine::runPreprocessors (StereoBlock& block) noexcept
{
    BlockOps::runSwitchable (preprocessorRampHost, preprocessorDryDelay, block, [this] (StereoBlock& b) {
        if (! excursionHighPassRamp.isIdleClosed())
        {
            const StereoBlock unfiltered = b;
            excursionHighPass.cascade.processInterleaved (b.interleaved(), b.count);
            crossfade (excursionHighPassRamp, b, unfiltered);
        }

        runMidSide (b);
        runVelocityLowPass (b);
    });
}

// Mid and side must leave equally late. Mid takes the equaliser latency plus the excursion
// lookahead, side the elliptical filter's delay plus `sideAlignDelay`: with 100 and 48 frames,
// both come to 148. `block` keeps the input frames until the last loop because the excursion
// detector reads them.
void LatheEngine::runMidSide (StereoBlock& block) noexcept
{
    const int n = std::clamp (block.count, 0, StereoBlock::maxFrames);
    auto& ee = ellipticalDetector;
    double mid[StereoBlock::capacity], side[StereoBlock::capacity];
    double sideDry[StereoBlock::capacity], midForDetector[StereoBlock::capacity];

    for (int i = 0; i < n; ++i)
    {
        mid[i] = (block[i][0] + block[i][1]) * 0.5;
        side[i] = (block[i][0] - block[i][1]) * 0.5;
    }
    VectorOps::copy (sideDry, side, (size_t) n);
    VectorOps::copy (midForDetector, mid, (size_t) n);
    delayInPlace (ee.midAlignDelay, mid, n);
    delayInPlace (ee.sideDryDelay, sideDry, n);

    // The elliptical equaliser high-passes the side signal; B filters the mid signal the same
    // way, for the detector only.
    if (ellipticalRamp.isIdleClosed())
    {
        VectorOps::copy (side, sideDry, (size_t) n);
    }
    else
    {
        for (int i = 0; i < n; ++i)
            side[i] = ellipticalFilterA.processSample (side[i]);
        crossfade (ellipticalRamp, side, sideDry, n);

        if (ellipticalDynamic)
            for (int i = 0; i < n; ++i)
                midForDetector[i] = ellipticalFilterB.processSample (midForDetector[i]);
    }

    double midAligned[StereoBlock::capacity];
    VectorOps::copy (midAligned, mid, (size_t) n);

    auto& excursion = excursionHighPassDetector;
    if (! excursionHighPassRamp.closing && excursionHighPassDynamic)
    {
        for (int i = 0; i < n; ++i)
        {
            const double gain = excursion.processFrame (block[i]);
            const double delayed = excursion.lookaheadDelay.process (mid[i]);
            // The band is H - 1, which is 1 at 0 Hz and falls to 0 at high frequencies. A gain of
            // 1.2 thus raises the lowest bass by the full 1.2 and leaves the treble alone.
            mid[i] = delayed + (gain - 1.0) * excursion.bandFilter.processSample (delayed);
        }
    }
    else
    {
        delayInPlace (excursion.lookaheadDelay, mid, n);
    }

    if (! ellipticalRamp.closing && ellipticalDynamic)
    {
        double correction[StereoBlock::capacity];
        // The first difference is what the equaliser took out of the side signal, the second what
        // filter B takes out of mid. `midAligned` was copied before the excursion lift, so that
        // one lift does not drive the other.
        for (int i = 0; i < n; ++i)
            correction[i] = ee.processFrame (sideDry[i] - side[i], midAligned[i] - midForDetector[i]);
        delayInPlace (ee.correctionDelay, correction, n);
        delayInPlace (ee.sideAlignDelay, side, n);
        VectorOps::add (mid, mid, correction, (size_t) n);
    }
    else
    {
        delayInPlace (ee.sideAlignDelay, side, n);
    }

    for (int i = 0; i < n; ++i)
        block[i] = { mid[i] + side[i], mid[i] - side[i] };
}

void LatheEngine::runVelocityLowPass (StereoBlock& block) noexcept
{
    BlockOps::runSwitchable (velocityLowPassRamp, velocityLowPassDryDelay, block, [this] (StereoBlock& b) {
        auto& lowPass = velocityLowPass;
        if (lowPass.dynamic)
        {
            for (int i = 0; i < b.count; ++i)
            {
                // The ring returns the frame that matches the convolver's output in time, so the
                // two can be mixed: a share of 0.25 gives three quarters filtered and one quarter
                // unfiltered.
                const StereoFrame unfiltered = lowPass.historyRing.process (b[i]);
                const StereoFrame filtered = lowPass.convolver.processSample (b[i][0], b[i][1]);
                const double w = lowPass.unfilteredShare (unfiltered);
                b[i] = { (1.0 - w) * filtered[0] + w * unfiltered[0], (1.0 - w) * filtered[1] + w * unfiltered[1] };
            }
        }
        else
        {
            for (int i = 0; i < b.count; ++i)
            {
                lowPass.historyRing.process (b[i]);
                b[i] = lowPass.convolver.processSample (b[i][0], b[i][1]);
            }
        }
    });
}
