#pragma once

#include "ui/view3d/ShaderSets.h"

#include <memory>

/** One linked program of the 3D view with the attribute set and the uniform set built from it.
    The three are replaced together: a failed build never leaves a program without its sets or
    sets without their program. [OpenGL thread, with the context current]
*/
template <typename AttributeSet, typename UniformSet>
struct ShaderProgramSlot
{
    std::unique_ptr<juce::OpenGLShaderProgram> program;
    std::unique_ptr<AttributeSet> attributes;
    std::unique_ptr<UniformSet> uniforms;

    bool isBuilt() const noexcept { return program != nullptr; }

    /** Compiles the vertex stage, then the fragment stage, then links, each only when the step
        before succeeded. On success the held program and sets are released and replaced; on any
        failure the new program is deleted and what was held stays. Returns whether it built. */
    bool build (const juce::OpenGLContext& context, const juce::String& source);

    /** Releases the sets and the program (its GL program deleted). */
    void release();
};

/** The five programs of the 3D view. */
class ShaderPrograms
{
public:
    ShaderProgramSlot<StandardAttributes, GrooveUniforms> groove;
    ShaderProgramSlot<StandardAttributes, WireframeUniforms> wireframe;
    ShaderProgramSlot<StandardAttributes, BackgroundUniforms> background;
    ShaderProgramSlot<TextureAttributes, TextureUniforms> texture;
    ShaderProgramSlot<CoarseModelAttributes, CoarseModelUniforms> coarseModel;

    /** Builds the programs from their embedded sources in the order groove, wireframe,
        background, texture, coarse model. The coarse-model program is built only in the disc
        statistics mode; in the groove microscope mode whatever coarse-model program is held
        stays. A program that fails keeps its earlier version (or stays absent); the others
        are built regardless. Failures are logged for developers only. */
    void compileShaders (const juce::OpenGLContext& context, bool discStatisticsMode);
};
