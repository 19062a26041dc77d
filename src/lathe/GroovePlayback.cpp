/*
 * Turns the frames of a cut groove into an output signal and derives a distortion and a noise
 * reading from the same frames. For a heard block, play() sends each frame through playFrame(),
 * which also files the meter inputs in meterFrames, and measure() then works through that batch.
 * An unheard block goes through skip(), which keeps just enough walls for catchUpSkippedFrames()
 * to rebuild the histories before the next heard frame. Signals change between wall pairs and
 * (mid, side) pairs along the way, with wall = mid ± side. configure() has to come first, since it
 * sizes the rings and designs the filters that the rest relies on.
 */
#include "lathe/GroovePlayback.h"

#include "dsp/ChebyshevDesign.h"
#include "dsp/EmphasisFilter.h"
#include "dsp/RationalTanh.h"
#include "dsp/VectorOps.h"
#include "lathe/NoiseLoop.h"
#include "lathe/WeightingFilter.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace
{
constexpr double stylusUpdateStep = 0.0001; // m of radius between two stylus designs
constexpr double generatorCornerHz = 5.0;
constexpr double halfSqrt2 = 0.7071067811865476;

/** One sample through a generator coil: the saturating curve K·tanh(z·ln10/2) (that is
    K·(10^z - 1)/(10^z + 1)) of the input against the running state, which follows the output
    so that the offset of the operating point is removed with a 5 Hz corner. */
double generate (PlaybackChain::Generator& generator, double input) noexcept
{
    // The state integrates the output, so it drifts until the output averages zero. At 48 kHz the
    // smoothing is 2π·5/48000, about 0.00065 per frame, slow enough to leave audible frequencies
    // alone.
    constexpr double k = 0.04252577546176272;
    const double u = input * generator.sensitivity;
    const double y = generator.state;
    const double z = 12.75 * (u * u - y * y) + 20.425 * (u - y);
    const double output = generator.offset + k * rationalTanh (z * (M_LN10 / 2.0));
    generator.state += generator.smoothing * output;
    return output * generator.inverseSensitivity;
}

/** Starts a stereo section in its steady state for a constant input per channel. */
void settle (FilterSection& section, StereoFrame input) noexcept
{
    // With a constant input x the recursion rests at y = x·(b0 + b1 + b2)/(1 - a1 - a2), because
    // the feedback terms are added in this sign convention. The caller must rule out a zero
    // denominator.
    const double denominator = 1.0 - section.a1 - section.a2;
    const double gain = (section.b0 + section.b1 + section.b2) / denominator;
    for (size_t c = 0; c < 2; ++c)
    {
        section.x1[c] = section.x2[c] = input[c];
        section.y1[c] = section.y2[c] = input[c] * gain;
    }
}
} // namespace

//==============================================================================
void OutputEqualiser::design (double sampleRate) noexcept
{
    // The complementary high-pass x - lowpass(x), scaled to unit gain at 1 kHz.
    auto highpass = designComplementaryHighpass (30000.0, sampleRate);

    // Evaluates (b0 + b1/z)/(1 - a1/z) on the unit circle at 1 kHz; at 48 kHz the angle w is about
    // 0.131 rad.
    const double w = 2.0 * M_PI * 1000.0 / sampleRate;
    const std::complex<double> zInverse (std::cos (w), -std::sin (w));
    const double magnitude = std::abs ((highpass.b0 + highpass.b1 * zInverse) / (1.0 - highpass.a1 * zInverse));
    // A zero, infinite or NaN magnitude fails this test and leaves the section unscaled. Only the
    // numerator is divided, so the pole stays where it was.
    if (magnitude > 0.0 && std::isfinite (magnitude))
    {
        highpass.b0 /= magnitude;
        highpass.b1 /= magnitude;
    }
    velocitySection = highpass;
}

void OutputEqualiser::reset() noexcept
{
    for (auto& section : normalSections)
        section.reset();
    // The velocity coefficients are shared by both channels, so their states live outside the
    // section and need clearing here.
    velocityX1 = velocityY1 = {};
}

// Only the section of the chosen mode advances; the states of the other one stand still until its
// mode is chosen again.
StereoFrame OutputEqualiser::process (StereoFrame frame, std::int32_t mode) noexcept
{
    switch (mode)
    {
        case placement:
            return { frame[0] * placementGain, frame[1] * placementGain };
        case velocity:
            return { velocitySection.step (frame[0], velocityX1[0], velocityY1[0]),
                     velocitySection.step (frame[1], velocityX1[1], velocityY1[1]) };
        default:
            return { normalSections[0].processSample (frame[0]), normalSections[1].processSample (frame[1]) };
    }
}

//==============================================================================
GroovePlayback::GroovePlayback()
{
    // Doubling the rate puts a zero between neighbouring samples, which halves the level; the gain
    // of 2 makes up for it. The decimator needs no such correction.
    interpolator.setup (halfBandTaps, 2.0);
    decimator.setup (halfBandTaps, 1.0);
}

void GroovePlayback::configure (double newSampleRate)
{
    sampleRate = newSampleRate;

    // The tracers come first because their ring length decides the parity and the ring sizes
    // below.
    for (auto& tracer : chain.tracers)
        tracer.setup (sampleRate * rateFactor);

    // Half the tracer ring plus the half-band taps: an odd count would put the decimator's
    // centre between two frames, so the filtered branch then waits one frame.
    const auto halfHistory = (std::int32_t) (chain.tracers[0].getRingLength() / 2);
    const auto taps = (std::int32_t) (interpolator.getSideTaps().getTapCount() + decimator.getSideTaps().getTapCount());
    // Half a ring of 32 with 25 taps gives 57, which is odd, so the filtered branch waits; with 24
    // taps the sum is 56 and it does not.
    tracerParity = (halfHistory + taps) % 2 != 0;
    const std::int32_t parity = tracerParity ? 1 : 0;

    // Two tracer samples per frame: half the ring after the interpolator's own history.
    skippedWalls.resize (interpolator.getHistoryLength() + (chain.tracers[0].getRingLength() + 1) / 2, 0.0, 0.0, StereoFrame {});

    // The parity makes the numerator even, so the halving to lathe frames is exact: a sum of 56
    // gives (56 - 2)/2 = 27 frames, and 57 gives (57 + 1 - 2)/2 = 28. The meters and pickupDelta
    // subtract this ring's output from the traced signal, so a length off by one frame would read
    // as distortion.
    const std::int32_t dryLength = (halfHistory + taps - 1 + parity - 1) / rateFactor;
    dryRing.resize ((std::uint32_t) std::max (dryLength, 0), 0.0, 0.0, StereoFrame {});

    // The decimator's centre tap sits at kernel index L/2, which the side taps (odd indices)
    // straddle: the centre branch needs (L/2)/2 - 1 frames, one more while the filtered
    // branch waits.
    const auto centreTapIndex = (std::int32_t) (decimator.getKernel().size() / 2);
    // A centre index of 12 gives 12/2 - 1 = 5 frames, or 6 with the parity frame. The clamp keeps
    // a short kernel from turning into a huge unsigned length.
    centreDelay.resize ((std::uint32_t) std::max (centreTapIndex / 2 - 1 + parity, 0), 0.0, 0.0, StereoFrame {});

    for (auto& generator : chain.generators)
        generator.smoothing = 2.0 * M_PI * generatorCornerHz / sampleRate;

    // Error and power share one smoother design, so both sides of the ratio lag the signal
    // equally.
    const auto smoother = designSecondOrderLowpass (meterPowerSmootherHz, sampleRate, 0.5);
    for (auto* section : { &errorSmoother, &powerSmoother, &noisePowerSmoother })
        section->setCoefficients (smoother);
    ratioSmoother = designOnePoleLowpass (meterRatioSmootherHz, sampleRate);

    // One second in frames, rounded to the nearest. The ramp is put at its resting end, 0 when
    // falling and full otherwise, so a new rate does not start a fade.
    measurementRampLength = (std::uint32_t) std::floor (sampleRate + 0.5);
    chain.measurementRampPosition = chain.measurementRampFalling ? 0 : measurementRampLength;

    // The reference and played curves must stay the same design, as must their weightings below;
    // otherwise the difference between them would measure the filters instead of the playback.
    EmphasisFilter::design (referenceCurve, 3, sampleRate);
    EmphasisFilter::design (playedCurve, 3, sampleRate);
    EmphasisFilter::design (loopCurve, 2, sampleRate);
    EmphasisFilter::design (noiseCurve, 3, sampleRate);
    for (auto* weighting : { &referenceWeighting, &playedWeighting, &noiseWeighting })
        designFixedPoles (sampleRate, *weighting);

    for (auto& loop : chain.noiseLoops)
    {
        loop.sampleRate = sampleRate;
        loop.antiImagingFilter.resizeStages (4);
        // A loop without a rate has no cutoff to derive, so its filter is left alone. A 44100 Hz
        // loop at a 96000 Hz lathe rate gets 0.4·44100/96000 = 0.18375 of the output rate.
        if (loop.rate > 0.0)
            designChebyshevLowpass (loop.antiImagingFilter, 0.4 * loop.rate / sampleRate);
    }

    for (auto& crackle : chain.crackleGenerators)
    {
        crackle.fs = sampleRate;
        crackle.tickFilter.setCoefficients (tickLowpass (15000.0, sampleRate));
    }
    for (auto& clicks : chain.clickGenerators)
    {
        clicks.fs = sampleRate;
        clicks.tickFilter.setCoefficients (tickLowpass (4000.0, sampleRate));
    }
    for (auto& wear : chain.wearGenerators)
        NoiseShaper::design (sampleRate, wear);

    // 0.15 s in frames, 7200 at 48 kHz, with the position again set to the end where the fade is
    // finished.
    chain.fadeLength = (std::uint32_t) std::floor (0.15 * sampleRate + 0.5);
    chain.fadePosition = chain.fadingOut ? 0 : chain.fadeLength;

    unevenness.setRate (sampleRate);
    outputEqualiser.design (sampleRate);
}

// The dry ring already covers the half-band stages and the tracers; a negative centre delay counts
// as none. The value can change with configure().
std::uint32_t GroovePlayback::getLatency() const noexcept
{
    return dryRing.getLength() + (std::uint32_t) std::max (unevenness.getCentreDelay(), 0);
}

void GroovePlayback::reset() noexcept
{
    for (auto& tracer : chain.tracers)
        tracer.reset();
    interpolator.resetHistory();
    decimator.resetHistory();
    parityDelay = {};
    centreDelay.clear();
    dryRing.clear();
    skippedFrames = 0;

    for (auto* cascade : { &chain.pickupEq, &chain.inverseEq, &chain.cartridgeEq, &referenceWeighting, &playedWeighting, &noiseWeighting })
        cascade->reset();
    chain.resonanceA.reset();
    chain.resonanceB.reset();
    chain.lowpassSection.reset();
    chain.noiseSection.reset();
    chain.stylus.reset();

    // From a state of 0, silence would first put out the bare offset and then fade slowly at the 5
    // Hz corner, heard as a thump.
    for (auto& generator : chain.generators)
        generator.state = PlaybackChain::Generator::operatingPoint (generator.offset);

    // Makes the next traced frame restart the power smoother in measure(). The meter readings
    // themselves belong to the caller and are not cleared here; only the smoothers' previous
    // inputs are.
    chain.measurementReset = true;
    meterFrames.count = 0;
    for (auto* section : { &referenceCurve, &playedCurve, &loopCurve, &noiseCurve, &errorSmoother, &powerSmoother, &noisePowerSmoother })
        section->reset();
    distortionRatioX1 = noiseRatioX1 = 0.0;

    for (auto& loop : chain.noiseLoops)
    {
        loop.position = 0;
        loop.lastIndex = -1;
        loop.antiImagingFilter.reset();
    }
    for (auto& crackle : chain.crackleGenerators)
        crackle.reset();
    for (auto& clicks : chain.clickGenerators)
        clicks.reset();
    for (auto& wear : chain.wearGenerators)
        wear.reset();

    chain.fadePosition = chain.fadingOut ? 0 : chain.fadeLength;
    chain.updatePending = false;
    chain.deferralAllowed = false;

    unevenness.reset();
    outputEqualiser.reset();
}

//==============================================================================
void GroovePlayback::play (const GrooveFrames& groove, StereoBlock& out, bool defectsRun, double displacementPerUnit,
                           std::int32_t outputMode, double& distortionMeter, double& noiseMeter) noexcept
{
    // The histories must be complete before the first frame is traced, or the tracers would see a
    // groove with a gap in it.
    if (skippedFrames > 0)
        catchUpSkippedFrames();

    // A zero displacement turns the scale into 0, so the output is silent and no division by zero
    // occurs; 0.00005 m per unit gives 20000.
    const double perUnit = displacementPerUnit != 0.0 ? 1.0 / displacementPerUnit : 0.0;
    const int count = std::min (groove.numFrames, StereoBlock::capacity);
    for (int i = 0; i < count; ++i)
    {
        // A model change restarts the measurement: the frames before it are measured first.
        if (chain.modelChangeDue())
            measure (perUnit, defectsRun, distortionMeter, noiseMeter);
        out[i] = playFrame (groove.innerEdges[i], groove.outerEdges[i], groove.radii[i], groove.halfWidths[i], defectsRun,
                            perUnit, outputMode);
    }
    // Empties the batch at the end of the block, so meterFrames never carries frames into the next
    // one and its count stays within the capacity.
    measure (perUnit, defectsRun, distortionMeter, noiseMeter);
}

void GroovePlayback::skip (const GrooveFrames& groove, StereoBlock& out) noexcept
{
    const int count = std::min (groove.numFrames, StereoBlock::capacity);
    for (int i = 0; i < count; ++i)
    {
        const double inner = groove.innerEdges[i], outer = groove.outerEdges[i];
        dryRing.process ({ (inner + outer) / 2.0, (inner - outer) / 2.0 });
        // Stores the walls after the speed variation, which is the point where playFrame() feeds
        // the stylus and the interpolator.
        skippedWalls.process (unevenness.process ({ inner, outer }, false));
        out[i] = {};
    }
    // Counts in 64 bits and stops at the ring length, since older frames are overwritten anyway.
    // Entries from before this run of skipped frames are never replayed, because the count covers
    // only the newest ones.
    skippedFrames = (std::uint32_t) std::min ((std::uint64_t) skippedFrames + (std::uint64_t) std::max (count, 0),
                                              (std::uint64_t) skippedWalls.getLength());
}

void GroovePlayback::catchUpSkippedFrames() noexcept
{
    // Older skipped frames have left both histories by the time these have run through.
    const std::uint32_t length = skippedWalls.getLength();
    const std::uint32_t frames = std::min (skippedFrames, length);
    const StereoFrame* walls = skippedWalls.getSamples();
    // Finds the oldest frame still wanted: with length 40, write index 5 and 10 frames, (5 + 40 -
    // 10) % 40 = 35, so 35 to 39 and then 0 to 4 are read. Adding the length first keeps the
    // unsigned difference from wrapping, and the max avoids a modulo by zero for an empty ring.
    std::uint32_t index = (skippedWalls.getWriteIndex() + length - frames) % std::max (length, 1u);
    for (std::uint32_t i = 0; i < frames; ++i)
    {
        interpolator.push (walls[index]);
        if (++index == length)
            index = 0;

        // The centre sample goes in before the filtered one, the same order in which
        // traceAtTwiceTheRate() calls the tracers.
        const StereoFrame centre = interpolator.centre(), filtered = interpolator.filtered();
        for (size_t c = 0; c < 2; ++c)
        {
            chain.tracers[c].pushWall (centre[c]);
            chain.tracers[c].pushWall (filtered[c]);
        }
    }
    skippedFrames = 0;
}

StereoFrame GroovePlayback::playFrame (double innerEdge, double outerEdge, double radius, double halfWidth, bool defectsRun,
                                       double perUnit, std::int32_t outputMode) noexcept
{
    // The walls; once the edges have crossed (the cutter left the lacquer) both sit in the middle.
    const double middle = (innerEdge + outerEdge) / 2.0;
    // With the inner edge at 30, the outer at 10 and a half-width of 5, both walls start from the
    // middle 20 and end at 15 and 25.
    double a = (innerEdge <= outerEdge ? innerEdge : middle) - halfWidth;
    double b = (outerEdge < innerEdge ? middle : outerEdge) + halfWidth;

    StereoFrame pickup;
    if (chain.advanceModelChange())
    {
        // The frame of a deferred model change plays the delayed walls as they are.
        const StereoFrame delayed = unevenness.process ({ a, b }, false);
        // Going through the dry ring gives this frame the delay of the traced path. It bypasses
        // the tracers, generators and resonances and files nothing for the meters, and a
        // difference signal has nothing to show for it.
        pickup = dryRing.process ({ (delayed[0] + delayed[1]) / 2.0, (delayed[0] - delayed[1]) / 2.0 });
        if (pickupDelta)
            pickup = {};
    }
    else
    {
        // The wear is kept apart because it reaches both the dry reference and the played signal
        // and would largely cancel in their difference; measure() adds it to the played side.
        StereoFrame wear {};
        if (chain.wearEnabled)
        {
            wear = { LevelModel::evaluate (a, chain.wearGenerators[0]), LevelModel::evaluate (b, chain.wearGenerators[1]) };
            a += wear[0];
            b += wear[1];
        }

        StereoFrame defects {};
        if (defectsRun)
        {
            defects = surfaceDefects (halfWidth, radius);
            a += defects[0];
            b += defects[1];
        }

        const StereoFrame delayed = unevenness.process ({ a, b }, chain.noiseEnabled);

        // The comparison is with the radius of the last design, not of the last frame, so a slow
        // drift adds up: designed at 0.12000 m, the filter stays at 0.11995 and is redone at
        // 0.11985.
        if (std::abs (radius - chain.stylus.radius) >= stylusUpdateStep)
        {
            chain.stylus.radius = radius;
            chain.stylus.compute();
        }
        double stylusA = delayed[0], stylusB = delayed[1];
        chain.stylus.processFrame (stylusA, stylusB);

        // The reference is taken after the stylus filter, so the distortion meter sees what the
        // tracers and generators do and not the stylus filtering.
        const StereoFrame dry = dryRing.process ({ (stylusA + stylusB) / 2.0, (stylusA - stylusB) / 2.0 });
        const StereoFrame traced = traceAtTwiceTheRate ({ stylusA, stylusB }, radius);

        // The pickup's equaliser, its generator coils and the exact inverse of the equaliser.
        double first = traced[0] + traced[1], second = traced[0] - traced[1];
        // The equaliser and its inverse cancel for a linear signal; between them they only set how
        // hard each frequency drives the generators' curve.
        chain.pickupEq.processFrame (first, second);
        first = generate (chain.generators[0], first);
        second = generate (chain.generators[1], second);
        chain.inverseEq.processFrame (first, second);

        double mid = (first + second) / 2.0, side = (first - second) / 2.0;

        auto& meter = meterFrames;
        // The restart flag is read only for the first frame of a batch, which is why play()
        // measures the earlier frames before a model change.
        if (meter.count == 0)
            meter.restartsAtFirst = chain.measurementReset;
        const auto frame = (size_t) meter.count++;
        meter.dry[frame] = dry;
        meter.played[frame] = { mid, side };
        meter.wear[frame] = wear;
        if (defectsRun)
        {
            StereoFrame loop {};
            // The loop noise joins after the played frame has been filed, so it does not count as
            // distortion. The loops stand still while only the difference is output.
            if (! pickupDelta && chain.noiseEnabled)
            {
                loop = { playNoiseLoop (chain.noiseLoops[0]), playNoiseLoop (chain.noiseLoops[1]) };
                loopCurve.processFrame (loop[0], loop[1]);
                loop = { loop[0] * chain.noiseLevel, loop[1] * chain.noiseLevel };
                mid += loop[0];
                side += loop[1];
            }

            // Loop noise is (mid, side) and the defects are walls, so it is converted first: a
            // loop of (3, 1) adds 4 to one wall and 2 to the other.
            meter.noise[frame] = { defects[0] + loop[0] + loop[1], defects[1] + loop[0] - loop[1] };
        }

        pickup = pickupDelta ? StereoFrame { traced[0] - dry[0], traced[1] - dry[1] } : StereoFrame { mid, side };

        // Resonances of mid and side, then the two coils at their angles.
        const double resonantMid = chain.resonanceA.processSample (pickup[0]);
        const double resonantSide = chain.resonanceB.processSample (pickup[1]);
        const auto& [sin1, cos1, sin2, cos2] = chain.coilAngles;
        // Sum and difference of the coils mid·sin1 + side·cos1 and mid·sin2 - side·cos2. With both
        // at 45 degrees, every sine and cosine is 0.7071 and mid and side pass unchanged.
        pickup = { (resonantMid * (sin1 + sin2) + resonantSide * (cos1 - cos2)) * halfSqrt2,
                   (resonantSide * (cos1 + cos2) + resonantMid * (sin1 - sin2)) * halfSqrt2 };
        // Cleared only after a traced frame, so a restart requested during a bypassed frame still
        // reaches the next one.
        chain.measurementReset = false;
    }

    return outputEqualiser.process ({ (pickup[0] + pickup[1]) * perUnit, (pickup[0] - pickup[1]) * perUnit }, outputMode);
}

StereoFrame GroovePlayback::surfaceDefects (double halfWidth, double radius) noexcept
{
    StereoFrame dust {}, noise {};

    if (chain.dustEnabled)
    {
        // The second channel hears its crackle and clicks inverted.
        double left = chain.clickGenerators[0].process() + chain.crackleGenerators[0].process (halfWidth, radius);
        double right = -chain.clickGenerators[1].process() - chain.crackleGenerators[1].process (halfWidth, radius);
        chain.lowpassSection.processFrame (left, right);
        dust = { left * chain.dustLevel, right * chain.dustLevel };
    }

    if (chain.noiseEnabled)
    {
        // Each channel averages three draws of its own, which brings the distribution closer to a
        // bell curve than a single draw.
        double draws[6];
        for (auto& draw : draws)
            draw = SurfaceRandom::bipolar (whiteNoise.stepMasked()) * whiteNoiseSpread;
        double left = (draws[0] + draws[1] + draws[2]) / 3.0 * chain.noiseLevel;
        double right = (draws[3] + draws[4] + draws[5]) / 3.0 * chain.noiseLevel;
        chain.noiseSection.processFrame (left, right);
        noise = { left, right };
    }

    double left = dust[0] + noise[0], right = dust[1] + noise[1];
    // Runs even when dust and noise are both off, so the equaliser's tail can ring out.
    chain.cartridgeEq.processFrame (left, right);
    return { left, right };
}

StereoFrame GroovePlayback::traceAtTwiceTheRate (StereoFrame stylusFrame, double radius) noexcept
{
    interpolator.push (stylusFrame);
    const StereoFrame centre = interpolator.centre(), filtered = interpolator.filtered();

    auto& [first, second] = chain.tracers;
    // The tracers keep a history, so the on-phase pair has to be traced before the pair that lies
    // between frames.
    const auto [x1, x2] = TrackingGeometry::trackingErrors (first, second, centre[0], centre[1], radius);
    const auto [y1, y2] = TrackingGeometry::trackingErrors (first, second, filtered[0], filtered[1], radius);

    StereoFrame onPhase { (x1 + x2) / 2.0, (x1 - x2) / 2.0 };
    StereoFrame between { (y1 + y2) / 2.0, (y1 - y2) / 2.0 };
    // The swap stores the current pair and hands out the previous one, a delay of one frame.
    if (tracerParity)
        std::swap (between, parityDelay);
    onPhase = centreDelay.process (onPhase);

    // Apart from the centre, a half-band kernel's taps are zero at the on-phase positions, so only
    // the pairs between frames are pushed and the delayed on-phase pair is added through the
    // centre tap.
    decimator.push (between);
    const StereoFrame sum = decimator.filtered();
    const double centreTap = decimator.getCentreTap();
    return { onPhase[0] * centreTap + sum[0], onPhase[1] * centreTap + sum[1] };
}

void GroovePlayback::measure (double perUnit, bool defectsRun, double& distortionMeter, double& noiseMeter) noexcept
{
    auto& meter = meterFrames;
    const int count = meter.count;
    // The count is cleared up front, so the batch is forgotten on every path out; an empty batch
    // leaves both readings as they are.
    meter.count = 0;
    if (count == 0)
        return;

    // The stylus output as cut, weighted, back on the walls and in programme units.
    StereoBlock reference, played, errors, powers;
    for (int i = 0; i < count; ++i)
        reference[i] = meter.dry[(size_t) i];
    referenceWeighting.processInterleaved (reference.interleaved(), count);
    for (int i = 0; i < count; ++i)
        reference[i] = { reference[i][0] + reference[i][1], reference[i][0] - reference[i][1] };
    referenceCurve.processInterleaved (reference.interleaved(), count);

    // What the pickup played, weighted the same way, with the wear it added.
    for (int i = 0; i < count; ++i)
        played[i] = meter.played[(size_t) i];
    playedWeighting.processInterleaved (played.interleaved(), count);
    for (int i = 0; i < count; ++i)
    {
        const StereoFrame wear = meter.wear[(size_t) i];
        played[i] = { played[i][0] + played[i][1] + wear[0], played[i][0] - played[i][1] + wear[1] };
    }
    playedCurve.processInterleaved (played.interleaved(), count);

    for (int i = 0; i < count; ++i)
        for (size_t c = 0; c < 2; ++c)
        {
            // A played level of 0.5 against a reference of 0.4 gives a power of 0.25 and an error
            // of 0.01.
            const double level = played[i][c] * perUnit, difference = level - reference[i][c] * perUnit;
            powers[i][c] = level * level;
            errors[i][c] = difference * difference;
        }

    if (meter.restartsAtFirst)
    {
        // Starting the power at its first value keeps the divisor from having to climb from zero.
        // A silent first frame offers no such value, so the smoother is then just cleared.
        if ((powers[0][0] != 0.0 || powers[0][1] != 0.0) && 1.0 - powerSmoother.a1 - powerSmoother.a2 != 0.0)
            settle (powerSmoother, powers[0]);
        else
            powerSmoother.reset();
    }
    errorSmoother.processInterleaved (errors.interleaved(), count);
    powerSmoother.processInterleaved (powers.interleaved(), count);

    // The ratio fades in over the ramp after a model change.
    auto& position = chain.measurementRampPosition;
    for (int i = 0; i < count; ++i)
    {
        double ratio = 0.0;
        // At position 0 the ratio stays 0 without being worked out. Halfway along the ramp a ratio
        // of 0.04 counts as 0.02.
        if (position != 0)
        {
            ratio = meanPowerRatio (errors[i], powers[i]);
            if (position < measurementRampLength)
                ratio *= (double) position / (double) measurementRampLength;
        }
        // The position is unsigned, so the falling ramp has to stop at 0 or it would wrap round.
        if (chain.measurementRampFalling)
            position -= position > 0 ? 1 : 0;
        else if (position < measurementRampLength)
            ++position;

        // The caller's reading doubles as the smoother's previous output, so the same variable
        // must be passed back unchanged in the next block.
        distortionMeter = ratioSmoother.step (ratio, distortionRatioX1, distortionMeter);
    }

    // Without defects no noise was filed for these frames, so the noise reading keeps its last
    // value.
    if (! defectsRun)
        return;

    // The noise on the walls against what the pickup played, through the inverse cutting curve.
    StereoBlock noise;
    for (int i = 0; i < count; ++i)
        noise[i] = meter.noise[(size_t) i];
    noiseCurve.processInterleaved (noise.interleaved(), count);
    VectorOps::multiply (noise.interleaved(), perUnit, (size_t) (2 * count));
    noiseWeighting.processInterleaved (noise.interleaved(), count);
    for (int i = 0; i < count; ++i)
        noise[i] = { noise[i][0] * noise[i][0], noise[i][1] * noise[i][1] };
    noisePowerSmoother.processInterleaved (noise.interleaved(), count);

    for (int i = 0; i < count; ++i)
    {
        const double noisePower = (noise[i][0] + noise[i][1]) / 2.0;
        const double playedPower = (powers[i][0] + powers[i][1]) / 2.0;
        // Putting the noise itself in the divisor caps the ratio at 1: noise 0.02 against played
        // 0.08 gives 0.25, while 0.08 against 0.02 gives 1. The floor keeps silence from dividing
        // by zero.
        const double ratio = noisePower / std::max ({ playedPower, noisePower, meterPowerFloor });
        noiseMeter = ratioSmoother.step (ratio, noiseRatioX1, noiseMeter);
    }
}
