#pragma once

#include <cstdint>

/** The tracing loss of the stylus tip: a third-order filter on both groove walls whose corner
    falls as the groove gets shorter per second (smaller radius, slower disc).

    Midfi (model 4) is a first-order low-pass times a Butterworth low-pass at 1.3 times its
    corner; Club (3), Hifi (2) and every other model a high shelf whose gain and frequency follow
    the tip's curvature against the recorded wavelength. compute() redesigns it from the radius,
    rate, speed and model.
*/
struct StylusGeometry
{
    /** Redesigns the coefficients from `radius`, `rate`, `rpm` and `model`. [audio thread]
        No allocation. */
    void compute() noexcept;

    /** Filters one pair of wall positions in place. [audio thread] No allocation. */
    void processFrame (double& first, double& second) noexcept
    {
        first = step (0, first);
        second = step (1, second);
    }

    /** Clears the filter state of both channels. [audio thread] */
    void reset() noexcept;

    double x1[2] = {}, x2[2] = {}, x3[2] = {}, y1[2] = {}, y2[2] = {}, y3[2] = {};
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, b3 = 0.0, a0 = 1.0, a1 = 0.0, a2 = 0.0, a3 = 0.0; ///< a1 to a3 stored sign-inverted
    double radius = 0.1; ///< m, groove radius of the last design
    double rate = 44100.0; ///< Hz
    double rpm = 100.0 / 3.0;
    int32_t model = 3;

private:
    double step (int channel, double x) noexcept
    {
        const double y = b0 * x + b1 * x1[channel] + b2 * x2[channel] + b3 * x3[channel]
                       + a1 * y1[channel] + a2 * y2[channel] + a3 * y3[channel];
        x3[channel] = x2[channel];
        x2[channel] = x1[channel];
        x1[channel] = x;
        y3[channel] = y2[channel];
        y2[channel] = y1[channel];
        y1[channel] = y;
        return y;
    }

    void setIdentity() noexcept;
};
