/*
 * Checks the resampler kernels against a freshly designed prototype, then the running filters
 * against results worked out independently: direct convolution, impulses, and tones at each host
 * rate. The kernel test reads one shared const design. Tests that process audio build their own
 * upsampler or decimator, because processing moves the write index and history, and a used one
 * would not start from silence. The round-trip tests pass through a helper that feeds each
 * upsampled block straight to the decimator, so both filters advance by the same number of host
 * frames.
 */
#include "dsp/WindowedSincFir.h"
#include "engine/ResamplerSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

namespace
{
const ResamplerSets& designedSets()
{
    // Designed once, on the first call. A failed design is therefore reported in whichever test
    // calls first. EXPECT is used because a fatal ASSERT needs a void function, and this lambda
    // returns a value.
    static const ResamplerSets sets = [] {
        ResamplerSets s;
        EXPECT_TRUE (designResamplerSets (s));
        return s;
    }();
    return sets;
}

// A fixed seed gives repeatable input, and independent left and right values expose any mix-up of
// channels.
std::vector<StereoFrame> noise (std::size_t frames, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<double> value (-1.0, 1.0);
    std::vector<StereoFrame> signal (frames);
    for (auto& frame : signal)
        frame = { value (random), value (random) };
    return signal;
}

// Up and back down through one set in sub-blocks of `blockFrames` host frames.
std::vector<StereoFrame> roundTrip (ResamplerSet& set, const std::vector<StereoFrame>& input,
                                    std::uint32_t blockFrames, std::vector<StereoFrame>* upsampled = nullptr)
{
    const std::uint32_t factor = set.upsampler.getFactor();
    std::vector<StereoFrame> up ((std::size_t) blockFrames * factor);
    std::vector<StereoFrame> output (input.size());

    for (std::size_t start = 0; start < input.size(); start += blockFrames)
    {
        // The last block may be short: 400 frames in blocks of 32 make twelve full blocks and one
        // of 16. blockFrames must not be zero, or the loop never advances.
        const auto n = (std::uint32_t) std::min<std::size_t> (blockFrames, input.size() - start);
        set.upsampler.process (&input[start], up.data(), n);
        set.decimatorMain.process (up.data(), &output[start], n);
        // Only the first n * factor frames belong to this block; after a short block the rest of
        // the buffer still holds older output.
        if (upsampled != nullptr)
            upsampled->insert (upsampled->end(), up.begin(), up.begin() + (std::ptrdiff_t) n * factor);
    }
    return output;
}

// Complex amplitude of the component at cycles / period (cycles per frame) over whole periods;
// the phase is reduced exactly, so that no rounding of a large phase leaks other components in.
std::complex<double> amplitudeAt (const std::vector<StereoFrame>& signal, std::size_t from, std::int64_t cycles, std::int64_t period)
{
    // Correlates the left channel with a rotating phasor. A real sine puts half its amplitude at
    // the positive frequency, hence the factor 2 / N. The measured span must hold whole periods of
    // every component present, otherwise the other tones do not cancel.
    std::complex<double> sum;
    for (std::size_t i = from; i < signal.size(); ++i)
        sum += signal[i][0] * std::polar (1.0, -2.0 * M_PI * (double) (cycles * (std::int64_t) i % period) / (double) period);
    return sum * (2.0 / (double) (signal.size() - from));
}

double sineAt (std::int64_t cycles, std::int64_t period, std::size_t i)
{
    return std::sin (2.0 * M_PI * (double) (cycles * (std::int64_t) i % period) / (double) period);
}

// For amplitude ratios, not powers. A ratio of zero gives minus infinity, which still passes an
// upper bound.
double decibels (double ratio) { return 20.0 * std::log10 (ratio); }
} // namespace

TEST (ResamplerSet, PhasesAndDecimatorKernelsOfEverySet)
{
    struct Case
    {
        std::vector<std::uint32_t> phaseCounts;
        bool pureDelay;
        std::uint32_t decimatorTaps;
        double phaseSumTolerance; // the DC leak of a phase is the image of DC
    };
    // Rows follow the order of the sets and are picked by index, and each row needs one phase
    // count per factor step. Counts are of stored taps and can be below the phase length: 173 taps
    // at factor 2 give a phase length of 87, but 86 taps are expected.
    const Case cases[] = {
        { { 86, 86 }, true, 172, 2e-9 },
        { { 86, 86, 86, 86 }, true, 344, 2e-9 },
        { { 26, 24 }, false, 51, 2e-9 }, // the window's ends are tiny but not zero
        { { 86, 86, 86, 86, 86, 86, 86, 86 }, true, 688, 2e-9 },
        { { 26, 25, 24, 25 }, false, 101, 2e-9 },
        { { 12, 10 }, false, 23, 5e-5 }, // only 23 taps
    };

    const auto& sets = designedSets();
    for (std::size_t k = 0; k < sets.size(); ++k)
    {
        const auto& design = resamplerSetDesigns[k];
        const auto& up = sets[k].upsampler;
        const auto prototype = designWindowedSincFir (design.prototypeLength, resamplerWindow, 2.0 * design.factor);

        // Fatal, because the phase loop below uses the design's factor to index the upsampler's
        // phases.
        ASSERT_EQ (up.getFactor(), design.factor) << k;
        EXPECT_EQ (up.getPrototypeLength(), design.prototypeLength) << k;
        // Division rounded up: 345 taps at factor 4 give 348 / 4 = 87.
        EXPECT_EQ (up.getPhaseLength(), (design.prototypeLength + design.factor - 1) / design.factor) << k;
        EXPECT_EQ (up.getWriteIndex(), up.getPhaseLength()) << k;
        EXPECT_EQ (up.isPureDelayPhase(), cases[k].pureDelay) << k;

        for (std::uint32_t p = 0; p < design.factor; ++p)
        {
            const FirStage& phase = up.getPhase (p);
            EXPECT_EQ (phase.getTapCount(), cases[k].phaseCounts[p]) << k << " phase " << p;
            // Each phase takes about 1 / F of the prototype's unit sum and is scaled by F, so a
            // constant input comes out at the same level from every phase.
            const double sum = std::accumulate (phase.getTaps(), phase.getTaps() + phase.getTapCount(), 0.0);
            EXPECT_NEAR (sum, 1.0, cases[k].phaseSumTolerance) << k << " phase " << p;
        }

        if (up.isPureDelayPhase())
        {
            // With an odd length this is the middle tap. It falls in phase 0 when it is a multiple
            // of the factor: for 173 taps at factor 2, tap 86 is tap 43 of phase 0. The
            // comparisons are exact, so the prototype must be designed with the same arguments as
            // the set.
            const std::uint32_t centre = design.prototypeLength / 2;
            EXPECT_EQ (up.getCentreTap(), design.factor * prototype[centre]) << k;
            const FirStage& phase0 = up.getPhase (0);
            const std::uint32_t middle = phase0.getTapCount() / 2;
            EXPECT_EQ (phase0.getTaps()[middle], up.getCentreTap()) << k;
            for (std::uint32_t i = 0; i < phase0.getTapCount(); ++i)
                EXPECT_EQ (phase0.getTaps()[i], i == middle ? up.getCentreTap() : 0.0) << k << " tap " << i;
        }

        // The second decimator is examined only here; the processing tests run the main one or
        // build their own.
        for (const auto* decimator : { &sets[k].decimatorMain, &sets[k].decimatorSecond })
        {
            const FirStage& stage = decimator->getStage();
            EXPECT_EQ (decimator->getFactor(), design.factor) << k;
            EXPECT_EQ (stage.getTapCount(), cases[k].decimatorTaps) << k;
            EXPECT_EQ (stage.getHistoryLength(), design.prototypeLength) << k;
            EXPECT_EQ (decimator->getWriteIndex(), design.prototypeLength) << k;
            // No scaling by F here: the decimator keeps the prototype's unit sum, while the
            // upsampler's gain makes up for the stuffed zeros.
            EXPECT_NEAR (std::accumulate (stage.getTaps(), stage.getTaps() + stage.getTapCount(), 0.0), 1.0, 1e-14) << k;
        }
    }

    // Set 2 keeps its last tap: the seven-term window ends at about 6.3e-8, not at 0.
    const FirStage& set2 = designedSets()[2].decimatorMain.getStage();
    EXPECT_GT (std::abs (set2.getTaps()[50]), 0.0);
}

TEST (PolyphaseUpsampler, MatchesTheZeroStuffedConvolutionAcrossHistoryWraps)
{
    // Block sizes include 1, divisors of the phase lengths (so that w reaches exactly 0) and
    // random sizes; sizes above 32 take the frame path.
    std::mt19937 random (3);
    std::uniform_int_distribution<std::uint32_t> blockSize (1, 32);
    std::uniform_int_distribution<std::uint32_t> largeSize (33, 700);
    const auto input = noise (3000, 11);

    for (std::size_t k = 0; k < resamplerSetDesigns.size(); ++k)
    {
        const auto& design = resamplerSetDesigns[k];
        const std::uint32_t factor = design.factor, length = design.prototypeLength;
        const auto prototype = designWindowedSincFir (length, resamplerWindow, 2.0 * factor);

        // out[i F + p] = F Σ_j h[j] z[i F + p − j], z being the input with F − 1 zeros per frame.
        std::vector<StereoFrame> expected (input.size() * factor);
        // Only taps that meet a real input frame are summed, so j starts at n % factor and steps
        // by factor. At factor 4, n = 10 uses taps 2, 6 and 10 with input frames 2, 1 and 0. The
        // bound j <= n treats everything before the start as silence.
        for (std::size_t n = 0; n < expected.size(); ++n)
            for (std::uint32_t j = n % factor; j < length && j <= n; j += factor)
                for (std::size_t c = 0; c < 2; ++c)
                    expected[n][c] += factor * prototype[j] * input[(n - j) / factor][c];

        for (int pattern = 0; pattern < 4; ++pattern)
        {
            ResamplerSet set;
            ASSERT_TRUE (set.design (length, factor, resamplerWindow));
            auto& up = set.upsampler;
            std::vector<StereoFrame> output (expected.size());

            for (std::size_t start = 0; start < input.size();)
            {
                // The write index starts at the phase length and falls by one per frame. Pattern 1
                // thus steps by 2 from an even length such as 26 and by 1 from an odd one such as
                // 87, landing on 0 either way.
                std::uint32_t n = pattern == 0 ? 1u
                                  : pattern == 1 ? (up.getPhaseLength() % 2 == 0 ? 2u : 1u)
                                  : pattern == 2 ? blockSize (random)
                                                 : largeSize (random);
                n = (std::uint32_t) std::min<std::size_t> (n, input.size() - start);
                const std::uint32_t before = up.getWriteIndex();
                up.process (&input[start], &output[start * factor], n);
                // From index 0 the next frame wraps the history, so the simple step down is
                // checked only above 0.
                if (n == 1 && before > 0)
                {
                    EXPECT_EQ (up.getWriteIndex(), before - 1);
                }
                start += n;
            }

            double worst = 0.0;
            for (std::size_t n = 0; n < expected.size(); ++n)
                for (std::size_t c = 0; c < 2; ++c)
                    worst = std::max (worst, std::abs (output[n][c] - expected[n][c]));
            EXPECT_LT (worst, 1e-13) << "set " << k << " pattern " << pattern;
        }
    }
}

TEST (PolyphaseUpsampler, BlockAndFramePathsAgreeExactly)
{
    const auto input = noise (2000, 5);
    ResamplerSet blocks, frames;
    ASSERT_TRUE (blocks.design (345, 4, resamplerWindow));
    ASSERT_TRUE (frames.design (345, 4, resamplerWindow));

    std::vector<StereoFrame> viaBlocks (input.size() * 4), viaFrames (input.size() * 4);
    // 25 stays within the 32-frame limit of the block path and 400 exceeds it. Both divide 2000,
    // so no short last block is needed. The results must match bit for bit, with no tolerance.
    for (std::size_t start = 0; start < input.size(); start += 25)
        blocks.upsampler.process (&input[start], &viaBlocks[start * 4], 25);
    for (std::size_t start = 0; start < input.size(); start += 400)
        frames.upsampler.process (&input[start], &viaFrames[start * 4], 400);

    EXPECT_EQ (viaBlocks, viaFrames);
}

TEST (PolyphaseUpsampler, PureDelayPhaseIsTheScaledInputDelayedByHalfItsLength)
{
    ResamplerSet set;
    ASSERT_TRUE (set.design (173, 2, resamplerWindow));
    const auto& up = set.upsampler;
    ASSERT_TRUE (up.isPureDelayPhase());
    const std::uint32_t delay = up.getPhase (0).getTapCount() / 2;
    ASSERT_EQ (delay, 43u);

    const auto input = noise (300, 9);
    std::vector<StereoFrame> output (input.size() * 2);
    for (std::size_t start = 0; start < input.size(); start += 30)
        set.upsampler.process (&input[start], &output[start * 2], 30);

    // Even output frames come from phase 0. Frame 2 * 50 must be exactly the centre tap times
    // input frame 7, and the first 43 such frames must be zero; odd frames are not checked.
    for (std::size_t i = 0; i < input.size(); ++i)
        for (std::size_t c = 0; c < 2; ++c)
            EXPECT_EQ (output[2 * i][c], i < delay ? 0.0 : up.getCentreTap() * input[i - delay][c]) << i;
}

TEST (PolyphaseDecimator, OutputDependsOnTheInputUpToTheFirstFrameOfItsGroup)
{
    for (std::size_t k : { 0u, 3u, 4u })
    {
        const auto& design = resamplerSetDesigns[k];
        const std::uint32_t factor = design.factor;
        const auto prototype = designWindowedSincFir (design.prototypeLength, resamplerWindow, 2.0 * factor);

        for (std::uint32_t m : { 0u, 5u, 200u })
        {
            PolyphaseDecimator decimator;
            ASSERT_TRUE (decimator.setup (prototype.data(), design.prototypeLength, factor));

            std::vector<StereoFrame> input ((std::size_t) (m + 200) * factor);
            // The impulse sits one frame after the first of group m, just too late for output m.
            // At factor 4 and m = 5 it is frame 21: output 5 would need tap 20 - 21 = -1 and stays
            // zero, output 6 gets tap 24 - 21 = 3. The opposite signs reveal swapped or mixed
            // channels.
            input[(std::size_t) m * factor + 1] = { 1.0, -1.0 };
            std::vector<StereoFrame> output (m + 200);
            decimator.process (input.data(), output.data(), (std::uint32_t) output.size());

            // y_j = Σ h[i] x[j F − i]: the impulse first shows at output m + 1, as tap F − 1.
            for (std::uint32_t j = 0; j < output.size(); ++j)
            {
                // Signed arithmetic is needed, since the tap number is negative for outputs before
                // the impulse.
                const std::int64_t tap = (std::int64_t) j * factor - ((std::int64_t) m * factor + 1);
                const double expected = tap >= 0 && tap < decimator.getStage().getTapCount() ? prototype[(std::size_t) tap] : 0.0;
                EXPECT_EQ (output[j][0], expected) << k << " m " << m << " j " << j;
                EXPECT_EQ (output[j][1], -expected) << k << " m " << m << " j " << j;
            }
        }
    }
}

TEST (ResamplerSet, RoundTripDelaysByWholeHostFramesWithASymmetricResponse)
{
    // Host frames, one entry per set. Each symmetric filter delays by half its length: 345 taps
    // give 172 frames at four times the rate, so both together give 344, or 86 host frames.
    const std::uint32_t expectedDelays[] = { 86, 86, 25, 86, 25, 11 };

    for (std::size_t k = 0; k < resamplerSetDesigns.size(); ++k)
    {
        ResamplerSet set;
        ASSERT_TRUE (set.design (resamplerSetDesigns[k].prototypeLength, resamplerSetDesigns[k].factor, resamplerWindow));
        std::vector<StereoFrame> input (400);
        input[0] = { 1.0, 1.0 };
        const auto output = roundTrip (set, input, 32);

        const std::uint32_t delay = expectedDelays[k];
        double sum = 0.0;
        std::size_t peak = 0;
        for (std::size_t i = 0; i < output.size(); ++i)
        {
            sum += output[i][0];
            if (std::abs (output[i][0]) > std::abs (output[peak][0]))
                peak = i;
        }
        EXPECT_EQ (peak, delay) << k;
        EXPECT_NEAR (sum, 1.0, 2e-9) << k;
        for (std::uint32_t d = 1; d <= delay; ++d)
            EXPECT_NEAR (output[delay - d][0], output[delay + d][0], 1e-15) << k << " " << d;
        // The response spans delay frames on each side of its peak, so with a delay of 86
        // everything from frame 173 on must be exactly zero.
        for (std::size_t i = 2 * delay + 1; i < output.size(); ++i)
            EXPECT_EQ (output[i][0], 0.0) << k << " " << i;
    }
}

TEST (ResamplerSet, PassBandLevelAndImageRejectionAtEachHostRate)
{
    // Tones on multiples of 100 Hz, measured over whole periods of every one of them.
    struct Case
    {
        std::int64_t hostRate;
        double imageRejectionDb;
    };
    const Case cases[] = { { 44100, 180 }, { 44100, 180 }, { 88200, 180 }, { 44100, 180 }, { 88200, 180 }, { 176400, 90 } };
    const std::int64_t tones[] = { 100, 1000, 3100, 10000, 20000 };
    const double toneAmplitude = 0.1;

    for (std::size_t k = 0; k < resamplerSetDesigns.size(); ++k)
    {
        const std::int64_t rate = cases[k].hostRate;
        const std::uint32_t factor = resamplerSetDesigns[k].factor;
        // At factor 2 the round-trip response lasts as many host frames as the prototype has taps,
        // and less at higher factors. Skipping this many frames leaves only the steady tones.
        const auto settle = (std::size_t) resamplerSetDesigns[k].prototypeLength; // host frames
        // The measured part is four periods of 100 Hz, 1764 frames at 44100, which is a whole
        // number of periods for every tone.
        std::vector<StereoFrame> input (settle + 4 * (std::size_t) rate / 100);
        for (std::size_t i = 0; i < input.size(); ++i)
            for (auto f : tones)
                input[i][0] += toneAmplitude * sineAt (f, rate, i);

        ResamplerSet set;
        ASSERT_TRUE (set.design (resamplerSetDesigns[k].prototypeLength, factor, resamplerWindow));
        std::vector<StereoFrame> upsampled;
        const auto output = roundTrip (set, input, 32, &upsampled);

        for (auto f : tones)
        {
            const double level = decibels (std::abs (amplitudeAt (output, settle, f, rate)) / toneAmplitude);
            // The looser limit applies to the 20 kHz tone alone, which lies nearest the band edge.
            EXPECT_NEAR (level, 0.0, f <= 10000 ? 0.003 : 0.04) << "set " << k << " at " << f << " Hz";
        }

        // Measured before decimation, at the raised rate, so start and period are both multiplied
        // by the factor. The first image of 1000 Hz lies at the host rate less 1000, 43100 Hz for
        // 44100, also a multiple of 100 Hz.
        const double tone = std::abs (amplitudeAt (upsampled, settle * factor, 1000, rate * factor));
        const double image = std::abs (amplitudeAt (upsampled, settle * factor, rate - 1000, rate * factor));
        EXPECT_NEAR (decibels (tone / toneAmplitude), 0.0, 0.003) << k;
        EXPECT_LT (decibels (image / tone), -cases[k].imageRejectionDb) << "set " << k;
    }
}
