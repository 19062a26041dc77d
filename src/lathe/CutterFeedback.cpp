/*
 * Imitates the signal a cutter head's feedback coil returns, one stereo block at a time.
 * configure() turns a rate and a seed into coefficients, and takeDesigns() copies such a set from
 * another instance; the running states are left to reset(). process() can first clip transients
 * against each channel's own level, then takes each channel through its recording curve, a split
 * whose upper part is saturated, the band limits and the playback curve. configure() has to come
 * first, because it gives the band cascades their stages.
 */
#include "lathe/CutterFeedback.h"

#include "dsp/AnalogSection.h"
#include "dsp/BiquadCoefficients.h"
#include "dsp/CookbookSections.h"
#include "dsp/EmphasisFilter.h"
#include "dsp/Lcg48.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double curveTolerance = 0.01;
constexpr double limiterShelfHz = 1400.0;
constexpr double limiterHeadroomDb = 30.0;
// A one-pole at this corner has a time constant of 1 / (2π × 39.79 Hz), which is 4 ms.
constexpr double limiterEnvelopeHz = 39.78873577297383;
constexpr double limiterFloor = 1.0e-6;

/** The band limits of the head: a second-order high-pass at f1 (Q 1), the product of
    first-order high-passes at f1 and f2, and a Butterworth low-pass at f3. Each part is
    prewarped at its own corner, so the corners stay where they are at every rate; the low-pass
    passes the signal through once its corner reaches half the rate. */
void designBand (BiquadCascade& band, double f1, double f2, double f3, double sampleRate)
{
    band.resizeStages (3);

    // Frequencies are normalised to f1, so the pole of the factor with r2 sits at 1/r2. With f1 =
    // 2.2 and f2 = 3.3, r2 is 0.667 and the pole lies at 1.5 × 2.2 = 3.3 Hz.
    const double r2 = f1 / f2;
    const AnalogSection highPasses[2] = {
        { 1.0, 0.0, 0.0, 1.0, 1.0, 1.0 },
        { r2, 0.0, 0.0, r2, 1.0 + r2, 1.0 },
    };
    const double k1 = bilinearPrewarp (f1 / sampleRate);
    for (size_t i = 0; i < 2; ++i)
        band.stages[i].setCoefficients (bilinearTransform (highPasses[i], k1));

    const AnalogSection lowPass { 0.0, 0.0, 1.0, 1.0, std::sqrt (2.0), 1.0 };
    band.stages[2].setCoefficients (f3 / sampleRate < 0.5 ? bilinearTransform (lowPass, bilinearPrewarp (f3 / sampleRate))
                                                          : BiquadCoefficients {});
}

/** (1 + s/ωa) / (1 + s/ωb), each first-order factor prewarped at its own corner. */
BiquadCoefficients shelfBetween (double fa, double fb, double gain, double sampleRate) noexcept
{
    const double ka = bilinearPrewarp (fa / sampleRate), kb = bilinearPrewarp (fb / sampleRate);
    // The feedback term is added when the section runs, hence the minus sign in front of (1 - kb).
    // At zero frequency the section passes exactly `gain`, whatever the corners.
    const double d = 1.0 + kb;
    return { gain * (1.0 + ka) / d, gain * (1.0 - ka) / d, 0.0, -(1.0 - kb) / d, 0.0 };
}
} // namespace

// The curve is odd but not bounded by 1: for large input it grows toward v / 28, and an input of
// 12.59 already gives about 1.03.
double CutterFeedback::saturate (double v) noexcept
{
    const double v2 = v * v, v4 = v2 * v2, v6 = v4 * v2;
    return v * (v6 + 378.0 * v4 + 17325.0 * v2 + 135135.0) / (28.0 * v6 + 3150.0 * v4 + 62370.0 * v2 + 135135.0);
}

void CutterFeedback::configure (double sampleRate, std::int32_t seed)
{
    // Every corner varies by 0.1 % to 1 % either way, drawn in a fixed order from the seed.
    Lcg48 draws ((std::int64_t) seed + 16);
    const auto vary = [&draws] (double value) { return value * (1.0 + draws.nextDeviation() / 100.0); };

    // Both channels draw from one generator, five values each, before drive and bias take theirs.
    // Adding, removing or reordering a draw changes every later value for the same seed.
    for (std::int32_t c = 0; c < 2; ++c)
    {
        auto& channel = channels[(size_t) c];
        const double subsonic = vary (3.3), highPass = vary (2.2), lowPass = vary (23000.0);
        const double split = vary (20000.0), saturationCorner = vary (1000.0);

        // The offsets 17 to 20 give each curve of each channel a seed of its own, apart from the
        // 16 used above.
        EmphasisFilter::designVariant (channel.recordingCurve, 4, seed + 17 + c, sampleRate, curveTolerance);
        EmphasisFilter::designVariant (channel.playbackCurve, 5, seed + 19 + c, sampleRate, curveTolerance);
        designBand (channel.band, highPass, subsonic, lowPass, sampleRate);
        // Where the split reaches half the rate no band lies above it: nothing goes to the
        // saturation, where the complementary design's fallback would send the whole signal.
        channel.saturationSplit = split / sampleRate < 0.5 ? designComplementaryHighpass (split, sampleRate)
                                                           : OnePoleCoefficients { 0.0, 0.0, 0.0 };
        channel.saturationHighPass = designComplementaryHighpass (saturationCorner, sampleRate);
    }

    drive = std::pow (10.0, (10.0 + 3.0 * draws.next()) / 20.0);
    bias = std::pow (10.0, (22.0 + 3.0 * draws.next()) / 20.0);
    saturatedBias = saturate (bias);

    envelope = designOnePoleLowpass (limiterEnvelopeHz, sampleRate);
    // These two shelves mirror each other, so the second undoes the first wherever the clip does
    // not act. Change their corner, gain and last argument together.
    raiseLows.setCoefficients (cookbook::lowShelf (limiterShelfHz / sampleRate, limiterHeadroomDb, 0.5));
    lowerLows.setCoefficients (cookbook::lowShelf (limiterShelfHz / sampleRate, -limiterHeadroomDb, 0.5));
    // The corners are a factor of ten apart: lows pass at -1 dB and highs end about 20 dB lower.
    limiterBand.setCoefficients (shelfBetween (500.48724242734386, 50.04872424273438, std::pow (10.0, -1.0 / 20.0), sampleRate));
}

// Copies section by section, because assigning whole objects would also overwrite the running
// states.
void CutterFeedback::takeDesigns (const CutterFeedback& designed) noexcept
{
    for (size_t c = 0; c < channels.size(); ++c)
    {
        auto& channel = channels[c];
        const auto& source = designed.channels[c];
        channel.recordingCurve.setCoefficients (source.recordingCurve.getCoefficients());
        channel.playbackCurve.setCoefficients (source.playbackCurve.getCoefficients());
        // The same rate gives the same stage count.
        for (size_t i = 0; i < std::min (channel.band.stages.size(), source.band.stages.size()); ++i)
            channel.band.stages[i].setCoefficients (source.band.stages[i].getCoefficients());
        channel.saturationSplit = source.saturationSplit;
        channel.saturationHighPass = source.saturationHighPass;
    }

    drive = designed.drive;
    bias = designed.bias;
    // Has to travel with `bias`; a mismatch would turn silence into a constant offset.
    saturatedBias = designed.saturatedBias;

    envelope = designed.envelope;
    raiseLows.setCoefficients (designed.raiseLows.getCoefficients());
    lowerLows.setCoefficients (designed.lowerLows.getCoefficients());
    limiterBand.setCoefficients (designed.limiterBand.getCoefficients());
}

void CutterFeedback::reset() noexcept
{
    for (auto& channel : channels)
    {
        channel.recordingCurve.reset();
        channel.playbackCurve.reset();
        channel.band.reset();
        channel.splitX1 = channel.splitY1 = channel.highPassX1 = channel.highPassY1 = 0.0;
    }
    envelopeX1 = envelopeY1 = {};
    raiseLows.reset();
    lowerLows.reset();
    limiterBand.reset();
}

void CutterFeedback::process (StereoBlock& block, bool limit) noexcept
{
    const int count = std::min (block.count, StereoBlock::capacity);

    if (limit)
    {
        const double headroom = std::pow (10.0, limiterHeadroomDb / 20.0);
        // Levels are taken before the block is filtered in place, so the raised lows do not lift
        // the ceiling.
        StereoFrame levels[StereoBlock::capacity];
        for (int i = 0; i < count; ++i)
            for (size_t c = 0; c < 2; ++c)
                levels[i][c] = envelope.step (std::abs (block[i][c]), envelopeX1[c], envelopeY1[c]);

        raiseLows.processInterleaved (block.interleaved(), count);
        for (int i = 0; i < count; ++i)
            for (size_t c = 0; c < 2; ++c)
            {
                // A level of 0.001 allows peaks up to about 0.0316. In silence the floor keeps the
                // division below away from zero.
                const double ceiling = std::max (levels[i][c] * headroom, limiterFloor);
                block[i][c] = std::clamp (block[i][c] / ceiling, -1.0, 1.0) * ceiling;
            }
        lowerLows.processInterleaved (block.interleaved(), count);
        limiterBand.processInterleaved (block.interleaved(), count);
    }

    for (size_t c = 0; c < 2; ++c)
    {
        auto& channel = channels[c];
        for (int i = 0; i < count; ++i)
        {
            const double recorded = channel.recordingCurve.processSample (block[i][c]);
            const double high = channel.saturationSplit.step (recorded, channel.splitX1, channel.splitY1);
            // Taking the remainder makes the two parts add up to `recorded` exactly.
            const double low = recorded - high;

            // Subtracting the saturated bias makes zero input give zero output, also when the
            // split is switched off by zero coefficients.
            const double saturated = (saturate (high * drive + bias) - saturatedBias) / drive;
            // The bias makes the curve lopsided, which shifts the mean of a signal; the high-pass
            // removes that shift. The low part joins afterwards and so bypasses both.
            const double x = channel.saturationHighPass.step (saturated, channel.highPassX1, channel.highPassY1) + low;

            block[i][c] = channel.playbackCurve.processSample (channel.band.processSample (x));
        }
    }
}
