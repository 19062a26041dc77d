#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace orvane
{
/** The sample rates the engine is built for; files outside them are refused. */
constexpr double lowestSampleRate = 8000.0;
constexpr double highestSampleRate = 768000.0;

/** Opens an audio file to be rendered, refusing (one line on stderr, exit status 2) what cannot
    be read faithfully: a path that is not a regular file, an unknown format, no channels or more
    than two, a sample format the decoder does not reproduce exactly, and a sample rate outside
    [lowestSampleRate, highestSampleRate].

    The reader's lengthInSamples is the number of frames the file really holds: a file cut short
    (an interrupted copy or recording) is rendered as far as it goes, with a warning on stderr
    that names the length its header claimed. */
std::unique_ptr<juce::AudioFormatReader> openInputFile (const juce::File& file);

/** Fails the command unless every sample of the first numChannels channels and numFrames frames
    is finite and of a size an audio file can mean (at most 1000 in magnitude): a damaged float
    file must not drive the processor with garbage. */
void refuseAbsurdSamples (const juce::File& file, const juce::AudioBuffer<float>& block, int numChannels, int numFrames);
} // namespace orvane
