#include "dsp/ResponseFirFilter.h"

#include "core/HeldLockWork.h"

#include <algorithm>
#include <cmath>

ResponseFirFilter::ResponseFirFilter()
{
    cascade.setNumStages (1);
    // Room for the longest slope of designFilterByType(), so that a redesign never allocates.
    cascade.stages.reserve (2);
    analogDescription.reserve (2);
    convolver.setup (0, false);
}

void ResponseFirFilter::setSampleRate (double rate)
{
    // An unprepared filter (a failed allocation at this rate) tries again.
    if (rate == sampleRate && fftSize > 0)
        return;

    HeldLockWork::note (HeldLockWork::Kind::resize, "response FIR filter");
    sampleRate = rate;
    transitionBin = 0;
    dcPhaseMultiple = 0;
    designedFor = {};

    const double taps = std::floor (kernelSeconds * rate + 0.5);
    const uint32_t n = taps >= 0.0 && taps < 4.0e9 ? chooseBlockSize ((uint32_t) taps) : 0;
    const size_t bins = n / 2 + 1;

    const bool prepared = n > 0 && n <= (1u << 26) && designFft.prepare ((int) n)
                          && spectrumBuffer.allocate (n) && impulseBuffer.allocate (n) && kernel.allocate (n)
                          && workBuffer.allocate (bins) && convolver.setup (n, true);

    if (! prepared)
    {
        // Nothing usable at this rate: the filter passes silence rather than touching buffers
        // it does not have.
        fftSize = 0;
        designFft.release();
        convolver.setup (0, false);
        return;
    }

    fftSize = (int) n;
    std::vector<double> frequencies (bins);
    for (size_t k = 0; k < bins; ++k)
        frequencies[k] = (double) k / n * rate;

    grid.setFrequencies (frequencies.data(), bins, rate);
    response.reserve (bins);
    phase.assign (bins, 0.0);
}

void ResponseFirFilter::designFromResponse() noexcept
{
    HeldLockWork::note (HeldLockWork::Kind::design, "response FIR filter");
    const int n = fftSize;

    if (n == 0)
        return;

    const int half = n / 2;
    const double fs = sampleRate;
    cascade.evaluateResponse (grid, response);
    std::fill (phase.begin(), phase.end(), 0.0);

    // The cascade's phase at an angular frequency, from the stages one by one.
    const auto cascadeArgument = [this, fs] (double omega)
    {
        const double f = omega / (2.0 * M_PI) / fs;
        std::complex<double> p (1.0, 0.0);
        for (const auto& stage : cascade.stages)
            p *= stage.getCoefficients().responseAt (f);
        return std::atan2 (p.imag(), p.real());
    };

    int m = 0;
    int k = 0;

    if (half >= 1)
    {
        // From the top down, the FIR cancels the cascade's phase until the cascade's group
        // delay reaches N/16 samples: a longer delay would not fit the FIR's half length.
        const double step = 1.0e-9;
        double tau = 0.0;

        for (k = half - 1;; --k)
        {
            phase[(size_t) k] = -std::atan2 (response[(size_t) k].imag(), response[(size_t) k].real());
            const double omega = grid.angularFrequencies[(size_t) k];
            tau = (cascadeArgument (omega - step) - cascadeArgument (omega + step)) / (2.0 * step);

            if (! (k >= 6 && ! (fs * tau >= (double) (n / 16))))
                break;
        }

        // Below the transition bin K the phase follows a quadratic with the phase and the
        // group delay of bin K that reaches a multiple m of π at 0 Hz, so that the response
        // there is real.
        const double omegaK = grid.angularFrequencies[(size_t) k];
        const double theta0 = -cascadeArgument (omegaK);
        const double multiple = std::floor ((theta0 - tau * omegaK) / M_PI + 0.5);
        m = std::isfinite (multiple) && std::abs (multiple) < 1.0e9 ? (int) multiple : 0;
        const double theta = theta0 - m * M_PI;
        const double a = (tau * omegaK - theta) / (omegaK * omegaK);
        const double b = (2.0 * theta - tau * omegaK) / omegaK;

        for (int j = 0; j < k; ++j)
        {
            const double omega = grid.angularFrequencies[(size_t) j];
            phase[(size_t) j] = a * omega * omega + b * omega + m * M_PI;
        }
    }

    transitionBin = k;
    dcPhaseMultiple = m;

    // The target spectrum: unit phasors with the target phase, e^{j·m·π} at 0 Hz and 1 at N/2.
    spectrumBuffer[0] = m % 2 == 0 ? 1.0 : -1.0;

    if (n >= 2)
        spectrumBuffer[1] = 1.0;

    for (int j = 1; j < half; ++j)
    {
        spectrumBuffer[2 * (size_t) j] = std::cos (phase[(size_t) j]);
        spectrumBuffer[2 * (size_t) j + 1] = std::sin (phase[(size_t) j]);
    }

    designFft.inverseOrdered (spectrumBuffer.data(), impulseBuffer.data(), workBuffer.data());

    // The zero-phase response rotated by half its length puts its centre on tap N/2, where the
    // periodic Hann window has its peak of 1.
    for (int i = 0; i < n; ++i)
        kernel[(size_t) ((half + i) % n)] = impulseBuffer[(size_t) i] / n;

    for (int i = 0; i < n; ++i)
        kernel[(size_t) i] *= 0.5 * (1.0 - std::cos (2.0 * M_PI * i / n));

    convolver.loadKernel (kernel.data(), convolver.getBlockSize());
}
