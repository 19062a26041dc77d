/*
 * Turns the command line into one PNG picture of the plug-in's editor. The option parser fills a
 * settings struct, the output's name is checked and its temporary opened, and only then are a
 * processor and its editor built, shown for a few frames and drawn into an image. The image is
 * encoded into the temporary, which takes the target's place on commit. The processor lives
 * entirely within the lifetime of a throwaway data folder, and the editor within that of the
 * processor, so the order of declarations matters.
 */
#include "SnapshotCommand.h"

#include "core/MessagePump.h"
#include "OptionParser.h"
#include "OutputFile.h"
#include "framework/config/DataFolder.h"
#include "processor/ZemOrvaneTwAudioProcessor.h"
#include "ui/framework/QuorvaneEditor.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace orvane
{
namespace
{
constexpr double snapshotSampleRate = 48000.0;
constexpr int snapshotBlockSize = 512;
// Editor frames shown before the picture is taken, at the editor's default 25 frames per second.
constexpr int framesBeforeSnapshot = 5;
constexpr int frameIntervalMs = 40;
constexpr int curtainLimitMs = 20000;

struct SnapshotSettings
{
    juce::File output;
    /** The editor's UI scale as the configuration stores it. */
    juce::String scale { "1.00" };
};

// The option's callback keeps a reference to `settings`, so the struct must outlive the parser.
OptionParser makeSnapshotOptions (SnapshotSettings& settings)
{
    OptionParser parser;
    parser.addValueOption ("--scale", "1.0|1.25|1.5", "the editor's UI scale (default 1.0)",
                           [&settings] (const juce::String& value)
                           {
                               const juce::StringArray scales { "1.00", "1.25", "1.50" };
                               // Shorter spellings are completed before comparing: "1.5" matches
                               // as "1.50" and "1" as "1.00". The full form is stored.
                               for (const auto& scale : scales)
                                   if (value == scale || value + "0" == scale || value + ".00" == scale)
                                   {
                                       settings.scale = scale;
                                       return;
                                   }
                               failWithUsageError ("--scale takes 1.0, 1.25 or 1.5, not \"" + value + "\"");
                           });
    return parser;
}

/** A fresh maker's folder for the lifetime of the snapshot, deleted afterwards. */
class TemporaryDataFolder
{
public:
    // The random UUID in the name keeps runs at the same time out of each other's folders.
    TemporaryDataFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("orvane-snapshot-" + juce::Uuid().toString()))
    {
        folder.createDirectory();
        setApplicationDataDirectory (folder);
    }

    ~TemporaryDataFolder()
    {
        // Cleared before the deletion, so that the setting does not name a folder that is gone.
        setApplicationDataDirectory ({});
        folder.deleteRecursively();
    }

private:
    juce::File folder;
    JUCE_DECLARE_NON_COPYABLE (TemporaryDataFolder)
};

void checkOutput (const juce::File& output)
{
    if (! output.hasFileExtension ("png"))
        failWithUsageError ("snapshot writes PNG files: " + output.getFullPathName() + " does not end in .png");
}

juce::Image drawEditor (const SnapshotSettings& settings)
{
    // Declared before the processor and so destroyed after it: the processor's constructor and
    // destructor both run with the temporary folder set.
    TemporaryDataFolder dataFolder;
    ZemOrvaneTwAudioProcessor processor;
    // The editor opens at the scale the configuration holds.
    processor.getParamController().setConfigValue ("ui_scale", "scale", settings.scale);
    processor.setRateAndBufferSizeDetails (snapshotSampleRate, snapshotBlockSize);
    processor.prepareToPlay (snapshotSampleRate, snapshotBlockSize);

    juce::Image image;
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        if (editor == nullptr)
            failWithUsageError ("the plug-in made no editor");
        // Shown as in a host's window: parts that draw only while showing draw then.
        editor->setVisible (true);

        // The black curtain over the first frames goes at the fourth; a loaded machine may take
        // longer than the frames' intervals to get there.
        const auto* framed = dynamic_cast<QuorvaneEditor*> (editor.get());
        // An editor of another type has no curtain to wait for and passes at once. When the limit
        // runs out, the picture is taken all the same.
        messagepump::pumpUntil ([&] { return framed == nullptr || ! framed->isCurtainShown(); }, curtainLimitMs);
        for (int frame = 0; frame < framesBeforeSnapshot; ++frame)
            messagepump::pumpFor (frameIntervalMs);

        // The image holds its own pixels, so it outlives the editor, which is deleted at the end
        // of this block. Empty bounds give an invalid image, which writeSnapshot refuses.
        image = editor->createComponentSnapshot (editor->getLocalBounds());
    }
    // Runs once the editor is deleted but while the processor still exists.
    messagepump::dispatchPending();
    processor.releaseResources();
    return image;
}

void writeSnapshot (const SnapshotSettings& settings)
{
    checkOutput (settings.output);
    // Opened before the drawing, so that a target that cannot be written fails the command before
    // the editor is built.
    OutputFile file (settings.output);
    const auto image = drawEditor (settings);
    if (! image.isValid())
        failWithUsageError ("the editor has no area to draw");

    {
        // The block ends the stream's life before commit(), which requires that.
        auto stream = file.createStream();
        juce::PNGImageFormat png;
        if (! png.writeImageToStream (image, *stream))
            file.abandon();
    }
    file.commit();

    std::printf ("wrote %d x %d px picture of the editor after %d frames at %g Hz, block %d -> %s\n",
                 image.getWidth(), image.getHeight(), framesBeforeSnapshot, snapshotSampleRate, snapshotBlockSize,
                 settings.output.getFullPathName().toRawUTF8());
}
} // namespace

juce::ConsoleApplication::Command makeSnapshotCommand()
{
    // Serves only the help text; each run parses into settings of its own.
    SnapshotSettings defaults;
    return { "snapshot",
             "snapshot OUT.png [--scale 1.0|1.25|1.5]",
             "Writes a picture of the plug-in's editor as a PNG file, drawn without a display",
             "The picture replaces OUT.png only once it is complete.\n" + makeSnapshotOptions (defaults).describe(),
             [] (const juce::ArgumentList& arguments)
             {
                 SnapshotSettings settings;
                 const auto positional = makeSnapshotOptions (settings).parse (arguments, 1);
                 if (positional.size() != 1)
                     failWithUsageError ("snapshot needs one output file (orvane snapshot OUT.png)");
                 // An absolute path is taken as it is, a relative one from the working directory.
                 settings.output = juce::File::getCurrentWorkingDirectory().getChildFile (positional[0]);
                 writeSnapshot (settings);
             } };
}
} // namespace orvane
