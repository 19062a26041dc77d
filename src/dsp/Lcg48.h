#pragma once

#include <cstdint>

/** The 48-bit linear congruential generator of the classic drand48 family,
    x <- (x·0x5DEECE66D + 11) mod 2^48, started from the seed itself (sign-extended, no
    scrambling), so that a stored seed reproduces its design variations exactly.

    The per-instance tolerances of the curve filters, the cutter-feedback model and the pickup
    resonances all draw from one of these.
*/
class Lcg48
{
public:
    explicit Lcg48 (int64_t start) noexcept
        : state ((uint64_t) start & mask)
    {
    }

    /** The next draw u in [0, 1): bits 16 to 47 of the new state over 2^32. [any thread] */
    double next() noexcept
    {
        state = (state * 0x5DEECE66Dull + 11u) & mask;
        return (double) (state >> 16) / 4294967296.0;
    }

    /** The next draw as a relative deviation d with 0.1 < |d| <= 1 (never near 0): u mapped to
        (2u - 1)·0.9 and pushed 0.1 away from zero. [any thread] */
    double nextDeviation() noexcept
    {
        const double r = (2.0 * next() - 1.0) * 0.9;
        return r > 0.0 ? r + 0.1 : r - 0.1;
    }

private:
    static constexpr uint64_t mask = (1ull << 48) - 1;
    uint64_t state;
};
