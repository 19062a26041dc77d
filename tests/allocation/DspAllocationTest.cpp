/*
 * Runs the DSP building blocks inside a ScopedAllocationCount and expects it to stay at zero. The
 * tests share one order: objects are built and sized first, then the count starts, then the
 * processing and the repeatable designs run. The results go into a sum that is checked to be
 * finite at the end. The first test is the control, which shows that the counter does move,
 * without which a zero elsewhere would prove nothing.
 */
#include "AllocationCounter.h"

#include "dsp/ChebyshevDesign.h"
#include "dsp/DelayLine.h"
#include "dsp/EmphasisFilter.h"
#include "dsp/FftConvolver.h"
#include "dsp/FilterDesign.h"
#include "dsp/FirStage.h"
#include "dsp/ResponseFirFilter.h"
#include "dsp/SlidingTree.h"
#include "dsp/SoftKnee.h"
#include "dsp/StereoRingAverage.h"
#include "dsp/WindowedSincFir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST (DspAllocation, CounterSeesAllocations)
{
    // The count is checked as a running total: resizing the empty vector takes it to 1 through
    // operator new, and the buffer's calloc to 2.
    ScopedAllocationCount count;
    std::vector<double> values;
    values.resize (100); // a library allocation, which the compiler may not leave out
    EXPECT_EQ (count.count(), 1u);
    AlignedBuffer<double> buffer;
    buffer.allocate (100); // zero-filled by calloc
    EXPECT_EQ (count.count(), 2u);
    EXPECT_EQ (values.size() + buffer.size(), 200u);
}

TEST (DspAllocation, ConvolversProcessAndLoadKernelsWithoutAllocating)
{
    FftConvolver mono;
    StereoFftConvolver stereo;
    ASSERT_TRUE (mono.setup (96, true));
    ASSERT_TRUE (stereo.setup (2304, false));
    // Allocated before the count starts, as is everything the loop reads.
    std::vector<double> kernel (3000);
    for (size_t i = 0; i < kernel.size(); ++i)
        kernel[i] = std::sin (0.01 * (double) i);

    ScopedAllocationCount count;
    double sum = 0.0;
    for (int i = 0; i < 10000; ++i) // many block ends, with and without a kernel
    {
        // Loading in mid-run gives both cases in one count: 3000 samples without a kernel, then
        // 7000 with one. The mono convolver takes the first 96 values of the same array, the
        // stereo one all 3000.
        if (i == 3000)
        {
            mono.loadKernel (kernel.data(), 96);
            stereo.loadKernel (kernel.data(), (uint32_t) kernel.size());
        }
        sum += mono.processSample (std::sin (0.1 * i));
        const auto y = stereo.processSample (std::sin (0.2 * i), std::cos (0.3 * i));
        sum += y[0] + y[1];
    }
    EXPECT_EQ (count.count(), 0u);
    // A NaN or an infinity in any output stays in the sum, so one check at the end covers all
    // samples.
    EXPECT_TRUE (std::isfinite (sum));
}

TEST (DspAllocation, ResponseFirFilterDesignsAndProcessesWithoutAllocating)
{
    ResponseFirFilter filter;
    filter.setSampleRate (48000.0);
    designFilterByType (filter, 4, 200.0 / 48000.0); // the cascade design itself may allocate

    ScopedAllocationCount count;
    // Designed inside the count, and again after 10000 samples, so that both a first design and a
    // redesign of a filter in use are covered.
    filter.designFromResponse();
    double sum = 0.0;
    for (int i = 0; i < 10000; ++i)
        sum += filter.processSample (std::sin (0.05 * i));
    filter.designFromResponse();
    EXPECT_EQ (count.count(), 0u);
    EXPECT_TRUE (std::isfinite (sum));
}

// The per-sample steps of every block, the coefficient designs that parameter changes run
// between blocks, and the re-preparations at an unchanged size that every preparation repeats.
TEST (DspAllocation, PerSampleStepsCoefficientDesignsAndSameSizePreparationsAllocateNothing)
{
    const double rate = 48000.0;
    BiquadCascade lowpass;
    lowpass.setNumStages (4);
    FilterCascade highpass;
    std::vector<AnalogSection> analog;
    designBiquadCascade (designAnalogPrototype (4), highpass, analog, 0.01, rate);
    FilterSection emphasis;
    BiquadStage variant;
    DelayLine delay;
    delay.resize (7, 0.001, rate, 0.0);
    StereoDelayLine stereoDelay;
    resizeStereoDelay (stereoDelay, 3, 0.002, rate, 0.0, 0.0);
    SlidingMaxTree maximum;
    maximum.prepare (300);
    LookaheadTree minimum;
    minimum.prepare (300);
    StereoRingAverage average;
    average.setStageLengths (8, 9);
    const auto kernel = designWindowedSincFir (173, blackmanHarris7Window, 4.0);
    // Both stages are built before the count from the same 173 coefficients, so the loadKernel
    // call in the loop replaces a kernel by one of equal length.
    FirStage fir (kernel.data(), 173, 90), reloaded (kernel.data(), 173, 90);
    // The loop starts at offsets 0 to 63, so 173 frames from the last offset end at index 235,
    // inside the 237 allocated.
    std::vector<StereoFrame> window (173 + 64);
    const SoftKnee knee = SoftKnee::withCeiling (1.0, 0.7079457843841379);

    ScopedAllocationCount count;
    double sum = 0.0;
    for (int i = 0; i < 4000; ++i)
    {
        // True at i = 0, 1000, 2000 and 3000. The designs change each time (the Chebyshev argument
        // goes 0.1, 0.11, 0.12, 0.13 and the variant index 4 to 7), while the resize, prepare and
        // setStageLengths calls repeat the arguments used before the count. A different size here
        // would test something else.
        if (i % 1000 == 0)
        {
            designChebyshevLowpass (lowpass, 0.1 + 0.01 * i / 1000);
            EmphasisFilter::design (emphasis, (uint32_t) (i / 1000), rate);
            EmphasisFilter::designVariant (variant, 4 + (uint32_t) (i / 1000), i, rate, 0.01);
            delay.resize (7, 0.001, rate, 0.0);
            resizeStereoDelay (stereoDelay, 3, 0.002, rate, 0.0, 0.0);
            maximum.prepare (300);
            minimum.prepare (300);
            minimum.fill ({ 1.0, 1.0 });
            average.setStageLengths (8, 9);
            average.fill ({ 1.0, 1.0 });
            fir.loadKernel (reloaded);
        }

        const double x = std::sin (0.05 * i);
        double left = x, right = -x;
        highpass.processFrame (left, right);
        emphasis.processFrame (left, right);
        sum += lowpass.processSample (x) + variant.processSample (x) + left + right;
        sum += delay.process (x) + stereoDelay.process ({ x, -x })[1];
        maximum.push (x);
        minimum.push ({ x, -x });
        sum += maximum.extremum() + minimum.extremum()[0];
        sum += average.process ({ x, x })[0] + softKneeGain (knee, 2.0 * x, x)[0];
        window[(size_t) i % 64] = { x, -x };
        sum += fir.apply (&window[(size_t) i % 64])[0];
    }
    EXPECT_EQ (count.count(), 0u);
    EXPECT_TRUE (std::isfinite (sum));
}
