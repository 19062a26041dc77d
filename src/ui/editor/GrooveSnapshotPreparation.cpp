/*
 * Turns a recorded stretch of groove into one ready to be shown, changing the snapshot's points in
 * place. prepare drives the steps: it checks the snapshot, displaces the groove edges by a seeded
 * unevenness, measures land, excursion, width and velocity, and last narrows both ends to nothing.
 * The measurements therefore include the unevenness. The snapshot's statisticsDone flag keeps the
 * steps from being applied twice.
 */
#include "ui/editor/GrooveSnapshotPreparation.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cmath>

namespace groovesnapshot
{
namespace
{
/** Radius at which the unevenness displaces the walls by its own size. */
constexpr double unevennessReferenceRadius = 0.15;
/** Largest random displacement of a quarter turn (m). */
constexpr double unevennessAmplitude = 5.0e-6;
/** The ends left out of the statistics and softened: 10 ms of points. */
constexpr double endSeconds = 0.01;

// Meant for a snapshot that isShowable has accepted, where the count lies within the vectors.
std::size_t pointCount (const GrooveBuffer::Buffer& snapshot) noexcept
{
    return (std::size_t) snapshot.fillCount;
}
} // namespace

// The comparisons with zero also reject NaN, and isfinite rejects infinity. An empty snapshot
// passes, and the later steps then do nothing to its points.
bool isShowable (const GrooveBuffer::Buffer& snapshot) noexcept
{
    const auto n = snapshot.fillCount;
    return snapshot.rate > 0.0 && std::isfinite (snapshot.rate) && snapshot.rpm > 0.0 && std::isfinite (snapshot.rpm)
           && n <= (std::uint64_t) snapshot.points.size() && n <= (std::uint64_t) snapshot.lateralLevel.size()
           && n <= (std::uint64_t) snapshot.verticalLevel.size() && n <= (std::uint64_t) std::numeric_limits<int>::max();
}

// Draws one displacement for each quarter of a turn and joins them by a smooth closed curve, so
// every turn gets the same shape. The same seed gives the same curve.
void applyLacquerUnevenness (std::vector<GroovePoint>& points, std::size_t count, double unevenness, int seed) noexcept
{
    if (unevenness == 0.0)
        return;

    juce::Random random (seed);
    std::array<double, 4> r {};
    for (auto& value : r)
        value = (2.0 * random.nextDouble() - 1.0) * unevennessAmplitude;
    const double mean = (r[0] + r[1] + r[2] + r[3]) / 4.0;

    std::array<double, 4> tangent {};
    // Slope from the two neighbouring quarters, which lie half a turn apart, hence the factor 2.
    // The index wraps, so the curve has no kink where a turn begins.
    for (int k = 0; k < 4; ++k)
        tangent[(std::size_t) k] = 2.0 * (r[(std::size_t) ((k + 1) % 4)] - r[(std::size_t) ((k + 3) % 4)]);

    count = std::min (count, points.size());
    for (std::size_t i = 0; i < count; ++i)
    {
        auto& p = points[i];
        const double phase = std::fmod (p.turnFraction, 1.0);
        // The clamp keeps the index in the table for a negative phase too. A turnFraction of 2.6
        // gives phase 0.6, k = 2, j = 3 and tau = 0.1.
        const auto k = (std::size_t) juce::jlimit (0, 3, (int) std::floor (4.0 * phase));
        const auto j = k == 3 ? (std::size_t) 0 : k + 1;
        const double tau = std::fmod (phase, 0.25);
        const double rk = r[k], rj = r[j], tk = tangent[k], tj = tangent[j];
        // Cubic Hermite curve over a quarter turn: it gives rk at tau = 0 and rj at tau = 0.25,
        // with the slopes tk and tj there, less the mean.
        const double v = rk + tk * tau + (48.0 * (rj - rk) - 4.0 * (2.0 * tk + tj)) * tau * tau
                         + (128.0 * (rk - rj) + 16.0 * (tk + tj)) * tau * tau * tau - mean;
        // The varying part grows with the radius while the mean is added unscaled. A positive
        // displacement moves the edges apart.
        p.innerEdge -= unevenness * (v * p.innerEdge / unevennessReferenceRadius + mean);
        p.outerEdge += unevenness * (v * p.outerEdge / unevennessReferenceRadius + mean);
    }
}

void gatherStatistics (GrooveBuffer::Buffer& snapshot, std::size_t count) noexcept
{
    // Cleared before the early returns, so a snapshot that cannot be measured keeps no old values.
    for (auto* tracker : { &snapshot.minLand, &snapshot.maxExcursion, &snapshot.minWidth, &snapshot.maxWidth, &snapshot.maxVelocity })
        tracker->clear();

    const double rate = snapshot.rate;
    if (! (rate > 0.0) || ! (snapshot.rpm > 0.0))
        return;

    count = std::min (count, snapshot.points.size());
    const auto skipped = (std::size_t) std::ceil (rate * endSeconds);
    // Points in one turn, rounded: a rate of 1000 at 33 1/3 rpm gives 1800.
    const auto perTurn = (std::int64_t) std::floor (60.0 / snapshot.rpm * rate + 0.5);
    // Also keeps the unsigned count - skipped below from wrapping round.
    if (count <= 2 * skipped)
        return;

    const auto& points = snapshot.points;
    for (std::size_t i = skipped; i < count - skipped; ++i)
    {
        const auto position = (std::int64_t) i;
        const double a = points[i].innerEdge, b = points[i].outerEdge;
        ExtremeTracker::update (snapshot.maxExcursion, position, perTurn,
                                roundToStep (std::abs (points[i].centre - (a + b) / 2.0), ExtremeTracker::distanceStep));
        const double width = roundToStep (b - a, ExtremeTracker::distanceStep);
        ExtremeTracker::update (snapshot.minWidth, position, perTurn, width);
        ExtremeTracker::update (snapshot.maxWidth, position, perTurn, width);
        // Velocity needs the point before, so it starts one point later than the widths.
        if (i > skipped)
        {
            const double velocity = std::max (std::abs (rate * (a - points[i - 1].innerEdge)),
                                              std::abs (rate * (b - points[i - 1].outerEdge)));
            ExtremeTracker::update (snapshot.maxVelocity, position, perTurn, roundToStep (velocity, ExtremeTracker::velocityStep));
        }
        // Land is the gap to the groove one turn earlier, which must itself lie past the skipped
        // start. With 1800 points per turn and 10 skipped, the first land is taken at point 1810.
        if (perTurn >= 0 && position >= perTurn + (std::int64_t) skipped)
            ExtremeTracker::update (snapshot.minLand, position, perTurn,
                                    roundToStep (points[i - (std::size_t) perTurn].innerEdge - b, ExtremeTracker::distanceStep));
    }
}

std::size_t softenedPointCount (double pointsPerSecond) noexcept
{
    // Rounded down where gatherStatistics rounds up, so softened points stay within the skipped
    // ends: at a rate of 1050, 10 are softened and 11 skipped.
    return pointsPerSecond > 0.0 && std::isfinite (pointsPerSecond) ? (std::size_t) std::floor (pointsPerSecond * endSeconds) : 0;
}

void softenEnds (std::vector<GroovePoint>& points, std::size_t count, double pointsPerSecond) noexcept
{
    count = std::min (count, points.size());
    if (! (pointsPerSecond > 0.0) || count == 0)
        return;

    // In a groove shorter than two ramps the ramps overlap, and the shared points are narrowed
    // twice.
    const auto ramp = std::min (softenedPointCount (pointsPerSecond), count);
    const auto narrow = [] (GroovePoint& p, double weight) {
        const double centre = (p.innerEdge + p.outerEdge) / 2.0;
        const double half = (p.innerEdge - p.outerEdge) / 2.0 * weight;
        p.innerEdge = centre + half;
        p.outerEdge = centre - half;
    };
    for (std::size_t k = 0; k < ramp; ++k)
    {
        const double x = (double) k / (double) ramp;
        // Smooth step with flat ends: 0 at the outermost point, which closes the groove there, 0.5
        // halfway and close to 1 at the last point of the ramp.
        const double weight = (3.0 - 2.0 * x) * x * x;
        narrow (points[k], weight);
        narrow (points[count - 1 - k], weight);
    }
}

void prepare (GrooveBuffer::Buffer& snapshot, double unevenness) noexcept
{
    // A second run would add the unevenness again and narrow the ends further.
    if (snapshot.statisticsDone || ! isShowable (snapshot))
        return;

    const auto n = pointCount (snapshot);
    applyLacquerUnevenness (snapshot.points, n, unevenness, snapshot.seed);
    gatherStatistics (snapshot, n);
    softenEnds (snapshot.points, n, snapshot.rate);
    snapshot.statisticsDone = true;
}
} // namespace groovesnapshot
