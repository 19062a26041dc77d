#pragma once

#include "framework/host/ReaperConnection.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

/** The play head a processor publishes to its own audio path and editor: it forwards position
    questions to the host's play head and adds transport control through REAPER.

    One object lives as long as its processor. The processor's setPlayHead override passes the
    host's play head to `setHostPlayHead` and publishes what that returns as JUCE's play head:

        void setPlayHead (juce::AudioPlayHead* p) override
        {
            juce::AudioProcessor::setPlayHead (playHead.setHostPlayHead (p));
        }

    Swapping the host's pointer inside one lasting object keeps setPlayHead free of allocation:
    JUCE's stand-alone player and processor graph call it on the audio thread for every block.
    With no host play head JUCE's play head is null, so that the stand-alone player, which
    installs its own play head only while the processor has none, keeps doing so.
*/
class QuorvaneAudioPlayHead : public juce::AudioPlayHead
{
public:
    /** A play head whose transport goes through `reaper`, which must outlive it. */
    explicit QuorvaneAudioPlayHead (const ReaperConnection& reaper);

    /** Stores the host's play head (null for none) and returns the pointer to publish as
        JUCE's play head: this object, or null when the host gave none. [any thread, also the
        audio thread] Never allocates. */
    juce::AudioPlayHead* setHostPlayHead (juce::AudioPlayHead* host) noexcept;

    /** The host play head's position; none without a host play head. [audio thread] */
    juce::Optional<PositionInfo> getPosition() const override;

    /** True when REAPER was found. [any thread] */
    bool canControlTransport() override;
    /** REAPER's play or stop button. [message thread] */
    void transportPlay (bool shouldStartPlaying) override;
    /** REAPER's record or stop. [message thread] */
    void transportRecord (bool shouldStartRecording) override;
    /** REAPER to the project start. [message thread] */
    void transportRewind() override;
    /** Moves REAPER's edit cursor to a position in seconds (a double click on the progress bar,
        a jump to a track mark); nothing outside REAPER. [message thread] */
    void setTransportPosition (double seconds);

private:
    const ReaperConnection& reaper;
    std::atomic<juce::AudioPlayHead*> hostPlayHead { nullptr };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorvaneAudioPlayHead)
};
