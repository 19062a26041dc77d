#include "dsp/FirDotProduct.h"

#include <immintrin.h>

namespace FirDotProduct
{
StereoFrame baseline (const double* taps, const StereoFrame* window, std::uint32_t count) noexcept
{
    const double* w = window[0].data();
    __m128d s0 = _mm_setzero_pd(), s1 = s0, s2 = s0, s3 = s0;
    const std::uint32_t whole = count & ~3u;
    std::uint32_t k = 0;

    for (; k < whole; k += 4)
    {
        s0 = _mm_add_pd (s0, _mm_mul_pd (_mm_set1_pd (taps[k]), _mm_loadu_pd (w + 2 * k)));
        s1 = _mm_add_pd (s1, _mm_mul_pd (_mm_set1_pd (taps[k + 1]), _mm_loadu_pd (w + 2 * k + 2)));
        s2 = _mm_add_pd (s2, _mm_mul_pd (_mm_set1_pd (taps[k + 2]), _mm_loadu_pd (w + 2 * k + 4)));
        s3 = _mm_add_pd (s3, _mm_mul_pd (_mm_set1_pd (taps[k + 3]), _mm_loadu_pd (w + 2 * k + 6)));
    }

    // The last one to three taps go into the first sums, still in registers.
    switch (count - whole)
    {
        case 3:
            s2 = _mm_add_pd (s2, _mm_mul_pd (_mm_set1_pd (taps[k + 2]), _mm_loadu_pd (w + 2 * k + 4)));
            [[fallthrough]];
        case 2:
            s1 = _mm_add_pd (s1, _mm_mul_pd (_mm_set1_pd (taps[k + 1]), _mm_loadu_pd (w + 2 * k + 2)));
            [[fallthrough]];
        case 1:
            s0 = _mm_add_pd (s0, _mm_mul_pd (_mm_set1_pd (taps[k]), _mm_loadu_pd (w + 2 * k)));
            break;
        default:
            break;
    }

    StereoFrame sum;
    _mm_storeu_pd (sum.data(), _mm_add_pd (_mm_add_pd (_mm_add_pd (s0, s1), s2), s3));
    return sum;
}

namespace
{
// Taps k and k + 1 as (t[k], t[k], t[k + 1], t[k + 1]): one tap per frame of a frame pair.
__attribute__ ((target ("avx2,fma"))) inline __m256d tapPair (const double* taps) noexcept
{
    return _mm256_permute_pd (_mm256_broadcast_pd (reinterpret_cast<const __m128d*> (taps)), 0b1100);
}
} // namespace

__attribute__ ((target ("avx2,fma"))) StereoFrame avx2Fma (const double* taps, const StereoFrame* window, std::uint32_t count) noexcept
{
    const double* w = window[0].data();
    __m256d s0 = _mm256_setzero_pd(), s1 = s0, s2 = s0, s3 = s0;
    const std::uint32_t whole = count & ~7u;
    std::uint32_t k = 0;

    for (; k < whole; k += 8)
    {
        s0 = _mm256_fmadd_pd (tapPair (taps + k), _mm256_loadu_pd (w + 2 * k), s0);
        s1 = _mm256_fmadd_pd (tapPair (taps + k + 2), _mm256_loadu_pd (w + 2 * k + 4), s1);
        s2 = _mm256_fmadd_pd (tapPair (taps + k + 4), _mm256_loadu_pd (w + 2 * k + 8), s2);
        s3 = _mm256_fmadd_pd (tapPair (taps + k + 6), _mm256_loadu_pd (w + 2 * k + 12), s3);
    }

    // Up to three more pairs of taps, then a last single tap.
    const std::uint32_t pairs = (count - whole) / 2;
    if (pairs >= 1)
        s0 = _mm256_fmadd_pd (tapPair (taps + k), _mm256_loadu_pd (w + 2 * k), s0);
    if (pairs >= 2)
        s1 = _mm256_fmadd_pd (tapPair (taps + k + 2), _mm256_loadu_pd (w + 2 * k + 4), s1);
    if (pairs >= 3)
        s2 = _mm256_fmadd_pd (tapPair (taps + k + 4), _mm256_loadu_pd (w + 2 * k + 8), s2);
    k += 2 * pairs;

    const __m256d s = _mm256_add_pd (_mm256_add_pd (s0, s1), _mm256_add_pd (s2, s3));
    __m128d frame = _mm_add_pd (_mm256_castpd256_pd128 (s), _mm256_extractf128_pd (s, 1));
    if (k < count)
        frame = _mm_fmadd_pd (_mm_set1_pd (taps[k]), _mm_loadu_pd (w + 2 * k), frame);

    StereoFrame sum;
    _mm_storeu_pd (sum.data(), frame);
    return sum;
}

bool hasAvx2Fma() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
}

namespace
{
// The first call through `chosen` lands here, stores the version for the processor and runs it.
StereoFrame chooseAndApply (const double* taps, const StereoFrame* window, std::uint32_t count) noexcept
{
    const Function best = hasAvx2Fma() ? avx2Fma : baseline;
    chosen.store (best, std::memory_order_relaxed);
    return best (taps, window, count);
}
} // namespace

std::atomic<Function> chosen { chooseAndApply };
} // namespace FirDotProduct
