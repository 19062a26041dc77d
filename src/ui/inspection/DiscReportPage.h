#pragma once

#include "ui/inspection/DiscReportValues.h"

#include <juce_core/juce_core.h>

#include <vector>

/** The disc report as one HTML page, laid out for printing with a page per disc side: the disc
    attributes, lathe settings, track marks and tracks, gains, calibration (first side only),
    programme levels and the hotspots for test cuts of every side, under a header with the
    project name and the date.

    The page is self-contained: its style sheet, the maker's logo (inline SVG) and the Open
    Sans faces it uses (as data) are inside it, and it loads nothing; its only links are the two
    in the footer. Every text that comes from the report value maps or the project name is
    escaped, so that a name typed by the user or restored from a session reads back as itself.
    The elements follow one another without line breaks; the only ones are inside the logo.
*/

/** The whole page. `projectName` is trimmed ("Untitled" when nothing remains); `fixedPitchOn`
    shows the minimum land as the potential overcuts instead of the maximum excursion; `now` is
    the local time written as the page's date. [any thread] Allocates. */
juce::String writeDiscReport (const std::vector<ReportValueMap>& maps, const juce::String& projectName,
                              bool fixedPitchOn, juce::Time now);

/** "<tr><td>" label "</td><td>" value "</td></tr>", both inserted as they are (HTML). */
juce::String writeReportRow (const juce::String& label, const juce::String& value);

/** The nested table of up to three hotspots of one measure: the entries of `baseKey` with
    their times, diameters and values (escaped), with a heading row only when the first entry
    is there. [any thread] Allocates. */
juce::String writeMarkerTable (const ReportValueMap& map, const juce::String& baseKey, const juce::String& heading);

/** The text with & < > " ' written as character references. [any thread] Allocates. */
juce::String escapeHtml (const juce::String& text);

/** A time as the report dates it, "7 Apr 2023 3:05pm": English month names on the 12-hour
    clock, whatever the locale. [any thread] Allocates. */
juce::String formatReportDate (juce::Time time);

/** The @font-face rules with the embedded Open Sans faces the page uses (regular and bold) as
    base64 data. [any thread] Allocates. */
juce::String reportFontFaces();

/** Writes the page to `file` as UTF-8 without a byte-order mark, every line feed as CR LF,
    through a temporary file that replaces the target. Returns false when it could not be
    written. [message thread] Writes the file. */
bool saveDiscReport (const juce::File& file, const juce::String& page);
