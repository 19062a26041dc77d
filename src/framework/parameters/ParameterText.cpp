/*
 * Converts doubles to text and text to numbers without regard to the host's locale. Writing goes
 * through std::to_chars, which knows no locale; reading goes through the strtod and strtoll
 * variants that take an explicit "C" locale. The fixed, unsigned-zero and integer writers build on
 * one another or on roundHalfUp, and the comma reader rewrites its text before handing it to the
 * plain reader.
 */
#include "framework/parameters/ParameterText.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace ParameterText
{
namespace
{
// The "C" locale, made once: numbers in parameter texts never depend on the host's locale.
locale_t cLocale() noexcept
{
    static const locale_t locale = newlocale (LC_ALL_MASK, "C", static_cast<locale_t> (nullptr));
    return locale;
}
} // namespace

int roundHalfUp (double value) noexcept
{
    // Ties go up, not away from zero: 2.5 gives 3 and -2.5 gives -2.
    const double rounded = std::floor (value + 0.5);

    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan (rounded))
        return 0;

    if (rounded <= (double) std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();

    if (rounded >= (double) std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();

    return (int) rounded;
}

juce::String formatFixed (double value, int decimals)
{
    // 309 integer digits, a sign, a point and at most 100 decimals fit.
    char buffer[420];
    // The cap at 100 is what keeps the longest double within the buffer.
    const int precision = decimals < 0 ? 6 : juce::jmin (decimals, 100);
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value, std::chars_format::fixed, precision);

    if (result.ec != std::errc())
        return {};

    return juce::String (buffer, (size_t) (result.ptr - buffer));
}

juce::String formatFixedUnsignedZero (double value, int decimals)
{
    auto text = formatFixed (value, decimals);
    // Only a text made of nothing but these characters is a zero, so "-0.1" keeps its sign.
    if (text.startsWithChar ('-') && text.containsOnly ("-0."))
        return text.substring (1);
    return text;
}

juce::String formatGeneral (double value, int significantDigits)
{
    char buffer[64];
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value, std::chars_format::general,
                                       juce::jlimit (1, 17, significantDigits));
    if (result.ec != std::errc())
        return {};
    // to_chars writes no terminating null, so the length is passed explicitly.
    return juce::String (buffer, (size_t) (result.ptr - buffer));
}

juce::String formatInteger (double value)
{
    return juce::String (roundHalfUp (value));
}

bool scanNumber (const juce::String& text, double& result) noexcept
{
    const char* start = text.toRawUTF8();
    char* end = nullptr;
    const double value = strtod_l (start, &end, cLocale());

    // An unmoved end pointer means that no number was found.
    if (end == start)
        return false;

    result = value;
    return true;
}

bool scanNumberWithComma (const juce::String& text, double& result)
{
    // "1,5" reads as 1.5, and "1,234" as 1.234: a comma never groups thousands.
    return scanNumber (text.replaceCharacter (',', '.'), result);
}

bool scanInteger (const juce::String& text, int& result) noexcept
{
    const char* start = text.toRawUTF8();
    char* end = nullptr;
    const long long value = strtoll_l (start, &end, 10, cLocale());

    if (end == start)
        return false;

    // strtoll has already saturated to 64 bits, so the narrowing after this limit cannot wrap.
    result = (int) juce::jlimit ((long long) std::numeric_limits<int>::min(), (long long) std::numeric_limits<int>::max(), value);
    return true;
}

juce::StringArray split (const juce::String& text, const char* separators)
{
    juce::StringArray tokens;
    tokens.addTokens (text, separators, "\"");
    return tokens;
}
} // namespace ParameterText
