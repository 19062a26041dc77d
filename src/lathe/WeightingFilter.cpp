#include "lathe/WeightingFilter.h"

#include "dsp/AnalogSection.h"
#include "dsp/BiquadCoefficients.h"

#include <array>
#include <cmath>

void designFixedPoles (double sampleRate, FilterCascade& cascade)
{
    // (P2 s² + P1 s + P0) / (Q2 s² + Q1 s + Q0) with s in rad/s.
    constexpr std::array<AnalogSection, 3> sections { {
        { 1.0, 2.0, 1.0, 1.0, 258.8, 16744.36 },               // (s + 1)² / (s + 129.4)²
        { 1.0, 2.0, 1.0, 1.0, 5322.7, 3143948.2 },             // (s + 1)² / ((s + 676.7)(s + 4646))
        { 0.0, 0.0, 7397050000.0, 1.0, 153310.0, 5875989025.0 } // gain / (s + 76655)²
    } };
    constexpr double prewarpOmega = 76655.0;

    const double k = bilinearPrewarp (prewarpOmega / (2.0 * M_PI * sampleRate));
    cascade.resizeSections ((int32_t) sections.size());

    for (size_t i = 0; i < sections.size(); ++i)
    {
        // s normalised to the prewarp frequency.
        AnalogSection normalised = sections[i];
        normalised.b2 *= prewarpOmega * prewarpOmega;
        normalised.a2 *= prewarpOmega * prewarpOmega;
        normalised.b1 *= prewarpOmega;
        normalised.a1 *= prewarpOmega;
        cascade.sections[i].setCoefficients (bilinearTransform (normalised, k));
    }
    cascade.reset();
}
