#pragma once

#include "dsp/BiquadCoefficients.h"

/** One two-channel digital second-order section in direct form I: a stereo pair filtered with
    one set of coefficients (y = b0·x + b1·x1 + b2·x2 + a1·y1 + a2·y2 per channel).

    State values are indexed [0] left, [1] right. Defaults and the copy rule are those of
    BiquadStage: a new section is the identity, and a copy starts from zero state. Like
    BiquadStage it relies on its caller's flush-to-zero mode to keep a decaying state out of
    subnormal numbers.
*/
struct FilterSection : BiquadCoefficientAccess<FilterSection>
{
    double x1[2] = { 0.0, 0.0 }, x2[2] = { 0.0, 0.0 }, y1[2] = { 0.0, 0.0 }, y2[2] = { 0.0, 0.0 };
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a0 = 1.0, a1 = 0.0, a2 = 0.0;

    FilterSection() noexcept = default;
    FilterSection (const FilterSection& other) noexcept { setCoefficients (other.getCoefficients()); }

    FilterSection& operator= (const FilterSection& other) noexcept
    {
        setCoefficients (other.getCoefficients());
        reset();
        return *this;
    }

    /** Filters `numFrames` interleaved stereo frames (left, right) in place, carrying the state
        in locals across the block. [audio thread] No allocation. */
    void processInterleaved (double* frames, int numFrames) noexcept
    {
        double lx1 = x1[0], lx2 = x2[0], ly1 = y1[0], ly2 = y2[0];
        double rx1 = x1[1], rx2 = x2[1], ry1 = y1[1], ry2 = y2[1];

        for (int i = 0; i < numFrames; ++i)
        {
            const double l = frames[2 * i], r = frames[2 * i + 1];
            const double yl = b0 * l + b1 * lx1 + b2 * lx2 + a1 * ly1 + a2 * ly2;
            const double yr = b0 * r + b1 * rx1 + b2 * rx2 + a1 * ry1 + a2 * ry2;
            lx2 = lx1;
            lx1 = l;
            ly2 = ly1;
            ly1 = yl;
            rx2 = rx1;
            rx1 = r;
            ry2 = ry1;
            ry1 = yr;
            frames[2 * i] = yl;
            frames[2 * i + 1] = yr;
        }

        x1[0] = lx1;
        x2[0] = lx2;
        y1[0] = ly1;
        y2[0] = ly2;
        x1[1] = rx1;
        x2[1] = rx2;
        y1[1] = ry1;
        y2[1] = ry2;
    }

    /** Filters one stereo pair in place. [audio thread] No allocation. */
    void processFrame (double& left, double& right) noexcept
    {
        left = step (0, left);
        right = step (1, right);
    }

    /** Clears the eight state values. [audio thread] */
    void reset() noexcept
    {
        for (int channel = 0; channel < 2; ++channel)
            x1[channel] = x2[channel] = y1[channel] = y2[channel] = 0.0;
    }

private:
    double step (int channel, double x) noexcept
    {
        const double y = b0 * x + b1 * x1[channel] + b2 * x2[channel] + a1 * y1[channel] + a2 * y2[channel];
        x2[channel] = x1[channel];
        x1[channel] = x;
        y2[channel] = y1[channel];
        y1[channel] = y;
        return y;
    }
};
