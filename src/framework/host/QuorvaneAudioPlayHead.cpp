/*
 * Splits the play head's work in two: position questions go to the host's play head through an
 * atomic pointer, while transport commands go to the ReaperConnection, whether or not a host play
 * head is set.
 */
#include "framework/host/QuorvaneAudioPlayHead.h"

QuorvaneAudioPlayHead::QuorvaneAudioPlayHead (const ReaperConnection& connection)
    : reaper (connection)
{
}

juce::AudioPlayHead* QuorvaneAudioPlayHead::setHostPlayHead (juce::AudioPlayHead* host) noexcept
{
    hostPlayHead.store (host, std::memory_order_release);
    return host != nullptr ? this : nullptr;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> QuorvaneAudioPlayHead::getPosition() const
{
    // Loaded once, so the null test and the call use the same pointer even if setHostPlayHead
    // swaps it in between.
    if (auto* host = hostPlayHead.load (std::memory_order_acquire))
        return host->getPosition();
    return {};
}

bool QuorvaneAudioPlayHead::canControlTransport()
{
    return reaper.canControlTransport();
}

void QuorvaneAudioPlayHead::transportPlay (bool shouldStartPlaying)
{
    reaper.transportPlay (shouldStartPlaying);
}

void QuorvaneAudioPlayHead::transportRecord (bool shouldStartRecording)
{
    reaper.transportRecord (shouldStartRecording);
}

void QuorvaneAudioPlayHead::transportRewind()
{
    reaper.transportRewind();
}

void QuorvaneAudioPlayHead::setTransportPosition (double seconds)
{
    reaper.setTransportPosition (seconds);
}
