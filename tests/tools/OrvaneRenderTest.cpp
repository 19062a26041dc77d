// Runs the built headless host as a user would and checks its files, output and exit status.
#include "support/HostRun.h"
#include "support/TemporaryFolder.h"
#include "support/WavFiles.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <vector>

using namespace testsupport;

namespace
{
/** A WAV file written byte by byte, so that its header can claim what a damaged or unusual
    file claims: any format tag, width, rate and data length. */
juce::MemoryBlock rawWav (int formatTag, int numChannels, int sampleRate, int bits, juce::uint32 claimedDataBytes, const juce::MemoryBlock& data)
{
    // A sample takes whole bytes, so the bit width rounds up: 12-bit stereo gives 2 * ((12 + 7) /
    // 8) = 4 bytes a frame, 7-bit stereo gives 2. With zero channels the field is simply 0.
    const auto blockAlign = numChannels * ((bits + 7) / 8);
    juce::MemoryOutputStream file;
    file.write ("RIFF", 4);
    // The RIFF size counts what follows this field: 4 bytes for "WAVE", 24 for the format chunk, 8
    // for the data chunk's header, 36 together, plus the data. It uses the bytes really present,
    // whatever claimedDataBytes says.
    file.writeInt ((int) (36 + data.getSize()));
    file.write ("WAVEfmt ", 8);
    file.writeInt (16);
    file.writeShort ((short) formatTag);
    file.writeShort ((short) numChannels);
    file.writeInt (sampleRate);
    // The product is formed in 64 bits because signed int overflow is undefined. At 2 GHz in
    // 16-bit stereo it is 8000000000, which is stored as 3705032704.
    file.writeInt ((int) (juce::uint32) ((juce::int64) sampleRate * blockAlign)); // the byte rate field wraps as a 32-bit field does
    file.writeShort ((short) blockAlign);
    file.writeShort ((short) bits);
    file.write ("data", 4);
    // Written as the caller gives it and not checked against data, so a header can promise more
    // bytes than follow it.
    file.writeInt ((int) claimedDataBytes);
    file.write (data.getData(), data.getSize());
    return file.getMemoryBlock();
}

// Returns void because ASSERT_TRUE needs that. A failure here ends only this helper and the
// calling test runs on, unless it asks HasFatalFailure() itself.
void writeFile (const juce::File& file, const juce::MemoryBlock& bytes)
{
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
}

// googletest builds a new fixture, and with it a new TemporaryFolder, for each test. Cases looping
// inside one test share the folder, so they must use different names or replace the file of the
// case before.
class OrvaneRender : public testing::Test
{
protected:
    testsupport::TemporaryFolder folder;
};

/** The engine's Bypass and a trim of 0 dB: the processor only delays, and the render compensates
    the delay, so a file comes back as it went in. */
const juce::String bypassed = "Bypass=On";
const juce::String untrimmed = "InputTrim=0.0 dB";
} // namespace

TEST_F (OrvaneRender, AStereoFileRendersUnchangedAtEveryBlockSize)
{
    constexpr double rate = 44100.0;
    // One second of audio, since the frame count equals the rate.
    const auto programme = makeProgramme (2, (int) rate, rate);
    const auto input = folder.file ("in.wav");
    writeWav (input, programme, rate, 32);

    // 44100 frames are no multiple of 64, 512 or 4097, so those runs end on a partial block: 4
    // frames are left at 64, 68 at 512 and 3130 at 4097. A block of 1 is the smallest possible.
    for (const int block : { 1, 64, 512, 4097 })
    {
        SCOPED_TRACE ("block " + std::to_string (block));
        const auto output = folder.file ("out-" + juce::String (block) + ".wav");
        // Float output is needed for the exact comparison below, as the default of 24 bits would
        // quantise the samples.
        const auto run = runHost ({ "render", input.getFullPathName(), output.getFullPathName(), "--block", juce::String (block), "--format",
                                    "float", "--set", bypassed, "--set", untrimmed });
        ASSERT_EQ (run.exitCode, 0) << run.errorOutput;

        const auto rendered = readWav (output);
        EXPECT_EQ (rendered.sampleRate, rate);
        EXPECT_EQ (rendered.bits, 32u);
        ASSERT_EQ (rendered.samples.getNumChannels(), 2);
        // The sizes are asserted before the loops, which index the rendered buffer by the
        // programme's length.
        ASSERT_EQ (rendered.samples.getNumSamples(), programme.getNumSamples());

        // Samples are compared for equality, without tolerance. ASSERT stops at the first
        // difference, so a shifted file gives one message and not tens of thousands.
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

    const auto run = runHost ({ "render", input.getFullPathName(), output.getFullPathName(), "--set", bypassed, "--set", untrimmed });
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

TEST_F (OrvaneRender, A24BitFileComesBackBitExactUpToFullScale)
{
    // Full scale, half scale and their neighbours, then a spread of levels over the whole range.
    std::vector<int> levels { 8388607, -8388608, 4194304, -4194304, 4194303, 4194305, -4194305, 8388606, -8388607, 1, -1, 0 };
    // The fixed seed gives the same levels on every run, so a failing sample number can be
    // reproduced.
    juce::Random random (11);
    // 6000 values make 3000 stereo frames, the chosen edge levels first. nextInt gives 0 to
    // 16777215, and subtracting 8388608 moves that to -8388608 to 8388607, the whole signed 24-bit
    // range.
    while (levels.size() < 2 * 3000)
        levels.push_back (random.nextInt (16777216) - 8388608);

    juce::MemoryOutputStream data;
    for (int level : levels)
    {
        // WAV stores the low byte first. Masking keeps the two's complement bits of negative
        // levels: -1 becomes ff ff ff and -8388608 becomes 00 00 80.
        data.writeByte ((char) (level & 0xff));
        data.writeByte ((char) ((level >> 8) & 0xff));
        data.writeByte ((char) ((level >> 16) & 0xff));
    }
    const auto input = folder.file ("levels.wav");
    // The file is built from raw bytes so that the integers reach it exactly, with no conversion
    // from float on the way in.
    writeFile (input, rawWav (1, 2, 44100, 24, (juce::uint32) data.getDataSize(), data.getMemoryBlock()));
    const auto output = folder.file ("levels-out.wav");

    const auto run = runHost ({ "render", input.getFullPathName(), output.getFullPathName(), "--set", bypassed, "--set", untrimmed });
    ASSERT_EQ (run.exitCode, 0) << run.errorOutput;

    const auto rendered = readWav (output);
    EXPECT_EQ (rendered.bits, 24u);
    ASSERT_EQ (rendered.samples.getNumChannels(), 2);
    ASSERT_EQ (rendered.samples.getNumSamples(), (int) levels.size() / 2);
    // Even entries are the left channel and odd ones the right, so entry 5 is channel 1 of frame
    // 2. ldexp multiplies by 2^23, which turns a sample of 0.5 back into 4194304. A float's 24-bit
    // significand holds each of these levels exactly, so equality is a fair test.
    for (size_t i = 0; i < levels.size(); ++i)
        ASSERT_EQ (std::ldexp ((double) rendered.samples.getSample ((int) (i % 2), (int) (i / 2)), 23), (double) levels[i]) << "sample " << i;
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
    // The header is otherwise well formed: PCM, 16 bits, 44100 Hz and an empty data chunk. Only
    // the channel count is wrong.
    writeFile (noChannels, rawWav (1, 0, 44100, 16, 0, {}));

    const auto empty = folder.file ("empty.wav");
    writeWav (empty, makeProgramme (2, 0, 44100.0), 44100.0, 24);

    const auto folderAsInput = folder.file ("a-folder");
    folderAsInput.createDirectory();
    // This folder exists before the run, which is why the loop below treats it apart when it
    // checks that no output was made.
    const auto existingFolder = folder.file ("out-folder");
    existingFolder.createDirectory();

    struct Case
    {
        const char* what;
        juce::File input, output;
        // Added after the two paths, so one command line shape serves both the bad files and the
        // bad options.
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
        { "input without frames", empty, folder.file ("o11.wav"), {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::StringArray arguments { "render", c.input.getFullPathName(), c.output.getFullPathName() };
        arguments.addArray (c.extra);
        const auto run = runHost (arguments);

        EXPECT_EQ (run.exitCode, 2);
        // The message's own closing line break is trimmed first, so a break that remains means
        // more than one line was printed.
        const auto message = run.errorOutput.trimEnd();
        EXPECT_TRUE (message.isNotEmpty());
        EXPECT_FALSE (message.containsChar ('\n')) << message;
        // The "output is a folder" case names something that was there already, so its existence
        // proves nothing. In the other cases the output must not have been created.
        if (! c.output.isDirectory())
        {
            EXPECT_FALSE (c.output.exists());
        }
    }

    // An empty file is named as one, not as a side that ends before it begins.
    EXPECT_TRUE (runHost ({ "render", empty.getFullPathName(), folder.file ("o12.wav").getFullPathName() })
                     .errorOutput.contains ("holds no audio (0 frames)"));

    // No half-written temporary file is left behind either.
    for (const auto& entry : juce::RangedDirectoryIterator (folder.get(), false, ".*", juce::File::findFiles))
        ADD_FAILURE() << "temporary file left: " << entry.getFile().getFullPathName();
}

namespace
{
int numFramesOf (const juce::File& file) { return readWav (file).samples.getNumSamples(); }

// Compares shape and then values, exactly. Sample rate and bit depth are ignored, so a caller that
// cares must check them itself. Two buffers with equal channel counts and no frames count as the
// same.
bool sameSamples (const AudioFile& a, const AudioFile& b)
{
    // Must come first: the loops use a's sizes to index b as well.
    if (a.samples.getNumChannels() != b.samples.getNumChannels() || a.samples.getNumSamples() != b.samples.getNumSamples())
        return false;

    for (int channel = 0; channel < a.samples.getNumChannels(); ++channel)
        for (int i = 0; i < a.samples.getNumSamples(); ++i)
            if (a.samples.getSample (channel, i) != b.samples.getSample (channel, i))
                return false;

    return true;
}

juce::MemoryBlock firstBytes (const juce::File& file, size_t numBytes)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    // Only ever shrinks the block. Asking for more bytes than the file has returns the whole file,
    // not one padded at its end.
    bytes.setSize (juce::jmin (numBytes, bytes.getSize()));
    return bytes;
}
} // namespace

TEST_F (OrvaneRender, AFileCutShortRendersTheFramesItHoldsWithAWarning)
{
    constexpr double rate = 44100.0;
    // headerBytes is the length of the header that rawWav writes: 12 for RIFF and WAVE, 24 for the
    // format chunk and 8 for the data chunk's header.
    constexpr int headerBytes = 44, wholeFrames = 44100;
    const auto programme = makeProgramme (2, wholeFrames, rate);

    // A 24-bit WAV cut mid-frame, as an interrupted copy leaves it.
    const auto whole = folder.file ("whole.wav");
    writeWav (whole, programme, rate, 24);
    const auto cut = folder.file ("cut.wav");
    // A frame is 2 channels of 3 bytes, so the data takes 264600 bytes and the rest is header. It
    // is measured because writeWav's header need not be the 44 bytes of rawWav's.
    const auto wavHeaderBytes = (size_t) whole.getSize() - wholeFrames * 6; // no chunk follows the data
    // Keeps 24986 whole frames and 4 of the 6 bytes of the next one, which is a left sample and a
    // third of a right one. That broken frame must not be counted.
    writeFile (cut, firstBytes (whole, wavHeaderBytes + 24986 * 6 + 4));

    // A 1 KB file whose header claims 2^32 - 1 bytes of 16-bit stereo data.
    const auto claimsFourGigabytes = folder.file ("claims-4gb.wav");
    // 1024 - 44 leaves 980 zero bytes, or 245 frames of 4 bytes. The claim of 4294967295 bytes
    // comes to 1073741823 whole frames, the number the warning must quote.
    writeFile (claimsFourGigabytes, rawWav (1, 2, 44100, 16, 0xffffffffu, juce::MemoryBlock (1024 - headerBytes, true)));

    // A FLAC stream with its total length in the header, cut in half.
    const auto flacWhole = folder.file ("whole.flac");
    {
        // The inner scope matters: destroying the writer finishes and closes the stream it owns,
        // and the file's size is read just after.
        juce::FlacAudioFormat flac;
        std::unique_ptr<juce::AudioFormatWriter> writer (flac.createWriterFor (new juce::FileOutputStream (flacWhole), rate, 2, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (programme, 0, wholeFrames));
    }
    const auto flacCut = folder.file ("cut.flac");
    writeFile (flacCut, firstBytes (flacWhole, (size_t) flacWhole.getSize() / 2));
    // The reference is the decoded FLAC and not the programme, because writing it at 16 bits has
    // already quantised the samples.
    juce::AudioBuffer<float> flacDecoded (2, wholeFrames);
    {
        juce::FlacAudioFormat flac;
        std::unique_ptr<juce::AudioFormatReader> reader (flac.createReaderFor (flacWhole.createInputStream().release(), true));
        ASSERT_NE (reader, nullptr);
        reader->read (&flacDecoded, 0, wholeFrames, 0, true, true);
    }
    juce::AudioBuffer<float> silence (2, 245);
    // A new AudioBuffer's samples are not initialised, so it is silent only after this call.
    silence.clear();
    // A failed assertion inside a helper such as writeFile returns only from the helper. Without
    // this check the cases would run on files that were never made.
    if (HasFatalFailure())
        return;

    struct Case
    {
        const char* what;
        juce::File input;
        juce::AudioBuffer<float> content; // what the whole file decodes to
        // bits is the depth at which the held frames are written again. claimedFrames must appear
        // in the warning. A framesHeld of -1 means the count is not known beforehand, since it
        // depends on where the cut falls among the FLAC frames.
        int bits, claimedFrames, framesHeld;
    };
    const Case cases[] = {
        { "24-bit WAV cut mid-frame", cut, readWav (whole).samples, 24, wholeFrames, 24986 },
        { "header claims 2^32 bytes", claimsFourGigabytes, silence, 16, 1073741823, 245 },
        { "FLAC cut in half", flacCut, flacDecoded, 16, wholeFrames, -1 }, // its complete frames
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto output = folder.file ("out.wav");
        const auto run = runHost ({ "render", c.input.getFullPathName(), output.getFullPathName(), "--format", "float" });
        ASSERT_EQ (run.exitCode, 0) << run.errorOutput;
        EXPECT_TRUE (run.errorOutput.contains ("warning") && run.errorOutput.contains (juce::String (c.claimedFrames)))
            << run.errorOutput;

        // Takes the number that follows "holds " in the warning. If the phrase is missing this
        // gives 0, which the assertion below rejects.
        const auto held = (int) run.errorOutput.fromFirstOccurrenceOf ("holds ", false, false).getLargeIntValue();
        if (c.framesHeld >= 0)
        {
            EXPECT_EQ (held, c.framesHeld);
        }
        ASSERT_GT (held, 0);
        ASSERT_LT (held, c.claimedFrames);

        // It renders exactly as a whole file of the frames it holds: nothing padded, nothing lost.
        const auto expected = folder.file ("expected.wav");
        const auto heldFile = folder.file ("held.wav");
        // This AudioBuffer copies nothing: it is a view of the first held frames of c.content,
        // which has to outlive it. The constructor wants writable channel pointers, hence the
        // const_cast. Writing at the source's own depth keeps the samples equal to those in the
        // cut file.
        writeWav (heldFile, juce::AudioBuffer<float> (const_cast<float**> (c.content.getArrayOfReadPointers()), 2, held), rate, c.bits);
        // Neither run sets a parameter, so both are processed alike and a difference can only come
        // from the frames that were read.
        ASSERT_EQ (runHost ({ "render", heldFile.getFullPathName(), expected.getFullPathName(), "--format", "float" }).exitCode, 0);
        EXPECT_TRUE (sameSamples (readWav (output), readWav (expected)));
    }
}

TEST_F (OrvaneRender, FilesThatCannotBeReadFaithfullyAreRefused)
{
    // 4000 zero bytes are 1000 frames of 16-bit stereo, or 500 frames of 32-bit float stereo.
    juce::MemoryBlock someData (4000, true);
    juce::MemoryBlock absurdFloats (4000, true);
    // One bad value among 1000 is enough. Index 101 is the right channel of frame 50, so the
    // damage lies past the start of the file.
    static_cast<float*> (absurdFloats.getData())[101] = 1.0e6f;
    juce::MemoryBlock notANumber (4000, true);
    static_cast<float*> (notANumber.getData())[7] = std::numeric_limits<float>::quiet_NaN();

    struct Case
    {
        const char* what;
        juce::MemoryBlock file;
        const char* says;
    };
    // Format tag 1 is integer PCM and 3 is IEEE float. The rates 7999 and 768001 lie one step
    // outside the accepted range, whose two ends are rendered further down.
    const Case cases[] = {
        { "16-bit float", rawWav (3, 2, 44100, 16, 4000, someData), "16-bit float" },
        { "12-bit integer", rawWav (1, 2, 44100, 12, 4000, someData), "12-bit integer" },
        { "7-bit integer", rawWav (1, 2, 44100, 7, 4000, someData), "7-bit integer" },
        { "1 Hz", rawWav (1, 2, 1, 16, 4000, someData), "sample rate" },
        { "7999 Hz", rawWav (1, 2, 7999, 16, 4000, someData), "sample rate" },
        { "768001 Hz", rawWav (1, 2, 768001, 16, 4000, someData), "sample rate" },
        { "2 GHz", rawWav (1, 2, 2000000000, 16, 4000, someData), "sample rate" },
        { "a sample of a million", rawWav (3, 2, 44100, 32, 4000, absurdFloats), "damaged samples" },
        { "a NaN sample", rawWav (3, 2, 44100, 32, 4000, notANumber), "damaged samples" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto input = folder.file ("in.wav");
        // Replaces the previous case's input under the same name. The output's name can be reused
        // too, because no case may leave a file there.
        writeFile (input, c.file);
        const auto output = folder.file ("out.wav");

        const auto run = runHost ({ "render", input.getFullPathName(), output.getFullPathName() });
        EXPECT_EQ (run.exitCode, 2);
        EXPECT_TRUE (run.errorOutput.contains (c.says)) << run.errorOutput;
        EXPECT_EQ (run.errorOutput.trimEnd().indexOfChar ('\n'), -1) << run.errorOutput;
        EXPECT_FALSE (output.exists());
    }

    // Both edges of the rate range are rendered.
    for (const int rate : { 8000, 768000 })
    {
        const auto input = folder.file ("edge.wav");
        writeWav (input, makeProgramme (1, 1000, rate), rate, 16);
        const auto output = folder.file ("edge-out.wav");
        const auto run = runHost ({ "render", input.getFullPathName(), output.getFullPathName() });
        EXPECT_EQ (run.exitCode, 0) << rate << " Hz: " << run.errorOutput;
        EXPECT_EQ (numFramesOf (output), 1000) << rate << " Hz";
        // Removed so that the frame count for the second rate cannot be read from the first rate's
        // output.
        output.deleteFile();
    }

    for (const auto& entry : juce::RangedDirectoryIterator (folder.get(), false, ".*", juce::File::findFiles))
        ADD_FAILURE() << "temporary file left: " << entry.getFile().getFullPathName();
}

TEST_F (OrvaneRender, UnknownCommandsAndOptionsAreNamedAndFailWithStatusTwo)
{
    struct Case
    {
        juce::StringArray arguments;
        const char* says;
    };
    // The render case names files that this test never creates, yet the message has to be about
    // the option, so options must be judged before the input is opened.
    const Case cases[] = {
        { { "nosuchcommand" }, "unknown command \"nosuchcommand\"" },
        { { "--louder" }, "unknown option \"--louder\"" },
        { { "render", "-b", "64", "in.wav", "out.wav" }, "unknown option \"-b\"" },
        { { "testsignal", "--sconds", "2", "out.wav" }, "unknown option \"--sconds\"" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments.joinIntoString (" "));
        const auto run = runHost (c.arguments);
        EXPECT_EQ (run.exitCode, 2);
        EXPECT_TRUE (run.errorOutput.contains (c.says)) << run.errorOutput;
        EXPECT_EQ (run.errorOutput.trimEnd().indexOfChar ('\n'), -1) << run.errorOutput;
    }
}

TEST_F (OrvaneRender, ValidFilesOfEveryFormatRenderWhole)
{
    struct Case
    {
        const char* what;
        const char* extension;
        int bits;
        double rate;
    };
    const Case cases[] = {
        { "8-bit WAV", "wav", 8, 44100.0 },     { "16-bit WAV", "wav", 16, 8000.0 },
        { "24-bit WAV", "wav", 24, 384000.0 },  { "32-bit WAV", "wav", 32, 48000.0 },
        { "16-bit AIFF", "aiff", 16, 44100.0 }, { "24-bit AIFF", "aiff", 24, 96000.0 },
        { "24-bit FLAC", "flac", 24, 88200.0 }, { "Ogg Vorbis", "ogg", 16, 44100.0 },
    };
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    constexpr int numFrames = 3000;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto input = folder.file (juce::String ("in.") + c.extension);
        // juce::FileOutputStream opens an existing file at its end. The four WAV cases share one
        // name, so without this each would be appended to the one before.
        input.deleteFile();
        {
            auto* format = formats.findFormatForFileExtension (c.extension);
            ASSERT_NE (format, nullptr);
            // Takes the last entry of the format's quality list, or 0 for a format that offers no
            // choice.
            const auto quality = format->getQualityOptions().isEmpty() ? 0 : format->getQualityOptions().size() - 1;
            // The writer owns the stream and is destroyed at the end of this scope, so the file is
            // complete before it is read back.
            std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (new juce::FileOutputStream (input), c.rate, 2, c.bits, {}, quality));
            ASSERT_NE (writer, nullptr);
            ASSERT_TRUE (writer->writeFromAudioSampleBuffer (makeProgramme (2, numFrames, c.rate), 0, numFrames));
        }

        // What the file decodes to, as a float WAV: the render of both must be the same.
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (input));
        ASSERT_NE (reader, nullptr);
        // Sized by what the reader reports and not by numFrames, as a codec may give back a
        // different length.
        juce::AudioBuffer<float> decoded (2, (int) reader->lengthInSamples);
        reader->read (&decoded, 0, decoded.getNumSamples(), 0, true, true);
        // Closes the input before the host opens it.
        reader.reset();
        const auto reference = folder.file ("reference.wav");
        writeWav (reference, decoded, c.rate, 32);

        const auto output = folder.file ("out.wav");
        const auto expected = folder.file ("expected.wav");
        const auto run = runHost ({ "render", input.getFullPathName(), output.getFullPathName(), "--format", "float" });
        ASSERT_EQ (run.exitCode, 0) << run.errorOutput;
        // A whole file must give no warning, in contrast to the files cut short above.
        EXPECT_TRUE (run.errorOutput.isEmpty()) << run.errorOutput;
        ASSERT_EQ (runHost ({ "render", reference.getFullPathName(), expected.getFullPathName(), "--format", "float" }).exitCode, 0);
        const auto rendered = readWav (output);
        EXPECT_EQ (rendered.sampleRate, c.rate);
        // At least the frames written must come back. The exact length is settled by the
        // comparison with the reference render, which works for lossy Ogg Vorbis too because the
        // reference was decoded from the same file.
        EXPECT_GE (rendered.samples.getNumSamples(), numFrames);
        EXPECT_TRUE (sameSamples (rendered, readWav (expected)));
    }
}
