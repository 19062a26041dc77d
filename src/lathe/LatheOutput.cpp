/*
 * Sets up, clears and runs the two signals a block can end in: the groove played back, and the
 * lathe's own signal, which passes a ring as long as the playback's latency so that the crossfade
 * mixes them in step.
 */
#include "lathe/LatheSimulation.h"

#include <algorithm>

void LatheSimulation::configureOutputs()
{
    cutterFeedback.configure (sampleRate, seed);
    playback.configure (sampleRate);
    // The ring takes its length from the playback, so the playback has to be configured first.
    latheOutputDelay.resize (playback.getLatency(), 0.0, 0.0, StereoFrame {});
}

void LatheSimulation::resetOutputs() noexcept
{
    latheOutputDelay.clear();
    cutterFeedback.reset();
    playback.reset();
    playbackDistortion = 0.0;
    playbackNoise = 0.0;
}

void LatheSimulation::playGroove (StereoBlock& block, const GrooveFrames& groove, bool playing) noexcept
{
    // With the lathe output selected, the playback still counts as heard until the fade reaches 0.
    const bool heard = ! latheOutputSelected || crossfadeCount != 0;
    if (heard && ! cutterHead.silencesCutter())
        playback.play (groove, block, ! isSynchronised() || playing, displacementPerUnit, outputMode, playbackDistortion, playbackNoise);
    else
        playback.skip (groove, block);
}

void LatheSimulation::makeLatheSignal (const StereoBlock& delayedInput, const StereoBlock& previewedInput, StereoBlock& signal) noexcept
{
    constexpr std::int32_t latheFeedback = 1;
    if (pickupType == latheFeedback)
    {
        signal = previewedInput;
        cutterFeedback.process (signal, cutterHead.silencesCutter());
    }
    else
    {
        signal = delayedInput;
    }

    const int count = std::min (signal.count, StereoBlock::capacity);
    for (int i = 0; i < count; ++i)
        signal[i] = latheOutputDelay.process (signal[i]);
}
