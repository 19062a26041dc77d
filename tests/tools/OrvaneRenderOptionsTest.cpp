// The render command's settings: parameters by id, presets by name, the quality mode and real
// time; a setting it cannot apply fails the run before any output exists.
#include "support/HostRun.h"
#include "support/TemporaryFolder.h"
#include "support/WavFiles.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace
{
class OrvaneRenderOptions : public testing::Test
{
protected:
    void SetUp() override
    {
        writeWav (input, makeProgramme (2, 4800, 48000.0), 48000.0, 32);
    }

    testsupport::TemporaryFolder folder;
    juce::File input = folder.file ("in.wav");
    juce::File output = folder.file ("out.wav");
};
} // namespace

TEST_F (OrvaneRenderOptions, SettingsThatAreUnknownOrMalformedFailWithOneLineStatusTwoAndNoOutput)
{
    struct Case
    {
        juce::StringArray options;
        const char* says;
    };
    const auto inputLink = folder.file ("in-link.html");
    ASSERT_TRUE (input.createSymbolicLink (inputLink, true));
    const Case cases[] = {
        { { "--set", "NoSuchId=3" }, "no parameter with the id \"NoSuchId\"" },
        { { "--set", "InputTrim=loud" }, "\"loud\" is no value of InputTrim" },
        { { "--set", "InputTrim" }, "--set takes ID=VALUE" },
        // The parameters' reader would take these as 0 um and +16 dB.
        { { "--set", "LandUM=nan" }, "\"nan\" is no finite decimal value of LandUM" },
        { { "--set", "InputTrim=0x10" }, "\"0x10\" is no finite decimal value of InputTrim" },
        { { "--set", "InputTrim=-inf dB" }, "\"-inf dB\" is no finite decimal value of InputTrim" },
        { { "--set", "InputTrim=1e999" }, "\"1e999\" is no finite decimal value of InputTrim" },
        { { "--preset", "No Such Preset" }, "no preset named \"No Such Preset\"" },
        { { "--quality", "Ultra" }, "--quality takes Eco, Precise or Insane, not \"Ultra\"" },
        { { "--set", "project_end_time_sec=soon" }, "\"soon\" is no time (h:mm:ss.mmm) for project_end_time_sec" },
        { { "--set", "project_begin_time_sec=" }, "\"\" is no time" },
        // The file lasts 0.1 s: a side that begins later would end before it begins.
        { { "--set", "project_begin_time_sec=0:00:05.000" }, "the side ends at 0:00:00.100, not after it begins at 0:00:05.000" },
        { { "--set", "project_begin_time_sec=0:01:00", "--set", "project_end_time_sec=0:00:30" }, "not after it begins" },
        // The report never takes the place of the audio, not even through a link.
        { { "--report", output.getFullPathName() }, "--report would replace the output" },
        { { "--report", input.getFullPathName() }, "--report would replace the input" },
        { { "--report", inputLink.getFullPathName() }, "--report would replace the input" },
    };
    const auto inputBytes = input.getSize();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.options.joinIntoString (" "));
        juce::StringArray arguments { "render", input.getFullPathName(), output.getFullPathName() };
        arguments.addArray (c.options);
        const auto run = runHost (arguments);
        EXPECT_EQ (run.exitCode, 2);
        EXPECT_TRUE (run.errorOutput.contains (c.says)) << run.errorOutput;
        EXPECT_EQ (run.errorOutput.trimEnd().indexOfChar ('\n'), -1) << run.errorOutput;
        EXPECT_FALSE (output.exists());
        EXPECT_EQ (input.getSize(), inputBytes);
    }
}

TEST_F (OrvaneRenderOptions, KnownSettingsRenderTheWholeFile)
{
    const auto run = runHost ({ "render", input.getFullPathName(), output.getFullPathName(), "--preset", "default",
                                "--set", "InputTrim=-6 dB", "--set", "LatheGain=2", "--quality", "Eco", "--realtime" });
    ASSERT_EQ (run.exitCode, 0) << run.errorOutput;
    EXPECT_EQ (readWav (output).samples.getNumSamples(), 4800);
}

TEST_F (OrvaneRenderOptions, SideTimesGivenBySetReplaceTheFilesSpan)
{
    // The share of the side a programme uses, from the summary line "side used X %".
    const auto sideUsed = [this] (const juce::StringArray& options)
    {
        juce::StringArray arguments { "render", input.getFullPathName(), output.getFullPathName() };
        arguments.addArray (options);
        const auto run = runHost (arguments, true);
        EXPECT_EQ (run.exitCode, 0);
        const auto line = run.standardOutput.fromFirstOccurrenceOf ("side used ", false, false);
        EXPECT_TRUE (line.isNotEmpty()) << run.standardOutput;
        return line.upToFirstOccurrenceOf ("%", false, false).trim().getDoubleValue();
    };

    const double fileSpan = sideUsed ({});
    const double tenMinutes = sideUsed ({ "--set", "project_end_time_sec=0:10:00.000" });
    const double fromNineMinutes = sideUsed ({ "--set", "project_begin_time_sec=0:09:00", "--set", "project_end_time_sec=0:10:00" });
    EXPECT_GT (tenMinutes, 20.0 * fileSpan) << "a ten-minute side takes far more of the disc than 0.1 s";
    EXPECT_LT (fromNineMinutes, 0.5 * tenMinutes) << "one minute of it, not ten";
    EXPECT_GT (fromNineMinutes, fileSpan);
}

TEST_F (OrvaneRenderOptions, AProgrammeTooLongForTheSideSaysByHowMuch)
{
    // A hundred seconds at a fixed pitch of a millimetre, on the narrow band of a 7" side at
    // 78 RPM, take more than the side: the summary says so with the time over.
    const auto longInput = folder.file ("long.wav");
    writeWav (longInput, makeProgramme (1, 800000, 8000.0), 8000.0, 16);
    const auto run = runHost ({ "render", longInput.getFullPathName(), output.getFullPathName(), "--quality", "Eco", "--set",
                                "FixedPitchMode=1", "--set", "FixedPitchR_mm=1", "--set", "DiscDiameterType=7", "--set",
                                "DiscSpeedRPM=78", "--set", "DiscDiameterMinMM=120" },
                              true);
    ASSERT_EQ (run.exitCode, 0) << run.errorOutput;
    const auto line = run.standardOutput.fromFirstOccurrenceOf ("side used ", false, false).upToFirstOccurrenceOf ("\n", false, false);
    ASSERT_TRUE (line.contains ("the programme does not fit the side, it is ")) << run.standardOutput;
    EXPECT_FALSE (line.contains ("time left")) << line;

    const double used = line.upToFirstOccurrenceOf ("%", false, false).trim().getDoubleValue() / 100.0;
    const double over = line.fromFirstOccurrenceOf ("it is ", false, false).getDoubleValue();
    ASSERT_GT (used, 1.0) << line;
    // The side holds 100 s / used of the programme; the rest is over (to the print's rounding).
    EXPECT_NEAR (over, 100.0 - 100.0 / used, 100.0 * 0.0005 / used / used + 0.1) << line;
}
