#pragma once

#include "framework/parameters/DistanceUnits.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>

/** The disc statistics of one 1/195 s of cut time, as the 3D view draws them and the inspection
    page shows them. SI units. */
struct CoarseRecord
{
    double radius = 0.0;          // m, the groove's centre line
    double innerExcursion = 0.0;  // m, signed displacement of the inner edge
    double outerExcursion = 0.0;  // m, signed displacement of the outer edge
    double grooveWidth = 0.0;     // m, at the surface
    double velocity = 0.0;        // m/s, cutting velocity
    double land = -1.0;           // m, to the neighbouring turn; -1 where none is known
};

/** Records per second of cut time of the coarse records. */
constexpr double coarseRecordsPerSecond = 195.0;

/** The four statistics of the page and the view, in the order of every four-element member
    (panels, icons, thresholds, ramps, histogram channels). */
enum class StatisticCategory
{
    excursion = 0,
    width = 1,
    velocity = 2,
    land = 3
};

constexpr int numStatisticCategories = 4;

/** Statistic values travel in SI units; this is the factor that turns them into the metric
    display unit of a distance unit kind (cm and cm/s: 100, mm: 1000, μm: 1,000,000, otherwise 1). */
inline double displayScaleOfUnitKind (DistanceUnitKind kind) noexcept
{
    switch (kind)
    {
        case DistanceUnits::centimetreInch:
        case DistanceUnits::speedCentimetres: return 100.0;
        case DistanceUnits::millimetreInch: return 1000.0;
        case DistanceUnits::micrometreMil: return 1.0e6;
        default: return 1.0;
    }
}

/** The colouring of one statistic by its value: below t0 cold, t0 to t1 cold blending into
    normal, t1 to t3 normal, t3 to t4 normal blending into hot, from t4 hot (t2 is kept for the
    owner). Thresholds in the statistic's SI unit, ascending. */
struct HeatMapRamp
{
    float t0 = 0.0f, t1 = 0.5f, t2 = 0.5f, t3 = 0.5f, t4 = 1.0f;
    juce::Colour cold { 0xffffffff }, normal { 0xffffffff }, hot { 0xffffffff };
};

/** The distribution of one statistic over the inspected data. */
struct HistogramData
{
    static constexpr int numBins = 64;

    HistogramData() { bins.insertMultiple (0, 0.0f, numBins); }

    juce::Array<float> bins;  // counts over the largest count (the tallest bin is 1); all 0 without spread
    float low = 0.0f, high = 0.0f;  // smallest and largest value of the channel (normalised units)
    float binSum = 0.0f;            // sum of the normalised bins
    float mean = 0.0f;

    /** No data set: the range of a cleared or empty buffer. */
    bool isEmpty() const noexcept { return low == 0.0f && high == 0.0f; }
};

/** A value that moves towards its target in steps that shrink with time: camera and lights of
    the 3D view, the histogram marker. [one thread: its owner's] */
struct AnimatedValue
{
    double maximumStep = 0.0;     // largest change per step
    double target = 0.0;
    double settleThreshold = 0.0; // at or below this distance the value has arrived
    bool wraps = false;           // an angle in radians, moved the short way round
    double rate = 0.0;            // halvings of the remaining distance per second
    double auxiliary = 0.0;       // kept beside the target by the owner; the step does not read it
    double current = 0.0;
    bool pendingUpdate = false;   // one more step although settled; the step clears it

    /** The remaining distance, the short way round for a wrapping value ([-pi, pi)). */
    double distance() const noexcept;

    /** Jumps to the target and marks the value pending, so that its owner draws it there once
        more. */
    void snapToTarget() noexcept
    {
        current = target;
        pendingUpdate = true;
    }

    /** Whether the value is within its settle threshold of its target. */
    bool hasArrived() const noexcept { return std::abs (distance()) <= settleThreshold; }

    /** Lands an arrived value on its target, or moves it by the share 2^-(rate x elapsed) of its
        remaining distance, limited to the maximum step. Leaves the pending update alone. */
    void advance (double elapsedSeconds) noexcept;

    /** Moves `current` for `elapsedSeconds` and reports whether anything changed: an arrived
        value without a pending update does not move and reports false. */
    bool step (double elapsedSeconds) noexcept;
};

/** What moved the play head; it travels with every play-head notification. */
enum class PositionOrigin
{
    external = 0,          // the editor: following the host, or new inspection data
    mouseDown = 1,         // press on the play-head overlay
    mouseDrag = 2,         // drag on the play-head overlay
    microscopeDrag = 3,    // drag in the 3D view
    revolutionBack = 4,    // one revolution back
    revolutionForward = 5, // one revolution forward
    toStart = 6,           // to the start of the time line
    toEnd = 7,             // to the end of the strip's data
    hotspot = 8            // a stats panel's hotspot button
};

//==============================================================================
inline double AnimatedValue::distance() const noexcept
{
    auto d = target - current;
    if (wraps)
    {
        constexpr auto pi = juce::MathConstants<double>::pi;
        d = std::fmod (d + pi, 2.0 * pi) - pi;
        if (d < -pi)
            d += 2.0 * pi;
    }
    return d;
}

inline void AnimatedValue::advance (double elapsedSeconds) noexcept
{
    const auto d = distance();
    if (std::abs (d) <= settleThreshold)
        current = target;
    else
        current += juce::jlimit (-maximumStep, maximumStep, d * std::exp2 (-rate * elapsedSeconds));
}

inline bool AnimatedValue::step (double elapsedSeconds) noexcept
{
    if (hasArrived() && ! pendingUpdate)
        return false;

    pendingUpdate = false;
    advance (elapsedSeconds);
    return true;
}
