#include "BuiltPlugin.h"

namespace
{
juce::File pluginFolder() { return juce::File (ORVANE_PLUGIN_FOLDER); }

juce::AudioPluginFormat* findFormat (juce::AudioPluginFormatManager& formats, const juce::String& name)
{
    for (int i = 0; i < formats.getNumFormats(); ++i)
        if (formats.getFormat (i)->getName() == name)
            return formats.getFormat (i);
    return nullptr;
}

// The identifier the format scans: the VST3 bundle's path, or the LV2 URI once the LV2 folder
// is known to the format (which lists every LV2 plug-in it can see, not only ours).
juce::String findIdentifier (juce::AudioPluginFormat& format)
{
    if (format.getName() == "VST3")
        return pluginFolder().getChildFile ("VST3/ZEM Orvane.vst3").getFullPathName();

    const auto uris = format.searchPathsForPlugins (juce::FileSearchPath (pluginFolder().getChildFile ("LV2").getFullPathName()), true);
    return uris.contains (ORVANE_LV2_URI) ? juce::String (ORVANE_LV2_URI) : juce::String();
}
} // namespace

BuiltPlugin::BuiltPlugin (const juce::String& formatName, double sampleRate, int blockSize)
{
    formats.addDefaultFormats();
    auto* format = findFormat (formats, formatName);
    if (format == nullptr)
    {
        error = "JUCE has no hosting for " + formatName;
        return;
    }

    const auto identifier = findIdentifier (*format);
    juce::OwnedArray<juce::PluginDescription> found;
    if (identifier.isNotEmpty())
        format->findAllTypesForFile (found, identifier);

    if (found.isEmpty())
    {
        error = formatName + ": no plug-in found in " + pluginFolder().getFullPathName();
        return;
    }

    description = *found.getFirst();
    instance = formats.createPluginInstance (description, sampleRate, blockSize, error);
}

BuiltPlugin::~BuiltPlugin()
{
    // The instance goes before the formats that made it.
    instance.reset();
}
