#pragma once

#include "dsp/BiquadCoefficients.h"

#include <emmintrin.h>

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

    /** Filters `numFrames` interleaved stereo frames (left, right) in place, with the
        coefficients and the state of both channels in registers across the block.
        [audio thread] No allocation. */
    void processInterleaved (double* frames, int numFrames) noexcept
    {
        const Coefficients c (*this);
        State state (*this);

        for (int i = 0; i < numFrames; ++i)
            _mm_storeu_pd (frames + 2 * i, state.step (c, _mm_loadu_pd (frames + 2 * i)));

        state.storeInto (*this);
    }

    /** Filters `numFrames` interleaved stereo frames in place through this section and then
        `next`, frame by frame in one pass: the two recursions are independent chains that the
        processor overlaps, where one section after the other would wait on each chain in turn.
        The results are those of the two sections run one after the other.
        [audio thread] No allocation. */
    void processInterleavedWith (FilterSection& next, double* frames, int numFrames) noexcept
    {
        const Coefficients c (*this), nextC (next);
        State state (*this), nextState (next);

        for (int i = 0; i < numFrames; ++i)
            _mm_storeu_pd (frames + 2 * i, nextState.step (nextC, state.step (c, _mm_loadu_pd (frames + 2 * i))));

        state.storeInto (*this);
        nextState.storeInto (next);
    }

    /** Filters one stereo pair in place. [audio thread] No allocation. */
    void processFrame (double& left, double& right) noexcept
    {
        const __m128d y = processFrame (_mm_set_pd (right, left));
        left = _mm_cvtsd_f64 (y);
        right = _mm_cvtsd_f64 (_mm_unpackhi_pd (y, y));
    }

    /** Filters one stereo pair held in a register, left in the low lane, so that a cascade
        passes it on without storing it. [audio thread] No allocation. */
    __m128d processFrame (__m128d frame) noexcept
    {
        State state (*this);
        const __m128d y = state.step (Coefficients (*this), frame);
        state.storeInto (*this);
        return y;
    }

    /** Clears the eight state values. [audio thread] */
    void reset() noexcept
    {
        for (int channel = 0; channel < 2; ++channel)
            x1[channel] = x2[channel] = y1[channel] = y2[channel] = 0.0;
    }

private:
    // The coefficients, each in both lanes of a register.
    struct Coefficients
    {
        explicit Coefficients (const FilterSection& f) noexcept
            : b0 (_mm_set1_pd (f.b0)), b1 (_mm_set1_pd (f.b1)), b2 (_mm_set1_pd (f.b2)), a1 (_mm_set1_pd (f.a1)), a2 (_mm_set1_pd (f.a2))
        {
        }
        __m128d b0, b1, b2, a1, a2;
    };

    // The state of both channels, left in the low lane.
    struct State
    {
        explicit State (const FilterSection& f) noexcept
            : x1 (_mm_loadu_pd (f.x1)), x2 (_mm_loadu_pd (f.x2)), y1 (_mm_loadu_pd (f.y1)), y2 (_mm_loadu_pd (f.y2))
        {
        }

        // The terms that do not wait for the previous output come first and a1·y1 last, so that
        // the recursion runs through one multiply and one add per frame.
        __m128d step (const Coefficients& c, __m128d x) noexcept
        {
            const __m128d ready = _mm_add_pd (_mm_add_pd (_mm_add_pd (_mm_mul_pd (c.b0, x), _mm_mul_pd (c.b1, x1)), _mm_mul_pd (c.b2, x2)),
                                              _mm_mul_pd (c.a2, y2));
            const __m128d y = _mm_add_pd (ready, _mm_mul_pd (c.a1, y1));
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            return y;
        }

        void storeInto (FilterSection& f) const noexcept
        {
            _mm_storeu_pd (f.x1, x1);
            _mm_storeu_pd (f.x2, x2);
            _mm_storeu_pd (f.y1, y1);
            _mm_storeu_pd (f.y2, y2);
        }

        __m128d x1, x2, y1, y2;
    };
};
