#include "dsp/BiquadCascade.h"

#include <algorithm>

void BiquadCascade::setNumStages (int32_t n)
{
    n = std::max<int32_t> (0, n);
    stages.assign ((size_t) n, BiquadStage());
    numStages = n;
}
