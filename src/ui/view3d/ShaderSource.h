#pragma once

#include <juce_core/juce_core.h>

/** The GLSL texts of the 3D view. Each program is one embedded text holding both stages: the
    vertex stage follows a line "#vertex___", the fragment stage a line "#fragment___". The build
    embeds each program with the GLSL it shares with others (shaders/chunks/) already put in
    (cmake/ShaderChunks.cmake).
*/
namespace shadersource
{
/** The lines after a "#vertex___" line up to the next "#fragment___" line (and after any
    later "#vertex___" line), each followed by "\n". Lines are split at "\n" with "'" as the
    quote character, so a line break inside single quotes does not split; empty lines are kept.
    Without a marker the stage is empty. [any thread] */
juce::String splitVertexSection (const juce::String& source);

/** The mirror image of splitVertexSection: the lines after "#fragment___". [any thread] */
juce::String splitFragmentSection (const juce::String& source);

/** The embedded text of a program by its name ("grooveShader", "wireframeShader",
    "backgroundShader", "textureShader", "coarseModelShader"); empty for an unknown name.
    [any thread] */
juce::String embeddedSource (const char* programName);
} // namespace shadersource
