#include "engine/InputStageDesigns.h"

#include "core/HeldLockWork.h"
#include "dsp/FilterDesign.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>

namespace
{
/** The first-order high-pass s / (s + 1), s normalised to the cutoff. */
constexpr AnalogSection firstOrderHighPass { 0.0, 1.0, 0.0, 0.0, 1.0, 1.0 };

/** The second-order high-pass s² / (s² + d·s + 1). */
constexpr AnalogSection secondOrderHighPass (double damping) noexcept { return { 1.0, 0.0, 0.0, 1.0, damping, 1.0 }; }

/** `count` normalised sections into `stage` at `f`: first-order sections keep b2 = a2 = 0 in
    their digital form; the records take s in rad/s at the stage's rate. */
void designSections (HostSectionStage& stage, const AnalogSection* sections, std::size_t count, double f) noexcept
{
    const double k = bilinearPrewarp (f);
    const double omega = 2.0 * M_PI * f * stage.sampleRate;

    stage.cascade.resizeSections ((std::int32_t) count);
    stage.analogSections.resize (count);

    for (std::size_t i = 0; i < count; ++i)
    {
        const auto& s = sections[i];
        const bool firstOrder = s.b2 == 0.0 && s.a2 == 0.0;
        stage.cascade.sections[i].setCoefficients (firstOrder ? bilinearTransformFirstOrder (s, k) : bilinearTransform (s, k));
        stage.analogSections[i] = { s.b2 / (omega * omega), s.b1 / omega, s.b0, s.a2 / (omega * omega), s.a1 / omega, s.a0 };
    }
}

/** The high-pass prototypes of 24, 48 and 72 dB per octave (2, 4 and 6 sections), built once
    at load so that a redesign on the audio thread never builds one. */
const std::array<std::vector<AnalogSection>, 3> steepHighPassPrototypes {
    buildAnalogSections (designAnalogPrototype (2)),
    buildAnalogSections (designAnalogPrototype (4)),
    buildAnalogSections (designAnalogPrototype (6)),
};

/** The damping of each pole pair of the Butterworth low-pass of an order, lightest first. */
constexpr double butterworthPairs2[] { 1.414213562373095 };
constexpr double butterworthPairs3[] { 1.0 };
constexpr double butterworthPairs4[] { 0.7653668647301795, 1.8477590650225735 };
constexpr double butterworthPairs8[] { 0.3901806440322564, 1.111140466039204, 1.6629392246050907, 1.9615705608064609 };
constexpr double butterworthPairs12[] { 0.26105238444010276, 0.7653668647301795, 1.2175228580174413,
                                        1.5867066805824699, 1.8477590650225735, 1.9828897227476208 };

/** One slope choice of the velocity low-pass: a first-order record or not, then the pairs. */
struct ButterworthOrder
{
    bool firstOrder;
    const double* pairs;
    std::size_t numPairs;
};

constexpr std::array<ButterworthOrder, 6> butterworthOrders { {
    { true, nullptr, 0 },
    { false, butterworthPairs2, std::size (butterworthPairs2) },
    { true, butterworthPairs3, std::size (butterworthPairs3) },
    { false, butterworthPairs4, std::size (butterworthPairs4) },
    { false, butterworthPairs8, std::size (butterworthPairs8) },
    { false, butterworthPairs12, std::size (butterworthPairs12) },
} };

/** The product of the records' responses at `omega` rad/s (1 without a record). */
std::complex<double> analogResponse (const std::vector<AnalogSection>& records, double omega) noexcept
{
    std::complex<double> h (1.0, 0.0);
    for (const auto& r : records)
        h *= std::complex<double> (r.b0 - r.b2 * omega * omega, r.b1 * omega)
           / std::complex<double> (r.a0 - r.a2 * omega * omega, r.a1 * omega);
    return h;
}
} // namespace

void designExcursionHighPass (HostSectionStage& stage, double f, std::int32_t slope) noexcept
{
    const auto choice = std::clamp (slope, 0, 4);
    switch ((ExcursionHighPassSlope) choice)
    {
        case ExcursionHighPassSlope::db12:
        {
            const AnalogSection sections[] { secondOrderHighPass (excursionHighPassDamping12) };
            designSections (stage, sections, std::size (sections), f);
            return;
        }
        case ExcursionHighPassSlope::db18:
        {
            const AnalogSection sections[] { firstOrderHighPass, secondOrderHighPass (excursionHighPassDamping18) };
            designSections (stage, sections, std::size (sections), f);
            return;
        }
        case ExcursionHighPassSlope::db24:
        case ExcursionHighPassSlope::db48:
        case ExcursionHighPassSlope::db72:
            designBiquadCascade (steepHighPassPrototypes[(std::size_t) choice - 2], stage.cascade, stage.analogSections,
                                 f, stage.sampleRate);
            return;
    }
}

BiquadCoefficients designExcursionBand (double f) noexcept
{
    // H(s) - 1 = (N(s) - D(s)) / D(s): subtracting the denominator from the numerator of the
    // digital H, whose feedback coefficients carry the negated denominator.
    constexpr AnalogSection lift { 1.0, 4.714045207910317, 2.0, 1.0, 3.3333333333333335, 1.0 };
    auto c = bilinearTransform (lift, bilinearPrewarp (f));
    c.b0 -= 1.0;
    c.b1 += c.a1;
    c.b2 += c.a2;
    return c;
}

void designButterworthLowPass (std::vector<AnalogSection>& records, std::int32_t slope, double omega) noexcept
{
    records.clear();
    if (! (omega > 0.0))
        return;

    const auto& order = butterworthOrders[(std::size_t) std::clamp (slope, 0, (std::int32_t) butterworthOrders.size() - 1)];
    if (order.firstOrder)
        records.push_back ({ 0.0, 0.0, 1.0, 0.0, 1.0 / omega, 1.0 });

    for (std::size_t i = 0; i < order.numPairs; ++i)
        records.push_back ({ 0.0, 0.0, 1.0, 1.0 / (omega * omega), order.pairs[i] / omega, 1.0 });
}

void designVelocityLowPass (VelocityLowPass& stage, double f, std::int32_t slope) noexcept
{
    HeldLockWork::note (HeldLockWork::Kind::design, "velocity low-pass");
    const auto n = (std::size_t) stage.designFft.getSize();
    if (n < 2 || stage.grid.size() < n / 2 + 1 || ! (stage.designedRate > 0.0))
        return;

    designButterworthLowPass (stage.analogRecords, slope, 2.0 * M_PI * f * stage.designedRate);

    // The magnitude as a real, zero-phase spectrum in the ordered layout: 0 Hz (forced to 1),
    // the bin at half the length, then (magnitude, 0) per bin.
    double* spectrum = stage.spectrum.data();
    const auto& omegas = stage.grid.angularFrequencies;
    spectrum[0] = 1.0;
    spectrum[1] = std::abs (analogResponse (stage.analogRecords, omegas[n / 2]));
    for (std::size_t k = 1; k < n / 2; ++k)
    {
        spectrum[2 * k] = std::abs (analogResponse (stage.analogRecords, omegas[k]));
        spectrum[2 * k + 1] = 0.0;
    }

    double* impulse = stage.impulse.data();
    stage.designFft.inverseOrdered (spectrum, impulse, stage.work.data());

    // Centred (linear phase) and Hann-windowed; the transform is unnormalised.
    double* kernel = stage.kernel.data();
    const double scale = 1.0 / (double) n;
    for (std::size_t i = 0; i < n; ++i)
        kernel[(n / 2 + i) % n] = impulse[i] * scale;
    for (std::size_t i = 0; i < n; ++i)
        kernel[i] *= (1.0 - std::cos (2.0 * M_PI * (double) i / (double) n)) * 0.5;

    stage.convolver.loadKernel (kernel, (std::uint32_t) n);
    stage.kernelFrequency = f;
    stage.kernelSlope = slope;
}

double widthAllowance (double limitUm, double initialUm, double minimalUm, bool fixedPitch) noexcept
{
    const double a = limitUm * 0.5e-6;
    const double b = initialUm * 0.5e-6;
    const double d = std::max (a - b, 1.0e-6);

    if (fixedPitch)
        return std::min (d, b);

    const double m = minimalUm * 0.5e-6;
    return b - m < d ? (a - m) * 0.5 : d;
}
