#pragma once

#include "dsp/BiquadStage.h"
#include "dsp/ResponseGrid.h"
#include "dsp/SectionList.h"

#include <complex>
#include <cstdint>
#include <vector>

/** A chain of mono biquad stages run in order (stage 0 filters first).

    After every design `stages` holds exactly `numStages` entries. Designs replace coefficients
    and keep the running state of the stages that stay, so a filter can be retuned while audio
    runs without a click from cleared memory.
*/
struct BiquadCascade
{
    int32_t numStages = 0;
    std::vector<BiquadStage> stages;

    /** Replaces the stage list by `n` new stages (identity, zero state); a negative count gives
        none. [message thread] Allocates. */
    void setNumStages (int32_t n);

    /** Gives the cascade `n` stages (a negative count gives none), appending identity stages
        or dropping the tail; every stage at or beyond the old `numStages` starts from zero
        state, the others keep theirs unless the list had to move to new storage.
        [message thread, or audio thread between blocks] May allocate when the list grows. */
    void resizeStages (int32_t n) { resizeSectionList (stages, numStages, n); }

    /** Writes the cascade's complex response at every point of `grid` into `out` (resized to
        the grid; identity stages are skipped). [any thread] Allocates only when `out` grows. */
    void evaluateResponse (const ResponseGrid& grid, std::vector<std::complex<double>>& out) const;

    /** Runs one sample through all stages. [audio thread] No allocation. */
    double processSample (double x) noexcept
    {
        for (auto& stage : stages)
            x = stage.processSample (x);
        return x;
    }

    /** Clears the state of every stage. [audio thread] */
    void reset() noexcept
    {
        for (auto& stage : stages)
            stage.reset();
    }
};
