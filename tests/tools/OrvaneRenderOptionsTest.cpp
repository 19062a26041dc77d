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
    const Case cases[] = {
        { { "--set", "NoSuchId=3" }, "no parameter with the id \"NoSuchId\"" },
        { { "--set", "InputTrim=loud" }, "\"loud\" is no value of InputTrim" },
        { { "--set", "InputTrim" }, "--set takes ID=VALUE" },
        { { "--preset", "No Such Preset" }, "no preset named \"No Such Preset\"" },
        { { "--quality", "Ultra" }, "--quality takes Eco, Precise or Insane, not \"Ultra\"" },
    };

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
    }
}

TEST_F (OrvaneRenderOptions, KnownSettingsRenderTheWholeFile)
{
    const auto run = runHost ({ "render", input.getFullPathName(), output.getFullPathName(), "--preset", "default",
                                "--set", "InputTrim=-6 dB", "--set", "LatheGain=2", "--quality", "Eco", "--realtime" });
    ASSERT_EQ (run.exitCode, 0) << run.errorOutput;
    EXPECT_EQ (readWav (output).samples.getNumSamples(), 4800);
}
