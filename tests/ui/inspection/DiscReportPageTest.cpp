/*
 * Builds disc report pages from maps of text values, one map per side, and checks the HTML they
 * give. Most tests start from a full sample side, erase or overwrite a few keys and look for the
 * fragments that should appear or vanish. One test compares a whole page with a stored fixture,
 * another reads the saved file back as raw bytes, and the last fills the maps from a real
 * processor. A fixed report time keeps the date line the same on every run.
 */
#include "ui/inspection/DiscReportPage.h"

#include "framework/resources/EmbeddedResources.h"
#include "processor/ParameterTable.h"
#include "support/ProcessorHarness.h"
#include "support/TemporaryFolder.h"
#include "ui/inspection/DiscReportExport.h"
#include "ui/inspection/DiscReportSamples.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cstring>

using namespace discreportsamples;

namespace
{
/** 7 Apr 2023, 3:05 pm local time. */
juce::Time reportTime (int hours = 15, int minutes = 5) { return juce::Time (2023, 3, 7, hours, minutes, 0, 0, true); }

/** The page without the font faces' style element, which is checked on its own. */
juce::String withoutFonts (const juce::String& page)
{
    const auto fonts = "<style>" + reportFontFaces() + "</style>";
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a string.
    EXPECT_EQ (occurrences (page, fonts), 1);
    return page.replace (fonts, {});
}
} // namespace

TEST (DiscReportPage, PageOfOneSideMatchesTheFixtureByteForByte)
{
    const auto page = writeDiscReport ({ fullSide ("A") }, "  Test Cut  ", false, reportTime());
    const juce::File fixture (ORVANE_REPORT_FIXTURE);
    ASSERT_TRUE (fixture.existsAsFile()) << fixture.getFullPathName();

    const auto expected = fixture.loadFileAsString();
    // Only the fixture is trimmed, so a line break at the end of that file does no harm while one
    // at the end of the page would fail.
    EXPECT_EQ (withoutFonts (page), expected.trimEnd());

    // The heading rule carries the palette's light blue as the page writes colours.
    EXPECT_TRUE (page.contains ("h1{ font-size: 1.8em; color: #8BB9E7; margin-top: 1.5em;"));
}

TEST (DiscReportPage, FontFacesCarryThePluginsOwnOpenSans)
{
    const auto faces = reportFontFaces();
    // Filled anew by findEmbeddedResource() in each pass with the length of that font.
    int size = 0;
    for (const auto& [resource, weight] : { std::pair { "OpenSansRegular_ttf", 400 }, std::pair { "OpenSansBold_ttf", 700 } })
    {
        const char* data = findEmbeddedResource (resource, size);
        ASSERT_NE (data, nullptr);
        // The weight in front of the data tells the two faces apart, so swapped fonts would fail
        // the comparison below.
        const auto prefix = "font-weight: " + juce::String (weight) + "; src: url(data:font/ttf;base64,";
        const int start = faces.indexOf (prefix);
        // A missing prefix gives -1, which would make the offset below point at unrelated text.
        ASSERT_GE (start, 0) << weight;
        const int from = start + prefix.length();
        juce::MemoryOutputStream decoded;
        // Base64 has no closing bracket among its characters, so the first one after the prefix
        // ends the data.
        ASSERT_TRUE (juce::Base64::convertFromBase64 (decoded, faces.substring (from, faces.indexOf (from, ")"))));
        EXPECT_EQ (decoded.getDataSize(), (size_t) size);
        EXPECT_EQ (std::memcmp (decoded.getData(), data, (size_t) size), 0);
    }
}

TEST (DiscReportPage, BlocksFollowTheMaps)
{
    const auto empty = writeDiscReport ({}, "x", false, reportTime());
    EXPECT_FALSE (empty.contains ("left page"));
    EXPECT_TRUE (empty.endsWith ("</footer></div></body></html>"));
    // With no sides the footer follows the header block directly, with no empty side block between
    // them.
    EXPECT_TRUE (empty.contains ("</div><footer>"));

    // Without its side letter a block loses the whole heading; the full map two lines below is the
    // counter-check.
    ReportValueMap unnamed = fullSide ("A");
    unnamed.erase ("disc_side");
    EXPECT_FALSE (writeDiscReport ({ unnamed }, "x", false, reportTime()).contains ("<h1>"));
    EXPECT_TRUE (writeDiscReport ({ fullSide ("A") }, "x", false, reportTime()).contains ("<h1>Disc 1, Side A</h1>"));

    // Two sides share a disc, so A and B fall on disc 1, C and D on disc 2.
    const auto four = writeDiscReport ({ fullSide ("A"), fullSide ("B"), fullSide ("C"), fullSide ("D") }, "x", false,
                                       reportTime());
    for (const char* heading : { "<h1>Disc 1, Side A</h1>", "<h1>Disc 1, Side B</h1>", "<h1>Disc 2, Side C</h1>",
                                 "<h1>Disc 2, Side D</h1>" })
        EXPECT_TRUE (four.contains (heading)) << heading;
    // The rule stands between sides and not after the last: four sides give three.
    EXPECT_EQ (occurrences (four, "<hr/>"), 3);

    // Calibration on the first side only; the others keep an empty column.
    EXPECT_EQ (occurrences (four, "<h2>Calibration</h2>"), 1);
    EXPECT_EQ (occurrences (four, "<div class=\"col\"></div>"), 3);
}

TEST (DiscReportPage, HeaderNamesTheProjectAndDatesThePage)
{
    // A name of nothing but spaces counts as no name.
    EXPECT_TRUE (writeDiscReport ({}, "   ", false, reportTime()).contains ("<h2 class=\"nopad\">Project: Untitled</h2>"));

    // The rows sit where a 12-hour clock goes wrong: hour 0 is 12am, hour 12 is 12pm and 13 is
    // 1pm. Minutes keep two digits, hours do not. juce::Time counts months from 0, so the 3 in
    // reportTime() is April.
    const struct
    {
        int hours, minutes;
        const char* date;
    } dates[] = {
        { 0, 5, "7 Apr 2023 12:05am" },
        { 12, 0, "7 Apr 2023 12:00pm" },
        { 13, 7, "7 Apr 2023 1:07pm" },
        { 15, 5, "7 Apr 2023 3:05pm" },
        { 11, 59, "7 Apr 2023 11:59am" },
    };
    for (const auto& d : dates)
    {
        EXPECT_EQ (formatReportDate (reportTime (d.hours, d.minutes)), juce::String (d.date));
        EXPECT_TRUE (writeDiscReport ({}, "x", false, reportTime (d.hours, d.minutes))
                         .contains ("Date: " + juce::String (d.date) + "<br></div>"));
    }
}

TEST (DiscReportPage, SectionsFollowTheirKeys)
{
    // Side A gets a fixed pitch in place of base pitch and land, and loses one of its level keys.
    // Side B stays complete, so each section can be seen present and absent on the same page.
    auto fixed = fullSide ("A");
    for (const char* key : { "base_pitch", "base_pitch_imp", "land", "land_imp" })
        fixed.erase (key);
    fixed["fixed_pitch"] = "7.0 R/mm";
    fixed["fixed_pitch_imp"] = "1.78 LPIx100";
    fixed.erase ("rms_level");

    const auto page = writeDiscReport ({ fixed, fullSide ("B") }, "x", true, reportTime());
    // The page is cut at the side names, because a search through all of it could not tell which
    // side a row belongs to. The second part runs to the end of the page.
    const auto sideA = page.fromFirstOccurrenceOf ("Side A", false, false).upToFirstOccurrenceOf ("Side B", false, false);
    const auto sideB = page.fromFirstOccurrenceOf ("Side B", false, false);

    // The metric and the imperial value come from two keys and share one cell, joined by a slash.
    EXPECT_TRUE (sideA.contains ("<tr><td>Fixed Pitch</td><td>7.0 R/mm / 1.78 LPIx100</td></tr>"));
    EXPECT_FALSE (sideA.contains ("<td>Land</td>"));
    EXPECT_FALSE (sideA.contains ("Base Pitch"));
    EXPECT_TRUE (sideB.contains (juce::String::fromUTF8 ("<tr><td>Land</td><td>25 μm / 0.98 mil</td></tr>")));

    // Two marks, three tracks.
    EXPECT_EQ (occurrences (sideB, "<tr class=\"three\">"), 2);
    EXPECT_TRUE (sideB.contains ("<tr class=\"three\"><td>2</td><td>01:35.000</td><td>24.3 cm / 9.6 inch</td></tr>"));
    EXPECT_TRUE (sideB.contains ("<tr><td>1</td><td>00:30.000</td></tr><tr><td>2</td><td>01:03.000</td></tr>"
                                 "<tr><td>3</td><td>01:23.000</td></tr>"));

    // Levels only with both keys.
    EXPECT_FALSE (sideA.contains ("Project Levels"));
    EXPECT_TRUE (sideB.contains ("<tr><td>Total RMS</td><td>-14.1 dB</td></tr>"));

    // Fixed pitch: the overcuts are the minimum land on every side.
    EXPECT_EQ (occurrences (page, "<th>Min Land</th>"), 2);
    EXPECT_FALSE (page.contains ("Max Excursion"));

    // Mark counts that are no count leave the marks out.
    for (const char* count : { "", "x", "0", "-2" })
    {
        // A fresh map for each count; the marks themselves remain in it, so the count alone
        // decides whether the table appears.
        auto side = fullSide ("A");
        side["markers_count"] = count;
        EXPECT_FALSE (writeDiscReport ({ side }, "x", false, reportTime()).contains ("Track Marks")) << count;
    }
}

TEST (DiscReportPage, HotspotTablesShowTheEntriesThere)
{
    // Only numbered keys, with no overall value, so the table has rows but neither a head nor the
    // title passed in. Cells run time, diameter, value.
    ReportValueMap map {
        { "max_velocity_1", "9.0 cm/s" },
        { "max_velocity_time_1", "00:04.000" },
        { "max_velocity_diameter_1", "27.0 cm" },
    };
    EXPECT_EQ (writeMarkerTable (map, "max_velocity", "Max Velocity"),
               "<table class=\"three\" border=\"0\"><tr><td>00:04.000</td><td>27.0 cm</td><td>9.0 cm/s</td></tr></table>");
    // Without any entry the table element is still written, just empty.
    EXPECT_EQ (writeMarkerTable ({}, "min_land", "Min Land"), "<table class=\"three\" border=\"0\"></table>");

    // The keys without a number add the head and a first row. No time is given for it, so its
    // position cell stays empty, and the value has no imperial twin, so no slash follows. The
    // numbered row comes after it, hence startsWith().
    map["max_velocity_diameter"] = "28.0 cm";
    map["max_velocity_diameter_imp"] = "11.0 inch";
    map["max_velocity"] = "12.0 cm/s";
    EXPECT_TRUE (writeMarkerTable (map, "max_velocity", "Max Velocity")
                     .startsWith ("<table class=\"three\" border=\"0\"><thead><tr><th>Position</th><th>Diameter</th>"
                                  "<th>Max Velocity</th></tr></thead><tr><td></td><td>28.0 cm / 11.0 inch</td>"
                                  "<td>12.0 cm/s</td></tr>"));
}

TEST (DiscReportPage, TextsFromOutsideAreEscaped)
{
    auto side = fullSide ("A");
    // The page adds the unit itself, so the escaped text must be followed by RPM in the same cell.
    side["disc_speed"] = "<b>";
    // Holds all five characters that need escaping, both kinds of quote included.
    side["marker_1_time"] = "1 < 2 & 3 > 2 \"'";
    const auto page = writeDiscReport ({ side }, "<script>alert(1)</script> & \"x\"", false, reportTime());

    EXPECT_TRUE (page.contains ("Project: &lt;script&gt;alert(1)&lt;/script&gt; &amp; &quot;x&quot;</h2>"));
    EXPECT_TRUE (page.contains ("<td>&lt;b&gt; RPM</td>"));
    EXPECT_TRUE (page.contains ("<td>1 &lt; 2 &amp; 3 &gt; 2 &quot;&#39;</td>"));
    // Searched without the closing bracket, so that a tag with attributes would be found as well.
    EXPECT_FALSE (page.contains ("<script"));
    EXPECT_FALSE (page.contains ("<b>"));
    // Letters outside ASCII pass unchanged, and the ampersands that escaping adds are not escaped
    // a second time.
    EXPECT_EQ (escapeHtml (juce::String::fromUTF8 ("Größe 12 \" & <>")), juce::String::fromUTF8 ("Größe 12 &quot; &amp; &lt;&gt;"));
}

TEST (DiscReportPage, SavedFileIsUtf8WithCrLfOnlyInsideTheLogo)
{
    testsupport::TemporaryFolder folder;
    const auto file = folder.file ("Orvane Report.html");
    ASSERT_TRUE (saveDiscReport (file, writeDiscReport ({ fullSide ("A") }, juce::String::fromUTF8 ("Größe"), false, reportTime())));

    // Read as raw bytes, since loading the file as text could hide a byte order mark.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto* data = static_cast<const char*> (bytes.getData());
    const juce::String text = juce::String::fromUTF8 (data, (int) bytes.getSize());
    ASSERT_GT (bytes.getSize(), 3u);
    // These three bytes are the UTF-8 byte order mark, which must be missing. The casts are needed
    // because char may be signed, and 0xef would then never match. The size check above keeps the
    // three indices in range.
    EXPECT_FALSE ((unsigned char) data[0] == 0xef && (unsigned char) data[1] == 0xbb && (unsigned char) data[2] == 0xbf);
    EXPECT_TRUE (text.contains (juce::String::fromUTF8 ("Project: Größe</h2>")));

    const int logoStart = text.indexOf ("<svg"), logoEnd = text.indexOf ("</svg>");
    int breaks = 0;
    // Every break has to be a carriage return followed by a line feed. The extra step at the end
    // skips the line feed, which would otherwise be taken for a break of its own and fail.
    for (size_t i = 0; i < bytes.getSize(); ++i)
    {
        if (data[i] != '\n' && data[i] != '\r')
            continue;
        ASSERT_EQ (data[i], '\r') << i;
        ASSERT_EQ (data[i + 1], '\n') << i;
        ++breaks;
        ++i;
    }
    // Makes sure the loop met at least one break; without any, its checks would pass unseen.
    EXPECT_GT (breaks, 0);
    // With the check after this one, it confines the breaks to the logo: none before its opening
    // tag, none from its closing tag on.
    EXPECT_EQ (text.substring (0, logoStart).indexOfChar ('\n'), -1);
    EXPECT_EQ (text.substring (logoEnd).indexOfChar ('\n'), -1);

    // Nothing but the page is left in the folder.
    EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST (DiscReportPage, ProcessorReportHasABlockPerSide)
{
    testsupport::ProcessorHarness harness;
    auto& processor = harness.processor();
    processor.singleSideMode = false;
    // The list must hold two sides before the second one is filled in. The number of sides is set
    // separately through the harness, and both have to agree.
    processor.discSides.resize (2);
    processor.discSides[1].begin = 10.0;
    // From 10.0 to 70.5 is 60.5 seconds, which the page shows as 01:00.500.
    processor.discSides[1].end = 70.5;
    harness.setNumSides (2);
    harness.setValue (ParamIndex::FixedPitchMode, 1.0);

    const auto page = makeDiscReportPage (processor, "Session <1>", reportTime());
    EXPECT_TRUE (page.contains ("Project: Session &lt;1&gt;</h2>"));
    EXPECT_TRUE (page.contains ("<h1>Disc 1, Side A</h1>"));
    EXPECT_TRUE (page.contains ("<h1>Disc 1, Side B</h1>"));
    EXPECT_TRUE (page.contains ("<tr><td>Content Duration</td><td>01:00.500</td></tr>"));
    EXPECT_EQ (occurrences (page, "<th>Min Land</th>"), 0); // nothing cut: no hotspot
    // The overcut row appears once per side even though no hotspot table does.
    EXPECT_EQ (occurrences (page, "<tr><td>Potential Overcuts</td>"), 2);
}
