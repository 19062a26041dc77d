/*
 * Tests filter design from the normalised analog prototype through the digital cascade to the
 * signal that comes out. Two helpers evaluate analog sections and digital cascades on the
 * frequency axis, so a design can be compared with closed-form gains without running samples.
 * Other tests run seeded noise and compare the filter memory before and after a redesign or a
 * copy, or check the stereo cascade against the mono one and against a difference equation written
 * out here. Frequencies passed to the digital helpers are fractions of the sample rate, so 0.5 is
 * the Nyquist frequency.
 */
#include "dsp/FilterDesign.h"

#include "dsp/BiquadCascade.h"
#include "dsp/ResponseFirFilter.h"
#include "support/SineResponse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace
{
// Evaluates the product of the section transfer functions at s = j * omega. The unit of omega is
// whatever the sections were written in: multiples of the half-power frequency for a prototype,
// rad/s for a physical description. An empty list gives a gain of 1.
std::complex<double> analogResponse (const std::vector<AnalogSection>& sections, double omega)
{
    const std::complex<double> s (0.0, omega);
    std::complex<double> h (1.0, 0.0);

    for (const auto& a : sections)
        h *= (a.b2 * s * s + a.b1 * s + a.b0) / (a.a2 * s * s + a.a1 * s + a.a0);
    return h;
}

std::complex<double> digitalResponse (const BiquadCascade& cascade, double f)
{
    std::complex<double> h (1.0, 0.0);

    for (const auto& stage : cascade.stages)
        h *= stage.getCoefficients().responseAt (f);
    return h;
}

// Same product as for the mono cascade. The overload is needed because the stereo cascade keeps
// its records in sections instead of stages.
std::complex<double> digitalResponse (const FilterCascade& cascade, double f)
{
    std::complex<double> h (1.0, 0.0);

    for (const auto& section : cascade.sections)
        h *= section.getCoefficients().responseAt (f);
    return h;
}

// About -3.0103 dB. The exact value matters because several checks allow only 1e-9 dB, which a
// rounded -3 would miss.
const double halfPowerDb = 10.0 * std::log10 (0.5);

// Leaves the cascade with non-zero memory by filtering interleaved stereo noise. The output is
// thrown away; callers look only at the state it leaves behind. The generator is reseeded on each
// call, so the input is repeatable.
void runNoise (FilterCascade& cascade, int frames)
{
    std::mt19937 random (7);
    std::uniform_real_distribution<double> noise (-1.0, 1.0);
    std::vector<double> block (2 * (size_t) frames);

    for (auto& x : block)
        x = noise (random);
    cascade.processInterleaved (block.data(), frames);
}

// Plain snapshot of one section's memory for both channels. Copying a FilterSection would not do
// as a snapshot, because its copies start from zero state.
struct State
{
    double x1[2], x2[2], y1[2], y2[2];
};

State stateOf (const FilterSection& s)
{
    return { { s.x1[0], s.x1[1] }, { s.x2[0], s.x2[1] }, { s.y1[0], s.y1[1] }, { s.y2[0], s.y2[1] } };
}

bool isZero (const State& s)
{
    for (int c = 0; c < 2; ++c)
        if (s.x1[c] != 0.0 || s.x2[c] != 0.0 || s.y1[c] != 0.0 || s.y2[c] != 0.0)
            return false;
    return true;
}

// Compares exactly and without a tolerance: state that is kept across a redesign has to be the
// same numbers, not recomputed ones.
bool sameState (const State& a, const State& b)
{
    for (int c = 0; c < 2; ++c)
        if (a.x1[c] != b.x1[c] || a.x2[c] != b.x2[c] || a.y1[c] != b.y1[c] || a.y2[c] != b.y2[c])
            return false;
    return true;
}
} // namespace

TEST (AnalogPrototype, HalfPowerAtOneAndSixtyDecibelStopbandFromK)
{
    // With a squared gain of 1 / (1 + r^2), r = sqrt(1e6 - 1) gives exactly 1e-6, which is -60 dB.
    // The matching r at the half-power point is 1.
    const double stopbandRatio = std::sqrt (1.0e6 - 1.0);
    const struct
    {
        int sections;
        double k;
    } cases[] = { { 2, 3.4185 }, { 4, 1.4863 }, { 6, 1.2074 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sections);
        const auto prototype = designAnalogPrototype (c.sections);
        ASSERT_EQ (prototype.size(), (size_t) c.sections);

        // The stopband edge for a filter of order 2 * sections. For 4 sections acosh(r) is about
        // 7.601, an eighth of that is 0.950, and its cosh is 1.4863, the value in the table. More
        // sections bring the edge closer to 1.
        const double k = std::cosh (std::acosh (stopbandRatio) / (2.0 * c.sections));
        EXPECT_NEAR (k, c.k, 5.0e-5);
        EXPECT_NEAR (decibels (analogResponse (prototype, 0.0)), 0.0, 1.0e-12);
        EXPECT_NEAR (decibels (analogResponse (prototype, 1.0)), halfPowerDb, 1.0e-9);
        EXPECT_NEAR (decibels (analogResponse (prototype, k)), -60.0, 1.0e-6);

        // The equiripple stopband never rises above -60 dB beyond k.
        double worst = -1000.0;
        // The step is a ratio, so the roughly 13800 points are spread evenly over three decades
        // and the ripples just above k are sampled as densely as the far stopband.
        for (double omega = k; omega < 1000.0 * k; omega *= 1.0005)
            worst = std::max (worst, decibels (analogResponse (prototype, omega)));
        EXPECT_LE (worst, -60.0 + 1.0e-6);

        // ... and the passband falls monotonically up to the half-power point.
        double previous = 1.0;
        // Starts from the DC gain of 1 and compares each point with the one before it. The 1e-15
        // allows for rounding where the curve is almost flat near zero.
        for (double omega = 0.0; omega <= 1.0; omega += 0.001)
        {
            const double magnitude = std::abs (analogResponse (prototype, omega));
            ASSERT_LE (magnitude, previous + 1.0e-15) << omega;
            previous = magnitude;
        }
    }

    // Zero and negative section counts are valid input and give an empty prototype.
    EXPECT_TRUE (designAnalogPrototype (0).empty());
    EXPECT_TRUE (designAnalogPrototype (-3).empty());
}

TEST (AnalogPrototype, HighPassMirrorsTheLowPassAndReversingTwiceIsTheIdentity)
{
    const auto lowPass = designAnalogPrototype (4);
    const auto highPass = buildAnalogSections (lowPass);

    // Replacing s by 1/s turns the low-pass into a high-pass, so its gain at omega has to reappear
    // at 1/omega. For example the stopband edge at 1.4863 moves to about 0.6728, and the
    // half-power point at 1 stays where it is.
    for (double omega : { 0.01, 0.3, 1.0, 1.4863, 5.0 })
        EXPECT_NEAR (std::abs (analogResponse (highPass, 1.0 / omega)), std::abs (analogResponse (lowPass, omega)), 1.0e-12);

    // The checks below are exact, so reversing a section has to move its coefficients without any
    // arithmetic that could round them.
    const auto twice = buildAnalogSections (highPass);
    ASSERT_EQ (twice.size(), lowPass.size());
    for (size_t i = 0; i < lowPass.size(); ++i)
    {
        EXPECT_EQ (twice[i].b2, lowPass[i].b2);
        EXPECT_EQ (twice[i].b1, lowPass[i].b1);
        EXPECT_EQ (twice[i].b0, lowPass[i].b0);
        EXPECT_EQ (twice[i].a2, lowPass[i].a2);
        EXPECT_EQ (twice[i].a1, lowPass[i].a1);
        EXPECT_EQ (twice[i].a0, lowPass[i].a0);
    }
    EXPECT_TRUE (buildAnalogSections ({}).empty());
}

TEST (DesignBiquadCascade, PrewarpedResponseAndPhysicalDescription)
{
    const double sampleRate = 48000.0, f = 1000.0 / sampleRate;
    const auto prototype = buildAnalogSections (designAnalogPrototype (4));
    FilterCascade cascade;
    std::vector<AnalogSection> analog;
    designBiquadCascade (prototype, cascade, analog, f, sampleRate);

    ASSERT_EQ (cascade.numSections, 4);
    ASSERT_EQ (cascade.sections.size(), 4u);
    EXPECT_NEAR (decibels (digitalResponse (cascade, f)), halfPowerDb, 1.0e-9);
    // The bilinear transform maps the Nyquist frequency to infinite analog frequency, where the
    // high-pass has unity gain.
    EXPECT_NEAR (decibels (digitalResponse (cascade, 0.5)), 0.0, 1.0e-9);

    // The stopband edge 1/k of the analog high-pass lands where the prewarp maps it.
    const double k = std::cosh (std::acosh (std::sqrt (1.0e6 - 1.0)) / 8.0);
    // Digital and analog frequencies are related by tan(pi * f), so the division by k happens on
    // the warped axis and atan brings the result back. Here tan(pi * f) is 0.06554, divided by
    // 1.4863 it is 0.04410, and the edge lands at 0.01403 of the sample rate, about 673.3 Hz.
    const double edge = std::atan (std::tan (M_PI * f) / k) / M_PI;
    EXPECT_NEAR (decibels (digitalResponse (cascade, edge)), -60.0, 1.0e-3);
    EXPECT_LE (decibels (digitalResponse (cascade, 0.5 * edge)), -60.0);

    // The description in physical s has its half-power point at 1 kHz in rad/s.
    const double omegaC = 2.0 * M_PI * 1000.0;
    EXPECT_NEAR (decibels (analogResponse (analog, omegaC)), halfPowerDb, 1.0e-9);
    // Dividing physical frequency by omegaC must give back the prototype, so the point 0.3 *
    // omegaC has the prototype's gain at 0.3.
    EXPECT_NEAR (std::abs (analogResponse (analog, 0.3 * omegaC)), std::abs (analogResponse (prototype, 0.3)), 1.0e-12);

    // Measured on a signal through the left channel of the running cascade.
    const double measured = decibels (measureSineResponse ([&] (double x)
                                                           {
                                                               // The frame is filtered in place, so left holds the
                                                               // output after the call. The right channel gets
                                                               // silence and is ignored.
                                                               double left = x, right = 0.0;
                                                               cascade.processFrame (left, right);
                                                               return left; },
                                                           1000.0, sampleRate, 48000, 48000));
    EXPECT_NEAR (measured, halfPowerDb, 0.01);
}

TEST (DesignBiquadCascade, RedesignKeepsTheStateOfSectionsThatStay)
{
    const double sampleRate = 48000.0;
    FilterCascade cascade;
    std::vector<AnalogSection> analog;
    designBiquadCascade (designAnalogPrototype (6), cascade, analog, 0.01, sampleRate);
    runNoise (cascade, 64);
    // Taken before the redesign, since the sections may be dropped or moved by it. The assertion
    // that follows makes sure the later comparison is not just zero against zero.
    const State first = stateOf (cascade.sections[0]), second = stateOf (cascade.sections[1]);
    ASSERT_FALSE (isZero (first));

    // Shrinking from 6 to 2 keeps sections 0 and 1 running with their memory.
    designBiquadCascade (designAnalogPrototype (2), cascade, analog, 0.02, sampleRate);
    ASSERT_EQ (cascade.numSections, 2);
    ASSERT_EQ (cascade.sections.size(), 2u);
    EXPECT_TRUE (sameState (stateOf (cascade.sections[0]), first));
    EXPECT_TRUE (sameState (stateOf (cascade.sections[1]), second));
    EXPECT_EQ (analog.size(), 2u);

    // Growing to 4 within the capacity keeps them; new sections start from zero.
    cascade.sections.reserve (4);
    // Runs after the reserve, so that a move of the list caused by the reserve cannot fall between
    // the snapshot and the redesign.
    runNoise (cascade, 32);
    const State kept = stateOf (cascade.sections[1]);
    designBiquadCascade (designAnalogPrototype (4), cascade, analog, 0.02, sampleRate);
    ASSERT_EQ (cascade.numSections, 4);
    EXPECT_TRUE (sameState (stateOf (cascade.sections[1]), kept));
    EXPECT_TRUE (isZero (stateOf (cascade.sections[2])));
    EXPECT_TRUE (isZero (stateOf (cascade.sections[3])));

    // Growing beyond the capacity moves the list, and every moved section restarts from zero.
    designBiquadCascade (designAnalogPrototype (2), cascade, analog, 0.02, sampleRate);
    // The capacity has to be exactly 2 for the next growth to need new storage. The standard
    // treats shrink_to_fit as a request only, which is why the result is asserted.
    cascade.sections.shrink_to_fit();
    ASSERT_EQ (cascade.sections.capacity(), 2u);
    // Fills the memory again, so that zeros after the growth can only come from the move.
    runNoise (cascade, 32);
    designBiquadCascade (designAnalogPrototype (4), cascade, analog, 0.02, sampleRate);
    for (const auto& section : cascade.sections)
        EXPECT_TRUE (isZero (stateOf (section)));

    // An empty prototype is accepted and clears both outputs, not just the section count.
    designBiquadCascade ({}, cascade, analog, 0.02, sampleRate);
    EXPECT_EQ (cascade.numSections, 0);
    EXPECT_TRUE (cascade.sections.empty());
    EXPECT_TRUE (analog.empty());
}

TEST (FilterRecords, CopiesTakeCoefficientsAndStartFromZeroState)
{
    BiquadStage stage;
    // The order is b0, b1, b2, a1, a2. There is no a0 in the list; it stays at 1.0, as checked
    // below.
    stage.setCoefficients ({ 0.5, 0.25, 0.125, 0.3, -0.2 });
    stage.processSample (1.0);
    stage.processSample (-0.5);

    // This vector constructor copy-constructs each element from stage, so three separate copies
    // are checked.
    const std::vector<BiquadStage> copies (3, stage);
    for (const auto& copy : copies)
    {
        EXPECT_EQ (copy.b0, 0.5);
        EXPECT_EQ (copy.a2, -0.2);
        EXPECT_EQ (copy.a0, 1.0);
        EXPECT_EQ (copy.x1 + copy.x2 + copy.y1 + copy.y2, 0.0);
    }

    BiquadStage assigned;
    // Gives the target some memory of its own, so the check on x1 shows that assignment clears old
    // state and not merely that it skips the source's.
    assigned.processSample (3.0);
    assigned = stage;
    EXPECT_EQ (assigned.b1, 0.25);
    EXPECT_EQ (assigned.x1, 0.0);

    FilterSection section;
    section.setCoefficients ({ 0.5, 0.25, 0.125, 0.3, -0.2 });
    double left = 1.0, right = 2.0;
    section.processFrame (left, right);
    const FilterSection copy (section);
    EXPECT_EQ (copy.b2, 0.125);
    EXPECT_TRUE (isZero (stateOf (copy)));
    // Copying must leave the source's memory untouched.
    EXPECT_FALSE (isZero (stateOf (section)));
}

TEST (FilterRecords, StereoCascadeFiltersEachChannelLikeTheMonoCascade)
{
    FilterCascade stereo;
    std::vector<AnalogSection> analog;
    designBiquadCascade (designAnalogPrototype (4), stereo, analog, 0.05, 48000.0);
    BiquadCascade left, right;
    // The stages have to exist before they are indexed in the loop below.
    left.setNumStages (4);
    right.setNumStages (4);
    for (int i = 0; i < 4; ++i)
    {
        left.stages[(size_t) i].setCoefficients (stereo.sections[(size_t) i].getCoefficients());
        right.stages[(size_t) i].setCoefficients (stereo.sections[(size_t) i].getCoefficients());
    }

    std::mt19937 random (3);
    std::uniform_real_distribution<double> noise (-1.0, 1.0);
    std::vector<double> block (2 * 500);
    for (auto& x : block)
        x = noise (random);
    const auto input = block;
    // A copy starts from zero state, so this cascade sees the same 500 frames from the same
    // starting point as the block version.
    FilterCascade perFrame = stereo;

    stereo.processInterleaved (block.data(), 300); // two calls: state carries across blocks
    stereo.processInterleaved (block.data() + 600, 200);

    for (int i = 0; i < 500; ++i)
    {
        double l = input[2 * (size_t) i], r = input[2 * (size_t) i + 1];
        perFrame.processFrame (l, r);
        const double expectedLeft = left.processSample (input[2 * (size_t) i]);
        const double expectedRight = right.processSample (input[2 * (size_t) i + 1]);
        // ASSERT_DOUBLE_EQ accepts a difference of up to 4 units in the last place, so the three
        // paths may round slightly differently but not drift apart.
        ASSERT_DOUBLE_EQ (block[2 * (size_t) i], expectedLeft) << i;
        ASSERT_DOUBLE_EQ (block[2 * (size_t) i + 1], expectedRight) << i;
        ASSERT_DOUBLE_EQ (l, expectedLeft) << i;
        ASSERT_DOUBLE_EQ (r, expectedRight) << i;
    }
}

TEST (DesignFilterByType, SlopesHaveTheirStageCountsAndCornerGains)
{
    const double sampleRate = 48000.0, fc = 100.0, f = fc / sampleRate;
    const double order = 20.0 * std::log10 (2.0); // 6.02 dB per octave and order
    const struct
    {
        uint32_t type;
        size_t stages;
        double atCorner, slopePerOctave; // dB at fc; dB per octave three decades down
    } cases[] = {
        { 0, 2, -2.70, order }, // 3 dB per octave near fc, 6 dB per octave far below
        { 1, 1, halfPowerDb, order },
        { 2, 1, halfPowerDb, 2.0 * order },
        { 3, 2, halfPowerDb, 3.0 * order },
        { 4, 2, halfPowerDb, 0.0 }, // deep in the 60 dB stopband: no slope
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        ResponseFirFilter filter;
        // designFilterByType receives only the normalised f, so the rate has to be set first for
        // the description in rad/s to come out right.
        filter.setSampleRate (sampleRate);
        designFilterByType (filter, c.type, f);
        ASSERT_EQ (filter.cascade.numStages, (int32_t) c.stages);
        ASSERT_EQ (filter.cascade.stages.size(), c.stages);
        ASSERT_EQ (filter.analogDescription.size(), c.stages);

        EXPECT_NEAR (decibels (digitalResponse (filter.cascade, f)), c.atCorner, 0.005);
        EXPECT_NEAR (decibels (digitalResponse (filter.cascade, 0.5)), 0.0, 0.05);
        EXPECT_NEAR (decibels (analogResponse (filter.analogDescription, 2.0 * M_PI * fc)), c.atCorner, 0.005);

        // Compares 0.1 Hz with 0.05 Hz, one octave apart and far enough below fc for the slope to
        // have settled at its final value.
        const double octave = decibels (digitalResponse (filter.cascade, f / 1000.0)) - decibels (digitalResponse (filter.cascade, f / 2000.0));
        EXPECT_NEAR (octave, c.slopePerOctave, 0.05);
    }

    // Type 0 falls at about 3 dB per octave between 0.01 fc and fc ...
    ResponseFirFilter gentle;
    gentle.setSampleRate (sampleRate);
    designFilterByType (gentle, 0, f);
    // From f/4 to f/32 is a factor of 8, or three octaves, so the division by 3 gives the average
    // slope.
    const double perOctave = (decibels (digitalResponse (gentle.cascade, f / 4.0)) - decibels (digitalResponse (gentle.cascade, f / 32.0))) / 3.0;
    EXPECT_NEAR (perOctave, 3.0, 0.5);
    // ... and far below equals a first-order high-pass at fc/10.
    const double far = f / 1000.0, tenth = fc / 10.0 / sampleRate;
    // Response of a bilinear first-order high-pass, j*w / (wc + j*w), with both frequencies warped
    // by tan. At 0.1 Hz with the corner at 10 Hz it is close to -40 dB.
    const double firstOrderTenth = decibels (std::complex<double> (0.0, std::tan (M_PI * far)) / std::complex<double> (std::tan (M_PI * tenth), std::tan (M_PI * far)));
    EXPECT_NEAR (decibels (digitalResponse (gentle.cascade, far)), firstOrderTenth, 0.1);
}

TEST (DesignFilterByType, FirstOrderCoefficientsAndDescription)
{
    ResponseFirFilter filter;
    filter.setSampleRate (44100.0);
    designFilterByType (filter, 1, 0.1);

    // For f = 0.1 this k is about 3.0777, giving b0 = 0.7548, b1 = -0.7548 and a1 = 0.5095. The
    // numerator cancels at DC, and at Nyquist (b0 - b1) / (1 + a1) = 1. The feedback coefficient
    // is positive because the filters add their feedback terms.
    const double k = 1.0 / std::tan (0.1 * M_PI);
    const auto& stage = filter.cascade.stages[0];
    EXPECT_DOUBLE_EQ (stage.b0, k / (k + 1.0));
    EXPECT_DOUBLE_EQ (stage.b1, -k / (k + 1.0));
    EXPECT_EQ (stage.b2, 0.0);
    EXPECT_EQ (stage.a0, 1.0);
    EXPECT_DOUBLE_EQ (stage.a1, (k - 1.0) / (k + 1.0));
    EXPECT_EQ (stage.a2, 0.0);

    // The description is (s / omegaC) / (s / omegaC + 1), with omegaC = 2 * pi * 4410 rad/s.
    const double omegaC = 2.0 * M_PI * 0.1 * 44100.0;
    const auto& a = filter.analogDescription[0];
    EXPECT_EQ (a.b2, 0.0);
    EXPECT_DOUBLE_EQ (a.b1, 1.0 / omegaC);
    EXPECT_EQ (a.b0, 0.0);
    EXPECT_EQ (a.a2, 0.0);
    EXPECT_DOUBLE_EQ (a.a1, 1.0 / omegaC);
    EXPECT_EQ (a.a0, 1.0);
}

TEST (DesignFilterByType, RedesignsKeepStateAndUnknownTypesChangeNothing)
{
    ResponseFirFilter filter;
    filter.setSampleRate (48000.0);
    designFilterByType (filter, 3, 0.01);
    for (int i = 0; i < 50; ++i)
        filter.cascade.processSample (std::sin (0.3 * i));
    // One value from each of the two stages, so that a redesign which resets either of them is
    // noticed.
    const double y1 = filter.cascade.stages[1].y1, x1 = filter.cascade.stages[0].x1;

    designFilterByType (filter, 0, 0.02); // same stage count: state runs on
    EXPECT_EQ (filter.cascade.stages[0].x1, x1);
    EXPECT_EQ (filter.cascade.stages[1].y1, y1);

    designFilterByType (filter, 2, 0.02); // one stage: the first keeps its state
    EXPECT_EQ (filter.cascade.stages.size(), 1u);
    EXPECT_EQ (filter.cascade.stages[0].x1, x1);

    // The calls below ask for 0.3 instead of 0.02, so if an unknown type did redesign anything,
    // the coefficients would differ from these.
    const auto before = filter.cascade.stages[0].getCoefficients();
    const auto analogBefore = filter.analogDescription[0];
    designFilterByType (filter, 5, 0.3);
    designFilterByType (filter, 99, 0.3);
    ASSERT_EQ (filter.cascade.numStages, 1);
    const auto after = filter.cascade.stages[0].getCoefficients();
    EXPECT_EQ (after.b0, before.b0);
    EXPECT_EQ (after.b1, before.b1);
    EXPECT_EQ (after.a1, before.a1);
    EXPECT_EQ (filter.analogDescription[0].a1, analogBefore.a1);
    EXPECT_EQ (filter.analogDescription.size(), 1u);
}

TEST (FilterRecords, CascadesAgreeWithTheTextbookDirectFormWithinRounding)
{
    // The sections add their terms in their own order; the textbook order, term by term as
    // written, must come out the same to 1e-12 of the signal's peak, for a steep cascade with
    // poles close to the unit circle (16th order at 480 Hz).
    FilterCascade stereo;
    std::vector<AnalogSection> analog;
    designBiquadCascade (designAnalogPrototype (8), stereo, analog, 0.01, 48000.0);
    BiquadCascade mono;
    mono.setNumStages ((int32_t) stereo.sections.size());
    for (size_t i = 0; i < stereo.sections.size(); ++i)
        mono.stages[i].setCoefficients (stereo.sections[i].getCoefficients());

    std::mt19937 random (8);
    std::uniform_real_distribution<double> noise (-1.0, 1.0);
    std::vector<double> block (2 * 4000);
    for (auto& x : block)
        x = noise (random);
    std::vector<double> expected = block;

    // Runs the whole signal through one section before starting the next, while the cascades
    // finish all sections frame by frame. Each section depends only on its own past input and
    // output, so both orders describe the same filter.
    for (const auto& section : stereo.sections)
        for (size_t c = 0; c < 2; ++c)
        {
            double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
            for (size_t i = c; i < expected.size(); i += 2)
            {
                const double x = expected[i];
                // The feedback terms are added, so a1 and a2 are stored with the opposite sign to
                // the usual transfer function denominator.
                const double y = section.b0 * x + section.b1 * x1 + section.b2 * x2 + section.a1 * y1 + section.a2 * y2;
                // The older values must be shifted first; assigning x1 before x2 would lose the
                // previous sample.
                x2 = x1, x1 = x, y2 = y1, y1 = y;
                // Writing the output in place makes it the input of the next section.
                expected[i] = y;
            }
        }

    double peak = 0.0;
    for (double y : expected)
        peak = std::max (peak, std::abs (y));

    // Saved before processInterleaved overwrites block, because the per-frame and mono paths need
    // the original samples.
    const auto input = block;
    FilterCascade perFrame = stereo;
    stereo.processInterleaved (block.data(), 4000);
    double worst = 0.0;
    for (size_t i = 0; i < 4000; ++i)
    {
        double l = input[2 * i], r = input[2 * i + 1];
        // The mono cascade has to read l before processFrame replaces it with the filtered value.
        const double m = mono.processSample (l);
        perFrame.processFrame (l, r);
        worst = std::max ({ worst, std::abs (block[2 * i] - expected[2 * i]), std::abs (block[2 * i + 1] - expected[2 * i + 1]),
                            std::abs (l - expected[2 * i]), std::abs (r - expected[2 * i + 1]), std::abs (m - expected[2 * i]) });
    }
    // The tolerance below scales with the peak, so the signal must not have all but vanished.
    EXPECT_GT (peak, 0.1);
    EXPECT_LT (worst, 1e-12 * peak);
}
