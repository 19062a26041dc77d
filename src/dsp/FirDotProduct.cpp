/*
 * Sums taps times stereo frames with either SSE2 or AVX2 and fused multiply-adds, and chooses
 * between the two at run time. One inline body holds the AVX2 arithmetic; it is compiled once per
 * short count into a table of function pointers and once more for a count read at run time.
 * forCount() checks the processor, then returns a pointer that the caller keeps and calls with the
 * same count. The cached processor check is the only state the functions share.
 */
#include "dsp/FirDotProduct.h"

#include <array>
#include <immintrin.h>
#include <utility>

namespace FirDotProduct
{
void baseline (const double* taps, const StereoFrame* window, std::uint32_t count, StereoFrame& sum) noexcept
{
    // Frame j starts at w + 2 * j, so one unaligned load fetches its left (low lane) and right
    // value together.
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
        // The cases run downward into each other and keep tap k in sum k mod 4, as in the loop.
        // With count 7, whole is 4, and taps 6, 5 and 4 go into s2, s1 and s0.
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

    // Floating-point addition is not associative, so another grouping here would change the
    // rounding of the result.
    _mm_storeu_pd (sum.data(), _mm_add_pd (_mm_add_pd (_mm_add_pd (s0, s1), s2), s3));
}

namespace
{
// Taps k and k + 1 as (t[k], t[k], t[k + 1], t[k + 1]): one tap per frame of a frame pair.
__attribute__ ((target ("avx2,fma"))) inline __m256d tapPair (const double* taps) noexcept
{
    // The broadcast gives (t0, t1, t0, t1). The two zero bits of the mask pick the low element
    // twice in the lower half, the two one bits the high element twice in the upper half. Both
    // taps are read, so a lone last tap can't go through here.
    return _mm256_permute_pd (_mm256_broadcast_pd (reinterpret_cast<const __m128d*> (taps)), 0b1100);
}

// The AVX2 sum, inlined into each caller so that a constant count leaves straight-line code.
__attribute__ ((target ("avx2,fma"), always_inline)) inline void sumAvx2Fma (const double* taps, const StereoFrame* window,
                                                                          std::uint32_t count, StereoFrame& sum) noexcept
{
    const double* w = window[0].data();
    __m256d s0 = _mm256_setzero_pd(), s1 = s0, s2 = s0, s3 = s0;
    // Count 15 splits into 8 taps in the loop, three pairs (taps 8 to 13) and the single tap 14.
    const std::uint32_t whole = count & ~7u;
    std::uint32_t k = 0;

    for (; k < whole; k += 8)
    {
        s0 = _mm256_fmadd_pd (tapPair (taps + k), _mm256_loadu_pd (w + 2 * k), s0);
        s1 = _mm256_fmadd_pd (tapPair (taps + k + 2), _mm256_loadu_pd (w + 2 * k + 4), s1);
        s2 = _mm256_fmadd_pd (tapPair (taps + k + 4), _mm256_loadu_pd (w + 2 * k + 8), s2);
        s3 = _mm256_fmadd_pd (tapPair (taps + k + 6), _mm256_loadu_pd (w + 2 * k + 12), s3);
    }

    // Up to three more pairs of taps, then a last single tap over its frame alone (the mask
    // reads nothing past it), each into a sum of its own.
    const std::uint32_t pairs = (count - whole) / 2;
    switch (pairs)
    {
        case 3:
            s2 = _mm256_fmadd_pd (tapPair (taps + k + 4), _mm256_loadu_pd (w + 2 * k + 8), s2);
            [[fallthrough]];
        case 2:
            s1 = _mm256_fmadd_pd (tapPair (taps + k + 2), _mm256_loadu_pd (w + 2 * k + 4), s1);
            [[fallthrough]];
        case 1:
            s0 = _mm256_fmadd_pd (tapPair (taps + k), _mm256_loadu_pd (w + 2 * k), s0);
            break;
        default:
            break;
    }
    k += 2 * pairs;
    if (k < count)
    {
        // The arguments run from the high lane to the low one, so the set sign bits select the two
        // low doubles. The upper lanes load as zero and leave the upper half of s3 as it was.
        const __m256i firstFrame = _mm256_set_epi64x (0, 0, -1, -1);
        s3 = _mm256_fmadd_pd (_mm256_broadcast_sd (taps + k), _mm256_maskload_pd (w + 2 * k, firstFrame), s3);
    }

    // The lower half of each sum holds the even taps' products and the upper half those of the odd
    // taps, both as (left, right), so adding the halves gives one stereo result.
    const __m256d s = _mm256_add_pd (_mm256_add_pd (s0, s1), _mm256_add_pd (s2, s3));
    _mm_storeu_pd (sum.data(), _mm_add_pd (_mm256_castpd256_pd128 (s), _mm256_extractf128_pd (s, 1)));
}

// The run-time count is left unnamed and ignored: the template argument alone decides how many
// taps and frames are read.
template <std::uint32_t count>
__attribute__ ((target ("avx2,fma"))) void avx2FmaFor (const double* taps, const StereoFrame* window, std::uint32_t,
                                                       StereoFrame& sum) noexcept
{
    sumAvx2Fma (taps, window, count, sum);
}

template <std::uint32_t... counts>
constexpr std::array<Function, sizeof...(counts)> fixedVersions (std::integer_sequence<std::uint32_t, counts...>) noexcept
{
    return { avx2FmaFor<counts>... };
}

// The sequence runs from 0 to longestFixedCount inclusive, hence the + 1, so that a count is its
// own index and count 0 has an entry too.
constexpr auto avx2FmaByCount = fixedVersions (std::make_integer_sequence<std::uint32_t, longestFixedCount + 1> {});
} // namespace

__attribute__ ((target ("avx2,fma"))) void avx2Fma (const double* taps, const StereoFrame* window, std::uint32_t count,
                                                   StereoFrame& sum) noexcept
{
    sumAvx2Fma (taps, window, count, sum);
}

bool hasAvx2Fma() noexcept
{
    static const bool supported = []
    {
        // Needed before the feature queries when the first call comes during static construction,
        // before the runtime has filled in the processor data.
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
    }();
    return supported;
}

Function forCount (std::uint32_t count) noexcept
{
    // Tested before either AVX2 pointer is handed out, since those instructions fault on a
    // processor that lacks them.
    if (! hasAvx2Fma())
        return baseline;
    return count <= longestFixedCount ? avx2FmaByCount[count] : avx2Fma;
}
} // namespace FirDotProduct
