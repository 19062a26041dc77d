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
    for (auto* values : { &profileShift, &profileHeight })
        values->resize (length);
    for (auto* values : { &candidateWalls, &candidateY, &candidateH })
        values->resize (length + lanesPastWindow);
    fourAtATime = TiltedOutline::fourAtATimeRuns();

    sampleRate = newSampleRate;
    samplePeriod = 1.0 / sampleRate;
    setRpm (rpm);
    contactFilter.setCoefficients (designSecondOrderLowpass (contactFilterFrequency, sampleRate, contactFilterQ));
    geometryChanged = true;
}

void TrackingGeometry::setRpm (double newRpm) noexcept
{
    // The same speed again leaves the geometry as it is.
    const double bounded = std::max (newRpm, minimumRpm);
    const double perRevolution = 60.0 / bounded * sampleRate;
    if (bounded == rpm && perRevolution == samplesPerRevolution)
        return;

    rpm = bounded;
    samplesPerRevolution = perRevolution;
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
        profileShift[(size_t) (centre + k)] = along * slope;
        profileHeight[(size_t) (centre + k)] = height;
    }
    lastRadius = radius;
    tiltedWindowRadius = -1.0;
    geometryChanged = false;
}

std::uint32_t TrackingGeometry::oldestInWindow (int n) const noexcept
{
    const std::uint32_t length = wallRing.getLength();
    return (wallRing.getWriteIndex() + (length - 1) / 2 + length - (std::uint32_t) n) % length;
}

const double* TrackingGeometry::windowWalls (int n) noexcept
{
    // Oldest first: walls[n + k] lies k samples after the centre. Straight from the ring unless
    // the window or the lanes past it wrap around.
    const std::uint32_t length = wallRing.getLength();
    const double* ring = wallRing.getSamples();
    const auto count = (std::uint32_t) (2 * n + 1);
    const std::uint32_t oldest = oldestInWindow (n);
    if (oldest + count + lanesPastWindow <= length)
        return ring + oldest;

    const std::uint32_t firstRun = std::min (count, length - oldest);
    std::copy (ring + oldest, ring + oldest + firstRun, candidateWalls.data());
    std::copy (ring, ring + (count - firstRun), candidateWalls.data() + firstRun);
    return candidateWalls.data();
}

int TrackingGeometry::restStoredTip (int n) noexcept
{
    // The few candidates of the stored outline straight from the ring: v = Y + H on the first
    // wall, Y - H on the second, the first of the highest (first wall) or lowest (second wall).
    const std::uint32_t length = wallRing.getLength();
    const double* ring = wallRing.getSamples();
    const auto centre = (size_t) ((length - 1) / 2);
    const double* shift = profileShift.data() + centre - (size_t) n;
    const double* height = profileHeight.data() + centre - (size_t) n;
    const bool upper = side == 0;
    std::uint32_t index = oldestInWindow (n);
    int best = 0;
    double bestValue = 0.0;
    for (int i = 0; i < 2 * n + 1; ++i)
    {
        const double y = ring[index] + shift[i], h = height[i];
        if (++index == length)
            index = 0;
        candidateY[(size_t) i] = y;
        candidateH[(size_t) i] = h;
        const double v = upper ? y + h : y - h;
        if (i == 0 || (upper ? v > bestValue : v < bestValue))
        {
            best = i;
            bestValue = v;
        }
    }
    return best;
}

int TrackingGeometry::restTiltedTip (int n, double step) noexcept
{
    // The lanes past the window work on whatever the last window left there, and nobody reads
    // their outline.
    if (fourAtATime)
        return TiltedOutline::restingCandidate (tiltedTip (step), n, outlineWindow (n));

    TiltedOutline::twoAtATime (tiltedTip (step), n, windowWalls (n), candidateY.data(), candidateH.data());
    return highestCandidate (n);
}

TiltedOutline::Tip TrackingGeometry::tiltedTip (double step) const noexcept
{
    return { stylus.tipLength, stylus.tipHeight, cosAngle, sinAngle, step };
}

TiltedOutline::Window TrackingGeometry::outlineWindow (int n) noexcept
{
    return { windowWalls (n), candidateY.data(), candidateH.data(), side == 0 ? 1.0 : -1.0 };
}

int TrackingGeometry::highestCandidate (int n) const noexcept
{
    // v = Y + H on the first wall, Y - H on the second; the first of the highest (first wall) or
    // lowest (second wall) v wins, a NaN H never. Compared as w = Y + H or -Y + H (exactly -v),
    // without a branch; a candidate that can touch but has no ordered w (a wall that is no
    // number or infinite) takes the plain walk, which keeps its place in the order.
    const auto count = (size_t) (2 * n + 1);
    const double sign = side == 0 ? 1.0 : -1.0;
    double bestValue = -std::numeric_limits<double>::infinity();
    int best = -1;
    bool unordered = false;
    for (size_t i = 0; i < count; ++i)
    {
        const double h = candidateH[i], w = sign * candidateY[i] + h;
        unordered |= ! std::isnan (h) && ! (w > -std::numeric_limits<double>::infinity());
        best = w > bestValue ? (int) i : best;
        bestValue = w > bestValue ? w : bestValue;
    }
    if (! unordered)
        return best;

    bool found = false;
    for (size_t i = 0; i < count; ++i)
    {
        const double h = candidateH[i], w = sign * candidateY[i] + h;
        if (! std::isnan (h) && (! found || w > bestValue))
        {
            found = true;
            best = (int) i;
            bestValue = w;
        }
    }
    return found ? best : -1;
}

double TrackingGeometry::contactOn (int n, int highest) const noexcept
{
    // Nothing can touch: the stylus follows the wall under its centre.
    if (highest < 0)
        return centreWall();
    const int best = highest - n;

    const bool upper = side == 0;
    const double b = stylus.tipHeight;
    const auto value = [&] (int k)
    {
        const double y = candidateY[(size_t) (n + k)], h = candidateH[(size_t) (n + k)];
        return upper ? y + h : y - h;
    };
    const double here = value (best);
    double contact = upper ? here - b : here + b;

    // Parabolic refinement between the best candidate and its neighbours in this window.
    if (quality != eco && n >= 3 && best > -n && best < n)
    {
        const double before = value (best - 1), after = value (best + 1);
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

double TrackingGeometry::centreWall() const noexcept
{
    const std::uint32_t length = wallRing.getLength();
    return wallRing.getSamples()[(wallRing.getWriteIndex() + (length - 1) / 2) % length];
}

double TrackingGeometry::fly (double q) noexcept
{
    const double dt = samplePeriod;
    const double acceleration = side == 0 ? -stylus.trackingAcceleration : stylus.trackingAcceleration;
    const bool upper = side == 0;
    double position;

    if (inContact)
    {
        // The central difference's velocity times dt is half the step over two samples.
        const double reach = q1 + (q - q2) * 0.5 + acceleration * dt * dt * 0.5;
        if (upper ? reach > q : reach < q)
        {
            inContact = false;
            flightPosition = reach;
            flightVelocity = (q - q2) / (2.0 * dt);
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

std::pair<int, double> TrackingGeometry::advance (double wall, double radius) noexcept
{
    wallRing.process (wall);
    const double rr = std::max (radius, minimumRadius);

    if (std::abs (rr - lastRadius) >= geometryUpdateStep || geometryChanged)
        updateGeometry (rr);

    if (quality == insane && rr != tiltedWindowRadius)
    {
        tiltedWindow = contactWindow (rr);
        tiltedWindowRadius = rr;
    }
    return quality == insane ? tiltedWindow : window;
}

double TrackingGeometry::follow (double contact) noexcept
{
    const double smoothed = contactFilter.processSample (contact);
    const double stylusPosition = fly (smoothed);

    // The flight limits the smoothed motion; the fast detail of the contact is added back.
    return stylusPosition + (contact - smoothed);
}

double TrackingGeometry::trace (std::pair<int, double> contactWindow) noexcept
{
    const auto [n, step] = contactWindow;
    if (n == 0)
        return centreWall();
    return follow (contactOn (n, quality == insane ? restTiltedTip (n, step) : restStoredTip (n)));
}

double TrackingGeometry::trackingError (double wall, double radius) noexcept
{
    if (wallRing.getLength() == 0)
        return wall;
    return trace (advance (wall, radius));
}

std::array<double, 2> TrackingGeometry::trackingErrors (TrackingGeometry& first, TrackingGeometry& second, double firstWall,
                                                        double secondWall, double radius) noexcept
{
    const bool sideBySide = first.quality == insane && second.quality == insane && first.fourAtATime && second.fourAtATime;
    if (! sideBySide || first.wallRing.getLength() == 0 || second.wallRing.getLength() == 0)
        return { first.trackingError (firstWall, radius), second.trackingError (secondWall, radius) };

    // The two tracers keep their own states, so either may go first.
    const auto firstWindow = first.advance (firstWall, radius), secondWindow = second.advance (secondWall, radius);
    const auto [n, step] = firstWindow;
    const auto tip = first.tiltedTip (step), secondTip = second.tiltedTip (secondWindow.second);
    const bool oneTip = secondWindow.first == n && tip.a == secondTip.a && tip.b == secondTip.b && tip.cosine == secondTip.cosine
                        && tip.sine == secondTip.sine && tip.step == secondTip.step;
    if (n == 0 || ! oneTip)
        return { first.trace (firstWindow), second.trace (secondWindow) };

    const auto best = TiltedOutline::restingCandidates (tip, n, { first.outlineWindow (n), second.outlineWindow (n) });
    return { first.follow (first.contactOn (n, best[0])), second.follow (second.contactOn (n, best[1])) };
}
