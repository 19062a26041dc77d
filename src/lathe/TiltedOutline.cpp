#include "lathe/TiltedOutline.h"

#include <cstddef>
#include <immintrin.h>
#include <limits>

namespace
{
/** Per lane: `ifTrue` where `mask` is set, else `ifFalse`. In bitwise operations: GCC 12 turns a
    blend in a function built for AVX by attribute into a branch per lane. */
__attribute__ ((target ("avx"))) inline __m256d select (__m256d mask, __m256d ifTrue, __m256d ifFalse) noexcept
{
    return _mm256_or_pd (_mm256_and_pd (mask, ifTrue), _mm256_andnot_pd (mask, ifFalse));
}
} // namespace

namespace TiltedOutline
{
void twoAtATime (const Tip& tip, int n, const double* walls, double* ys, double* hs) noexcept
{
    const __m128d a = _mm_set1_pd (tip.a), b = _mm_set1_pd (tip.b);
    const __m128d squaredLength = _mm_mul_pd (a, a), one = _mm_set1_pd (1.0);
    const __m128d cosine = _mm_set1_pd (tip.cosine), sine = _mm_set1_pd (tip.sine), step = _mm_set1_pd (tip.step);
    const __m128d magnitude = _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffff));
    const __m128d notANumber = _mm_set1_pd (std::numeric_limits<double>::quiet_NaN());
    __m128d k = _mm_set_pd (1.0 - n, -n);
    for (int i = 0; i < 2 * n + 1; i += 2, k = _mm_add_pd (k, _mm_set1_pd (2.0)))
    {
        const __m128d wall = _mm_loadu_pd (walls + i);
        const __m128d along = _mm_mul_pd (k, step);
        const __m128d x = _mm_sub_pd (_mm_mul_pd (along, cosine), _mm_mul_pd (wall, sine));
        const __m128d y = _mm_add_pd (_mm_mul_pd (wall, cosine), _mm_mul_pd (along, sine));
        const __m128d h = _mm_mul_pd (b, _mm_sqrt_pd (_mm_sub_pd (one, _mm_div_pd (_mm_mul_pd (x, x), squaredLength))));
        const __m128d touches = _mm_cmple_pd (_mm_and_pd (x, magnitude), a);
        _mm_storeu_pd (ys + i, y);
        _mm_storeu_pd (hs + i, _mm_or_pd (_mm_and_pd (touches, h), _mm_andnot_pd (touches, notANumber)));
    }
}

namespace
{
/** restingCandidate() over `count` windows of one tip and one size, side by side. */
template <int count>
__attribute__ ((target ("avx"))) inline void restOnWindows (const Tip& tip, int n, const Window* windows, int* best) noexcept
{
    const __m256d a = _mm256_set1_pd (tip.a), b = _mm256_set1_pd (tip.b);
    const __m256d squaredLength = _mm256_mul_pd (a, a), one = _mm256_set1_pd (1.0);
    const __m256d cosine = _mm256_set1_pd (tip.cosine), sine = _mm256_set1_pd (tip.sine), step = _mm256_set1_pd (tip.step);
    const __m256d magnitude = _mm256_castsi256_pd (_mm256_set1_epi64x (0x7fffffffffffffff));
    const __m256d notANumber = _mm256_set1_pd (std::numeric_limits<double>::quiet_NaN());
    const __m256d minusInfinity = _mm256_set1_pd (-std::numeric_limits<double>::infinity());
    const __m256d lastK = _mm256_set1_pd ((double) n), four = _mm256_set1_pd (4.0);
    const __m256d firstK = _mm256_set_pd (3.0 - n, 2.0 - n, 1.0 - n, -n);

    // Per window and lane the first of the highest w. A candidate that can touch has a finite
    // x, so a finite wall, Y and w: every w that can win is ordered. The lanes past the window
    // are marked as unable to touch.
    __m256d bestW[(std::size_t) count], bestK[(std::size_t) count];
    for (int j = 0; j < count; ++j)
    {
        bestW[j] = minusInfinity;
        bestK[j] = firstK;
    }

    __m256d k = firstK;
    for (int i = 0; i < 2 * n + 1; i += 4, k = _mm256_add_pd (k, four))
    {
        const __m256d along = _mm256_mul_pd (k, step);
        const __m256d alongCosine = _mm256_mul_pd (along, cosine), alongSine = _mm256_mul_pd (along, sine);
        const __m256d inWindow = _mm256_cmp_pd (k, lastK, _CMP_LE_OQ);
        for (int j = 0; j < count; ++j)
        {
            const Window& window = windows[j];
            const __m256d wall = _mm256_loadu_pd (window.walls + i);
            const __m256d x = _mm256_sub_pd (alongCosine, _mm256_mul_pd (wall, sine));
            const __m256d y = _mm256_add_pd (_mm256_mul_pd (wall, cosine), alongSine);
            const __m256d h = _mm256_mul_pd (b, _mm256_sqrt_pd (_mm256_sub_pd (one, _mm256_div_pd (_mm256_mul_pd (x, x), squaredLength))));
            const __m256d touches = _mm256_and_pd (_mm256_cmp_pd (_mm256_and_pd (x, magnitude), a, _CMP_LE_OQ), inWindow);
            const __m256d outlineH = select (touches, h, notANumber);
            _mm256_storeu_pd (window.ys + i, y);
            _mm256_storeu_pd (window.hs + i, outlineH);

            const __m256d w = _mm256_add_pd (_mm256_mul_pd (_mm256_set1_pd (window.sign), y), outlineH);
            const __m256d higher = _mm256_cmp_pd (w, bestW[j], _CMP_GT_OQ);
            bestW[j] = select (higher, w, bestW[j]);
            bestK[j] = select (higher, k, bestK[j]);
        }
    }

    // Across the lanes: the highest w, the earliest candidate among equals.
    for (int j = 0; j < count; ++j)
    {
        alignas (32) double ws[4], ks[4];
        _mm256_store_pd (ws, bestW[j]);
        _mm256_store_pd (ks, bestK[j]);
        int lane = 0;
        for (int l = 1; l < 4; ++l)
            lane = ws[l] > ws[lane] || (ws[l] == ws[lane] && ks[l] < ks[lane]) ? l : lane;
        best[j] = ws[lane] > -std::numeric_limits<double>::infinity() ? n + (int) ks[lane] : -1;
    }
}
} // namespace

__attribute__ ((target ("avx"))) int restingCandidate (const Tip& tip, int n, const Window& window) noexcept
{
    int best = -1;
    restOnWindows<1> (tip, n, &window, &best);
    return best;
}

__attribute__ ((target ("avx"))) std::array<int, 2> restingCandidates (const Tip& tip, int n, const std::array<Window, 2>& windows) noexcept
{
    std::array<int, 2> best {};
    restOnWindows<2> (tip, n, windows.data(), best.data());
    return best;
}

bool fourAtATimeRuns() noexcept
{
    return __builtin_cpu_supports ("avx");
}
} // namespace TiltedOutline
