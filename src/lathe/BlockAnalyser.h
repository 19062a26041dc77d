#pragma once

#include "dsp/MovingAverage.h"
#include "dsp/StereoBlock.h"
#include "dsp/StereoFrame.h"
#include "lathe/LatheFilterDesigns.h"

#include <cstdint>

/** The meters of the signal that enters the lathe: power and correlation averages, the digital
    peak hold or the analog PPM and VU followers, and the lateral/vertical envelope.

    The lathe owns one and runs process() on every oversampled sub-block; the editor's queries
    read the results through the accessors without a lock (a value may be one frame old). Pairs
    are left, right. The fields the processor's parameters set (meter mode, PPM gain, VU gain)
    are public; the rest is the meters' own state.
*/
class BlockAnalyser
{
public:
    enum MeterMode : int32_t
    {
        digital = 0,
        analog = 1
    };

    /** Sizes the averages and the hold and designs the followers for the oversampled rate.
        [message thread, or audio thread between blocks] May allocate. */
    void configure (double sampleRate);

    /** The power averages filled with the floor, everything else 0. [audio thread] Never
        allocates. */
    void reset() noexcept;

    /** Measures `block` (full scale 1.0), scaled by `inverseReference` so that the reference
        level reads 1.0; the envelope reads the unscaled frames. The block is not changed.
        [audio thread] Never allocates. */
    void process (const StereoBlock& block, double inverseReference) noexcept;

    /** The lateral (mid) and vertical (side) envelope, unscaled. */
    StereoFrame envelope() const noexcept { return envelopeHeld; }
    /** Correlation of left and right over the power window, -1 .. 1 (the floor in silence). */
    double correlation() const noexcept;
    /** Digital: the moving average of the held peaks; analog: the PPM follower. */
    StereoFrame peakLevel() const noexcept;
    /** Digital: the RMS over the power window; analog: the VU follower. */
    StereoFrame rmsLevel() const noexcept;

    int32_t meterMode = digital;
    /** Linear gain in front of the PPM follower. */
    double ppmGain = 1.0;
    /** Linear gain in front of the VU follower. */
    double vuGain = 1.0;

    /** Smallest magnitude that enters the power and correlation sums. */
    static constexpr double meterFloor = 1.0e-10;

    /** Exchanges the averages (their lengths and contents) with `other`'s; the settings and
        the followers stay. Never allocates. */
    void swapAverages (BlockAnalyser& other) noexcept;

private:
    void analyseDigital (const double* scaled, int numFrames) noexcept;
    void analyseAnalog (const double* scaled, int numFrames) noexcept;

    // The averages and their latest values, which the accessors read.
    StereoMovingAverage squareAverage;
    MovingAverage productAverage;
    StereoMovingAverage peakAverage;
    StereoFrame meanSquare {}, meanPeak {};
    double meanProduct = 0.0;

    StereoFrame heldPeak {};
    int32_t holdCounter = 0;
    int32_t holdLength = 0;

    OnePoleCoefficients midSideFilter, envelopeRelease;
    StereoFrame midSideX1 {}, midSideY1 {};
    StereoFrame envelopeX1 {}, envelopeHeld {};

    OnePoleCoefficients vuFilter;
    StereoFrame vuX1 {}, vuY1 {};

    OnePoleCoefficients ppmAttack, ppmRelease;
    StereoFrame ppmX1 {}, ppmOutput {};
};
