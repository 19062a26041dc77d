#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** The plug-in as a host sees it: one bundle of the build folder, found and instantiated through
    JUCE's own plug-in hosting (VST3 from its bundle path, LV2 by its URI in the LV2 folder).

    The LV2 world also reads ~/.lv2 and the system folders, where another build of the same URI
    may be installed and would win; the test registration points HOME at an empty folder. */
class BuiltPlugin
{
public:
    /** Finds and instantiates the plug-in of the format ("VST3" or "LV2") at the rate and block
        size; `getInstance` is null and `getError` says why when that fails. */
    BuiltPlugin (const juce::String& formatName, double sampleRate, int blockSize);
    ~BuiltPlugin();

    /** Deletes the instance, as a host closes it: from then on nothing of it reaches the
        listeners the host gave it, which may go. */
    void unload() { instance.reset(); }

    /** The instance, or null when loading failed (or after unload). */
    juce::AudioPluginInstance* getInstance() const noexcept { return instance.get(); }
    /** What the format reported when scanning the plug-in. */
    const juce::PluginDescription& getDescription() const noexcept { return description; }
    /** Why loading failed; empty on success. */
    const juce::String& getError() const noexcept { return error; }

private:
    juce::AudioPluginFormatManager formats;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::String error;
};
