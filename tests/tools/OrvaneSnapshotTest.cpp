// The headless host's snapshot command as a user runs it.
#include "support/GuiSnapshot.h"
#include "support/HostRun.h"

TEST (OrvaneSnapshot, WritesThePictureOfTheEditor)
{
    testsupport::TemporaryFolder folder;
    const auto output = folder.file ("editor.png");

    const auto run = testsupport::runHost ({ "snapshot", output.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.errorOutput;

    const auto image = juce::ImageFileFormat::loadFrom (output);
    ASSERT_TRUE (image.isValid());
    testsupport::writeArtefact (image);
    EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 1096, 692));
    EXPECT_TRUE (testsupport::pixelIs (image, 548, 346, juce::Colours::black));
    EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
}

TEST (OrvaneSnapshot, DrawsTheEditorAtTheScaleAsked)
{
    testsupport::TemporaryFolder folder;
    const auto output = folder.file ("editor.png");

    const auto run = testsupport::runHost ({ "snapshot", output.getFullPathName(), "--scale", "1.5" });
    ASSERT_EQ (run.exitCode, 0) << run.errorOutput;
    const auto image = juce::ImageFileFormat::loadFrom (output);
    testsupport::writeArtefact (image);
    // 1096 x 664 at 1.5 under a toolbar 42 high.
    EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 1644, 1038));

    for (const char* scale : { "1.3", "2", "x", "" })
    {
        const auto refused = testsupport::runHost ({ "snapshot", folder.file ("other.png").getFullPathName(), "--scale", scale });
        EXPECT_EQ (refused.exitCode, 2) << scale;
        EXPECT_FALSE (folder.file ("other.png").exists()) << scale;
    }
}

TEST (OrvaneSnapshot, RefusesOutputsItCannotWrite)
{
    testsupport::TemporaryFolder folder;
    const struct
    {
        const char* what;
        juce::File output;
    } cases[] = {
        { "a folder", folder.get() },
        { "a folder named .png", [&] { auto f = folder.file ("dir.png"); f.createDirectory(); return f; }() },
        { "not a PNG name", folder.file ("editor.jpg") },
        { "a missing folder", folder.file ("missing/editor.png") },
        // Nobody, root included, creates files in /proc.
        { "an unwritable folder", juce::File ("/proc/orvane-editor.png") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto before = folder.get().findChildFiles (juce::File::findFilesAndDirectories, true).size();
        const auto run = testsupport::runHost ({ "snapshot", c.output.getFullPathName() });
        EXPECT_EQ (run.exitCode, 2);
        EXPECT_TRUE (run.errorOutput.startsWith ("orvane: ")) << run.errorOutput;
        EXPECT_EQ (juce::StringArray::fromLines (run.errorOutput.trimEnd()).size(), 1) << run.errorOutput;
        EXPECT_EQ (folder.get().findChildFiles (juce::File::findFilesAndDirectories, true).size(), before);
    }
}
