#pragma once

#include "dsp/BiquadStage.h"
#include "dsp/DelayLine.h"
#include "lathe/TiltedOutline.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

/** The stylus tracer of one groove wall.

    An elliptical tip, turned by the tone arm's tracking-error angle, rests on the highest point
    of the wall under it (the first wall: from above; the second: from below). The stylus
    follows the wall only as fast as the tracking acceleration allows: when the wall falls away
    faster it flies on a ballistic path until the wall catches it again. The output lags the
    wall input by half the wall ring.

    Set up for a rate by setup() off the audio thread; trackingError() runs per sample on the
    audio thread and never allocates.
*/
class TrackingGeometry
{
public:
    /** Tip and arm of a pickup model, installed by the playback chain's model update. */
    struct Stylus
    {
        double tipLength = 1.8e-05;                        ///< semi-axis a along the groove, m
        double tipHeight = 1.8e-05;                        ///< semi-axis b across the wall, m
        double contactHalfLength = 1.2727922061357856e-05; ///< half-length c that touches the wall, m
        double armLength = 0.22;                           ///< effective arm length, m
        double overhang = 0.01;                            ///< m
        double offsetAngleDegrees = 20.0;
        double trackingAcceleration = 1000.0; ///< m/s^2
    };

    enum Quality : int32_t
    {
        eco = 0,
        precise = 1,
        insane = 2
    };

    /** Smallest radius the geometry uses, m. */
    static constexpr double minimumRadius = 0.048;
    /** Largest contact half-length the wall ring is sized for, m. */
    static constexpr double contactLimit = 1.6970562748477143e-05;
    /** Slowest disc speed the tracer accounts for, rpm. */
    static constexpr double minimumRpm = 16.666666666666668;

    /** `side` 0 rests on the first wall from above, 1 on the second from below. */
    explicit TrackingGeometry (int32_t wallSide = 0) noexcept : side (wallSide) {}

    /** Sizes the wall ring, the contact table and the tip profile for the longest contact at
        `sampleRate` Hz, stores the rate and designs the contact smoothing filter. [message
        thread, or audio thread between blocks] May allocate. */
    void setup (double sampleRate);

    /** Stores the disc speed (at least the slowest) and the samples per revolution. */
    void setRpm (double newRpm) noexcept;

    /** One sample: `wall` the wall position of this channel (m), `radius` the groove radius
        (m); returns the stylus position (m), (ring length - 1) / 2 samples behind the wall.
        [audio thread] Never allocates. */
    double trackingError (double wall, double radius) noexcept;

    /** trackingError() of the two tracers of a groove's walls at one radius, the first's
        sample first. Where both trace with the same tilted tip and contact window in the finest
        quality, their candidates are worked out side by side. [audio thread] Never allocates. */
    static std::array<double, 2> trackingErrors (TrackingGeometry& first, TrackingGeometry& second, double firstWall,
                                                 double secondWall, double radius) noexcept;

    /** Writes one wall sample into the history without tracing it, so that the history runs on
        while the playback is not heard. [audio thread] Never allocates. */
    void pushWall (double wall) noexcept { wallRing.process (wall); }

    /** Installs a pickup model's tip and arm; the geometry follows on the next sample. */
    void setStylus (const Stylus& newStylus) noexcept;

    /** Automatic angle from the arm geometry, or a manual angle in degrees (held to +-6).
        [audio thread] */
    void setAngle (bool automatic, double manualDegrees) noexcept;

    void setQuality (int32_t mode) noexcept { quality = mode; }

    /** Clears the wall history, the smoothing filter and the flight: the stylus rests on a
        silent wall. [audio thread] Never allocates. */
    void reset() noexcept;

    /** The tracking-error angle in use, degrees. */
    double getAngleDegrees() const noexcept { return angleDegrees; }
    /** True while the angle follows the arm geometry rather than a manual angle. */
    bool isAutomaticAngle() const noexcept { return automaticAngle; }
    /** The wall ring length N (odd); the output lags by (N - 1) / 2 samples. */
    std::uint32_t getRingLength() const noexcept { return wallRing.getLength(); }
    double getSamplesPerRevolution() const noexcept { return samplesPerRevolution; }
    const BiquadStage& getContactFilter() const noexcept { return contactFilter; }
    bool isInContact() const noexcept { return inContact; }

private:
    /** Writes `wall` into the ring, follows the geometry to `radius` and returns the contact
        window in use. */
    std::pair<int, double> advance (double wall, double radius) noexcept;
    /** The stylus position of the sample whose wall advance() has just taken. */
    double trace (std::pair<int, double> contactWindow) noexcept;
    /** The contact on the window's candidate `highest` (-1: the wall under the centre),
        refined between its neighbours. */
    double contactOn (int halfWindow, int highest) const noexcept;
    /** The stylus position for `contact`: smoothed, limited by the flight, the fast detail added
        back. */
    double follow (double contact) noexcept;
    /** The wall under the tip's centre, half the ring behind the newest. */
    double centreWall() const noexcept;
    void updateGeometry (double radius) noexcept;
    /** Samples of the half contact window at `radius` and the groove length per sample. */
    std::pair<int, double> contactWindow (double radius) const noexcept;
    /** The ring slot of the contact window's oldest wall. */
    std::uint32_t oldestInWindow (int halfWindow) const noexcept;
    /** The contact window's walls in one run with lanesPastWindow readable after them: in the
        ring itself, or copied into candidateWalls where they wrap. */
    const double* windowWalls (int halfWindow) noexcept;
    /** Fills candidateY and candidateH with the stored outline resting on each wall of the
        window and returns the window index of the candidate the tip rests on. */
    int restStoredTip (int halfWindow) noexcept;
    /** The window index of the candidate the tip tilted by the tracking error rests on, or -1
        when none can touch; candidateY and candidateH hold the outline points (height Y,
        half-thickness H) of that candidate and its neighbours. */
    int restTiltedTip (int halfWindow, double step) noexcept;
    TiltedOutline::Tip tiltedTip (double step) const noexcept;
    /** The contact window's walls and this tracer's outline, for the four-wide kernel. */
    TiltedOutline::Window outlineWindow (int halfWindow) noexcept;
    /** The window index of the tilted candidate the tip rests on, or -1 when none can touch,
        from the outline points of every candidate. */
    int highestCandidate (int halfWindow) const noexcept;
    double fly (double contact) noexcept;

    Stylus stylus;
    double sampleRate = 0.0, samplePeriod = 0.0;
    double rpm = 33.333333333333336;
    double samplesPerRevolution = 0.0;
    bool automaticAngle = true;

    DelayLine wallRing;
    /** The tip's outline over the longest contact window: the tilt's offset across the wall
        and the height, by sample along it. */
    std::vector<double> profileShift, profileHeight;
    double lastRadius = 0.0;
    /** The contact window at `lastRadius`, kept by updateGeometry(). */
    std::pair<int, double> window { 0, 0.0 };
    /** The tilted tip's contact window at `tiltedWindowRadius` (the finest quality follows
        every radius); a radius below 0 asks for a new one. */
    std::pair<int, double> tiltedWindow { 0, 0.0 };
    double tiltedWindowRadius = -1.0;
    bool geometryChanged = true;

    /** How far the last group of four candidates reaches past the contact window. */
    static constexpr std::uint32_t lanesPastWindow = 3;
    /** Per candidate of the contact window and the lanes past it: its wall (where the window
        wraps around the ring), its outline point's Y and H. */
    std::vector<double> candidateWalls, candidateY, candidateH;
    /** The processor runs four doubles side by side. */
    bool fourAtATime = false;

    double cosAngle = 1.0, sinAngle = 0.0, angleDegrees = 0.0;
    int32_t side = 0;
    int32_t quality = precise;

    // Flight: the last two smoothed contacts, the stylus in free flight.
    double q1 = 0.0, q2 = 0.0, flightPosition = 0.0, flightVelocity = 0.0;
    bool inContact = true;

    BiquadStage contactFilter;
};
