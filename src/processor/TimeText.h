#pragma once

#include <juce_core/juce_core.h>

#include <set>

// Time texts: how project times and track marks are written into the parameter manager's named
// texts, the editor and the disc report. The form is "h:mm:ss.mmm" with a leading "-" for a
// negative time.

/** Formats seconds as "h:mm:ss.mmm" ("-" first when negative), the milliseconds rounded to the
    nearest and carried into the seconds, so 59.9996 gives "0:01:00.000". A NaN gives
    "0:00:00.000" and magnitudes beyond what the hours field holds are clamped.
    [any thread] Allocates the returned text.
*/
juce::String formatTimeText (double seconds);

/** Formats seconds as the editor shows them, "mm:ss.mmm" ("-" first when negative): the minutes
    are not wrapped into hours and take as many digits as they need (100 minutes give
    "100:00.000"); the milliseconds are rounded as in formatTimeText. [any thread] Allocates the
    returned text.
*/
juce::String formatMinSecMs (double seconds);

/** Reads a time text: after an optional leading "-", up to four integers h:m:s.ms (each 0 when
    missing or unreadable, the reading stopping at the first character that does not fit) give
    h * 3600 + m * 60 + s + ms / 1000 seconds, negated after a "-". The last field counts
    milliseconds, so "0:00:01.5" is 1.005 s. Fields beyond the int range are clamped.
    [any thread] Never allocates.
*/
double readTimeText (const juce::String& text) noexcept;

/** The most track marks a list holds: a mark every two seconds and more on the longest side. */
constexpr int mostTrackMarks = 1000;

/** Reads a track-mark list: the text split at spaces (double quotes group), every non-empty token
    read as a time text; duplicates collapse, and the reading stops once mostTrackMarks marks
    are read (a list is written in ascending order, so those are its earliest).
    [any thread] Allocates.
*/
std::set<double> readMarkerText (const juce::String& text);

/** Writes track marks as their time texts in ascending order joined by single spaces; no marks
    give an empty text. [any thread] Allocates.
*/
juce::String formatMarkerText (const std::set<double>& marks);
