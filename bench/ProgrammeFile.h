#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <memory>

/** Writes `seconds` of a stereo programme at `rate` into a 24-bit WAV file at `file`, for an
    analysis to read: a tone per channel (220 and 440 Hz) with a little noise. False when the
    file cannot be written. */
inline bool writeProgrammeFile (const juce::File& file, int seconds, double rate)
{
    file.deleteFile();
    juce::WavAudioFormat wav;
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (! stream->openedOk())
        return false;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 2, 24, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release();

    juce::AudioBuffer<float> buffer (2, (int) rate);
    juce::Random random (5);
    for (int second = 0; second < seconds; ++second)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const double t = (double) second + i / rate;
                const double tone = 0.4 * std::sin (juce::MathConstants<double>::twoPi * 220.0 * (channel + 1) * t);
                buffer.setSample (channel, i, (float) (tone + 0.05 * (random.nextDouble() - 0.5)));
            }
        if (! writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples()))
            return false;
    }
    return true;
}
