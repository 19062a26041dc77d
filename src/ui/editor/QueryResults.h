#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <limits>

/** Numbers read from the data interface's cached query results. The processor's answers are
    input from outside the editor: a result of an unexpected type, a missing element, a NaN and
    an infinity all read 0, so none reaches a meter, a ring, a text or an integer conversion.
    [message thread] Never allocates. */
namespace queryresult
{
/** A finite number, else 0. */
inline double finiteOrZero (double value) noexcept
{
    return std::isfinite (value) ? value : 0.0;
}

/** A number or a bool (0 or 1) as a finite double; anything else 0. */
inline double number (const juce::var& result) noexcept
{
    if (result.isDouble() || result.isInt() || result.isInt64() || result.isBool())
        return finiteOrZero ((double) result);
    return 0.0;
}

/** Element `index` of an array result as a number (see number); 0 when the result is no array
    or holds no such element. */
inline double element (const juce::var& result, int index) noexcept
{
    // juce::Array's own operator[] is bounds-checked; var's is not.
    const auto* values = result.getArray();
    return values != nullptr ? number ((*values)[index]) : 0.0;
}

/** A number as an int; one beyond the int range reads 0 instead of reaching a conversion that
    has no defined result. */
inline int integerOrZero (const juce::var& result) noexcept
{
    const double value = number (result);
    return value >= (double) std::numeric_limits<int>::min() && value <= (double) std::numeric_limits<int>::max() ? (int) value : 0;
}
} // namespace queryresult
