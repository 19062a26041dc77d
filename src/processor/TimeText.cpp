#include "processor/TimeText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace
{
// The hours field is printed as an int.
constexpr double maximumSeconds = 3600.0 * std::numeric_limits<int>::max();

bool isAsciiSpace (juce::juce_wchar c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

/** Reads one decimal integer the way "%d" does: leading white space, an optional sign, at least
    one digit. Values beyond the int range saturate instead of overflowing.
*/
bool readInteger (juce::CharPointer_UTF8& p, int& value) noexcept
{
    auto q = p;

    while (isAsciiSpace (*q))
        ++q;

    bool negative = false;

    if (*q == '+' || *q == '-')
    {
        negative = *q == '-';
        ++q;
    }

    if (*q < '0' || *q > '9')
        return false;

    constexpr juce::int64 limit = static_cast<juce::int64> (std::numeric_limits<int>::max()) + 1;
    juce::int64 magnitude = 0;

    for (; *q >= '0' && *q <= '9'; ++q)
        magnitude = std::min (limit, magnitude * 10 + (*q - '0'));

    const auto signedValue = negative ? -magnitude : magnitude;
    value = static_cast<int> (juce::jlimit<juce::int64> (std::numeric_limits<int>::min(),
                                                         std::numeric_limits<int>::max(),
                                                         signedValue));
    p = q;
    return true;
}
} // namespace

namespace
{
/** A time split for display: its sign, whole seconds (clamped to what the hours field holds) and
    milliseconds to the nearest, a half going up and 1000 carrying into the seconds. A NaN is 0. */
struct SplitTime
{
    bool negative;
    juce::int64 wholeSeconds;
    int milliseconds;
};

SplitTime splitTime (double seconds) noexcept
{
    const double x = std::isnan (seconds) ? 0.0 : std::min (std::abs (seconds), maximumSeconds);

    auto total = static_cast<juce::int64> (x);
    auto milliseconds = static_cast<int> (std::floor ((x - std::floor (x)) * 1000.0 + 0.5));

    if (milliseconds == 1000)
    {
        milliseconds = 0;
        ++total;
    }
    return { seconds < 0.0, total, milliseconds };
}
} // namespace

juce::String formatTimeText (double seconds)
{
    const auto [negative, total, milliseconds] = splitTime (seconds);
    const auto hours = total / 3600;
    const auto minutes = (total - hours * 3600) / 60;
    const auto secs = total % 60;

    char text[48];
    std::snprintf (text, sizeof (text), "%s%d:%02d:%02d.%03d", negative ? "-" : "",
                   static_cast<int> (std::min<juce::int64> (hours, std::numeric_limits<int>::max())),
                   static_cast<int> (minutes), static_cast<int> (secs), milliseconds);
    return juce::String (text);
}

juce::String formatMinSecMs (double seconds)
{
    const auto [negative, total, milliseconds] = splitTime (seconds);

    char text[48];
    std::snprintf (text, sizeof (text), "%s%02lld:%02d.%03d", negative ? "-" : "", static_cast<long long> (total / 60),
                   static_cast<int> (total % 60), milliseconds);
    return juce::String (text);
}

double readTimeText (const juce::String& text) noexcept
{
    auto p = text.getCharPointer();
    const bool negative = *p == '-';

    if (negative)
        ++p;

    int fields[4] = { 0, 0, 0, 0 };
    const char separators[3] = { ':', ':', '.' };

    for (int i = 0; i < 4; ++i)
    {
        if (! readInteger (p, fields[i]))
            break;

        if (i < 3)
        {
            if (*p != static_cast<juce::juce_wchar> (separators[i]))
                break;

            ++p;
        }
    }

    const double seconds = fields[0] * 3600.0 + fields[1] * 60.0 + fields[2] + fields[3] / 1000.0;
    return negative ? -seconds : seconds;
}

std::set<double> readMarkerText (const juce::String& text)
{
    std::set<double> marks;

    // One token at a time, split at spaces as StringArray::addTokens splits (double quotes
    // group): the text may be long, and what follows the last mark a list holds is not read.
    // Empty tokens come from doubled or trailing spaces, not from a mark: a stray space must not
    // put a mark at the start of the side.
    const juce::StringRef space (" "), quote ("\"");
    for (auto token = text.getCharPointer(); ! token.isEmpty() && (int) marks.size() < mostTrackMarks;)
    {
        const auto tokenEnd = juce::CharacterFunctions::findEndOfToken (token, space.text, quote.text);
        if (tokenEnd != token)
            marks.insert (readTimeText (juce::String (token, tokenEnd)));

        token = tokenEnd;
        if (! token.isEmpty())
            ++token;
    }

    return marks;
}

juce::String formatMarkerText (const std::set<double>& marks)
{
    juce::StringArray texts;

    for (auto mark : marks)
        texts.add (formatTimeText (mark));

    return texts.joinIntoString (" ");
}
