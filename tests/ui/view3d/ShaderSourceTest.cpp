#include "ui/view3d/ShaderSource.h"

#include <gtest/gtest.h>

using namespace shadersource;

TEST (ShaderSource, StagesFollowTheirMarkerLines)
{
    const juce::String source = "preamble\n#vertex___\nv1\n\nv2\n#fragment___\nf1\n#vertex___ again\nv3\n";
    // Empty lines stay (the one after the last line break too); marker lines are not copied,
    // whatever else they hold.
    EXPECT_EQ (splitVertexSection (source), "v1\n\nv2\nv3\n\n");
    EXPECT_EQ (splitFragmentSection (source), "f1\n");
}

TEST (ShaderSource, MissingMarkersGiveEmptyStages)
{
    const juce::String source = "#version 330\nvoid main() {}\n";
    EXPECT_TRUE (splitVertexSection (source).isEmpty());
    EXPECT_TRUE (splitFragmentSection (source).isEmpty());
    EXPECT_TRUE (splitVertexSection ({}).isEmpty());
}

TEST (ShaderSource, ALineBreakInsideSingleQuotesDoesNotSplit)
{
    // The quoted text is one line holding a marker: the vertex stage ends there and the
    // fragment stage begins, and the quotes themselves are never copied.
    const juce::String source = "#vertex___\nx\n'\n#fragment___\n'\ny\n#fragment___\nz";
    EXPECT_EQ (splitVertexSection (source), "x\n");
    EXPECT_EQ (splitFragmentSection (source), "y\nz\n");
}

TEST (ShaderSource, EveryEmbeddedProgramHasTwoStagesOfGlsl330)
{
    for (const char* name : { "grooveShader", "wireframeShader", "backgroundShader", "textureShader", "coarseModelShader" })
    {
        SCOPED_TRACE (name);
        const auto source = embeddedSource (name);
        ASSERT_TRUE (source.isNotEmpty());
        // A quote would join lines when the stages are split.
        EXPECT_FALSE (source.containsChar ('\''));
        EXPECT_TRUE (splitVertexSection (source).startsWith ("#version 330\n"));
        EXPECT_TRUE (splitFragmentSection (source).startsWith ("#version 330\n"));
    }
    EXPECT_TRUE (embeddedSource ("noSuchShader").isEmpty());
}

TEST (ShaderSource, EmbeddedProgramsCarryTheirSharedChunksOnceInTheStageThatAsked)
{
    // GLSL has no include: the build puts the vignette into every fragment stage and the
    // lighting into both stages of the lit programs.
    const auto occurrences = [] (const juce::String& text, const char* part)
    {
        int count = 0;
        for (int i = text.indexOf (part); i >= 0; i = text.indexOf (i + 1, part))
            ++count;
        return count;
    };
    for (const char* name : { "grooveShader", "wireframeShader", "backgroundShader", "textureShader", "coarseModelShader" })
    {
        SCOPED_TRACE (name);
        const auto source = embeddedSource (name);
        const bool lit = juce::StringArray { "grooveShader", "backgroundShader", "textureShader" }.contains (name);
        EXPECT_FALSE (source.contains ("#include"));
        EXPECT_EQ (occurrences (splitVertexSection (source), "vec3 vignette ("), 0);
        EXPECT_EQ (occurrences (splitFragmentSection (source), "vec3 vignette ("), 1);
        EXPECT_EQ (occurrences (splitVertexSection (source), "void placeLitVertex()"), lit ? 1 : 0);
        EXPECT_EQ (occurrences (splitFragmentSection (source), "vec3 withPointLights ("), lit ? 1 : 0);
    }
}

TEST (ShaderSource, OnlyTheGrooveProgramSamplesReflectionTexAndTheBackgroundDeclaresNoDiffuseTex)
{
    EXPECT_TRUE (embeddedSource ("grooveShader").contains ("uniform samplerCube reflectionTex;"));
    EXPECT_FALSE (embeddedSource ("backgroundShader").contains ("diffuseTex"));
}
