#pragma once

#include "dsp/StereoFrame.h"

#include <cstdint>

/** The inner loop of every FIR stage: the sum of taps[k] · window[k] over `count` taps, for the
    left and the right channel at once. `window` points at the newest frame, older frames
    follow; the taps are 16-byte aligned. None reads a tap or a frame past `count`.

    Two versions do the same work: one for every x86-64 processor, and one with AVX2 and fused
    multiply-adds for processors that have both (the build itself targets plain x86-64, so that
    the plug-in loads everywhere); the AVX2 version comes as well compiled for each count up to
    `longestFixedCount`, without a loop or a branch, for the short filters whose cost is
    mostly the call. Their results differ only by rounding. Each writes its result with one
    16-byte store into the caller's frame, which the caller copies on whole: a frame returned
    as two doubles in registers would be stored in halves and read back at once, and that read
    waits for the halves to reach memory. All run on any thread and never allocate.
*/
namespace FirDotProduct
{
using Function = void (*) (const double* taps, const StereoFrame* window, std::uint32_t count, StereoFrame& sum) noexcept;

/** Four partial sums over k mod 4, added in order at the end. */
void baseline (const double* taps, const StereoFrame* window, std::uint32_t count, StereoFrame& sum) noexcept;

/** Two frames per 256-bit register, fused multiply-adds. Only on processors for which
    hasAvx2Fma() is true. */
void avx2Fma (const double* taps, const StereoFrame* window, std::uint32_t count, StereoFrame& sum) noexcept;

/** The longest count with a version of its own. */
inline constexpr std::uint32_t longestFixedCount = 32;

/** True when the processor runs avx2Fma(). [any thread] */
bool hasAvx2Fma() noexcept;

/** The fastest version for `count` taps on this processor: avx2Fma() compiled for that count
    up to longestFixedCount, avx2Fma() beyond, baseline() without AVX2 and FMA. It must be
    called with that count. [any thread] */
Function forCount (std::uint32_t count) noexcept;
} // namespace FirDotProduct
