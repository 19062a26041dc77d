// The headless host's disc report: written after a render, read back by a browser.
#include "processor/TimeText.h"
#include "support/HeadlessChromium.h"
#include "support/HostRun.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace testsupport;

TEST (OrvaneReport, TheReportOfARenderOpensInChromiumWithTheSidesLength)
{
    TemporaryFolder folder;
    const auto signal = folder.file ("demo.wav"), output = folder.file ("out.wav"), report = folder.file ("cut report.html");
    ASSERT_EQ (runHost ({ "testsignal", signal.getFullPathName(), "--seconds", "3" }).exitCode, 0);

    const auto run = runHost ({ "render", signal.getFullPathName(), output.getFullPathName(), "--report", report.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.errorOutput;
    ASSERT_TRUE (output.existsAsFile());
    ASSERT_TRUE (report.existsAsFile());

    // Written as the page's export writes it: UTF-8 without a byte-order mark, CR LF only.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (report.loadFileAsData (bytes));
    const auto* data = static_cast<const unsigned char*> (bytes.getData());
    ASSERT_GT (bytes.getSize(), 3u);
    EXPECT_FALSE (data[0] == 0xef && data[1] == 0xbb && data[2] == 0xbf);
    for (size_t i = 0; i < bytes.getSize(); ++i)
    {
        if (data[i] == '\n')
        {
            ASSERT_TRUE (i > 0 && data[i - 1] == '\r') << "a bare line feed at byte " << i;
        }
    }
    EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFiles, "*"), 3) << "no temporary left";

    const auto chromium = findChromium();
    if (chromium == juce::File())
        GTEST_SKIP() << "chromium is not installed (scripts/setup installs it)";

    const auto dom = runHeadless (chromium, folder.file ("profile"), { "--dump-dom" }, report);
    ASSERT_TRUE (dom.contains ("</html>")) << dom;
    EXPECT_TRUE (dom.contains ("<title>ZEM Orvane - Disc Report</title>"));
    EXPECT_TRUE (dom.contains ("Project: Untitled"));
    EXPECT_TRUE (dom.contains ("<td>Content Duration</td><td>" + formatMinSecMs (3.0) + "</td>")) << dom;
}

namespace
{
/** The number that follows `label` in `text`; NaN when the label is missing. */
double numberAfter (const juce::String& text, const juce::String& label)
{
    const int at = text.indexOf (label);
    return at < 0 ? std::nan ("") : text.substring (at + label.length()).trimStart().getDoubleValue();
}

/** The largest "Max Velocity" of a disc report's hotspots, in cm/s. */
double reportedMaximumVelocity (const juce::String& page)
{
    // The first row under the heading: position, diameter, then the velocity.
    auto row = page.fromFirstOccurrenceOf ("<th>Max Velocity</th></tr></thead><tr>", false, false);
    for (int cell = 0; cell < 2; ++cell)
        row = row.fromFirstOccurrenceOf ("</td>", false, false);
    return row.fromFirstOccurrenceOf ("<td>", false, false).upToFirstOccurrenceOf (" cm/s", false, false).getDoubleValue();
}
} // namespace

TEST (OrvaneReport, TheSummaryGivesTheCutterHeadsFiguresOnlyWhereTheLatheRanAndTheReportsVelocity)
{
    TemporaryFolder folder;
    const auto signal = folder.file ("demo.wav"), output = folder.file ("out.wav"), report = folder.file ("report.html");
    ASSERT_EQ (runHost ({ "testsignal", signal.getFullPathName(), "--seconds", "3" }).exitCode, 0);

    const auto render = [&] (const juce::StringArray& options)
    {
        juce::StringArray arguments { "render", signal.getFullPathName(), output.getFullPathName(), "--report", report.getFullPathName() };
        arguments.addArray (options);
        const auto run = runHost (arguments, true);
        EXPECT_EQ (run.exitCode, 0);
        return run.standardOutput;
    };

    // By default the whole lathe runs: the head was driven and heated, and the summary speaks
    // in the report's units.
    const auto simulated = render ({ "--set", "LatheGain=18 dB" });
    const double reported = reportedMaximumVelocity (report.loadFileAsString());
    ASSERT_GT (reported, 1.0) << report.loadFileAsString();
    EXPECT_NEAR (numberAfter (simulated, "maximum velocity"), reported, 0.05) << simulated;
    EXPECT_GT (numberAfter (simulated, "cutter head: peak velocity"), 1.0) << simulated;
    EXPECT_GT (numberAfter (simulated, "peak temperature"), 25.0) << simulated << "above the ambient 25 C";
    EXPECT_TRUE (simulated.contains ("breaker trips 0")) << simulated;
    EXPECT_FALSE (simulated.contains ("not simulated")) << simulated;

    // A host's offline bounce of "Lathe: Input" passes the lathe by: no figure of the head, but
    // the placement's as before.
    const auto passedBy = render ({ "--set", "LatheGain=18 dB", "--offline" });
    EXPECT_TRUE (passedBy.contains ("peak velocity not simulated, peak temperature not simulated, breaker trips not simulated"))
        << passedBy;
    EXPECT_NEAR (numberAfter (passedBy, "maximum velocity"), reportedMaximumVelocity (report.loadFileAsString()), 0.05) << passedBy;
}
