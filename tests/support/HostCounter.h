/*
 * Counts a processor's listener callbacks, whatever their arguments, from construction, which
 * registers the counter, to destruction, which removes it; the processor is held by reference and
 * must therefore outlive the counter.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace testsupport
{
/** Counts the host display refreshes and parameter announcements. */
struct HostCounter : juce::AudioProcessorListener
{
    juce::AudioProcessor& processor;
    int refreshes = 0, values = 0;
    explicit HostCounter (juce::AudioProcessor& p) : processor (p) { p.addListener (this); }
    ~HostCounter() override { processor.removeListener (this); }
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++values; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override { ++refreshes; }
};
} // namespace testsupport
