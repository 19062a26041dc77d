/*
 * Turns each stereo block into meter readings. process() feeds the power and correlation averages
 * from floored samples, hands a scaled copy to either the digital or the analog analysis, then
 * follows mid and side on the unscaled frames. Filter memories and averages carry over from block
 * to block, and the accessors derive their results from the latest stored values without advancing
 * anything. configure() has to come first, since it sets the window lengths and filter
 * coefficients.
 */
#include "lathe/BlockAnalyser.h"

#include "core/HeldLockWork.h"
#include "dsp/VectorOps.h"

#include <algorithm>
#include <cmath>

namespace
{
/** The magnitude limited to at least the floor, keeping the sign (+ for 0). */
double atLeastFloor (double x) noexcept
{
    if (std::abs (x) >= BlockAnalyser::meterFloor)
        return x;
    // NaN fails both comparisons and so becomes the positive floor, which keeps it out of the
    // running averages.
    return x < 0.0 ? -BlockAnalyser::meterFloor : BlockAnalyser::meterFloor;
}
} // namespace

void BlockAnalyser::configure (double sampleRate)
{
    // Rounded up to whole frames: 48000 Hz gives 19200 here and 7200 for the hold below.
    const auto powerLength = (std::uint32_t) std::ceil (0.4 * sampleRate);
    squareAverage.setLength (powerLength);
    productAverage.setLength (powerLength);

    holdLength = (int32_t) std::ceil (0.15 * sampleRate);
    peakAverage.setLength ((std::uint32_t) holdLength);

    midSideFilter = designOnePoleLowpass (349.0239980085424, sampleRate);
    envelopeRelease = designOnePoleLowpass (0.5305164769729844, sampleRate);

    // The VU and PPM followers read an average of the rectified signal; their gains make a sine
    // read its peak level.
    vuFilter = designOnePoleLowpass (2.44312, sampleRate);
    // A rectified sine averages 2/pi of its peak, hence the factor pi/2. Scaling only the
    // feedforward terms raises the gain and leaves the time constant, set by a1, alone.
    vuFilter.b0 *= M_PI / 2.0;
    vuFilter.b1 *= M_PI / 2.0;

    constexpr double ppmScale = 1.1831900404735534;
    ppmAttack = designOnePoleLowpass (50.34955491676537, sampleRate);
    ppmRelease = designOnePoleLowpass (0.12214500621020366, sampleRate);
    for (auto* set : { &ppmAttack, &ppmRelease })
    {
        set->b0 *= ppmScale;
        set->b1 *= ppmScale;
    }
}

void BlockAnalyser::swapAverages (BlockAnalyser& other) noexcept
{
    // The latest means are not exchanged, so the accessors keep their old readings until process()
    // handles another frame.
    std::swap (squareAverage, other.squareAverage);
    std::swap (productAverage, other.productAverage);
    std::swap (peakAverage, other.peakAverage);
}

void BlockAnalyser::reset() noexcept
{
    HeldLockWork::note (HeldLockWork::Kind::reset, "lathe input meters");
    squareAverage.fill ({ meterFloor, meterFloor });
    productAverage.fill (meterFloor);
    peakAverage.fill ({});
    // The accessors read these copies, not the averages, so they must be reset as well.
    meanSquare = { meterFloor, meterFloor };
    meanProduct = meterFloor;
    meanPeak = {};
    heldPeak = {};
    holdCounter = 0;
    midSideX1 = midSideY1 = envelopeX1 = envelopeHeld = {};
    vuX1 = vuY1 = {};
    ppmX1 = ppmOutput = {};
}

void BlockAnalyser::process (const StereoBlock& block, double inverseReference) noexcept
{
    // Keeps the loops within the local buffer; with no frames, all readings stand.
    const int numFrames = std::clamp<int> (block.count, 0, StereoBlock::capacity);

    for (int i = 0; i < numFrames; ++i)
    {
        const double left = atLeastFloor (inverseReference * block[i][0]);
        const double right = atLeastFloor (inverseReference * block[i][1]);
        meanSquare = squareAverage.process ({ left * left, right * right });
        meanProduct = productAverage.process (left * right);
    }

    alignas (16) double scaled[2 * StereoBlock::capacity];
    VectorOps::multiply (scaled, block.interleaved(), inverseReference, (size_t) (2 * numFrames));

    // Only the selected analysis advances; the other one's state stays frozen until the mode
    // changes back.
    if (meterMode == analog)
        analyseAnalog (scaled, numFrames);
    else
        analyseDigital (scaled, numFrames);

    for (int i = 0; i < numFrames; ++i)
    {
        const double left = block[i][0], right = block[i][1];
        // Left 0.5 with right -0.5 gives mid 0 and side 0.5.
        const StereoFrame midSide { std::abs ((left + right) * 0.5), std::abs ((left - right) * 0.5) };

        for (size_t c = 0; c < 2; ++c)
        {
            const double w = midSideFilter.step (midSide[c], midSideX1[c], midSideY1[c]);

            // Rises at once, falls through the slow one-pole.
            if (envelopeHeld[c] < w)
                envelopeHeld[c] = w;
            else
                envelopeHeld[c] = envelopeRelease.a1 * envelopeHeld[c] + envelopeRelease.b1 * envelopeX1[c] + envelopeRelease.b0 * w;
            // Stored on rises too, so that the first falling frame has the right previous input.
            envelopeX1[c] = w;
        }
    }
}

void BlockAnalyser::analyseDigital (const double* scaled, int numFrames) noexcept
{
    for (int i = 0; i < numFrames; ++i)
    {
        const StereoFrame level { std::abs (scaled[2 * i]), std::abs (scaled[2 * i + 1]) };

        if (level[0] > heldPeak[0] || level[1] > heldPeak[1])
        {
            if (holdLength != 0)
            {
                // The quieter channel keeps its own peak: held 0.8, 0.3 with level 0.5, 0.6
                // becomes 0.8, 0.6. Both channels share one counter, so a rise in either restarts
                // the hold for both.
                heldPeak = { std::max (heldPeak[0], level[0]), std::max (heldPeak[1], level[1]) };
                // Counts the current frame, so a hold of 7200 lasts exactly that many frames, the
                // length of the peak average.
                holdCounter = 1;
            }
            else
            {
                heldPeak = level;
                holdCounter = 0;
            }
        }
        else if (holdCounter < holdLength)
        {
            ++holdCounter;
        }
        else
        {
            // The hold has run out: both channels drop together to the current level.
            heldPeak = level;
            holdCounter = 0;
        }

        meanPeak = peakAverage.process (heldPeak);
    }
}

void BlockAnalyser::analyseAnalog (const double* scaled, int numFrames) noexcept
{
    for (int i = 0; i < numFrames; ++i)
    {
        for (size_t c = 0; c < 2; ++c)
        {
            const double u = std::abs (scaled[2 * (size_t) i + c]) * ppmGain;
            // Both sets work on the same memory, so changing between attack and release causes no
            // jump.
            const auto& set = ppmOutput[c] < u ? ppmAttack : ppmRelease;
            set.step (u, ppmX1[c], ppmOutput[c]);
        }
    }

    for (int i = 0; i < numFrames; ++i)
        for (size_t c = 0; c < 2; ++c)
            vuFilter.step (std::abs (scaled[2 * (size_t) i + c]) * vuGain, vuX1[c], vuY1[c]);
}

double BlockAnalyser::correlation() const noexcept
{
    // The denominator never falls below meterFloor. In silence the product is 1e-20, which over
    // 1e-10 reads 1e-10.
    return meanProduct / std::sqrt (std::max (meterFloor * meterFloor, meanSquare[0] * meanSquare[1]));
}

StereoFrame BlockAnalyser::peakLevel() const noexcept
{
    return meterMode == analog ? ppmOutput : meanPeak;
}

StereoFrame BlockAnalyser::rmsLevel() const noexcept
{
    if (meterMode == analog)
        return vuY1;

    return { std::sqrt (std::max (0.0, meanSquare[0])), std::sqrt (std::max (0.0, meanSquare[1])) };
}
