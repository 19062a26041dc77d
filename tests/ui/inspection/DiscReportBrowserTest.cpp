#include "ui/inspection/DiscReportPage.h"

#include "support/HeadlessChromium.h"
#include "support/TemporaryFolder.h"
#include "ui/inspection/DiscReportSamples.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

// The disc report as a browser reads it: Debian's Chromium, headless, dumps the DOM it built
// from the page and takes a picture of it. One page holds every case, since each start of the
// browser takes seconds.

namespace
{
/** A side at fixed pitch with texts that look like markup, a mark outside the records and a
    minimum land without imperial twins. */
ReportValueMap side (const char* name, const char* duration)
{
    auto map = discreportsamples::fullSide (name);
    for (const char* key : { "base_pitch", "base_pitch_imp", "land", "land_imp", "marker_2", "marker_2_imp" })
        map.erase (key);

    const auto extra = discreportsamples::utf8Map ({
        { "content_duration", duration },
        { "marker_2", "" },
        { "marker_2_imp", "" },
        { "fixed_pitch", "7.0 R/mm" },
        { "fixed_pitch_imp", "1.78 LPIx100" },
        { "input_gain", "<b>" },
        { "preview_offset", "0.0 dB & more" },
        { "min_land_1", "3.5 μm" },
        { "min_land_time_1", "00:12.000" },
        { "min_land_diameter_1", "27.5 cm" },
    });
    for (const auto& [key, value] : extra)
        map[key] = value;
    map.erase ("min_land_imp");
    map.erase ("min_land_diameter_imp");
    return map;
}
} // namespace

using discreportsamples::occurrences;
using testsupport::findChromium;
using testsupport::runHeadless;

TEST (DiscReportBrowser, ChromiumReadsThePageAsWritten)
{
    const auto chromium = findChromium();
    if (chromium == juce::File())
        GTEST_SKIP() << "chromium is not installed (scripts/setup installs it)";

    testsupport::TemporaryFolder folder;
    const auto pageFile = folder.file ("Orvane Report.html");
    const auto page = writeDiscReport ({ side ("A", "03:00.000"), side ("B", "02:10.500"), side ("C", "00:45.250") },
                                       "<script>alert(1)</script> & \"x\"", true, juce::Time (2023, 3, 7, 15, 5, 0, 0, true));
    ASSERT_TRUE (saveDiscReport (pageFile, page));

    const auto dom = runHeadless (chromium, folder.file ("profile"), { "--dump-dom" }, pageFile);
    ASSERT_TRUE (dom.contains ("</html>")) << dom;

    EXPECT_TRUE (dom.contains ("<title>ZEM Orvane - Disc Report</title>"));
    EXPECT_EQ (occurrences (dom, "<h1>"), 3);
    for (const char* heading : { "<h1>Disc 1, Side A</h1>", "<h1>Disc 1, Side B</h1>", "<h1>Disc 2, Side C</h1>" })
        EXPECT_TRUE (dom.contains (heading)) << heading;

    EXPECT_EQ (occurrences (dom, "<td>Content Duration</td><td>02:10.500</td>"), 1);
    for (const char* cell : { "<td>Speed</td><td>33 1/3 RPM</td>",
                              "<td>Size</td><td>12 \"</td>", "<td>Fixed Pitch</td><td>7.0 R/mm / 1.78 LPIx100</td>",
                              "<td>3</td><td>01:23.000</td>", "<td>Total RMS</td><td>-14.1 dB</td>",
                              "<th>Min Land</th>", "<td>00:10.000</td><td>27.6 cm</td><td>3.0 μm</td>",
                              "<td>00:12.000</td><td>27.5 cm</td><td>3.5 μm</td>" })
        EXPECT_EQ (occurrences (dom, juce::String::fromUTF8 (cell)), 3) << cell;

    // Texts that look like markup arrive as text.
    EXPECT_TRUE (dom.contains ("Project: &lt;script&gt;alert(1)&lt;/script&gt; &amp; \"x\""));
    EXPECT_EQ (occurrences (dom, "<td>Input Gain</td><td>&lt;b&gt;</td>"), 3);
    EXPECT_EQ (occurrences (dom, "<td>0.0 dB &amp; more</td>"), 3);
    for (const char* element : { "<script", "<link", "<img", "<b>", "<iframe" })
        EXPECT_FALSE (dom.contains (element)) << element;

    // The footer's two links are the only references out of the page.
    EXPECT_EQ (occurrences (dom, "href="), 2);
    EXPECT_EQ (occurrences (dom, "src="), 0);

    // A picture for a person, kept with the other GUI artefacts.
    const auto picture = juce::File (ORVANE_GUI_ARTEFACTS).getChildFile ("report/disc-report.png");
    picture.getParentDirectory().createDirectory();
    picture.deleteFile();
    runHeadless (chromium, folder.file ("profile"),
                 { "--screenshot=" + picture.getFullPathName(), "--window-size=1100,1600", "--hide-scrollbars" }, pageFile);
    const auto image = juce::ImageFileFormat::loadFrom (picture);
    ASSERT_TRUE (image.isValid()) << picture.getFullPathName();
    EXPECT_EQ (image.getWidth(), 1100);
    EXPECT_EQ (image.getHeight(), 1600);

    // The first side's heading, below the page header, is drawn in the heading colour.
    int headingPixels = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            if (std::abs (c.getRed() - 139) <= 2 && std::abs (c.getGreen() - 185) <= 2 && std::abs (c.getBlue() - 231) <= 2)
                ++headingPixels;
        }
    EXPECT_GT (headingPixels, 20);
}
