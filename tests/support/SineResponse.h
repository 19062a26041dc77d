#pragma once

#include <cmath>
#include <complex>

/** Measures the steady-state complex gain of a per-sample process at one frequency: feeds a
    unit sine, lets `settleSamples` pass, then correlates `measureSamples` outputs with the sine
    and cosine of the input. Exact when the measurement spans whole periods. */
template <typename Process>
std::complex<double> measureSineResponse (Process&& process, double frequency, double sampleRate,
                                          int settleSamples, int measureSamples)
{
    const double step = 2.0 * M_PI * frequency / sampleRate;
    double inPhase = 0.0, quadrature = 0.0;

    for (int n = 0; n < settleSamples + measureSamples; ++n)
    {
        const double phase = step * n;
        const double y = process (std::sin (phase));

        if (n >= settleSamples)
        {
            inPhase += y * std::sin (phase);
            quadrature += y * std::cos (phase);
        }
    }
    return std::complex<double> (inPhase, quadrature) * (2.0 / measureSamples);
}

/** 20·log10 |h|. */
inline double decibels (std::complex<double> h) { return 20.0 * std::log10 (std::abs (h)); }
