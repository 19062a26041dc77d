#include "lathe/TrackingGeometry.h"

#include "lathe/LatheFilterDesigns.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double maximumAngleDegrees = 6.0;
constexpr double geometryUpdateStep = 0.0001; // m of radius between two tip-profile updates
constexpr double contactFilterFrequency = 462.0;
constexpr double contactFilterQ = 0.7071067811865476;
constexpr double slowestRevolutionSeconds = 3.5999999999999996;
} // namespace

void TrackingGeometry::setup (double newSampleRate)
{
    // Twice the samples in which the groove passes the contact limit at the smallest radius and
    // the slowest speed, plus the centre.
    const double halfSpan = std::ceil (contactLimit / (minimumRadius * 2.0 * M_PI) * (slowestRevolutionSeconds * newSampleRate));
    const auto half = (std::uint32_t) std::clamp (halfSpan, 0.0, (double) (std::numeric_limits<std::uint32_t>::max() / 2 - 1));
    const std::uint32_t length = 2 * half + 1;

    wallRing.resize (length, 0.0, 0.0, 0.0);
    tipProfile.resize (length);

    sampleRate = newSampleRate;
    samplePeriod = 1.0 / sampleRate;
    setRpm (rpm);
    contactFilter.setCoefficients (designSecondOrderLowpass (contactFilterFrequency, sampleRate, contactFilterQ));
    geometryChanged = true;
}

void TrackingGeometry::setRpm (double newRpm) noexcept
{
    rpm = std::max (newRpm, minimumRpm);
    samplesPerRevolution = 60.0 / rpm * sampleRate;
    geometryChanged = true;
}

void TrackingGeometry::setStylus (const Stylus& newStylus) noexcept
{
    stylus = newStylus;
    geometryChanged = true;
}

void TrackingGeometry::setAngle (bool automatic, double manualDegrees) noexcept
{
    if (automatic == automaticAngle && automatic)
        return;

    automaticAngle = automatic;
    if (! automatic)
    {
        angleDegrees = std::clamp (manualDegrees, -maximumAngleDegrees, maximumAngleDegrees);
        cosAngle = std::cos (angleDegrees * M_PI / 180.0);
        sinAngle = std::sin (angleDegrees * M_PI / 180.0);
    }
    geometryChanged = true;
}

void TrackingGeometry::reset() noexcept
{
    wallRing.clear();
    contactFilter.reset();
    q1 = q2 = flightPosition = flightVelocity = 0.0;
    inContact = true;
}

std::pair<int, double> TrackingGeometry::contactWindow (double radius) const noexcept
{
    const double step = 2.0 * M_PI * radius / samplesPerRevolution;
    if (! (step > 0.0) || ! std::isfinite (step))
        return { 0, step };

    const auto halfRing = (double) ((wallRing.getLength() - 1) / 2);
    double n = std::min (std::ceil (stylus.contactHalfLength / step), halfRing);
    if (n * step > stylus.tipLength)
        n -= 1.0;
    return { (int) std::max (n, 0.0), step };
}

void TrackingGeometry::updateGeometry (double radius) noexcept
{
    if (automaticAngle)
    {
        // Law of cosines in the triangle pivot, spindle, stylus.
        const double l = stylus.armLength;
        const double d = l - stylus.overhang;
        const double cosine = (l * l + radius * radius - d * d) / (2.0 * radius * l);
        const double phi = std::acos (std::clamp (cosine, -1.0, 1.0));
        angleDegrees = std::clamp (90.0 - phi * 180.0 / M_PI - stylus.offsetAngleDegrees, -maximumAngleDegrees, maximumAngleDegrees);
        cosAngle = std::cos (angleDegrees * M_PI / 180.0);
        sinAngle = std::sin (angleDegrees * M_PI / 180.0);
        geometryChanged = false;
    }

    // The tip's outline over the contact window, tilted by the tracking error.
    window = contactWindow (radius);
    const auto [n, step] = window;
    const int centre = (int) ((wallRing.getLength() - 1) / 2);
    const double slope = sinAngle / cosAngle;
    for (int k = -n; k <= n; ++k)
    {
        const double along = k * step;
        const double height = stylus.tipHeight * std::sqrt (std::max (0.0, 1.0 - along * along / (stylus.tipLength * stylus.tipLength)));
        tipProfile[(size_t) (centre + k)] = { along * slope, height };
    }
    lastRadius = radius;
}

double TrackingGeometry::searchContact (int n, double step) noexcept
{
    const std::uint32_t length = wallRing.getLength();
    const double* wall = wallRing.getSamples();
    const int centre = (int) ((length - 1) / 2);
    const std::uint32_t start = wallRing.getWriteIndex() + (std::uint32_t) centre;
    const double a = stylus.tipLength, b = stylus.tipHeight;
    const bool upper = side == 0;
    const auto wallAt = [&] (int k) { return wall[(start + (std::uint32_t) (k + (int) length)) % length]; };

    // The candidate heights v = Y + H (first wall) or Y - H (second wall); a tilted tip that
    // reaches past its own length at a candidate cannot touch there.
    const auto tiltedTip = [&] (int k, double s)
    {
        const double x = k * step * cosAngle - s * sinAngle;
        const double h = std::abs (x) <= a ? b * std::sqrt (1.0 - x * x / (a * a)) : std::numeric_limits<double>::quiet_NaN();
        return std::pair<double, double> { s * cosAngle + k * step * sinAngle, h };
    };
    const auto storedTip = [&] (int k, double s)
    {
        const auto& profile = tipProfile[(size_t) (centre + k)];
        return std::pair<double, double> { s + profile.first, profile.second };
    };

    int best = 0;
    bool found = false;
    double bestValue = 0.0;
    const auto search = [&] (auto&& tip)
    {
        // The ring is walked from the window's oldest sample on, wrapping once.
        std::uint32_t index = (start + (std::uint32_t) ((int) length - n)) % length;
        for (int k = -n; k <= n; ++k)
        {
            const auto [y, h] = tip (k, wall[index]);
            if (++index == length)
                index = 0;
            if (std::isnan (h))
                continue;
            const double v = upper ? y + h : y - h;
            if (! found || (upper ? v > bestValue : v < bestValue))
            {
                found = true;
                best = k;
                bestValue = v;
            }
        }
    };
    const auto candidate = [&] (int k)
    {
        return quality == insane ? tiltedTip (k, wallAt (k)) : storedTip (k, wallAt (k));
    };
    if (quality == insane)
        search (tiltedTip);
    else
        search (storedTip);

    // Nothing can touch: the stylus follows the wall under its centre.
    if (! found)
        return wall[start % length];

    const auto chosen = candidate (best);
    double contact = upper ? chosen.first + chosen.second - b : chosen.first - chosen.second + b;

    // Parabolic refinement between the best candidate and its neighbours in this window.
    if (quality != eco && n >= 3 && best > -n && best < n)
    {
        const auto value = [&] (int k)
        {
            const auto [y, h] = candidate (k);
            return upper ? y + h : y - h;
        };
        const double before = value (best - 1), here = bestValue, after = value (best + 1);
        const double curvature = before + after - 2.0 * here;
        if (curvature != 0.0 && std::isfinite (curvature))
        {
            const double delta = -0.5 * (after - before) / curvature;
            if (delta >= -1.0 && delta <= 1.0)
                contact += 0.25 * (after - before) * delta;
        }
    }
    return contact;
}

double TrackingGeometry::fly (double q) noexcept
{
    const double dt = samplePeriod;
    const double acceleration = side == 0 ? -stylus.trackingAcceleration : stylus.trackingAcceleration;
    const bool upper = side == 0;
    double position;

    if (inContact)
    {
        const double velocity = (q - q2) / (2.0 * dt);
        const double reach = q1 + velocity * dt + acceleration * dt * dt * 0.5;
        if (upper ? reach > q : reach < q)
        {
            inContact = false;
            flightPosition = reach;
            flightVelocity = velocity;
            position = reach;
        }
        else
        {
            position = q;
        }
    }
    else
    {
        flightVelocity += acceleration * dt;
        flightPosition += flightVelocity * dt + acceleration * dt * dt * 0.5;
        if (upper ? q > flightPosition : q < flightPosition)
        {
            inContact = true;
            position = q;
        }
        else
        {
            position = flightPosition;
        }
    }

    q2 = q1;
    q1 = q;
    return position;
}

double TrackingGeometry::trackingError (double wall, double radius) noexcept
{
    const std::uint32_t length = wallRing.getLength();
    if (length == 0)
        return wall;

    wallRing.process (wall);
    const double rr = std::max (radius, minimumRadius);

    if (std::abs (rr - lastRadius) >= geometryUpdateStep || geometryChanged)
        updateGeometry (rr);

    const auto [n, step] = quality == insane ? contactWindow (rr) : window;
    if (n == 0)
        return wallRing.getSamples()[(wallRing.getWriteIndex() + (length - 1) / 2) % length];

    const double contact = searchContact (n, step);
    const double smoothed = contactFilter.processSample (contact);
    const double stylusPosition = fly (smoothed);

    // The flight limits the smoothed motion; the fast detail of the contact is added back.
    return stylusPosition + (contact - smoothed);
}
