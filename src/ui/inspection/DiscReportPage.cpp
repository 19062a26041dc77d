/*
 * Builds the disc report as one HTML string that carries its styles, fonts and logo inside it.
 * writeDiscReport joins the head, the project header, one block per side and the footer; the
 * blocks look up ready-made texts by key in a side's map, and a missing key leaves a cell empty or
 * drops a section. Texts from the maps are escaped when they are read, in valueOf, and the helpers
 * that build rows and tables insert their arguments as markup. Nothing is kept between calls.
 */
#include "ui/inspection/DiscReportPage.h"

#include "framework/parameters/ParameterText.h"
#include "framework/resources/EmbeddedResources.h"
#include "ui/theme/ThemePalette.h"

namespace
{
/** The style sheet of the page, rule by rule; the heading colour goes between the first two
    parts. */
constexpr const char* headingRuleStart = "h1{ font-size: 1.8em; color: #";
constexpr const char* headingRuleEnd = "; margin-top: 1.5em; margin-top: 1.5em; margin-bottom: 0em;}";
// The rules are joined without separators, so each must be complete in itself. Table widths depend
// on nesting: 32em on its own, 66em inside .wide, and 50em for a table within a .wide table, as
// the hotspot tables are.
constexpr const char* styleRules[] = {
    "h2{ font-size: 1.3em; padding-top: 0.4em; font-size: 1.2em; font-weight: normal;}",
    "h2.nopad{ font-size: 1.3em; margin-top: 0em; padding-top: 0.0em; }",
    "body{ font-family: 'Open Sans', sans-serif; font-size: 13px; padding: 2em; }",
    "footer{ padding-top: 2em; padding-bottom: 2em; clear: both; }",
    "a:link{ text-decoration: none; color: #b3b3b3; }",
    "a:visited{ text-decoration: none; color: #b3b3b3; }",
    "a:hover{ text-decoration: underline; color: #404040;}",
    "a:active{ text-decoration: underline; }",
    "span.small{ font-size: 0.7em; }",
    "div.wrap{ width: 68em; }",
    "div.right{ float: right; padding-right: 2em; }",
    "div.left{ float: left; }",
    "table { border-collapse: collapse; width:32em; box-shadow: 2px 2px 1px #f4f4f4; }",
    ".wide table { border-collapse: collapse; width:66em; }",
    ".wide table table { border-collapse: collapse; width:50em; }",
    "table table { border-collapse: collapse; width:22em; }",
    "table td{ padding: 0.5em 0.8em; width: 50%; text-align:left; }",
    "table th{ padding: 0.6em 0.8em; width: 30%; font-weight: normal; }",
    "table .three td{ width: 33.333%; }",
    "table .three th{ width: 33.333%; }",
    "table .four td{ width: 25%; }",
    "table .four th{ width: 25%; }",
    "table thead td{ background-color: #e8e8e8; color: #ffffff; border: 1px solid #dddfe1;}",
    "table tbody td{ border: 1px solid #dddfe1;}",
    "table thead th{ background-color: #f4f4f4; border: 1px solid #dddfe1;}",
    "table tbody tr{ background-color: #f9fafb;}",
    "table tbody tr:nth-child(odd) { background-color: #ffffff; }",
    ".col{ float: left; width: 34em; }",
    ".wide{ float: left; width: 68em; page-break-inside: avoid; }",
    ".neutral{ float: left; }",
    "hr{ float: left; width: 80%; border: 1px solid #f0f0f0; margin-top: 3em; margin-left: 10%; margin-right: 10%; }",
    ".page{ page-break-after: always; }",
};

/** The faces the page uses: body text and the bold headings. */
constexpr struct
{
    const char* resource;
    int weight;
} embeddedFaces[] = { { "OpenSansRegular_ttf", 400 }, { "OpenSansBold_ttf", 700 } };

const juce::String productPage = juce::String (JucePlugin_ManufacturerWebsite) + "/products/zem-orvane";
const juce::String makerPage = JucePlugin_ManufacturerWebsite;

/** A map's value for a key, escaped; empty when the key is absent. */
juce::String valueOf (const ReportValueMap& map, const juce::String& key)
{
    const auto found = map.find (key);
    return found != map.end() ? escapeHtml (found->second) : juce::String();
}

// Tells a missing key from one with an empty value, which valueOf cannot.
bool has (const ReportValueMap& map, const juce::String& key) { return map.find (key) != map.end(); }

/** Two values as "first / second". */
juce::String pairOf (const ReportValueMap& map, const juce::String& key)
{
    return valueOf (map, key) + " / " + valueOf (map, key + "_imp");
}

// The SVG goes into the page as markup, so it must not be escaped.
juce::String logoSvg()
{
    int size = 0;
    const char* data = findEmbeddedResource ("reportLogo_svg", size);
    return juce::String::fromUTF8 (data, size).trim();
}

// Removing the alpha leaves at most six hex digits, and the padding restores leading zeros that a
// style sheet colour needs: 0xff00a0ff gives "a0ff", then "00A0FF".
juce::String headingColour()
{
    // As juce::Colour::toDisplayString writes a colour without alpha.
    return juce::String::toHexString ((int) (ThemePalette::accentBlue.getARGB() & 0xffffff)).paddedLeft ('0', 6).toUpperCase();
}

// Leaves the body and its wrapping div open for the blocks that follow.
juce::String head()
{
    juce::String text;
    text << "<!DOCTYPE html>"
         << "<html lang = \"en\">"
         << "<head>"
         << "<meta http-equiv = \"Content-Type\" content = \"text/html; charset=UTF-8\">"
         << "<title>ZEM Orvane - Disc Report</title>"
         << "<style>" << headingRuleStart << headingColour() << headingRuleEnd;
    for (const char* rule : styleRules)
        text << rule;
    text << "</style>"
         << "<style>" << reportFontFaces() << "</style>"
         << "</head>"
         << "<body><div class=\"wrap\">";
    return text;
}

juce::String pageHeader (const juce::String& projectName, juce::Time now)
{
    const auto trimmed = projectName.trim();
    const auto name = trimmed.isEmpty() ? juce::String ("Untitled") : trimmed;

    juce::String text;
    text << "<div class=\"left\"><div class=\"left\">" << logoSvg() << "</div>"
         << "<div class=\"right\">"
         << "<h2 class=\"nopad\">Project: " << escapeHtml (name) << "</h2>"
         << "Date: " << formatReportDate (now) << "<br>"
         << "</div>";
    return text;
}

// The title and rows are inserted as they are; rows must already be finished, escaped markup.
juce::String tableOf (const juce::String& title, bool emptyHeadRow, const juce::String& rows)
{
    juce::String text;
    text << "<h2>" << title << "</h2>"
         << "<table>" << (emptyHeadRow ? "<thead><tr></tr></thead>" : "") << "<tbody>" << rows << "</tbody>"
         << "</table>";
    return text;
}

// Fills two tables in one pass over the marks, which are numbered from 1. For mark 2 the keys are
// marker_2_time, marker_2, marker_2_imp and marker_2_length. The marks divide the side, so the
// stretch after the last one is a further track: 3 marks give tracks 1 to 3, and track 4 if
// marker_last_length is present.
juce::String trackMarks (const ReportValueMap& map, int markCount)
{
    juce::String marks, tracks;
    for (int k = 1; k <= markCount; ++k)
    {
        const auto key = "marker_" + juce::String (k);
        marks << "<tr class=\"three\"><td>" << k << "</td><td>" << valueOf (map, key + "_time") << "</td><td>"
              << pairOf (map, key) << "</td></tr>";
        tracks << writeReportRow (juce::String (k), valueOf (map, key + "_length"));
    }
    if (has (map, "marker_last_length"))
        tracks << writeReportRow (juce::String (markCount + 1), valueOf (map, "marker_last_length"));

    juce::String text;
    text << "<div class=\"col\">"
         << "<h2>Track Marks</h2>"
         << "<p>"
         << "<table>"
         << "<thead><tr><th>Index</th><th>Position</th><th style=\"width:30 %\">Diameter</th></tr></thead>"
         << "<tbody>" << marks << "</tbody>"
         << "</table>"
         << "</p>"
         << "<h2>Tracks List</h2>"
         << "<p>"
         << "<table>"
         << "<thead><tr><th>Track Number</th><th>Track Length</th></tr></thead>"
         << "<tbody>" << tracks << "</tbody>"
         << "</table>"
         << "</p>"
         << "</div>";
    return text;
}

// `index` counts sides from 0 over all discs, two to a disc: 0 and 1 are disc 1, 2 and 3 are disc
// 2. It also decides what appears once: the rule is left out before the first side, and the
// calibration is written only there.
juce::String sideBlock (const ReportValueMap& map, int index, bool withHeading, bool fixedPitchOn)
{
    int markCount = 0;
    // A missing or unreadable count becomes 0, which leaves out the whole track section below.
    if (! ParameterText::scanInteger (valueOf (map, "markers_count"), markCount))
        markCount = 0;

    juce::String text;
    if (index > 0)
        text << "<hr/>";

    text << "<div class=\"left page\">";
    if (withHeading)
        text << "<h1>Disc " << (index / 2 + 1) << ", Side " << valueOf (map, "disc_side") << "</h1>";

    text << "<div class=\"col\">"
         << tableOf ("Disc Attributes", false,
                     writeReportRow ("Speed", valueOf (map, "disc_speed") + " RPM")
                         + writeReportRow ("Size", valueOf (map, "disc_diameter"))
                         + writeReportRow ("Content Duration", valueOf (map, "content_duration"))
                         + writeReportRow ("Estimated Consumption", valueOf (map, "estimated_consumption")))
         << "</div>";

    // Presence of the key, not its value, marks a side as cut with fixed pitch; such a side has no
    // rows for base pitch and land. This is separate from `fixedPitchOn`, which applies to the
    // whole report.
    const bool fixedPitch = has (map, "fixed_pitch");
    const auto latheRows = fixedPitch ? writeReportRow ("Fixed Pitch", pairOf (map, "fixed_pitch"))
                                            + writeReportRow ("Groove Width", pairOf (map, "groove_width"))
                                      : writeReportRow ("Base Pitch", pairOf (map, "base_pitch"))
                                            + writeReportRow ("Groove Width", pairOf (map, "groove_width"))
                                            + writeReportRow ("Land", pairOf (map, "land"));
    text << "<div class=\"col\">"
         << "<h2>Lathe Settings</h2>"
         << "<p>" << "<table>" << "<thead><tr></tr></thead>" << "<tbody>" << latheRows << "</tbody>" << "</table>"
         << "</p>"
         << "</div>";

    if (markCount > 0)
        text << trackMarks (map, markCount);

    text << "<div class=\"neutral\">"
         << "<div class=\"col\">"
         << tableOf ("Gain Settings", true,
                     writeReportRow ("Input Gain", valueOf (map, "input_gain"))
                         + writeReportRow ("Preview Offset", valueOf (map, "preview_offset")))
         << "</div>";

    text << "<div class=\"col\">";
    // The three reference levels are read from the first side's map; later sides get an empty
    // column.
    if (index == 0)
    {
        juce::String rows;
        for (int n = 0; n < 3; ++n)
            rows << writeReportRow (valueOf (map, "calibration_dBFS_" + juce::String (n)),
                                    valueOf (map, "calibration_cm_sec_" + juce::String (n)));
        text << "<h2>Calibration</h2>"
             << "<table>"
             << "<thead><tr><th>Reference Level</th><th>Peak Velocity @ 1 kHz</th></tr></thead>"
             << "<tbody>" << rows << "</tbody>"
             << "</table>";
    }
    text << "</div>";

    // Both levels are required: a side that has only one of them shows neither.
    if (has (map, "peak_level") && has (map, "rms_level"))
        text << "<div class=\"col\">"
             << tableOf ("Project Levels", true,
                         writeReportRow ("Digital Peak", valueOf (map, "peak_level"))
                             + writeReportRow ("Total RMS", valueOf (map, "rms_level")))
             << "</div>";

    text << "</div>";

    // With fixed pitch on, possible overcuts are listed by the smallest land between grooves,
    // otherwise by the largest excursion.
    const auto overcuts = fixedPitchOn ? writeMarkerTable (map, "min_land", "Min Land")
                                       : writeMarkerTable (map, "max_excursion", "Max Excursion");
    // Each hotspot row holds a whole table in its second cell, which works because writeReportRow
    // does not escape its value.
    text << "<div class=\"wide\">"
         << "<h2>Hotspots For Test Cuts</h2>"
         << "<table>"
         << "<thead><tr><th>Measure</th><th>Points Of Interest</th></tr></thead>"
         << "<tbody>"
         << writeReportRow ("Potential Overcuts", overcuts)
         << writeReportRow ("Excessive Groove Width", writeMarkerTable (map, "max_deviation", "Groove Width"))
         << writeReportRow ("Excessive Distortion", writeMarkerTable (map, "max_velocity", "Max Velocity"))
         << "</tbody>"
         << "</table>"
         << "</div>";

    text << "</div>";
    return text;
}

juce::String footer()
{
    juce::String text;
    text << "<footer>"
         << "<a href=\"" << productPage << "\">ZEM Orvane</a>"
         << " | "
         << "<a href=\"" << makerPage << "\">Quorvane</a>"
         << "</footer>";
    return text;
}
} // namespace

// Replaces characters in a single pass, so the ampersands it writes are not escaped again: a<b & c
// becomes a&lt;b &amp; c. Other characters, accented ones included, pass unchanged, as the page
// declares UTF-8.
juce::String escapeHtml (const juce::String& text)
{
    juce::String escaped;
    // A starting size only; the string grows when replacements make it longer.
    escaped.preallocateBytes (text.getNumBytesAsUTF8());
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        switch (*p)
        {
            case '&': escaped << "&amp;"; break;
            case '<': escaped << "&lt;"; break;
            case '>': escaped << "&gt;"; break;
            case '"': escaped << "&quot;"; break;
            case '\'': escaped << "&#39;"; break;
            default: escaped << juce::String::charToString (*p); break;
        }
    }
    return escaped;
}

// Writes a twelve-hour clock in which hours 0 and 12 both show as 12: 00:05 becomes "12:05am",
// 12:30 "12:30pm" and 13:07 "1:07pm".
juce::String formatReportDate (juce::Time time)
{
    static constexpr const char* months[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    const int hours = time.getHours();
    const int clockHour = hours % 12 == 0 ? 12 : hours % 12;

    juce::String text;
    // JUCE counts months from 0, which matches the array; the limit keeps the index inside it.
    text << time.getDayOfMonth() << " " << months[juce::jlimit (0, 11, time.getMonth())] << " " << time.getYear() << " "
         << clockHour << ":" << juce::String (time.getMinutes()).paddedLeft ('0', 2) << (hours < 12 ? "am" : "pm");
    return text;
}

// Embeds each font as base64 text, so the page shows its typeface without any other file beside
// it.
juce::String reportFontFaces()
{
    juce::String text;
    for (const auto& face : embeddedFaces)
    {
        int size = 0;
        const char* data = findEmbeddedResource (face.resource, size);
        // A face that is not found is skipped, and the style sheet's sans-serif fallback takes
        // over.
        if (data == nullptr)
            continue;

        text << "@font-face{ font-family: 'Open Sans'; font-style: normal; font-weight: " << face.weight
             << "; src: url(data:font/ttf;base64," << juce::Base64::toBase64 (data, (size_t) size)
             << ") format('truetype'); }";
    }
    return text;
}

// Neither argument is escaped: callers pass fixed texts, values from valueOf or a nested table.
juce::String writeReportRow (const juce::String& label, const juce::String& value)
{
    return "<tr><td>" + label + "</td><td>" + value + "</td></tr>";
}

// Lists up to three points, told apart by the end of their keys. For the base "max_velocity" and
// the suffix "_1" it reads max_velocity_time_1, max_velocity_diameter_1 and max_velocity_1; the
// imperial keys put "_imp" before the suffix, as in max_velocity_imp_1. Without any points the
// result is an empty table.
juce::String writeMarkerTable (const ReportValueMap& map, const juce::String& baseKey, const juce::String& heading)
{
    juce::String text = "<table class=\"three\" border=\"0\">";
    for (const char* suffix : { "", "_1", "_2" })
    {
        // The diameter decides whether a point exists; its other values may be missing and then
        // leave their places empty.
        if (! has (map, baseKey + "_diameter" + suffix))
            continue;

        if (*suffix == 0)
            text << "<thead><tr><th>Position</th><th>Diameter</th><th>" << heading << "</th></tr></thead>";

        // Imperial values are optional here, and the slash is written only when there is one,
        // unlike in pairOf.
        const auto imperialDiameter = baseKey + "_diameter_imp" + suffix;
        const auto imperialValue = baseKey + "_imp" + suffix;
        text << "<tr>"
             << "<td>" << valueOf (map, baseKey + "_time" + suffix) << "</td>"
             << "<td>" << valueOf (map, baseKey + "_diameter" + suffix)
             << (has (map, imperialDiameter) ? " / " + valueOf (map, imperialDiameter) : juce::String()) << "</td>"
             << "<td>" << valueOf (map, baseKey + suffix)
             << (has (map, imperialValue) ? " / " + valueOf (map, imperialValue) : juce::String()) << "</td>"
             << "</tr>";
    }
    return text + "</table>";
}

juce::String writeDiscReport (const std::vector<ReportValueMap>& maps, const juce::String& projectName, bool fixedPitchOn,
                              juce::Time now)
{
    // A single side that carries no side name needs no heading; with two or more maps each block
    // gets one. Testing the size first keeps front() from being called on an empty list, which
    // gives a page with just the header and footer.
    const bool withHeadings = ! (maps.size() == 1 && ! has (maps.front(), "disc_side"));

    juce::String page = head() + pageHeader (projectName, now);
    // The order of the maps sets the disc numbers, so both sides of a disc must stand next to each
    // other.
    for (int i = 0; i < (int) maps.size(); ++i)
        page << sideBlock (maps[(std::size_t) i], i, withHeadings, fixedPitchOn);
    page << footer() << "</div></body>" << "</html>";
    return page;
}

bool saveDiscReport (const juce::File& file, const juce::String& page)
{
    // JUCE writes the text to a temporary file and then swaps it in, so a failed write returns
    // false and leaves an earlier report as it was.
    return file.replaceWithText (page);
}
