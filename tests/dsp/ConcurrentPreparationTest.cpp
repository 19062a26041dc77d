/*
 * Runs the same preparation work on two threads at once, to show that making and destroying FFT
 * plans in parallel leaves each convolver working. Each thread builds its own convolvers and
 * filters and counts failures in its own slot, read after both have joined.
 */
#include "dsp/FftConvolver.h"
#include "dsp/FilterDesign.h"
#include "dsp/ResponseFirFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

namespace
{
// Prepares convolvers and filters of several sizes (each preparation makes and destroys FFT
// plans) and checks that each one still delays an impulse correctly. Returns the failures.
int prepareRepeatedly (int round)
{
    int failures = 0;

    for (int i = 0; i < 12; ++i)
    {
        // Both rounds arrive at the same block sizes, such as 64 from 40 and from 41, so the
        // threads prepare equal sizes side by side.
        const uint32_t n = chooseBlockSize ((uint32_t) (40 + 37 * i + round));
        FftConvolver convolver;
        StereoFftConvolver stereo;
        if (! convolver.setup (n, false) || ! stereo.setup (n, true))
            return failures + 1;

        const double one = 1.0;
        convolver.loadKernel (&one, 1);

        for (uint32_t k = 0; k < 3 * n; ++k)
        {
            const double x = k == 0 ? 1.0 : 0.0;
            const double expected = k == n ? 1.0 : 0.0;
            failures += std::abs (convolver.processSample (x) - expected) > 1.0e-12;
            const auto y = stereo.processSample (x, -x);
            const double expectedStereo = k == n + n / 2 ? 1.0 : 0.0;
            // No kernel is loaded here, so the frames are only delayed and must match exactly.
            failures += y[0] != expectedStereo || y[1] != -expectedStereo;
        }

        ResponseFirFilter filter;
        filter.kernelSeconds = 0.005;
        filter.setSampleRate (44100.0 + 1000.0 * i);
        designFilterByType (filter, 2, 100.0 / filter.getSampleRate());
        filter.designFromResponse();
        failures += filter.getConvolver().isPassThrough();
    }
    return failures;
}
} // namespace

TEST (ConcurrentPreparation, TwoThreadsPreparingAtOnceGetWorkingConvolvers)
{
    // Starting at -1 fails the test if a thread never stores its count.
    int failures[2] = { -1, -1 };
    std::thread first ([&]
                       { failures[0] = prepareRepeatedly (0); });
    std::thread second ([&]
                        { failures[1] = prepareRepeatedly (1); });
    first.join();
    second.join();
    EXPECT_EQ (failures[0], 0);
    EXPECT_EQ (failures[1], 0);
}
