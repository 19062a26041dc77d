/*
 * Turns frequencies in Hz into unit-circle points and rad/s values, entry by entry.
 */
#include "dsp/ResponseGrid.h"

#include <algorithm>
#include <cmath>

void ResponseGrid::setFrequencies (const double* frequencies, size_t count, double sampleRate)
{
    zInverse.resize (count);
    angularFrequencies.resize (count);

    for (size_t i = 0; i < count; ++i)
    {
        // 30 kHz at 48 kHz gives 0.625, held to 0.5, so theta is -π.
        const double theta = -2.0 * M_PI * std::min (0.5, frequencies[i] / sampleRate);
        zInverse[i] = { std::cos (theta), std::sin (theta) };
        angularFrequencies[i] = 2.0 * M_PI * frequencies[i];
    }
}
