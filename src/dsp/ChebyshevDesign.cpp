#include "dsp/ChebyshevDesign.h"

#include "dsp/BiquadCoefficients.h"

#include <algorithm>
#include <cmath>

void designChebyshevLowpass (BiquadCascade& cascade, double f)
{
    const int n = (int) std::min<size_t> ((size_t) std::max (0, cascade.numStages), cascade.stages.size());

    if (n == 0)
        return;

    // 1/ε = 1/sqrt (10^0.005 - 1) for 0.05 dB of ripple.
    const double inverseEpsilon = 9.293000365274168;
    const double order = 2.0 * n;
    const double mu = std::asinh (inverseEpsilon) / order;
    const double sinhMu = std::sinh (mu), coshMu = std::cosh (mu);
    const double k = bilinearPrewarp (f);

    for (int i = 1; i <= n; ++i)
    {
        // Each pole pair as its own section with unity gain at DC, so that the product
        // touches 0 dB at DC and at the edge and ripples up to +0.05 dB between.
        const double theta = (2 * i - 1) * (M_PI / 2.0) / order;
        const double sinTheta = std::sin (theta), cosTheta = std::cos (theta);
        const double poleMagnitudeSquared = sinhMu * sinhMu * sinTheta * sinTheta + coshMu * coshMu * cosTheta * cosTheta;
        const AnalogSection section { 0.0, 0.0, poleMagnitudeSquared, 1.0, 2.0 * sinhMu * sinTheta, poleMagnitudeSquared };
        cascade.stages[(size_t) i - 1].setCoefficients (bilinearTransform (section, k));
    }
}

void designChebyshevSections (LoopedSample& target, const double* table, int32_t count, double gain, double rate)
{
    const auto length = (size_t) std::max<int32_t> (0, count);
    target.samples.resize (length);

    if (length > 0)
    {
        double sum = 0.0;

        for (size_t i = 0; i < length; ++i)
            sum += table[i];

        const double mean = sum / (double) length;

        for (size_t i = 0; i < length; ++i)
            target.samples[i] = (table[i] - mean) * gain;
    }

    target.rate = rate;

    if (target.antiImagingFilter.numStages != 4)
        target.antiImagingFilter.resizeStages (4);

    designChebyshevLowpass (target.antiImagingFilter, 0.4 * rate / target.sampleRate);
}
