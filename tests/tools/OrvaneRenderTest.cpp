// Runs the built headless host as a user would and checks its files, output and exit status.
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
struct HostRun
{
    int exitCode = -1;
    juce::String errorOutput;
};

HostRun runHost (const juce::StringArray& arguments)
{
    // The host's processor reads and writes the maker's configuration files under the home
    // folder; a temporary one keeps the user's files out of reach.
    static const testsupport::TemporaryFolder home;
    juce::StringArray command { "env", "HOME=" + home.get().getFullPathName(), ORVANE_HOST_EXECUTABLE };
    command.addArray (arguments);

    juce::ChildProcess child;
    if (! child.start (command, juce::ChildProcess::wantStdErr))
        return {};

    HostRun run;
    run.errorOutput = child.readAllProcessOutput();
    child.waitForProcessToFinish (60000);
    run.exitCode = (int) child.getExitCode();
    return run;
}

juce::AudioBuffer<float> makeProgramme (int numChannels, int numFrames, double sampleRate)
{
    juce::AudioBuffer<float> buffer (numChannels, numFrames);
    juce::Random random (5);
    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numFrames; ++i)
        {
            const auto tone = 0.4 * std::sin (juce::MathConstants<double>::twoPi * (220.0 * (channel + 1)) * i / sampleRate);
            buffer.setSample (channel, i, (float) (tone + 0.05 * (random.nextDouble() - 0.5)));
        }
    return buffer;
}

void writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate, int bits)
{
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), sampleRate, (unsigned int) buffer.getNumChannels(), bits, {}, 0));
    ASSERT_NE (writer, nullptr);
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples()));
}

struct AudioFile
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
    unsigned int bits = 0;
};

AudioFile readWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    AudioFile result;
    if (reader == nullptr)
        return result;
    result.samples.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&result.samples, 0, (int) reader->lengthInSamples, 0, true, true);
    result.sampleRate = reader->sampleRate;
    result.bits = reader->bitsPerSample;
    return result;
}

class OrvaneRender : public testing::Test
{
protected:
    testsupport::TemporaryFolder folder;
};
} // namespace

TEST_F (OrvaneRender, AStereoFileRendersUnchangedAtEveryBlockSize)
{
    constexpr double rate = 44100.0;
    const auto programme = makeProgramme (2, (int) rate, rate);
    const auto input = folder.file ("in.wav");
    writeWav (input, programme, rate, 32);

    for (const int block : { 1, 64, 512, 4097 })
    {
        SCOPED_TRACE ("block " + std::to_string (block));
        const auto output = folder.file ("out-" + juce::String (block) + ".wav");
        const auto run = runHost ({ "render", input.getFullPathName(), output.getFullPathName(), "--block", juce::String (block), "--format", "float" });
        ASSERT_EQ (run.exitCode, 0) << run.errorOutput;

        const auto rendered = readWav (output);
        EXPECT_EQ (rendered.sampleRate, rate);
        EXPECT_EQ (rendered.bits, 32u);
        ASSERT_EQ (rendered.samples.getNumChannels(), 2);
        ASSERT_EQ (rendered.samples.getNumSamples(), programme.getNumSamples());

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < programme.getNumSamples(); ++i)
                ASSERT_EQ (rendered.samples.getSample (channel, i), programme.getSample (channel, i)) << "channel " << channel << " frame " << i;
    }
}

TEST_F (OrvaneRender, AMonoFileGivesAMono24BitFileByDefault)
{
    constexpr double rate = 48000.0;
    const auto programme = makeProgramme (1, 4800, rate);
    const auto input = folder.file ("mono.wav");
    writeWav (input, programme, rate, 24);
    const auto output = folder.file ("mono-out.wav");

    const auto run = runHost ({ "render", input.getFullPathName(), output.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.errorOutput;

    const auto rendered = readWav (output);
    EXPECT_EQ (rendered.sampleRate, rate);
    EXPECT_EQ (rendered.bits, 24u);
    ASSERT_EQ (rendered.samples.getNumChannels(), 1);
    ASSERT_EQ (rendered.samples.getNumSamples(), 4800);
    // Read from a 24-bit file and written as 24-bit again: the same quantised samples.
    const auto original = readWav (input);
    for (int i = 0; i < 4800; ++i)
        ASSERT_EQ (rendered.samples.getSample (0, i), original.samples.getSample (0, i)) << "frame " << i;
}

TEST_F (OrvaneRender, BadInputFailsWithOneLineStatusTwoAndNoOutput)
{
    const auto stereo = folder.file ("ok.wav");
    writeWav (stereo, makeProgramme (2, 1000, 44100.0), 44100.0, 24);

    const auto garbage = folder.file ("garbage.wav");
    garbage.replaceWithText ("this is not a sound file, only some text\n");

    const auto threeChannels = folder.file ("three.wav");
    writeWav (threeChannels, makeProgramme (3, 1000, 44100.0), 44100.0, 24);

    // A WAV header that declares no channels at all.
    const auto noChannels = folder.file ("nochannels.wav");
    {
        juce::MemoryOutputStream header;
        header.write ("RIFF", 4);
        header.writeInt (36);
        header.write ("WAVEfmt ", 8);
        header.writeInt (16);
        header.writeShort (1); // PCM
        header.writeShort (0); // channels
        header.writeInt (44100);
        header.writeInt (0);
        header.writeShort (0);
        header.writeShort (16);
        header.write ("data", 4);
        header.writeInt (0);
        noChannels.replaceWithData (header.getData(), header.getDataSize());
    }

    const auto folderAsInput = folder.file ("a-folder");
    folderAsInput.createDirectory();
    const auto existingFolder = folder.file ("out-folder");
    existingFolder.createDirectory();

    struct Case
    {
        const char* what;
        juce::File input, output;
        juce::StringArray extra;
    };
    const Case cases[] = {
        { "missing input", folder.file ("missing.wav"), folder.file ("o1.wav"), {} },
        { "input is a folder", folderAsInput, folder.file ("o2.wav"), {} },
        { "unsupported format", garbage, folder.file ("o3.wav"), {} },
        { "zero channels", noChannels, folder.file ("o4.wav"), {} },
        { "more than two channels", threeChannels, folder.file ("o5.wav"), {} },
        { "output folder missing", stereo, folder.file ("no/such/dir/o6.wav"), {} },
        { "output is a folder", stereo, existingFolder, {} },
        { "block size zero", stereo, folder.file ("o8.wav"), { "--block", "0" } },
        { "unknown format", stereo, folder.file ("o9.wav"), { "--format", "mp3" } },
        { "unknown option", stereo, folder.file ("o10.wav"), { "--louder" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::StringArray arguments { "render", c.input.getFullPathName(), c.output.getFullPathName() };
        arguments.addArray (c.extra);
        const auto run = runHost (arguments);

        EXPECT_EQ (run.exitCode, 2);
        const auto message = run.errorOutput.trimEnd();
        EXPECT_TRUE (message.isNotEmpty());
        EXPECT_FALSE (message.containsChar ('\n')) << message;
        if (! c.output.isDirectory())
        {
            EXPECT_FALSE (c.output.exists());
        }
    }

    // No half-written temporary file is left behind either.
    for (const auto& entry : juce::RangedDirectoryIterator (folder.get(), false, ".*", juce::File::findFiles))
        ADD_FAILURE() << "temporary file left: " << entry.getFile().getFullPathName();
}
