#pragma once

#include "dsp/FilterSection.h"
#include "dsp/SectionList.h"

#include <cstddef>
#include <cstdint>
#include <vector>

/** A chain of two-channel biquad sections run in order over interleaved stereo frames
    (section 0 first). Same list rules as BiquadCascade.
*/
struct FilterCascade
{
    int32_t numSections = 0;
    std::vector<FilterSection> sections;

    /** Gives the cascade `n` sections (a negative count gives none), appending identity
        sections or dropping the tail; every section at or beyond the old `numSections` starts
        from zero state, the others keep theirs unless the list had to move to new storage.
        [message thread, or audio thread between blocks] May allocate when the list grows. */
    void resizeSections (int32_t n) { resizeSectionList (sections, numSections, n); }

    /** Filters `numFrames` interleaved frames (left, right) in place, sections 0 and 1 together
        over the whole block, then sections 2 and 3, and so on (a last odd section alone).
        [audio thread] No allocation. */
    void processInterleaved (double* frames, int numFrames) noexcept
    {
        const auto count = sections.size();
        std::size_t k = 0;

        for (; k + 1 < count; k += 2)
            sections[k].processInterleavedWith (sections[k + 1], frames, numFrames);

        if (k < count)
            sections[k].processInterleaved (frames, numFrames);
    }

    /** Filters one stereo pair in place through all sections. [audio thread] No allocation. */
    void processFrame (double& left, double& right) noexcept
    {
        __m128d frame = _mm_set_pd (right, left);
        for (auto& section : sections)
            frame = section.processFrame (frame);
        left = _mm_cvtsd_f64 (frame);
        right = _mm_cvtsd_f64 (_mm_unpackhi_pd (frame, frame));
    }

    /** Clears the state of every section. [audio thread] */
    void reset() noexcept
    {
        for (auto& section : sections)
            section.reset();
    }
};
