#include "dsp/WindowedSincFir.h"

#include "core/HeldLockWork.h"

#include <cmath>

namespace
{
constexpr double pi = 3.141592653589793238462643383279502884;

// Cosine-sum windows: w(t) = sum of a_k cos(2 pi k t) with alternating signs.
template <std::size_t Terms>
double cosineSum (const double (&coefficients)[Terms], double t) noexcept
{
    double value = coefficients[0];
    for (std::size_t k = 1; k < Terms; ++k)
        value += coefficients[k] * std::cos (2.0 * pi * (double) k * t);
    return value;
}

// These are the exact coefficient sets (not the rounded textbook values): the magnitudes add
// up to 1, so the windows peak at 1.0 and end at about 6.0e-5 and 6.3e-8.
constexpr double blackmanHarris4[] = { 0.358750287312166, -0.4882901074726, 0.141279712970519, -0.011679892244715 };

constexpr double blackmanHarris7[] = { 0.2712203605850388, -0.4334446123274422, 0.2180041228929303, -0.06578534329560609,
                                       0.01076186730534183, -0.0007700127105808265, 0.00001368088305992921 };

// sin(pi x) / (pi x), exactly 1 at 0 and exactly 0 at every other integer, so that the zeros
// of a half-band kernel really are zeros.
double sinc (double x) noexcept
{
    if (x == 0.0)
        return 1.0;
    if (x == std::floor (x))
        return 0.0;
    return std::sin (pi * x) / (pi * x);
}
} // namespace

double windowedSincWindowValue (std::int32_t windowType, double t) noexcept
{
    switch (windowType)
    {
        case blackmanHarris4Window:
            return cosineSum (blackmanHarris4, t);
        case blackmanHarris7Window:
            return cosineSum (blackmanHarris7, t);
        case hannWindow:
            return 0.5 * (1.0 - std::cos (2.0 * pi * t));
        case sincWindow:
        {
            const double x = 2.0 * t - 1.0;
            return x == 0.0 ? 1.0 : std::sin (pi * x) / (pi * x);
        }
        default:
            return 1.0;
    }
}

std::vector<double> designWindowedSincFir (std::uint32_t length, std::int32_t windowType, double factor)
{
    HeldLockWork::note (HeldLockWork::Kind::design, "windowed-sinc FIR");
    std::vector<double> kernel (length);

    // A single tap is its own centre; the window position i / (length - 1) would be 0 / 0.
    if (length == 1)
    {
        kernel[0] = 1.0;
        return kernel;
    }

    const double centre = (double) (length - 1) / 2.0;
    const double halfFactor = factor / 2.0;

    for (std::uint32_t i = 0; i < length; ++i)
    {
        const double x = ((double) i - centre) / halfFactor;
        const double t = (double) i / (double) (length - 1);
        kernel[i] = sinc (x) * windowedSincWindowValue (windowType, t);
    }

    double sum = 0.0;
    for (double tap : kernel)
        sum += tap;

    for (double& tap : kernel)
        tap /= sum;

    return kernel;
}
