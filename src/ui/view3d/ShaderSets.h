#pragma once

#include <juce_opengl/juce_opengl.h>

#include <array>
#include <memory>
#include <optional>

/** The vertex layouts and uniform handles of the 3D view's programs, looked up by name once
    after a program has linked. A name that the linked program does not report (a uniform or
    input the GLSL compiler removed, or one the source never declares) stays absent and is
    skipped by every upload, enable and disable.
    [OpenGL thread, with the program's context current]
*/

//==============================================================================
/** Binds the vertex layout of a mesh to a program's inputs. enable and disable expect the
    mesh's vertex buffer to be bound. */
class Attributes
{
public:
    virtual ~Attributes() = default;

    /** For each present input, in layout order: glVertexAttribPointer (32-bit floats, not
        normalised) and glEnableVertexAttribArray. */
    virtual void enable (juce::OpenGLContext& context) const = 0;

    /** glDisableVertexAttribArray for each present input, in the same order. */
    virtual void disable (juce::OpenGLContext& context) const = 0;

protected:
    /** One input of the layout: its location when the program reports the name. */
    struct Input
    {
        std::optional<GLuint> location;
        GLint components = 0;
        int offset = 0;
    };

    static Input findInput (const juce::OpenGLShaderProgram& program, const char* name, GLint components, int offset);
    static void enableInputs (const Input* inputs, size_t count, int stride);
    static void disableInputs (const Input* inputs, size_t count);
};

/** Position and normal: 24-byte vertices. */
class StandardAttributes : public Attributes
{
public:
    static constexpr int stride = 24;

    explicit StandardAttributes (const juce::OpenGLShaderProgram& program);
    void enable (juce::OpenGLContext& context) const override;
    void disable (juce::OpenGLContext& context) const override;

    std::array<Input, 2> inputs; ///< aPosition, aNormal
};

/** Position, normal and texture coordinates: 32-byte vertices. */
class TextureAttributes : public Attributes
{
public:
    static constexpr int stride = 32;

    explicit TextureAttributes (const juce::OpenGLShaderProgram& program);
    void enable (juce::OpenGLContext& context) const override;
    void disable (juce::OpenGLContext& context) const override;

    std::array<Input, 3> inputs; ///< aPosition, aNormal, aUV
};

/** Position and the four statistics of the disc model: 28-byte vertices. */
class CoarseModelAttributes : public Attributes
{
public:
    static constexpr int stride = 28;

    explicit CoarseModelAttributes (const juce::OpenGLShaderProgram& program);
    void enable (juce::OpenGLContext& context) const override;
    void disable (juce::OpenGLContext& context) const override;

    std::array<Input, 2> inputs; ///< aPosition, aDiscEDV
};

//==============================================================================
/** An optional uniform handle: null when the linked program does not report the name. */
using UniformHandle = std::unique_ptr<juce::OpenGLShaderProgram::Uniform>;

/** The handle of `name` in `program`, or null. */
UniformHandle findUniform (const juce::OpenGLShaderProgram& program, const char* name);

/** The uniforms every program has. */
struct TransformUniforms
{
    explicit TransformUniforms (const juce::OpenGLShaderProgram& program);
    virtual ~TransformUniforms() = default;

    /** How many handles are present. */
    virtual int countPresent() const;

    UniformHandle projectionMatrix, viewMatrix, modelMatrix, resolution;
};

/** The wireframe program has exactly the common four. */
struct WireframeUniforms : TransformUniforms
{
    using TransformUniforms::TransformUniforms;
};

/** One point light's colours and reach; light 1 has the plain names, lights 2 to 4 the same
    names with their digit behind. */
struct LightHandles
{
    UniformHandle ambientColour, diffuseColour, specularColour, maxDistance;
};

/** What the lit programs (groove, background, texture) share: the normal matrix, four light
    positions and records, and the material colours. */
struct LitUniforms : TransformUniforms
{
    explicit LitUniforms (const juce::OpenGLShaderProgram& program);
    int countPresent() const override;

    UniformHandle normalMatrix;
    std::array<UniformHandle, 4> lightPositions;
    UniformHandle materialAmbientColour, materialDiffuseColour, materialSpecularColour, materialShininess;
    std::array<LightHandles, 4> lights;
};

struct GrooveUniforms : LitUniforms
{
    explicit GrooveUniforms (const juce::OpenGLShaderProgram& program);
    int countPresent() const override;

    UniformHandle cameraPos, isGroove, materialReflectivity, lightRimColour, lightRimThres, lightRimAmount;
};

struct BackgroundUniforms : LitUniforms
{
    explicit BackgroundUniforms (const juce::OpenGLShaderProgram& program);
    int countPresent() const override;

    /** diffuseTex is looked up like the others; the background source declares none, so that
        handle is always absent. */
    UniformHandle cameraPos, materialTex, reflectivityTex, diffuseTex;
};

struct TextureUniforms : LitUniforms
{
    explicit TextureUniforms (const juce::OpenGLShaderProgram& program);
    int countPresent() const override;

    UniformHandle materialTex;
};

struct CoarseModelUniforms : TransformUniforms
{
    explicit CoarseModelUniforms (const juce::OpenGLShaderProgram& program);
    int countPresent() const override;

    UniformHandle coarseViewMode, coldColour, normalColour, hotColour, coldHotThesholds;
};
