#pragma once

#include "dsp/BiquadCoefficients.h"

#include <cstdint>

/** The 31-bit linear congruential generator of the surface generators (crackle, clicks, wear),
    x <- x·1103515245 + 12345 (mod 2^32).

    A step either keeps all 32 bits of the new x or, masked, keeps only its low 31 bits; the
    draw that follows reads x in one of four ways (unit(), signedUnit(), bipolar(),
    skewedBipolar()). The sequence of steps and readings is part of each generator's sound.
*/
struct SurfaceRandom
{
    uint32_t state = 0;

    /** A step that keeps all 32 bits; returns the new x. */
    uint32_t step() noexcept
    {
        state = state * 1103515245u + 12345u;
        return state;
    }

    /** A step that keeps the low 31 bits; returns the new (masked) x. */
    uint32_t stepMasked() noexcept
    {
        state = (state * 1103515245u + 12345u) & 0x7fffffffu;
        return state;
    }

    /** The low 31 bits over 2^31 - 1: 0 to 1. */
    static double unit (uint32_t x) noexcept { return (double) (x & 0x7fffffffu) / 2147483647.0; }

    /** x as a signed 32-bit number over 2^31 - 1: -1 to 1. */
    static double signedUnit (uint32_t x) noexcept { return (double) (int32_t) x / 2147483647.0; }

    /** The low 31 bits mapped to -1 to 1. */
    static double bipolar (uint32_t x) noexcept { return (double) (x & 0x7fffffffu) / 1073741823.5 - 1.0; }

    /** x as a signed 32-bit number mapped like bipolar(): -3 to 1. */
    static double skewedBipolar (uint32_t x) noexcept { return (double) (int32_t) x / 1073741823.5 - 1.0; }
};

/** A new seed for a surface generator from the process-wide counter: 1, 2, 3, ... in the order
    the generators are constructed, across every engine of the process. Each generator
    constructor takes its seeds here, so no two generators share one. [any thread] Lock-free. */
uint32_t takeSurfaceSeed() noexcept;

/** Restarts the process-wide seed counter at 0, so that a test's results do not depend on the
    generators that earlier tests constructed. Tests only. */
void restartSurfaceSeedsForTests() noexcept;

/** The low-pass that shapes every surface tick, at `f` Hz for `sampleRate` Hz: a second-order
    section with unit gain at 0 Hz (w = 2π·f/fs, n = 4 - 2·cos w + 3·sin w). At or above half
    the rate the identity. [any thread] No allocation. */
BiquadCoefficients tickLowpass (double f, double sampleRate) noexcept;
