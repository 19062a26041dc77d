#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace testsupport
{
/** A host play head that always reports playing at sample 4800. */
struct FixedPlayHead : juce::AudioPlayHead
{
    static constexpr juce::int64 position = 4800;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setTimeInSamples (position);
        info.setIsPlaying (true);
        return info;
    }
};
} // namespace testsupport
