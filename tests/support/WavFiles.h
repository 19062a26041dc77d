/*
 * Makes a repeatable test signal, stores it as a WAV file through JUCE and loads such files back
 * with their rate and bit depth.
 */
#pragma once

// WAV files for tests of the headless host: a programme to feed it, and writing and reading
// the files it is given and gives back.
#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

namespace testsupport
{
inline juce::AudioBuffer<float> makeProgramme (int numChannels, int numFrames, double sampleRate)
{
    juce::AudioBuffer<float> buffer (numChannels, numFrames);
    // The fixed seed gives the same noise on every call with the same arguments.
    juce::Random random (5);
    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numFrames; ++i)
        {
            // Channel 0 carries 220 Hz and channel 1 440 Hz, which tells them apart; with noise
            // within 0.025 the peak stays at or below 0.425, clear of clipping.
            const auto tone = 0.4 * std::sin (juce::MathConstants<double>::twoPi * (220.0 * (channel + 1)) * i / sampleRate);
            buffer.setSample (channel, i, (float) (tone + 0.05 * (random.nextDouble() - 0.5)));
        }
    return buffer;
}

inline void writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate, int bits)
{
    // FileOutputStream appends to an existing file, so the old contents must go first.
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), sampleRate, (unsigned int) buffer.getNumChannels(), bits, {}, 0));
    // A failed assertion leaves only this function; the calling test runs on.
    ASSERT_NE (writer, nullptr);
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples()));
}

struct AudioFile
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
    unsigned int bits = 0;
};

// When no reader can be made, the result has no samples and a rate of 0.
inline AudioFile readWav (const juce::File& file)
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
} // namespace testsupport
