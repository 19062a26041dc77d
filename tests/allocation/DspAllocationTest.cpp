#include "AllocationCounter.h"

#include "dsp/FftConvolver.h"
#include "dsp/FilterDesign.h"
#include "dsp/ResponseFirFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST (DspAllocation, CounterSeesAllocations)
{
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
    std::vector<double> kernel (3000);
    for (size_t i = 0; i < kernel.size(); ++i)
        kernel[i] = std::sin (0.01 * (double) i);

    ScopedAllocationCount count;
    double sum = 0.0;
    for (int i = 0; i < 10000; ++i) // many block ends, with and without a kernel
    {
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
    EXPECT_TRUE (std::isfinite (sum));
}

TEST (DspAllocation, ResponseFirFilterDesignsAndProcessesWithoutAllocating)
{
    ResponseFirFilter filter;
    filter.setSampleRate (48000.0);
    designFilterByType (filter, 4, 200.0 / 48000.0); // the cascade design itself may allocate

    ScopedAllocationCount count;
    filter.designFromResponse();
    double sum = 0.0;
    for (int i = 0; i < 10000; ++i)
        sum += filter.processSample (std::sin (0.05 * i));
    filter.designFromResponse();
    EXPECT_EQ (count.count(), 0u);
    EXPECT_TRUE (std::isfinite (sum));
}
