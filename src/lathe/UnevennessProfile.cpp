/*
 * Turns a table of eight sine harmonics into a slowly moving read position in a stereo delay line.
 * A changed rate or speed runs build(), which sizes line and table and designs the smoothing;
 * reset() derives the filter's resting state from those coefficients, so it belongs after them.
 * process() writes a frame, then smooths the current table entry and interpolates around the
 * resulting position. It advances the counter, table index, filter and quantiser only while
 * wavering.
 */
#include "lathe/UnevennessProfile.h"

#include "lathe/SurfaceRandom.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
struct Harmonic
{
    double amplitude, phase;
};

// Harmonics 1 to 8 of the rotation frequency.
constexpr std::array<Harmonic, 8> harmonics { {
    { 621.398, 2.18 },
    { 382.901, 1.069 },
    { 305.361, 0.415 },
    { 187.913, 2.857 },
    { 70.346, 3.13 },
    { 220.997, -3.133 },
    { 97.368, 1.319 },
    { 84.622, 1.281 },
} };

constexpr double centreDelaySeconds = 0.0006999999999999229;

/** Table units to seconds of delay: the profile was measured in 16-bit steps of 1/100 %. */
const double secondsPerUnit = 3.0517578125e-05 * 0.01 * 0.0996060551522786 * std::pow (10.0, 17.11 / 20.0);

/** Frame `offset` of the ring from `start` on, wrapping either way. */
const StereoFrame& frameAt (const StereoFrame* ring, std::int64_t length, std::int64_t start, std::int64_t offset) noexcept
{
    // The remainder of a negative number is negative in C++, hence the second wrap: with length
    // 69, index -1 gives -1, then 68.
    return ring[((start + offset) % length + length) % length];
}

// Cubic through four neighbours: f = 0 gives exactly p1 and f = 1 gives p2, so successive segments
// join without a jump.
double catmullRom (double p0, double p1, double p2, double p3, double f) noexcept
{
    return p1 + 0.5 * f * (p2 - p0 + f * (2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3 + f * (3.0 * (p1 - p2) + p3 - p0)));
}
} // namespace

void UnevennessProfile::setRate (double newSampleRate)
{
    if (newSampleRate == sampleRate)
        return;
    sampleRate = newSampleRate;
    build();
}

void UnevennessProfile::setRpm (double newRpm)
{
    // The negated comparison also turns away NaN, which would otherwise reach the divisions in
    // build().
    if (! (newRpm > 0.0) || newRpm == rpm)
        return;
    rpm = newRpm;
    build();
}

void UnevennessProfile::build()
{
    const double centre = std::floor (std::max (0.0, sampleRate) * centreDelaySeconds + 0.5);
    centreDelay = (std::int32_t) std::min (centre, 1.0e6);
    resizeStereoDelay (line, 2 * (std::uint32_t) centreDelay + 1, 0.0, 0.0, 0.0, 0.0);

    // At 48000 Hz and 33 1/3 rpm this is 48 * 1.8 = 86.4, so 86 entries; while the rate is still 0
    // the table stays empty.
    const double entries = std::floor (sampleRate / samplesPerEntry * (60.0 / rpm) + 0.5);
    table.resize ((size_t) std::clamp (entries, 0.0, 1.0e7));
    // A shorter table may leave the index past its end, where process() would read.
    if (tableIndex >= table.size())
        tableIndex = 0;

    const double rotation = rpm / 60.0;
    for (size_t i = 0; i < table.size(); ++i)
    {
        const double t = (double) i / (sampleRate / samplesPerEntry);
        double sum = 0.0;
        for (size_t h = 0; h < harmonics.size(); ++h)
            sum += harmonics[h].amplitude * std::sin (2.0 * M_PI * rotation * (double) (h + 1) * t + harmonics[h].phase);
        table[i] = sum * secondsPerUnit * sampleRate;
    }

    smoothing.setCoefficients (tickLowpass (16.0 * rotation, sampleRate));
}

void UnevennessProfile::reset() noexcept
{
    line.clear();
    stepCounter = 0;
    tableIndex = 0;
    lastQuantised = {};

    // At rest on the centre delay: the output of a constant input c is c times the DC gain.
    const double c = centreDelay;
    // The feedback terms are added in this filter's convention, so the DC gain is (b0 + b1 + b2) /
    // (1 - a1 - a2).
    const double denominator = 1.0 - smoothing.a1 - smoothing.a2;
    smoothing.reset();
    if (c != 0.0 && denominator != 0.0)
    {
        smoothing.x1 = smoothing.x2 = c;
        smoothing.y1 = smoothing.y2 = c * (smoothing.b0 + smoothing.b1 + smoothing.b2) / denominator;
    }
}

StereoFrame UnevennessProfile::quantise (StereoFrame input) noexcept
{
    for (size_t c = 0; c < 2; ++c)
    {
        const double steps = input[c] / quantiserStep[c];
        // With a last output of 2 steps, inputs of 2.6 (floor) and 1.4 (ceil) both stay at 2; 3.1
        // moves to 3.
        lastQuantised[c] = (lastQuantised[c] < input[c] ? std::floor (steps) : std::ceil (steps)) * quantiserStep[c];
    }
    return lastQuantised;
}

StereoFrame UnevennessProfile::process (StereoFrame input, bool wavering) noexcept
{
    const auto length = (std::int64_t) line.getLength();
    if (length == 0)
        return input;

    line.process (wavering ? quantise (input) : input);
    const StereoFrame* ring = line.getSamples();
    const auto oldest = (std::int64_t) line.getWriteIndex();

    if (! wavering)
        return frameAt (ring, length, oldest, centreDelay);

    if (++stepCounter >= samplesPerEntry)
    {
        stepCounter = 0;
        if (++tableIndex >= table.size())
            tableIndex = 0;
    }

    const double entry = table.empty() ? 0.0 : table[tableIndex];
    // Offsets count from the oldest frame, so a positive entry reads a newer frame and shortens
    // the delay.
    const double position = smoothing.processSample (centreDelay + entry);
    // A position that is not finite falls back to the centre delay, since converting it to an
    // integer is undefined.
    const double whole = std::isfinite (position) ? std::floor (position) : (double) centreDelay;
    const double fraction = std::isfinite (position) ? position - whole : 0.0;
    const auto i = (std::int64_t) std::clamp (whole, (double) -length, (double) length);

    StereoFrame out;
    for (size_t c = 0; c < 2; ++c)
        out[c] = catmullRom (frameAt (ring, length, oldest, i - 1)[c], frameAt (ring, length, oldest, i)[c],
                             frameAt (ring, length, oldest, i + 1)[c], frameAt (ring, length, oldest, i + 2)[c], fraction);
    return out;
}
