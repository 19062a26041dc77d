#include "dsp/FilterDesign.h"

#include "dsp/BiquadCoefficients.h"
#include "dsp/ResponseFirFilter.h"

#include <algorithm>
#include <array>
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

namespace
{
/** One section with s in rad/s instead of normalised to ωc. */
AnalogSection scaledToPhysical (const AnalogSection& s, double omegaC) noexcept
{
    return { s.b2 / (omegaC * omegaC), s.b1 / omegaC, s.b0, s.a2 / (omegaC * omegaC), s.a1 / omegaC, s.a0 };
}

/** `count` sections of `sections` scaled into `out`, which takes exactly that many (no
    allocation while its capacity suffices). */
void scaleToPhysicalInto (const AnalogSection* sections, size_t count, std::vector<AnalogSection>& out, double omegaC)
{
    out.resize (count);
    for (size_t i = 0; i < count; ++i)
        out[i] = scaledToPhysical (sections[i], omegaC);
}
} // namespace

std::vector<AnalogSection> scaleToPhysical (const std::vector<AnalogSection>& sections, double omegaC)
{
    std::vector<AnalogSection> scaled;
    scaleToPhysicalInto (sections.data(), sections.size(), scaled, omegaC);
    return scaled;
}

void designBiquadCascade (const std::vector<AnalogSection>& prototype, FilterCascade& target,
                          std::vector<AnalogSection>& analogOut, double f, double sampleRate)
{
    const double k = bilinearPrewarp (f);
    target.resizeSections ((int32_t) prototype.size());

    for (size_t i = 0; i < prototype.size(); ++i)
        target.sections[i].setCoefficients (bilinearTransform (prototype[i], k));

    scaleToPhysicalInto (prototype.data(), prototype.size(), analogOut, 2.0 * M_PI * f * sampleRate);
}

namespace
{
/** The 24 dB per octave slope: the high-pass of the fourth-order prototype, built once. */
const std::vector<AnalogSection> fourthOrderHighPass = buildAnalogSections (designAnalogPrototype (2));

/** The sections of one high-pass slope, s normalised to the design frequency. */
struct HighPassSlope
{
    std::array<AnalogSection, 2> sections;
    size_t count = 0;
};

HighPassSlope highPassSlope (uint32_t type) noexcept
{
    const AnalogSection firstOrder { 0.0, 1.0, 0.0, 0.0, 1.0, 1.0 };

    switch (type)
    {
        case 0:
            // A first-order high-pass, then a pole-zero pair network that flattens the slope to
            // about 3 dB per octave between 0.01 and 1 times the design frequency.
            return { { firstOrder, { 1000.0, 324.61538461538464, 10.0, 1000.0, 110.0, 1.0 } }, 2 };
        case 1:
            return { { firstOrder }, 1 };
        case 2:
            return { { AnalogSection { 1.0, 0.0, 0.0, 1.0, 1.414213562373095, 1.0 } }, 1 };
        case 3:
            return { { firstOrder, { 1.0, 0.0, 0.0, 1.0, 1.0, 1.0 } }, 2 };
        case 4:
            return { { fourthOrderHighPass[0], fourthOrderHighPass[1] }, 2 };
        default:
            return {};
    }
}
} // namespace

void designFilterByType (ResponseFirFilter& filter, uint32_t type, double f)
{
    if (type > 4)
        return;

    const auto slope = highPassSlope (type);
    const double k = bilinearPrewarp (f);
    auto& cascade = filter.cascade;
    cascade.resizeStages ((int32_t) slope.count);

    for (size_t i = 0; i < slope.count; ++i)
    {
        const auto& s = slope.sections[i];
        const bool firstOrder = s.b2 == 0.0 && s.a2 == 0.0;
        cascade.stages[i].setCoefficients (firstOrder ? bilinearTransformFirstOrder (s, k) : bilinearTransform (s, k));
    }

    scaleToPhysicalInto (slope.sections.data(), slope.count, filter.analogDescription, 2.0 * M_PI * f * filter.getSampleRate());
}
