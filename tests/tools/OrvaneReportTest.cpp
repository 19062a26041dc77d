// The headless host's disc report: written after a render, read back by a browser.
#include "processor/TimeText.h"
#include "support/HeadlessChromium.h"
#include "support/HostRun.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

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
