#pragma once

#include "dsp/StereoFrame.h"

#include <atomic>
#include <cstdint>

/** The inner loop of every FIR stage: the sum of taps[k] · window[k] over `count` taps, for the
    left and the right channel at once. `window` points at the newest frame, older frames
    follow; the taps are 16-byte aligned. Neither reads a tap or a frame past `count`.

    Two versions do the same work: one for every x86-64 processor, and one with AVX2 and fused
    multiply-adds, which the first call picks when the processor has both (the build itself
    targets plain x86-64, so that the plug-in loads everywhere). Their results differ only by
    rounding. All run on any thread and never allocate.
*/
namespace FirDotProduct
{
using Function = StereoFrame (*) (const double* taps, const StereoFrame* window, std::uint32_t count) noexcept;

/** Four partial sums over k mod 4, added in order at the end. */
StereoFrame baseline (const double* taps, const StereoFrame* window, std::uint32_t count) noexcept;

/** Two frames per 256-bit register, fused multiply-adds. Only on processors for which
    hasAvx2Fma() is true. */
StereoFrame avx2Fma (const double* taps, const StereoFrame* window, std::uint32_t count) noexcept;

/** True when the processor runs avx2Fma(). */
bool hasAvx2Fma() noexcept;

/** The version in use: picked on the first call, then called directly. */
extern std::atomic<Function> chosen;

/** The dot product by the version in use. */
inline StereoFrame apply (const double* taps, const StereoFrame* window, std::uint32_t count) noexcept
{
    return chosen.load (std::memory_order_relaxed) (taps, window, count);
}
} // namespace FirDotProduct
