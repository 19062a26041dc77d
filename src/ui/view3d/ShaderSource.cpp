/*
 * Cuts one embedded text into its two GLSL stages. Both public split functions run the same line
 * scan with the markers swapped, so neither depends on which stage comes first.
 */
#include "ui/view3d/ShaderSource.h"

#include "framework/resources/EmbeddedResources.h"

namespace shadersource
{
namespace
{
constexpr const char* vertexMarker = "#vertex___";
constexpr const char* fragmentMarker = "#fragment___";

juce::String splitSection (const juce::String& source, const char* startMarker, const char* endMarker)
{
    juce::StringArray lines;
    lines.addTokens (source, "\n", "'");

    juce::String stage;
    bool copying = false;
    for (const auto& line : lines)
    {
        // The marker may stand anywhere in its line, so a trailing carriage return does not hide
        // it; the marker line itself is left out of the stage.
        if (line.contains (startMarker))
            copying = true;
        else if (line.contains (endMarker))
            copying = false;
        else if (copying)
            stage << line << "\n";
    }
    return stage;
}
} // namespace

juce::String splitVertexSection (const juce::String& source)
{
    return splitSection (source, vertexMarker, fragmentMarker);
}

juce::String splitFragmentSection (const juce::String& source)
{
    return splitSection (source, fragmentMarker, vertexMarker);
}

juce::String embeddedSource (const char* programName)
{
    const auto resourceName = juce::String (programName) + "_glsl";
    int size = 0;
    const char* data = findEmbeddedResource (resourceName.toRawUTF8(), size);
    // An unknown name gives an empty text, which splits into two empty stages.
    if (data == nullptr)
        return {};
    return juce::String::fromUTF8 (data, size);
}
} // namespace shadersource
