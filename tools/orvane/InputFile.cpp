#include "InputFile.h"

#include "OptionParser.h"

#include <FLAC/stream_decoder.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdio>

namespace orvane
{
namespace
{
constexpr float largestSensibleSample = 1000.0f;

[[noreturn]] void refuse (const juce::File& file, const juce::String& reason)
{
    failWithUsageError ("cannot read " + file.getFullPathName() + ": " + reason);
}

void refuseAnythingButARegularFile (const juce::File& file)
{
    struct stat status {};

    if (::stat (file.getFullPathName().toRawUTF8(), &status) != 0)
        refuse (file, errno == ENOENT ? juce::String ("no such file") : juce::String (std::strerror (errno)));

    if (S_ISDIR (status.st_mode))
        refuse (file, "is a folder");

    if (! S_ISREG (status.st_mode))
        refuse (file, "not a regular file");

    if (! file.hasReadAccess())
        refuse (file, "permission denied");
}

/** Whether the format's decoder gives back exactly the samples the file stores. The WAV and
    AIFF readers decode 8, 16, 24 and 32-bit integers and 32-bit floats only: other widths come
    out as silence or as garbage read with the wrong layout. FLAC widens any width it can carry;
    Ogg Vorbis decodes to floats. */
bool decodesFaithfully (const juce::AudioFormatReader& reader)
{
    const auto format = reader.getFormatName();

    if (format.startsWithIgnoreCase ("FLAC"))
        return reader.bitsPerSample >= 4 && reader.bitsPerSample <= 32;

    if (format.startsWithIgnoreCase ("Ogg"))
        return true;

    if (reader.usesFloatingPointData)
        return reader.bitsPerSample == 32;

    return reader.bitsPerSample == 8 || reader.bitsPerSample == 16 || reader.bitsPerSample == 24
           || reader.bitsPerSample == 32;
}

/** The frames of an uncompressed file that lie within the file: its header may claim more
    than a truncated copy holds, and the reader would pad the difference with silence. */
juce::int64 framesWithinFile (juce::AudioFormat& format, const juce::File& file, const juce::AudioFormatReader& reader)
{
    const auto claimed = reader.lengthInSamples;
    std::unique_ptr<juce::MemoryMappedAudioFormatReader> mapped (format.createMemoryMappedReader (file));

    if (mapped == nullptr || claimed <= 0)
        return claimed;

    // The mapping is clipped to the end of the file, so its sample range ends at the last
    // whole frame present. A mapping that fails (nothing of the data is there, or the system
    // maps no such file) falls back to the bound the file's size sets.
    if (mapped->mapEntireFile())
        return juce::jmin (claimed, mapped->getMappedSection().getEnd());

    const auto bytesPerFrame = (juce::int64) juce::jmax (1u, reader.numChannels * reader.bitsPerSample / 8);
    return juce::jmin (claimed, file.getSize() / bytesPerFrame);
}

/** The frames of a FLAC file that decode: its stream header may claim more than a truncated
    copy holds. Counts the complete frames in one decoding pass. */
juce::int64 decodableFlacFrames (const juce::File& file, juce::int64 claimed)
{
    struct Count
    {
        juce::int64 frames = 0;
    } count;

    auto* decoder = FLAC__stream_decoder_new();

    if (decoder == nullptr)
        return claimed;

    const auto write = [] (const FLAC__StreamDecoder*, const FLAC__Frame* frame, const FLAC__int32* const*, void* data)
    {
        static_cast<Count*> (data)->frames += frame->header.blocksize;
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    };
    const auto error = [] (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {};

    if (FLAC__stream_decoder_init_file (decoder, file.getFullPathName().toRawUTF8(), write, nullptr, error, &count)
        == FLAC__STREAM_DECODER_INIT_STATUS_OK)
    {
        FLAC__stream_decoder_process_until_end_of_stream (decoder);
        FLAC__stream_decoder_finish (decoder);
    }
    else
    {
        count.frames = claimed;
    }

    FLAC__stream_decoder_delete (decoder);
    return juce::jmin (claimed, count.frames);
}

juce::int64 framesPresent (juce::AudioFormat& format, const juce::File& file, const juce::AudioFormatReader& reader)
{
    if (format.getFormatName().startsWithIgnoreCase ("FLAC"))
        return decodableFlacFrames (file, reader.lengthInSamples);

    return framesWithinFile (format, file, reader);
}

juce::String describeSampleFormat (const juce::AudioFormatReader& reader)
{
    return juce::String (reader.bitsPerSample) + "-bit " + (reader.usesFloatingPointData ? "float" : "integer");
}
} // namespace

std::unique_ptr<juce::AudioFormatReader> openInputFile (const juce::File& file)
{
    refuseAnythingButARegularFile (file);

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    // A name without the format's extension ("take 3.wav.part", "song.wav ") is read by its
    // contents.
    if (reader == nullptr)
        reader.reset (formats.createReaderFor (file.createInputStream()));

    if (reader == nullptr)
        refuse (file, "not an audio file in a supported format");

    if (reader->numChannels == 0)
        refuse (file, "it has no channels");

    if (reader->numChannels > 2)
        refuse (file, "it has " + juce::String (reader->numChannels) + " channels; only mono and stereo files can be rendered");

    if (! decodesFaithfully (*reader))
        refuse (file, describeSampleFormat (*reader) + " samples cannot be decoded faithfully");

    if (! (reader->sampleRate >= lowestSampleRate && reader->sampleRate <= highestSampleRate))
        refuse (file, "sample rate " + juce::String (reader->sampleRate, 0) + " Hz lies outside "
                          + juce::String (lowestSampleRate, 0) + " to " + juce::String (highestSampleRate, 0) + " Hz");

    if (reader->lengthInSamples < 0)
        refuse (file, "invalid length");

    juce::AudioFormat* format = nullptr;
    for (auto* candidate : formats)
        if (candidate->getFormatName() == reader->getFormatName())
            format = candidate;

    if (format != nullptr)
    {
        const auto present = framesPresent (*format, file, *reader);

        if (present < reader->lengthInSamples)
        {
            std::fprintf (stderr, "orvane: warning: %s is cut short: its header claims %lld frames, it holds %lld; rendering those\n",
                          file.getFullPathName().toRawUTF8(), (long long) reader->lengthInSamples, (long long) present);
            reader->lengthInSamples = present;
        }
    }

    return reader;
}

void refuseAbsurdSamples (const juce::File& file, const juce::AudioBuffer<float>& block, int numChannels, int numFrames)
{
    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto* samples = block.getReadPointer (channel);

        for (int i = 0; i < numFrames; ++i)
            if (! (std::abs (samples[i]) <= largestSensibleSample)) // false for NaN too
                refuse (file, "it holds damaged samples (" + juce::String (samples[i]) + ")");
    }
}
} // namespace orvane
