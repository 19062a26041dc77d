#include "dsp/FilterDesign.h"

#include "dsp/BiquadCoefficients.h"
#include "dsp/ResponseFirFilter.h"

#include <algorithm>
#include <cmath>

std::vector<AnalogSection> designAnalogPrototype (int32_t n)
{
    if (n < 1)
        return {};

    // sqrt (10^6 - 1): the stopband lies 60 dB below the passband.
    const double stopbandRatio = 999.9994999998748;
    const double order = 2.0 * n;
    const double mu = std::asinh (stopbandRatio) / order;
    const double k = std::cosh (std::acosh (stopbandRatio) / order);
    const double sinhMu = std::sinh (mu), coshMu = std::cosh (mu);

    std::vector<AnalogSection> sections ((size_t) n);

    for (int32_t i = 1; i <= n; ++i)
    {
        // Zeros at ±j/cos θ, poles at the reciprocals of the type-I poles p, then s -> s/k so
        // that the stopband starts at k and the half-power point falls on ω = 1.
        const double theta = (2 * i - 1) * (M_PI / 2.0) / order;
        const double sinTheta = std::sin (theta), cosTheta = std::cos (theta);
        auto& s = sections[(size_t) i - 1];
        s.b2 = cosTheta * cosTheta / (k * k);
        s.b1 = 0.0;
        s.b0 = 1.0;
        s.a2 = (sinhMu * sinhMu * sinTheta * sinTheta + coshMu * coshMu * cosTheta * cosTheta) / (k * k);
        s.a1 = 2.0 * sinhMu * sinTheta / k;
        s.a0 = 1.0;
    }
    return sections;
}

std::vector<AnalogSection> buildAnalogSections (const std::vector<AnalogSection>& prototype)
{
    std::vector<AnalogSection> sections (prototype.size());

    std::transform (prototype.begin(), prototype.end(), sections.begin(), [] (const AnalogSection& s)
                    { return AnalogSection { s.b0, s.b1, s.b2, s.a0, s.a1, s.a2 }; });
    return sections;
}

std::vector<AnalogSection> scaleToPhysical (const std::vector<AnalogSection>& sections, double omegaC)
{
    std::vector<AnalogSection> scaled (sections.size());

    std::transform (sections.begin(), sections.end(), scaled.begin(), [omegaC] (const AnalogSection& s)
                    { return AnalogSection { s.b2 / (omegaC * omegaC), s.b1 / omegaC, s.b0,
                                             s.a2 / (omegaC * omegaC), s.a1 / omegaC, s.a0 }; });
    return scaled;
}

void designBiquadCascade (const std::vector<AnalogSection>& prototype, FilterCascade& target,
                          std::vector<AnalogSection>& analogOut, double f, double sampleRate)
{
    const double k = bilinearPrewarp (f);
    std::vector<BiquadCoefficients> digital;
    digital.reserve (prototype.size());

    for (const auto& section : prototype)
        digital.push_back (bilinearTransform (section, k));

    target.resizeSections ((int32_t) digital.size());

    for (size_t i = 0; i < digital.size(); ++i)
        target.sections[i].setCoefficients (digital[i]);

    analogOut = scaleToPhysical (prototype, 2.0 * M_PI * f * sampleRate);
}

namespace
{
// The high-pass slopes for s normalised to the design frequency.
std::vector<AnalogSection> highPassSlope (uint32_t type)
{
    const AnalogSection firstOrder { 0.0, 1.0, 0.0, 0.0, 1.0, 1.0 };

    switch (type)
    {
        case 0:
            // A first-order high-pass, then a pole-zero pair network that flattens the slope to
            // about 3 dB per octave between 0.01 and 1 times the design frequency.
            return { firstOrder, { 1000.0, 324.61538461538464, 10.0, 1000.0, 110.0, 1.0 } };
        case 1:
            return { firstOrder };
        case 2:
            return { { 1.0, 0.0, 0.0, 1.0, 1.414213562373095, 1.0 } };
        case 3:
            return { firstOrder, { 1.0, 0.0, 0.0, 1.0, 1.0, 1.0 } };
        case 4:
            return buildAnalogSections (designAnalogPrototype (2));
        default:
            return {};
    }
}
} // namespace

void designFilterByType (ResponseFirFilter& filter, uint32_t type, double f)
{
    if (type > 4)
        return;

    const auto sections = highPassSlope (type);
    const double k = bilinearPrewarp (f);
    auto& cascade = filter.cascade;
    cascade.resizeStages ((int32_t) sections.size());

    for (size_t i = 0; i < sections.size(); ++i)
    {
        const auto& s = sections[i];
        const bool firstOrder = s.b2 == 0.0 && s.a2 == 0.0;
        cascade.stages[i].setCoefficients (firstOrder ? bilinearTransformFirstOrder (s, k) : bilinearTransform (s, k));
    }

    filter.analogDescription = scaleToPhysical (sections, 2.0 * M_PI * f * filter.getSampleRate());
}
