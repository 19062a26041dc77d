#pragma once

#include "processor/ZemOrvaneTwAudioProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

/** Reads an audio file into a private groove model and level track as if it were cut, then
    installs the result as the selected side's recorded slots and level slots (the side then spans
    the file). A stopped analysis installs what it has read so far. At most one per processor. */
class ZemOrvaneTwAudioProcessor::AnalyzerThread : public juce::Thread
{
public:
    /** Frames read per block. */
    static constexpr int blockFrames = 4096;

    /** Takes the reader, which the caller has checked (a rate above 0, channels, a length not
        below 0). [message thread] */
    AnalyzerThread (ZemOrvaneTwAudioProcessor& owner, std::unique_ptr<juce::AudioFormatReader> fileReader);
    ~AnalyzerThread() override;

    void run() override;

    /** The frames of the file that the analysis reads: at most the longest side. */
    std::int64_t framesToRead() const noexcept;

private:
    void install (const juce::MemoryBlock& audio, const SideLevelTrack& levels, double seconds);

    ZemOrvaneTwAudioProcessor& processor;
    std::unique_ptr<juce::AudioFormatReader> reader;

    JUCE_DECLARE_NON_COPYABLE (AnalyzerThread)
};

/** How long the processor's destruction waits for each of its background threads to end. */
constexpr int backgroundThreadStopBoundMs = 30000;

/** Asks `thread` to exit, wakes it and waits up to `boundMs` for it to end. A thread still
    running then is logged and stopped by force, as juce::Thread::stopThread does at its time-out,
    so that a hung thread cannot hold a host that closes the plug-in. Returns whether the thread
    ended by itself. [any thread but `thread`] */
bool stopWithinBound (juce::Thread& thread, int boundMs);
