/*
 * Follows the cutter's displacement sample by sample and derives velocity, coil heating, head
 * temperature and the breaker's state. process() makes two passes over a block: the first fills
 * the meters and the per-frame velocity and held level, the second feeds those to the temperature
 * and the trip. A trip is latched and takes effect through silencesCutter() until clearBreaker().
 * configure() must run before process(), since the filters and per-sample rates come from it.
 */
#include "lathe/CutterHead.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double velocitySmootherFrequency = 105.6527;
constexpr double heatingFrequency = 2.1;
constexpr double heatingQ = 1.1;
/** ln(100) / 2π: a one-pole at this over T Hz brings a constant 1.0 to 0.99 after T seconds. */
constexpr double indicatorConstant = 0.732936;
constexpr double holdSeconds = 3.0;

double biquadStep (const BiquadCoefficients& c, double x, double& x1, double& x2, double& y1, double& y2) noexcept
{
    // Feedback coefficients are added, so their signs are already turned in the design.
    const double y = c.b0 * x + c.b1 * x1 + c.b2 * x2 + c.a1 * y1 + c.a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
}
} // namespace

double CutterHead::heat (double velocity) noexcept
{
    const double v = 100.0 * velocity;
    return (0.082 * v - 5.863e-05 * v * v) * 1.5707963267948966;
}

CutterHead::CutterHead()
{
    headTemperature = ambientTemperature;
}

void CutterHead::configure (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    velocitySmoother = designSecondOrderLowpass (velocitySmootherFrequency, sampleRate, 0.5);
    hold = designMovingAverageOnePole (holdSeconds * sampleRate);
    heatingFilter = designSecondOrderLowpass (heatingFrequency, sampleRate, heatingQ);
    heatRate = 1.0 / (2.0 * sampleRate);
    coolRate = 1.0 / (0.4 * sampleRate);
    headTemperature = ambientTemperature;
    // Depends on breakerTime, so a new time takes effect only after another configure(). For 3 s
    // the corner is about 0.244 Hz.
    indicator = designOnePoleLowpass (indicatorConstant / breakerTime, sampleRate);
}

void CutterHead::reset() noexcept
{
    previousDisplacement = {};
    velocityX1 = velocityX2 = velocityY1 = velocityY2 = {};
    previousEnvelope = {};
    heldVelocity = {};
    heatingX1 = heatingX2 = heatingY1 = heatingY2 = {};
    coilHeating = {};
}

void CutterHead::clearBreaker() noexcept
{
    breakerTripped = false;
    indicatorInput = 0.0;
    indicatorLevel = 0.0;
    headTemperature = ambientTemperature;
}

// Leaves an existing trip alone: one latched under "Indication" silences the cutter as soon as the
// mode becomes "Action".
void CutterHead::setBreakerMode (std::int32_t mode) noexcept
{
    breakerEnabled = mode > breakerOff;
    breakerActs = mode > breakerIndication;
}

void CutterHead::process (const StereoBlock& cut) noexcept
{
    const int count = std::clamp (cut.count, 0, StereoBlock::capacity);
    // Read once per block, so a trip during this block silences from the next one.
    const bool silenced = silencesCutter();

    for (int i = 0; i < count; ++i)
    {
        for (std::size_t c = 0; c < 2; ++c)
        {
            // After reset() the first difference is taken from a displacement of zero.
            const double velocity = (cut[i][c] - previousDisplacement[c]) * sampleRate;
            previousDisplacement[c] = cut[i][c];
            velocities[(std::size_t) i][c] = velocity;

            const double meanSquare = biquadStep (velocitySmoother, velocity * velocity, velocityX1[c], velocityX2[c],
                                                  velocityY1[c], velocityY2[c]);
            // Rounding can leave the filtered square slightly below zero, which would make the
            // root NaN.
            const double envelope = std::sqrt (std::max (meanSquare, 0.0));
            if (heldVelocity[c] < envelope)
                heldVelocity[c] = envelope;
            else
                heldVelocity[c] = hold.b0 * envelope + hold.b1 * previousEnvelope[c] + hold.a1 * heldVelocity[c];
            previousEnvelope[c] = envelope;
            held[(std::size_t) i][c] = heldVelocity[c];

            peakVelocity[c] = std::max (peakVelocity[c], std::abs (velocity));

            const double heating = silenced ? 0.0 : heat (std::abs (velocity));
            coilHeating[c] = biquadStep (heatingFilter, heating, heatingX1[c], heatingX2[c], heatingY1[c], heatingY2[c]);
        }
    }

    // The velocity meters above keep following the cut, while the temperature and the indicator
    // below see a head at rest.
    if (silenced)
    {
        std::fill (velocities.begin(), velocities.begin() + count, StereoFrame {});
        std::fill (held.begin(), held.begin() + count, StereoFrame {});
    }

    for (int i = 0; i < count; ++i)
    {
        double left = heat (std::abs (velocities[(std::size_t) i][0]));
        double right = heat (std::abs (velocities[(std::size_t) i][1]));
        if (! breakerActs)
        {
            left = std::min (left, heatingCap);
            right = std::min (right, heatingCap);
        }

        // The drive only warms; cooling comes from the ambient term alone. With both channels
        // steady at 0.1 m/s, heat() gives about 1.279, the drive term is about 204 and the head
        // settles near 54.9 °C.
        const double excess = std::max (0.0, heatGain * (left * left + right * right) / 2.0 - headTemperature);
        headTemperature += (ambientTemperature - headTemperature) * coolRate + excess * heatRate;
        if (! breakerActs)
            headTemperature = std::min (headTemperature, temperatureCap);

        if (breakerEnabled)
        {
            const double strongest = std::max (held[(std::size_t) i][0], held[(std::size_t) i][1]);
            // With the default threshold of 1.5 the input turns to 1 at about 0.117 m/s held.
            const double input = heat (strongest) > heatingThreshold ? 1.0 : 0.0;
            indicatorLevel = indicator.step (input, indicatorInput, indicatorLevel);
            if (indicatorLevel > indicatorTrip || headTemperature > temperatureLimit)
                breakerTripped = true;
        }
    }
}
