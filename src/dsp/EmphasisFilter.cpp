/*
 * Designs analogue equalisation curves as single digital biquads. A curve type becomes a ratio of
 * two polynomials in s, whose time constants are nominal or, for the mono stage, varied by seeded
 * random deviations. That ratio is mapped to the z-plane, scaled to unit gain at 1 kHz and written
 * into the caller's section. No state is kept here between calls.
 */
#include "dsp/EmphasisFilter.h"

#include "dsp/BiquadCoefficients.h"
#include "dsp/Lcg48.h"

#include <cmath>

namespace
{
constexpr double nominalT1 = 0.00318; // 3180 µs, corner 50.05 Hz
constexpr double nominalT2 = 0.000318; // 318 µs, corner 500.5 Hz
constexpr double nominalT3 = 7.5e-05; // 75 µs, corner 2122.07 Hz
constexpr double tau3 = 0.05305164769729845; // 1/(2π·3 Hz): integrator and differentiator corner
constexpr double prewarpHz = 2122.065907891938;

struct TimeConstants
{
    double t1 = nominalT1, t2 = nominalT2, t3 = nominalT3;
};

// H(s) = (num2·s² + num1·s + 1) / (den2·s² + den1·s + 1), s in rad/s.
struct CurvePolynomials
{
    double num2 = 0.0, num1 = 0.0, den2 = 0.0, den1 = 0.0;
};

// (1 + s·a)(1 + s·b) as the pair (s², s) of coefficients.
CurvePolynomials product (double a, double b) { return { a * b, a + b, 0.0, 0.0 }; }

// Each argument carries its polynomial in the num fields, as product() leaves it; the den fields
// are ignored.
CurvePolynomials ratio (CurvePolynomials numerator, CurvePolynomials denominator)
{
    return { numerator.num2, numerator.num1, denominator.num2, denominator.num1 };
}

CurvePolynomials inverse (CurvePolynomials c) { return { c.den2, c.den1, c.num2, c.num1 }; }

CurvePolynomials curve (uint32_t type, const TimeConstants& t, double sampleRate)
{
    // Time constant of the added analogue pole just under Nyquist, 23520 Hz at 48 kHz.
    const double tauX = 1.0 / (2.0 * M_PI * 0.49 * sampleRate);
    const auto recording = product (t.t1, t.t3);

    switch (type)
    {
        case 0:
            return ratio (recording, product (t.t2, tauX));
        case 1:
            return inverse (ratio (recording, product (t.t2, tauX)));
        case 2:
        case 6:
            return ratio (recording, product (t.t2, tau3));
        case 3:
        case 7:
            return inverse (ratio (recording, product (t.t2, tau3)));
        case 4:
            return ratio (recording, { 0.0, t.t2, 0.0, 0.0 });
        case 5:
            return inverse (ratio (recording, { 0.0, t.t2, 0.0, 0.0 }));
        case 8:
            return { 0.0, tau3, 0.0, tauX };
        default:
            return {};
    }
}

// Normalised to s·T3 and mapped by the bilinear transform prewarped at the 75 µs corner; the
// gain is left for the caller to set at 1 kHz.
BiquadCoefficients mapCurve (const CurvePolynomials& c, double sampleRate)
{
    const double w = 2.0 * M_PI * prewarpHz / sampleRate;
    // At 48 kHz w is 0.2778 and k about 7.15. At rates of 2 · prewarpHz (about 4244 Hz) and below,
    // w / 2 reaches the tangent's pole or passes it, so k is set to 0 instead.
    const double k = w < M_PI ? 1.0 / std::tan (w / 2.0) : 0.0;
    // The nominal T3 serves even when t3 was varied: the prewarped frequency stays put and the
    // deviation survives in the coefficients.
    const double t3Squared = nominalT3 * nominalT3;
    return bilinearTransform ({ c.num2 / t3Squared, c.num1 / nominalT3, 1.0, c.den2 / t3Squared, c.den1 / nominalT3, 1.0 }, k);
}

template <typename Record>
void designInto (Record& record, const CurvePolynomials& c, double sampleRate)
{
    auto coefficients = mapCurve (c, sampleRate);
    // Scaling the numerator alone changes the gain but moves no pole or zero; a magnitude of 8 at
    // 1 kHz gives the factor 0.125.
    coefficients.scaleNumerator (1.0 / std::abs (coefficients.responseAt (1000.0 / sampleRate)));
    record.setCoefficients (coefficients);
}
} // namespace

// Seed 10 starts the generator at 11 for type 4 and at 14 for type 7, so the types draw from
// different starts.
std::array<double, 3> EmphasisFilter::drawTolerances (uint32_t type, int32_t seed)
{
    std::array<double, 3> r {};

    if (type < 4 || type > 7)
        return r;

    // seed + 1 ... seed + 4 wraps like 32-bit two's complement.
    Lcg48 generator ((int32_t) ((uint32_t) seed + (type - 3)));

    // designVariant() assigns the draws by index, so their order decides which time constant gets
    // which deviation.
    for (auto& value : r)
        value = generator.nextDeviation();
    return r;
}

void EmphasisFilter::design (FilterSection& section, uint32_t type, double sampleRate)
{
    // The empty braces are the nominal time constants, so types 6 and 7 equal 2 and 3 here.
    designInto (section, curve (type, {}, sampleRate), sampleRate);
}

void EmphasisFilter::designVariant (BiquadStage& stage, uint32_t type, int32_t seed, double sampleRate, double amount)
{
    TimeConstants t;

    if (type >= 4 && type <= 7)
    {
        const auto r = drawTolerances (type, seed);
        // With amount 0.01 and deviation 0.5, 75 µs becomes 75.375 µs.
        const auto vary = [amount] (double nominal, double deviation)
        { return nominal + nominal * amount * deviation; };
        const bool recordingOrder = type == 4 || type == 6;
        t.t3 = vary (nominalT3, recordingOrder ? r[0] : r[1]);
        t.t2 = vary (nominalT2, recordingOrder ? r[1] : r[0]);
        t.t1 = vary (nominalT1, r[2]);
    }

    designInto (stage, curve (type, t, sampleRate), sampleRate);
}

std::complex<double> EmphasisFilter::evaluateResponse (const FilterSection& section, double f)
{
    return section.getCoefficients().responseAt (f);
}

std::complex<double> EmphasisFilter::evaluateVariantResponse (const BiquadStage& stage, double f)
{
    return stage.getCoefficients().responseAt (f);
}
