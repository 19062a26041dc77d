/*
 * Rebuilds the stage list from scratch and multiplies the stages' responses into the cascade's
 * own.
 */
#include "dsp/BiquadCascade.h"

#include <algorithm>

void BiquadCascade::setNumStages (int32_t n)
{
    // Unclamped, -1 cast to size_t would ask for an enormous list.
    n = std::max<int32_t> (0, n);
    stages.assign ((size_t) n, BiquadStage());
    numStages = n;
}

void BiquadCascade::evaluateResponse (const ResponseGrid& grid, std::vector<std::complex<double>>& out) const
{
    // Starting at 1, the empty product, a cascade without stages yields unity gain.
    out.assign (grid.size(), std::complex<double> (1.0, 0.0));

    for (const auto& stage : stages)
    {
        const auto coefficients = stage.getCoefficients();

        if (coefficients.isIdentity())
            continue;

        for (size_t k = 0; k < out.size(); ++k)
            out[k] *= coefficients.responseAt (grid.zInverse[k]);
    }
}
