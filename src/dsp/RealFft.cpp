#include "dsp/RealFft.h"

#include "dsp/AlignedBuffer.h"

#include <cassert>
#include <cstdint>
#include <fftw3.h>
#include <limits>
#include <mutex>
#include <utility>

namespace
{
// FFTW's planner keeps global state: every plan is made and destroyed under this one lock.
std::mutex& plannerMutex()
{
    static std::mutex mutex;
    return mutex;
}

fftw_complex* asFftw (std::complex<double>* p) noexcept { return reinterpret_cast<fftw_complex*> (p); }

[[maybe_unused]] bool isAligned (const void* p) noexcept { return reinterpret_cast<std::uintptr_t> (p) % 64 == 0; }
} // namespace

RealFft::~RealFft() { release(); }

RealFft::RealFft (RealFft&& other) noexcept
    : forwardPlan (std::exchange (other.forwardPlan, nullptr))
    , inversePlan (std::exchange (other.inversePlan, nullptr))
    , size (std::exchange (other.size, 0))
    , channels (std::exchange (other.channels, 0))
{
}

RealFft& RealFft::operator= (RealFft&& other) noexcept
{
    if (this != &other)
    {
        release();
        forwardPlan = std::exchange (other.forwardPlan, nullptr);
        inversePlan = std::exchange (other.inversePlan, nullptr);
        size = std::exchange (other.size, 0);
        channels = std::exchange (other.channels, 0);
    }
    return *this;
}

bool RealFft::prepare (int newSize, int newChannels)
{
    release();

    if (newSize == 0)
        return true;

    if (newSize < 0 || newChannels < 1 || newChannels > 2 || newSize > std::numeric_limits<int>::max() / 4)
        return false;

    // The planner only looks at these arrays for their alignment (it does not write them with
    // an estimated plan); every array transformed later has the same 64-byte alignment.
    const auto bins = (size_t) (newSize / 2 + 1) * (size_t) newChannels;
    AlignedBuffer<double> real;
    AlignedBuffer<std::complex<double>> complex;

    if (! real.allocate ((size_t) newSize * (size_t) newChannels) || ! complex.allocate (bins))
        return false;

    const int n[] = { newSize };
    {
        std::lock_guard<std::mutex> lock (plannerMutex());
        forwardPlan = fftw_plan_many_dft_r2c (1, n, newChannels, real.data(), nullptr, newChannels, 1,
                                              asFftw (complex.data()), nullptr, newChannels, 1, FFTW_ESTIMATE);
        inversePlan = fftw_plan_many_dft_c2r (1, n, newChannels, asFftw (complex.data()), nullptr, newChannels, 1,
                                              real.data(), nullptr, newChannels, 1, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
    }

    if (forwardPlan == nullptr || inversePlan == nullptr)
    {
        release();
        return false;
    }

    size = newSize;
    channels = newChannels;
    return true;
}

void RealFft::release() noexcept
{
    if (forwardPlan != nullptr || inversePlan != nullptr)
    {
        std::lock_guard<std::mutex> lock (plannerMutex());

        if (forwardPlan != nullptr)
            fftw_destroy_plan (forwardPlan);

        if (inversePlan != nullptr)
            fftw_destroy_plan (inversePlan);
    }

    forwardPlan = inversePlan = nullptr;
    size = channels = 0;
}

void RealFft::forward (const double* input, std::complex<double>* spectrum) const noexcept
{
    assert (forwardPlan != nullptr && isAligned (input) && isAligned (spectrum));
    // The r2c transform does not write its input; FFTW's signature just lacks the const.
    fftw_execute_dft_r2c (forwardPlan, const_cast<double*> (input), asFftw (spectrum));
}

void RealFft::inverse (std::complex<double>* spectrum, double* output) const noexcept
{
    assert (inversePlan != nullptr && isAligned (spectrum) && isAligned (output));
    fftw_execute_dft_c2r (inversePlan, asFftw (spectrum), output);
}

void RealFft::inverseOrdered (const double* ordered, double* output, std::complex<double>* work) const noexcept
{
    assert (channels == 1 && (size % 2 == 0 || size == 1));
    const int half = size / 2;
    work[0] = { ordered[0], 0.0 };

    if (half > 0)
    {
        for (int k = 1; k < half; ++k)
            work[k] = { ordered[2 * k], ordered[2 * k + 1] };

        work[half] = { ordered[1], 0.0 };
    }
    inverse (work, output);
}

void RealFft::forwardOrdered (const double* input, double* ordered, std::complex<double>* work) const noexcept
{
    assert (channels == 1 && (size % 2 == 0 || size == 1));
    forward (input, work);
    const int half = size / 2;
    ordered[0] = work[0].real();

    if (half > 0)
    {
        ordered[1] = work[half].real();

        for (int k = 1; k < half; ++k)
        {
            ordered[2 * k] = work[k].real();
            ordered[2 * k + 1] = work[k].imag();
        }
    }
}
