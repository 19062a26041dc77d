// The headless host's snapshot command as a user runs it.
#include "support/GuiSnapshot.h"
#include "support/HostRun.h"

namespace
{
/** The brightest pixel inside `area`: the core of a text's glyphs drawn on a dark ground. */
juce::Colour brightestIn (const juce::Image& image, juce::Rectangle<int> area)
{
    // The search starts from opaque black and takes a pixel only when it is strictly brighter, so
    // an empty or all-black area gives black.
    juce::Colour brightest (0xff000000);
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getBrightness() > brightest.getBrightness())
                brightest = image.getPixelAt (x, y);
    return brightest;
}

/** The "DISC CUT" caption is drawn in its grey over the lathe page. */
testing::AssertionResult showsTheDiscCutCaption (const juce::Image& image, juce::Rectangle<int> caption)
{
    // Glyph edges blend with the dark ground, so the brightest pixel is the one to carry the
    // caption's own grey. Each channel may be 2 off 0x84, that is 130 to 134. Anything brighter
    // inside the area fails the check just as a missing caption does.
    const auto core = brightestIn (image, caption);
    const juce::Colour grey (0xff848484);
    if (std::abs (core.getRed() - grey.getRed()) <= 2 && std::abs (core.getGreen() - grey.getGreen()) <= 2
        && std::abs (core.getBlue() - grey.getBlue()) <= 2)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the caption's brightest pixel is " << core.toDisplayString (true);
}
} // namespace

TEST (OrvaneSnapshot, WritesThePictureOfTheEditor)
{
    testsupport::TemporaryFolder folder;
    const auto output = folder.file ("editor.png");

    const auto run = testsupport::runHost ({ "snapshot", output.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.errorOutput;

    const auto image = juce::ImageFileFormat::loadFrom (output);
    ASSERT_TRUE (image.isValid());
    testsupport::writeArtefact (image);
    // 692 is the editor's 664 with a toolbar of 28 above it, which is also why the caption's area
    // starts at 28 + 277.
    EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 1096, 692));
    // The lathe page under the toolbar, its curtain gone.
    EXPECT_TRUE (showsTheDiscCutCaption (image, { 496, 28 + 277, 110, 27 }));
    // The folder began empty, so the single entry is editor.png; a temporary left under a visible
    // name would make it 2.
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
    // The first test's caption area times 1.5: 496 gives 744, 28 gives 42, 110 gives 165, and the
    // halves 415.5 and 40.5 go up to 416 and 41.
    EXPECT_TRUE (showsTheDiscCutCaption (image, { 744, 42 + 416, 165, 41 }));

    // A number outside the accepted scales is refused like a text that is no number: exit code 2
    // and no file at all.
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
        // Counted afresh for each case and through subfolders, because building the table has
        // already put dir.png in the folder. An equal count afterwards shows that the refused run
        // left nothing there, neither a picture nor the missing folder made on the way.
        const auto before = folder.get().findChildFiles (juce::File::findFilesAndDirectories, true).size();
        const auto run = testsupport::runHost ({ "snapshot", c.output.getFullPathName() });
        EXPECT_EQ (run.exitCode, 2);
        EXPECT_TRUE (run.errorOutput.startsWith ("orvane: ")) << run.errorOutput;
        EXPECT_EQ (juce::StringArray::fromLines (run.errorOutput.trimEnd()).size(), 1) << run.errorOutput;
        EXPECT_EQ (folder.get().findChildFiles (juce::File::findFilesAndDirectories, true).size(), before);
    }
}
