#pragma once

#include <cstddef>

/** Element-wise operations on arrays of doubles, written as plain loops that the compiler
    vectorises. Destinations may be the same array as a source (in-place use); otherwise the
    arrays must not overlap. All are [any thread], allocate nothing and accept a count of 0.
*/
namespace VectorOps
{
/** dest[i] = 0. */
inline void clear (double* dest, size_t count) noexcept
{
    for (size_t i = 0; i < count; ++i)
        dest[i] = 0.0;
}

/** dest[i] = source[i]. */
inline void copy (double* dest, const double* source, size_t count) noexcept
{
    for (size_t i = 0; i < count; ++i)
        dest[i] = source[i];
}

/** dest[i] = source[i] · factor. */
inline void multiply (double* dest, const double* source, double factor, size_t count) noexcept
{
    for (size_t i = 0; i < count; ++i)
        dest[i] = source[i] * factor;
}

/** data[i] = data[i] · factor. */
inline void multiply (double* data, double factor, size_t count) noexcept
{
    multiply (data, data, factor, count);
}

/** dest[i] = a[i] + b[i]. */
inline void add (double* dest, const double* a, const double* b, size_t count) noexcept
{
    for (size_t i = 0; i < count; ++i)
        dest[i] = a[i] + b[i];
}

/** dest[i] = a[i] - b[i] (the first operand minus the second). */
inline void subtract (double* dest, const double* a, const double* b, size_t count) noexcept
{
    for (size_t i = 0; i < count; ++i)
        dest[i] = a[i] - b[i];
}
} // namespace VectorOps
