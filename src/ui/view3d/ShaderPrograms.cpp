/*
 * Turns embedded shader sources into linked programs and keeps each with the attribute and uniform
 * sets looked up in it. A build works on a separate candidate and touches the slot only after
 * linking has succeeded.
 */
#include "ui/view3d/ShaderPrograms.h"

#include "ui/view3d/ShaderSource.h"

template <typename AttributeSet, typename UniformSet>
bool ShaderProgramSlot<AttributeSet, UniformSet>::build (const juce::OpenGLContext& context, const juce::String& source)
{
    // The stages are compiled as they stand: the sources are GLSL 330 for a core profile.
    auto candidate = std::make_unique<juce::OpenGLShaderProgram> (context);
    // The chain stops at the first step that fails, so the error logged below belongs to that
    // step.
    const bool built = candidate->addVertexShader (shadersource::splitVertexSection (source))
                    && candidate->addFragmentShader (shadersource::splitFragmentSection (source))
                    && candidate->link();
    if (! built)
    {
        DBG ("3D view: a shader program did not build: " << candidate->getLastError());
        candidate->release();
        return false;
    }

    release();
    program = std::move (candidate);
    // The sets look up their locations in the linked program, so they can be built only once it is
    // in place.
    attributes = std::make_unique<AttributeSet> (*program);
    uniforms = std::make_unique<UniformSet> (*program);
    return true;
}

template <typename AttributeSet, typename UniformSet>
void ShaderProgramSlot<AttributeSet, UniformSet>::release()
{
    uniforms.reset();
    attributes.reset();
    // The slot is still empty when the first successful build calls this.
    if (program != nullptr)
        program->release();
    program.reset();
}

// The member templates are defined in this source file, so each pairing used elsewhere needs its
// instantiation here.
template struct ShaderProgramSlot<StandardAttributes, GrooveUniforms>;
template struct ShaderProgramSlot<StandardAttributes, WireframeUniforms>;
template struct ShaderProgramSlot<StandardAttributes, BackgroundUniforms>;
template struct ShaderProgramSlot<TextureAttributes, TextureUniforms>;
template struct ShaderProgramSlot<CoarseModelAttributes, CoarseModelUniforms>;

void ShaderPrograms::compileShaders (const juce::OpenGLContext& context, bool discStatisticsMode)
{
    groove.build (context, shadersource::embeddedSource ("grooveShader"));
    wireframe.build (context, shadersource::embeddedSource ("wireframeShader"));
    background.build (context, shadersource::embeddedSource ("backgroundShader"));
    texture.build (context, shadersource::embeddedSource ("textureShader"));
    if (discStatisticsMode)
        coarseModel.build (context, shadersource::embeddedSource ("coarseModelShader"));
}
