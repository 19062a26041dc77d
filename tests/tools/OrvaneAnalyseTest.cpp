// Runs the headless host's analysis as a user would.
#include "support/HostRun.h"
#include "support/TemporaryFolder.h"
#include "support/WavFiles.h"

#include <gtest/gtest.h>

using namespace testsupport;

TEST (OrvaneAnalyse, PrintsTheStatisticsOfTheSideTheFileIsCutInto)
{
    TemporaryFolder folder;
    const auto input = folder.file ("ten seconds.wav");
    // 441000 frames at 44100 Hz last exactly 10 s, the end time expected below.
    writeWav (input, makeProgramme (2, 441000, 44100.0), 44100.0, 24);

    const auto run = runHost ({ "analyse", input.getFullPathName() }, true);
    ASSERT_EQ (run.exitCode, 0) << run.standardOutput;

    EXPECT_TRUE (run.standardOutput.contains ("0:00:00.000 to 0:00:10.000")) << run.standardOutput;
    EXPECT_TRUE (run.standardOutput.contains ("of 1950 slots recorded")) << run.standardOutput;
    // The match includes the run of spaces, so a change of column width fails here too.
    EXPECT_TRUE (run.standardOutput.contains ("level slots        3 of 3")) << run.standardOutput;
    EXPECT_TRUE (run.standardOutput.contains ("peak excursion")) << run.standardOutput;
    // This searches the whole output, so the word must not appear in a label or path either.
    EXPECT_FALSE (run.standardOutput.contains ("none")) << run.standardOutput;
}

TEST (OrvaneAnalyse, BadInputGivesOneLineAndStatusTwo)
{
    TemporaryFolder folder;
    const auto corrupt = folder.file ("corrupt.wav");
    // Starts with a RIFF tag, but bytes 8 to 11 read "s is" where a wave file has "WAVE".
    corrupt.replaceWithText ("RIFF this is no wave file");

    for (const auto& arguments : { juce::StringArray { "analyse", folder.file ("missing.wav").getFullPathName() },
                                   juce::StringArray { "analyse", corrupt.getFullPathName() },
                                   juce::StringArray { "analyse", folder.get().getFullPathName() },
                                   juce::StringArray { "analyse" },
                                   juce::StringArray { "analyse", "a.wav", "b.wav" },
                                   juce::StringArray { "analyse", "--block", "5", corrupt.getFullPathName() } })
    {
        const auto run = runHost (arguments);
        EXPECT_EQ (run.exitCode, 2) << arguments.joinIntoString (" ");
        // Trimming drops the final line break, so one that is still found means a second line.
        EXPECT_EQ (run.errorOutput.trimEnd().indexOfChar ('\n'), -1) << run.errorOutput;
        // Empty output would pass the check above, which finds no line break in it either; this
        // one demands that a message was printed.
        EXPECT_TRUE (run.errorOutput.isNotEmpty()) << arguments.joinIntoString (" ");
    }
}
